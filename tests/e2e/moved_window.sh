#!/usr/bin/env bash
# A clock window moved away from the top right is put back there by the next refresh (about
# every 1.7 s), top included.
set -uo pipefail
source "$(dirname "$0")/lib.sh"

open_clock
placed_x=$((SCREEN_WIDTH - 60))
placed_y=$(available_top)
if [ "$X" -ne "$placed_x" ] || [ "$Y" -ne "$placed_y" ]; then
  fail "the clock starts at $X,$Y, not at the top right $placed_x,$placed_y"
fi

# Waits up to $1 ms for the window to stand at $2,$3; prints the ms it took.
wait_at() {
  local start deadline
  start=$(now_ms)
  deadline=$((start + $1))
  while :; do
    read_geometry "$CLOCK"
    if [ "$X" -eq "$2" ] && [ "$Y" -eq "$3" ]; then
      echo $(($(now_ms) - start))
      return 0
    fi
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Moved by the user (here xdotool, as a window manager would): the clock must learn of the move
# to see that its left edge is off.
xdotool windowmove --sync "$CLOCK" 200 300 || fail "xdotool cannot move the clock"
note "moved the clock to 200,300"
# One refresh period and the command's run, with room for a busy machine.
if ! back=$(wait_at 4000 "$placed_x" "$placed_y"); then
  read_geometry "$CLOCK"
  fail "4 s after the move the clock is at $X,$Y, not back at $placed_x,$placed_y"
fi
note "the next refresh put it back at $placed_x,$placed_y after $back ms"

kill -0 "$APP_PID" 2>/dev/null || fail "the clock ended by itself"
quit_with_ctrl_q "$CLOCK"
echo "PASS"
