# shellcheck shell=bash disable=SC2034  # the variables set here are read by the scripts
# Shared by the end-to-end scripts; sourced, not run. Each script runs under its own Xvfb
# (run-under-xvfb.sh) with no window manager, so windows sit exactly where the clock puts them.
#   $1: the talvenor executable   $2: the pixel probe (may be empty: the scripts that read text
#   then skip)

APP=$1
PROBE=${2:-}
APP_PID=
APP_STATUS=

fail() {
  echo "FAIL: $*"
  exit 1
}

note() {
  echo "  $*"
}

stop_app() {
  xdotool keyup ctrl shift q >/dev/null 2>&1 || true
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
    kill "$APP_PID" 2>/dev/null
    sleep 0.5
    kill -9 "$APP_PID" 2>/dev/null || true
  fi
}
trap stop_app EXIT

# The clock runs in the C locale, whose short date is MM/dd/yy, so the scripts know what to read.
start_app() {
  [ -x "$APP" ] || fail "no executable at $APP"
  LC_ALL=C "$APP" &
  APP_PID=$!
}

# Milliseconds since the epoch.
now_ms() {
  date +%s%3N
}

# The checks that read text need the pixel probe and tesseract; without them the script skips.
require_ocr() {
  [ -n "$PROBE" ] || skip "no pixel probe was built (no X11 headers)"
  command -v tesseract >/dev/null 2>&1 || skip "tesseract is not installed"
}

skip() {
  echo "SKIP: $*"
  exit 77
}

# Prints the text that OCR reads in the picture $1 (a PGM), read as page-segmentation mode $2
# (7: one line, 6: a block of lines). On one thread: tesseract's worker threads spin while they
# wait, and on a loaded machine a read of a third of a second then takes ten seconds and more.
ocr() {
  OMP_THREAD_LIMIT=1 tesseract "$1" - --psm "$2" 2>/dev/null
}

# Writes window $1 to the PGM file $4: its bottom $2 rows (0: all of it), blown up $3 times, as
# OCR needs text much larger than the screen's.
snap() {
  "$PROBE" snap "$1" "$3" "$2" >"$4"
}

# Prints the id of the visible window whose title is exactly $1, waiting up to $2 seconds. It
# looks every 50 ms, so that the time it returns is close to the time the window showed.
find_window() {
  local title=$1 deadline id
  deadline=$(($(now_ms) + $2 * 1000))
  while :; do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# True while a visible window titled exactly $1 exists.
window_visible() {
  [ -n "$(xdotool search --onlyvisible --name "^${1}\$" 2>/dev/null)" ]
}

# Waits, looking every 50 ms, until no visible window is titled exactly $1, for at most $2 ms;
# prints the time (now_ms) at which it saw the window gone. Fails when it is still there.
wait_gone() {
  local deadline=$(($(now_ms) + $2))
  while window_visible "$1"; do
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
  now_ms
}

# Checks that a window that closes or hides itself on a timer did so on time. The timer starts
# when the window is built, after the user's action and before the window shows, so:
#   not before $2 ms less a little after the action, at $3 (now_ms, taken just before it);
#   not later than $2 ms and a little after the window was seen, at $4;
# the window was seen gone at $5. The little after allows for one refresh of the clock, whose
# 700 ms pause holds up every other timer, and for a busy machine. $1 names the window.
check_timed() {
  local what=$1 period=$2 action=$3 seen=$4 gone=$5
  local after_action=$((gone - action)) after_seen=$((gone - seen))
  note "$what went $after_action ms after the action, $after_seen ms after it was seen"
  [ "$after_action" -ge $((period - 200)) ] ||
    fail "$what went $after_action ms after the action, before its $period ms"
  [ "$after_seen" -le $((period + 1200)) ] ||
    fail "$what went $after_seen ms after it was seen, well after its $period ms"
}

# Sets X, Y, WIDTH and HEIGHT of window $1 (its client area: there is no frame without a
# window manager).
read_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
}

screen_size() {
  read -r SCREEN_WIDTH SCREEN_HEIGHT < <(xdotool getdisplaygeometry)
}

# The top of the area left for windows: below any desktop panel, 0 on a bare X server.
available_top() {
  local area
  area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= *[0-9]*, *\([0-9]*\),.*/\1/p')
  echo "${area:-0}"
}

# Every visible window of the clock, one id a line.
app_windows() {
  xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | sort
}

