#!/usr/bin/env bash
# Runs a test program on a private X server: run-on-xvfb.sh PROGRAM [ARGS...]
# Exits 77 (CTest's skip code here) when Xvfb, xvfb-run or xdotool is missing.
set -uo pipefail
for tool in xvfb-run Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
exec xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" "$@"
