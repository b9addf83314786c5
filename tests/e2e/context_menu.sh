#!/usr/bin/env bash
# A right-click pops up the context menu; its last row, Quit, ends the clock with exit code 0.
set -uo pipefail
source "$(dirname "$0")/lib.sh"

open_clock
sleep 1
before=$(app_windows)
click_in 30 $((CLOCK_HEIGHT - 10)) 3 "$CLOCK"
# Thirteen rows and two separators: far taller than a tooltip.
menu=$(wait_new_window "$before" 3 150) || fail "a right-click on the clock popped up no menu"
read_geometry "$menu"
note "context menu at $X,$Y, ${WIDTH}x${HEIGHT}"

xdotool key Up Return
wait_for_exit 5 || fail "the clock still runs 5 s after choosing Quit in the context menu"
[ "$APP_STATUS" -eq 0 ] || fail "Quit ended the clock with exit code $APP_STATUS"
note "Quit ended the clock with exit code 0"
echo "PASS"
