#!/usr/bin/env bash
# The clock's window: title, size, place, the time in it, a click's date, and Ctrl+Q.
set -uo pipefail
source "$(dirname "$0")/lib.sh"

open_clock
[ "$(xdotool getwindowname "$CLOCK")" = "UTC" ] || fail "the window's title is not \"UTC\""
note "window \"UTC\" at $X,$Y, ${WIDTH}x${HEIGHT} on a ${SCREEN_WIDTH}x${SCREEN_HEIGHT} screen"
[ "$WIDTH" -eq 60 ] || fail "the window is $WIDTH wide, not 60"
[ "$HEIGHT" -ge 20 ] || fail "the window is $HEIGHT tall, less than the label's 20"
[ $((X + WIDTH)) -eq "$SCREEN_WIDTH" ] || fail "the right edge is at $((X + WIDTH)), not $SCREEN_WIDTH"
top=$(available_top)
[ "$Y" -eq "$top" ] || fail "the top is at $Y, not at the available top $top"

# The fingerprint of what the label shows once it differs from $1, polled every 0.2 s up to $2
# times; empty when it never did.
label_other_than() {
  local hash
  for _ in $(seq 1 "$2"); do
    sleep 0.2
    hash=$("$PROBE" label "$CLOCK" | sed 's/.*hash=//')
    if [ "$hash" != "$1" ]; then
      echo "$hash"
      return
    fi
  done
}

if [ -n "$PROBE" ]; then
  # Reading the digits back would need OCR; instead check that the label shows text, that a
  # click puts something else there (the date) and that the next refresh brings the time back.
  pointer_away
  sleep 0.5
  read -r dark time_hash < <("$PROBE" label "$CLOCK" | sed 's/dark=\([0-9]*\) hash=\(.*\)/\1 \2/')
  [ "${dark:-0}" -ge 10 ] || fail "the label area shows no text (dark pixels: ${dark:-none})"
  note "the label shows text ($dark dark pixels)"

  click_in 30 $((HEIGHT - 10)) 1 "$CLOCK"
  pointer_away
  date_hash=$(label_other_than "$time_hash" 15)
  [ -n "$date_hash" ] || fail "a click did not change what the label shows"
  note "a click replaced the time (the date is shown)"

  back=$(label_other_than "$date_hash" 25)
  [ -n "$back" ] || fail "the date was still shown 5 s after the click"
  if [ "$back" = "$time_hash" ]; then
    note "the next refresh brought back the same time"
  else
    note "the next refresh brought back the time (the minute may have turned)"
  fi
else
  note "no pixel probe built: the label's contents are not checked"
fi

kill -0 "$APP_PID" 2>/dev/null || fail "the clock ended by itself"
quit_with_ctrl_q "$CLOCK"
echo "PASS"
