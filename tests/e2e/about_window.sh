#!/usr/bin/env bash
# Help > About Talvenor shows the About window, which closes itself eight seconds after it was
# built.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_ocr

open_clock
[ "$MENU_HEIGHT" -gt 0 ] || fail "the clock's window has no menu bar above its label"
wait_for_clock_time 5 || fail "the clock's label shows no time within 5 s"
before=$(app_windows)
# "Help" is the menu bar's only title, at its left.
click_in 15 $((MENU_HEIGHT / 2)) 1 "$CLOCK"
menu=$(wait_new_window "$before" 3 40) || fail "clicking the menu bar opened no Help menu"
read_geometry "$menu"
note "Help menu at $X,$Y, ${WIDTH}x${HEIGHT}"
# The second of its five items.
chosen=$(now_ms)
xdotool key Down Down Return

about=$(find_window "About Talvenor" 5)
[ -n "$about" ] || fail "no window titled \"About Talvenor\" within 5 s"
seen=$(now_ms)
pointer_away
read_geometry "$about"
note "About window at $X,$Y, ${WIDTH}x${HEIGHT}"
if [ "$WIDTH" -ne 250 ] || [ "$HEIGHT" -ne 329 ]; then
  fail "the About window is ${WIDTH}x${HEIGHT}, not 250x329"
fi

gone=$(wait_gone "About Talvenor" 14000) || fail "the About window is still open 14 s after it appeared"
check_timed "the About window" 8000 "$chosen" "$seen" "$gone"

quit_with_ctrl_q "$CLOCK"
echo "PASS"
