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

"$BIN" >"$E2E_WORK/app.log" 2>&1 &
E2E_APP=$!
W=$(e2e_wait_window) || fail "the window titled ひそもり did not appear"
eval "$(xdotool getwindowgeometry --shell "$W")"
MENU=$((HEIGHT - 296))  # the menu bar's height above the 416 x 296 content
BAR_Y=$((Y + MENU / 2))

# help is the fourth title of the bar, "ひそもりの説明..." the second item of its menu.
xdotool mousemove $((X + 172)) "$BAR_Y" click 1
sleep 0.4
xdotool mousemove $((X + 200)) $((Y + MENU + 35)) click 1
H=""
for i in $(seq 1 40); do
  H=$(help_open) && [ -n "$H" ] && break
  sleep 0.05
done
[ -n "$H" ] || fail "the Help window did not open"
# Side by side, so the main window's bar can be clicked while Help stays the active window.
xdotool windowmove "$H" $((X + WIDTH + 20)) "$Y"
sleep 0.3

# "ファイル" is the first title, "閉じる" the first item of its menu.
xdotool mousemove $((X + 35)) "$BAR_Y" click 1
sleep 0.4
xdotool mousemove $((X + 60)) $((Y + MENU + 12)) click 1
sleep 0.5
[ -n "$(help_open)" ] || fail "Close in the main window's File menu closed the Help window"

e2e_quit
[ "$E2E_END" = 0 ] || fail "exit status $E2E_END"
echo "e2e: Help in front, the main window's File > Close left it open, Ctrl+Q: ok"
