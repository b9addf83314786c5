#!/usr/bin/env bash
# A Shift-click shows the calendar window at the top right; it hides itself six seconds after it
# was built.
set -uo pipefail
source "$(dirname "$0")/lib.sh"

open_clock
sleep 1
clicked=$(now_ms)
click_in 30 $((CLOCK_HEIGHT - 10)) 1 "$CLOCK" shift
pointer_away

calendar=$(find_window Untitled 5)
[ -n "$calendar" ] || fail "no calendar window within 5 s of the Shift-click"
seen=$(now_ms)
read_geometry "$calendar"
note "calendar window at $X,$Y, ${WIDTH}x${HEIGHT}"
[ "$WIDTH" -eq 151 ] || fail "the calendar is $WIDTH wide, not 151"
[ $((X + WIDTH)) -eq "$SCREEN_WIDTH" ] || fail "the calendar's right edge is at $((X + WIDTH)), not $SCREEN_WIDTH"
top=$(available_top)
[ "$Y" -eq "$top" ] || fail "the calendar's top is at $Y, not at the available top $top"

gone=$(wait_gone Untitled 12000) || fail "the calendar is still shown 12 s after the Shift-click"
check_timed "the calendar" 6000 "$clicked" "$seen" "$gone"

window_visible UTC || fail "the clock's window went away with the calendar"
quit_with_ctrl_q "$CLOCK"
echo "PASS"