# Waits up to $2 seconds for a visible window that is not in the list $1 and at least $3 pixels
# tall (a tooltip is shorter than a menu); prints its id.
wait_new_window() {
  local before=$1 seconds=$2 min_height=$3 deadline id
  deadline=$((SECONDS + seconds))
  while [ $SECONDS -le $deadline ]; do
    for id in $(app_windows); do
      if ! grep -qx "$id" <<<"$before"; then
        read_geometry "$id"
        if [ "$HEIGHT" -ge "$min_height" ]; then
          echo "$id"
          return 0
        fi
      fi
    done
    sleep 0.2
  done
  return 1
}

# Gives the clock the keyboard focus, which makes it the active application; waits up to 2 s for
# the server to say the focus is there.
focus_window() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  xdotool windowfocus --sync "$1" >/dev/null 2>&1 || xdotool windowfocus "$1"
  local deadline=$(($(now_ms) + 2000))
  until [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; do
    [ "$(now_ms)" -lt "$deadline" ] || return 0
    sleep 0.05
  done
}

# Waits up to $1 seconds for the clock to end; sets APP_STATUS to its exit code.
wait_for_exit() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$APP_PID" 2>/dev/null; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
  wait "$APP_PID"
  APP_STATUS=$?
  APP_PID=
  return 0
}

# Ctrl+Q, held until the clock ends: the key-down or the next refresh's keyboard poll (about every
# 1.7 s) sees it, so there is no fixed time to wait out.
quit_with_ctrl_q() {
  focus_window "$1"
  xdotool keydown ctrl+q
  local ended=0
  wait_for_exit 5 && ended=1
  xdotool keyup ctrl+q
  [ "$ended" -eq 1 ] || fail "the clock still runs 5 s after Ctrl+Q"
  [ "$APP_STATUS" -eq 0 ] || fail "the clock ended with exit code $APP_STATUS after Ctrl+Q"
  note "Ctrl+Q ended the clock with exit code 0"
}

# Clicks button $3 at ($1, $2) inside window $4, with the keys $5 (e.g. "shift") held down; then
# moves the pointer away so that no tooltip covers the clock.
click_in() {
  local x=$1 y=$2 button=$3 window=$4 keys=${5:-}
  xdotool mousemove --window "$window" --sync "$x" "$y"
  [ -n "$keys" ] && xdotool keydown "$keys"
  xdotool click "$button"
  [ -n "$keys" ] && xdotool keyup "$keys"
  return 0
}

pointer_away() {
  xdotool mousemove --sync 400 500
}

# Writes the clock's label, the bottom 20 rows of its window, to the PGM file $1, blown up $2
# times (4 when not given) for OCR.
snap_label() {
  snap "$CLOCK" 20 "${2:-4}" "$1"
}

# The first text of the form $2 (a grep pattern) that OCR reads in the label picture $1.
read_label() {
  ocr "$1" 7 | grep -o -- "$2" | head -n 1
}

# True when OCR reads a time in the clock's label, written to the PGM file $1 to be read.
# Tesseract misreads a few texts at any one size, never the same ones at 3x and 4x, so it tries
# both.
label_reads_a_time() {
  local scale
  for scale in 4 3; do
    snap_label "$1" "$scale" && [ -n "$(read_label "$1" '[0-9][0-9]:[0-9][0-9]')" ] && return 0
  done
  return 1
}

# Waits up to $1 seconds for the clock's label to read a time: the clock has then opened, set its
# text and drawn itself, and takes clicks as it would a person's.
wait_for_clock_time() {
  local deadline=$(($(now_ms) + $1 * 1000)) picture status=0
  picture=$(mktemp --suffix=.pgm)
  until label_reads_a_time "$picture"; do
    if [ "$(now_ms)" -ge "$deadline" ]; then
      status=1
      break
    fi
    sleep 0.05
  done
  rm -f "$picture"
  return "$status"
}

# Starts the clock and waits for its window; sets CLOCK to the window's id and checks where it
# stands and how big it is.
open_clock() {
  start_app
  CLOCK=$(find_window UTC 10)
  [ -n "$CLOCK" ] || fail "no visible window titled \"UTC\" within 10 s"
  kill -0 "$APP_PID" 2>/dev/null || fail "the clock ended right after it started"
  screen_size
  read_geometry "$CLOCK"
  CLOCK_HEIGHT=$HEIGHT
  # The label area is the bottom 20 pixels; the menu bar sits above it.
  MENU_HEIGHT=$((HEIGHT - 20))
}
