#!/usr/bin/env bash
# Help > About Talvenor shows the About window, which closes itself after eight seconds.
set -uo pipefail
source "$(dirname "$0")/lib.sh"

open_clock
[ "$MENU_HEIGHT" -gt 0 ] || fail "the clock's window has no menu bar above its label"
sleep 1
before=$(app_windows)
# "Help" is the menu bar's only title, at its left.
click_in 15 $((MENU_HEIGHT / 2)) 1 "$CLOCK"
menu=$(wait_new_window "$before" 3 40) || fail "clicking the menu bar opened no Help menu"
read_geometry "$menu"
note "Help menu at $X,$Y, ${WIDTH}x${HEIGHT}"
# The second of its five items.
xdotool key Down Down Return

about=$(find_window "About Talvenor" 5)
[ -n "$about" ] || fail "no window titled \"About Talvenor\" within 5 s"
shown=$SECONDS
pointer_away
read_geometry "$about"
note "About window at $X,$Y, ${WIDTH}x${HEIGHT}"
if [ "$WIDTH" -ne 250 ] || [ "$HEIGHT" -ne 329 ]; then
  fail "the About window is ${WIDTH}x${HEIGHT}, not 250x329"
fi

sleep 4
window_visible "About Talvenor" || fail "the About window closed within 4 s"
while window_visible "About Talvenor"; do
  [ $((SECONDS - shown)) -le 11 ] || fail "the About window is still open 11 s after it appeared"
  sleep 0.2
done
note "the About window closed itself about $((SECONDS - shown)) s after it appeared"

quit_with_ctrl_q "$CLOCK"
echo "PASS"
