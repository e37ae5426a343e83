#!/usr/bin/env bash
# The main window's menu bar under Xvfb while the Help window is the active one: the bar's menus serve the
# main window, so its File menu shows Close disabled and a click on Close leaves the Help window open.
set -euo pipefail
BIN="$1"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb-lib.sh"
trap e2e_stop EXIT
e2e_start

fail() {
  echo "e2e: $*" >&2
  exit 1
}
help_open() {
  xdotool search --onlyvisible --name '^ひそもりの説明$' 2>/dev/null | head -n 1
}
# The colour "r g b" of the screen at x y.
screen_pixel() {
  import -window root -crop "1x1+$1+$2" +repage -depth 8 rgb:- 2>/dev/null | od -An -tu1 | tr -s ' ' | sed 's/^ //'
}
# Whether the screen at x y shows the colour $3, or not (with $4 "not").
pixel_now() {
  if [ "${4:-}" = not ]; then [ "$(screen_pixel "$1" "$2")" != "$3" ]; else [ "$(screen_pixel "$1" "$2")" = "$3" ]; fi
}
# Clicks the title of a menu at x $1 and waits until its menu covers x $2 (just below the bar, above the game
# field, where nothing else changes).
open_menu() {
  local under
  under=$(screen_pixel "$2" $((Y + MENU + 5)))
  xdotool mousemove "$1" "$BAR_Y" click 1
  e2e_until 10 pixel_now "$2" $((Y + MENU + 5)) "$under" not || fail "the menu at $1 did not open within 10 s"
  MENU_UNDER="$under"
}

"$BIN" >"$E2E_WORK/app.log" 2>&1 &
E2E_APP=$!
W=$(e2e_wait_window) || fail "the window titled ひそもり did not appear"
eval "$(xdotool getwindowgeometry --shell "$W")"
MENU=$((HEIGHT - 296))  # the menu bar's height above the 416 x 296 content
BAR_Y=$((Y + MENU / 2))

# help is the fourth title of the bar, "ひそもりの説明..." the second item of its menu.
open_menu $((X + 172)) $((X + 200))
xdotool mousemove $((X + 200)) $((Y + MENU + 35)) click 1
help_shown() { H=$(help_open) && [ -n "$H" ]; }
e2e_until 10 help_shown || fail "the Help window did not open within 10 s"
# Side by side, so the main window's bar can be clicked while Help stays the active window.
xdotool windowmove "$H" $((X + WIDTH + 20)) "$Y"
help_moved() { [ "$(xdotool getwindowgeometry --shell "$H" | grep '^X=')" = "X=$((X + WIDTH + 20))" ]; }
e2e_until 10 help_moved || fail "the Help window did not move beside the main window within 10 s"

# "ファイル" is the first title, "閉じる" the first item of its menu.
open_menu $((X + 35)) $((X + 60))
xdotool mousemove $((X + 60)) $((Y + MENU + 12)) click 1
# Escape closes the menu after the click has been taken, whatever the click did.
xdotool key Escape
e2e_until 10 pixel_now $((X + 60)) $((Y + MENU + 5)) "$MENU_UNDER" ||
  fail "the File menu did not close within 10 s of a click on Close and Escape"
[ -n "$(help_open)" ] || fail "Close in the main window's File menu closed the Help window"

e2e_quit
[ "$E2E_END" = 0 ] || fail "exit status $E2E_END"
echo "e2e: Help in front, the main window's File > Close left it open, Ctrl+Q: ok"
