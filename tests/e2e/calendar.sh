#!/usr/bin/env bash
# A Shift-click shows the calendar window at the top right, with last month, this month and next
# month as cal prints them, down to the last line of next month; it hides itself six seconds after
# it was built. The calendar's text is read back with OCR.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_ocr

work=$(mktemp -d)
trap 'stop_app; rm -rf "$work"' EXIT

# Sets MONTHS to the "Month Year" headers of last, this and next month around the local date, and
# LAST_LINE to the last line that cal prints for next month, blanks squeezed.
months_around_today() {
  local year month
  read -r year month < <(date +'%Y %-m')
  MONTHS=()
  for offset in -1 0 1; do
    MONTHS+=("$(LC_ALL=C date -d "$year-$month-15 $offset month" +'%B %Y')")
  done
  read -r month year < <(LC_ALL=C date -d "$year-$month-15 1 month" +'%-m %Y')
  LAST_LINE=$(LC_ALL=C cal "$month" "$year" | squeeze | sed '/^$/d' | tail -n 1)
}

# Blanks squeezed to one and trimmed.
squeeze() {
  tr -s ' \t' ' ' | sed 's/^ //; s/ $//'
}

# The digits of each line, with OCR's usual slips put right; without blanks, which OCR drops
# between numbers now and then.
digits_only() {
  tr 'OoIl|' '00111' | tr -cd '0-9\n'
}

# True when the OCR text $1 holds the header $2 and, on a line after it, the line $3 (digits).
reads_month_down_to() {
  local text=$1 header=$2 last=$3 after
  after=$(grep -i -A 12 -- "$header" <<<"$text") || return 1
  [ -z "$last" ] && return 0
  tail -n +2 <<<"$after" | digits_only | grep -qx -- "$(digits_only <<<"$last")"
}

# Prints each of MONTHS that no picture's text reads, next month down to LAST_LINE.
not_read_back() {
  local i last text found
  for i in 0 1 2; do
    last=
    [ "$i" -eq 2 ] && last=$LAST_LINE
    found=
    for text in "$work"/calendar-*.txt; do
      if reads_month_down_to "$(cat "$text")" "${MONTHS[$i]}" "$last"; then
        found=1
        break
      fi
    done
    [ -n "$found" ] || printf ' "%s"' "${MONTHS[$i]}"
  done
}

# True when OCR reads one of MONTHS in a picture of window $1.
reads_a_month() {
  snap "$1" 0 2 "$work/drawn.pgm" &&
    ocr "$work/drawn.pgm" 6 | grep -qiF -e "${MONTHS[0]}" -e "${MONTHS[1]}" -e "${MONTHS[2]}"
}

open_clock
wait_for_clock_time 5 || fail "the clock's label shows no time within 5 s"
months_around_today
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

# The window may show before it has drawn its text: look, for up to 3 s, until one of the months
# reads. Then pictures while it shows, read once it has gone: OCR slips on a few texts at any one
# size, never on the same ones at every size.
drawn=$(($(now_ms) + 3000))
until reads_a_month "$calendar" || [ "$(now_ms)" -ge "$drawn" ]; do
  sleep 0.05
done
for scale in 3 2 4 5; do
  snap "$calendar" 0 "$scale" "$work/calendar-$scale.pgm" || fail "cannot take a picture of the calendar"
done

gone=$(wait_gone Untitled 12000) || fail "the calendar is still shown 12 s after the Shift-click"
check_timed "the calendar" 6000 "$clicked" "$seen" "$gone"

for picture in "$work"/calendar-*.pgm; do
  ocr "$picture" 6 >"${picture%.pgm}.txt"
done
missing=$(not_read_back)
if [ -n "$missing" ]; then
  months_around_today  # a month that turned since the click counts too
  missing=$(not_read_back)
fi
if [ -n "$missing" ]; then
  echo "  what OCR read:"
  sed 's/^/    /' "$work/calendar-3.txt"
  fail "the calendar does not show${missing} (next month down to its last line \"$LAST_LINE\")"
fi
note "the calendar shows ${MONTHS[*]}, next month down to its last line \"$LAST_LINE\""

window_visible UTC || fail "the clock's window went away with the calendar"
quit_with_ctrl_q "$CLOCK"
echo "PASS"
