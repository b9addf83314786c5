#!/usr/bin/env bash
# Runs one end-to-end script on a private X server.
#   run-under-xvfb.sh SCRIPT TALVENOR [PROBE]
# Exits 77 (CTest's skip code here) when Xvfb or xdotool is missing.
set -uo pipefail

script=$1
shift

for tool in xvfb-run Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

# The clock talks to the X server, whatever the other tests use.
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# xvfb-run -a picks a free display number but can lose a race with another server starting at
# the same moment; the script marks that it started, so such a loss is retried, a failure not.
marker=$(mktemp)
trap 'rm -f "$marker"' EXIT
for attempt in 1 2 3; do
  rm -f "$marker"
  # shellcheck disable=SC2016  # expanded by the inner shell
  xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
    bash -c 'touch "$0"; exec bash "$@"' "$marker" "$script" "$@"
  status=$?
  if [ -e "$marker" ]; then
    exit "$status"
  fi
  echo "Xvfb did not start (attempt $attempt), retrying"
  sleep 1
done
echo "FAIL: Xvfb did not start"
exit 1
