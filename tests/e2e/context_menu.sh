#!/usr/bin/env bash
# A right-click pops up the context menu with its thirteen rows in order (read back with OCR); its
# last row, Quit, ends the clock with exit code 0.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_ocr

work=$(mktemp -d)
trap 'stop_app; rm -rf "$work"' EXIT

# The rows top to bottom; OCR does not see the two separators.
expected="About Talvenor
spaceweather.com
UAF Aurora Forecast
Solar Indices
Realtime MUF Map
Gray Line Map
HAARP
Prime Time Shortwave
eham.net
DX Cluster Spots
qrz.com
Heavens-Above
Quit"

open_clock
wait_for_clock_time 5 || fail "the clock's label shows no time within 5 s"
before=$(app_windows)
click_in 30 $((CLOCK_HEIGHT - 10)) 3 "$CLOCK"
# Thirteen rows and two separators: far taller than a tooltip.
menu=$(wait_new_window "$before" 3 150) || fail "a right-click on the clock popped up no menu"
read_geometry "$menu"
note "context menu at $X,$Y, ${WIDTH}x${HEIGHT}"

# The menu may still be drawing itself: read it again until it shows the rows, for up to 3 s.
deadline=$(($(now_ms) + 3000))
while :; do
  snap "$menu" 0 2 "$work/menu.pgm"
  rows=$(ocr "$work/menu.pgm" 6 | sed '/^[[:space:]]*$/d')
  [ "$rows" = "$expected" ] && break
  if [ "$(now_ms)" -ge "$deadline" ]; then
    fail "the context menu does not show the thirteen rows in order; OCR read:
$rows"
  fi
  sleep 0.3
done
note "the context menu shows its thirteen rows in order"

xdotool key Up Return
wait_for_exit 5 || fail "the clock still runs 5 s after choosing Quit in the context menu"
[ "$APP_STATUS" -eq 0 ] || fail "Quit ended the clock with exit code $APP_STATUS"
note "Quit ended the clock with exit code 0"
echo "PASS"
