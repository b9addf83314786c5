#!/usr/bin/env bash
# The clock's window: title, size and place; the UTC time in it, a click's UTC date, the time back
# at the next refresh; and Ctrl+Q. The label's text is read back with OCR.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_ocr

work=$(mktemp -d)
trap 'stop_app; rm -rf "$work"' EXIT

# A zone twelve hours from UTC, on the side that puts the local date a day off the UTC date right
# now: a clock that showed the local time or the local date would show the wrong one.
if [ "$(date -u +%-H)" -lt 12 ]; then export TZ='<-12>12'; else export TZ='<+12>-12'; fi
note "zone $TZ: local date $(date +%m/%d/%y), UTC date $(date -u +%m/%d/%y)"

open_clock
[ "$(xdotool getwindowname "$CLOCK")" = "UTC" ] || fail "the window's title is not \"UTC\""
note "window \"UTC\" at $X,$Y, ${WIDTH}x${HEIGHT} on a ${SCREEN_WIDTH}x${SCREEN_HEIGHT} screen"
[ "$WIDTH" -eq 60 ] || fail "the window is $WIDTH wide, not 60"
[ "$HEIGHT" -ge 20 ] || fail "the window is $HEIGHT tall, less than the label's 20"
[ $((X + WIDTH)) -eq "$SCREEN_WIDTH" ] || fail "the right edge is at $((X + WIDTH)), not $SCREEN_WIDTH"
top=$(available_top)
[ "$Y" -eq "$top" ] || fail "the top is at $Y, not at the available top $top"

# Waits up to $1 seconds for the label to show the UTC time; sets SHOWN to what it read last. A
# minute that turns during a read counts either way, and a refresh (1.7 s) later the label has
# the new minute. Each read tries more than one size: at 4x "17:17", "17:28" and "17:37" read as
# nothing.
wait_for_utc_time() {
  local deadline=$(($(now_ms) + $1 * 1000)) before after
  while :; do
    before=$(date -u +%H:%M)
    SHOWN=
    for scale in 4 3 5; do
      snap_label "$work/label.pgm" "$scale" &&
        SHOWN=$(read_label "$work/label.pgm" '[0-9][0-9]:[0-9][0-9]')
      [ -n "$SHOWN" ] && break
    done
    after=$(date -u +%H:%M)
    if [ -n "$SHOWN" ] && { [ "$SHOWN" = "$before" ] || [ "$SHOWN" = "$after" ]; }; then
      return 0
    fi
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

pointer_away
SHOWN=
wait_for_utc_time 6 || fail "the label shows \"$SHOWN\", not the UTC time ($(date -u +%H:%M))"
note "the label shows the UTC time $SHOWN"

# A click shows the date for about one refresh period: take pictures quickly for a while, and
# read them afterwards.
date_before=$(date -u +%m/%d/%y)
click_in 30 $((CLOCK_HEIGHT - 10)) 1 "$CLOCK"
pointer_away
for i in $(seq -w 1 50); do
  snap_label "$work/click-$i.pgm" $((3 + 10#$i % 2))
  sleep 0.05
done
date_after=$(date -u +%m/%d/%y)
shown_date=
for picture in $(md5sum "$work"/click-*.pgm | awk '!seen[$1]++ { print $2 }'); do
  shown_date=$(read_label "$picture" '[0-9][0-9]/[0-9][0-9]/[0-9][0-9]')
  [ -n "$shown_date" ] && break
done
[ -n "$shown_date" ] || fail "no date was shown after a click"
if [ "$shown_date" != "$date_before" ] && [ "$shown_date" != "$date_after" ]; then
  fail "a click showed the date $shown_date, not the UTC date $date_after"
fi
note "a click showed the UTC date $shown_date"

wait_for_utc_time 5 || fail "5 s after the date the label shows \"$SHOWN\", not the UTC time"
note "the next refresh brought back the UTC time $SHOWN"

kill -0 "$APP_PID" 2>/dev/null || fail "the clock ended by itself"
quit_with_ctrl_q "$CLOCK"
echo "PASS"
