#!/usr/bin/env bash
# The built game under weston, whose X11 back end runs inside a private Xvfb so that xdotool's input reaches
# the game as a compositor's input. Beside XWayland the game runs on X11 and no title-bar action ends it; on
# Wayland alone it starts, shrugs off clicks where a title bar keeps its buttons, and quits cleanly.
set -euo pipefail
BIN="$1"
RESOURCES="$(dirname "$BIN")/resources"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/weston-lib.sh"
trap 'weston_stop; e2e_stop' EXIT

fail() {
  echo "e2e-wayland: $*" >&2
  [ -n "${E2E_WORK:-}" ] && tail -n 20 "$E2E_WORK"/app*.log "$E2E_WORK/weston.log" >&2 2>/dev/null || true
  exit 1
}

e2e_start
weston_start desktop || fail "weston did not start"
SOCKET="$WESTON_SOCKET"

outer() { DISPLAY="$OUTER" xdotool "$@"; }
# A click on a window frame: the window manager learns which part of the frame is under the pointer from the
# motion, which must reach it before the press does.
frame_click() {  # x y button [repeat]
  outer mousemove "$1" "$2"
  sleep 0.3
  outer click --repeat "${4:-1}" --delay 80 "$3"
}
alive() { kill -0 "$E2E_APP" 2>/dev/null; }

# Waits for the game to end by itself and sets STATUS to its exit status; fails if it is still running.
wait_exit() {
  local i
  for i in $(seq 1 100); do
    alive || break
    sleep 0.05
  done
  alive && return 1
  STATUS=0
  wait "$E2E_APP" || STATUS=$?
  E2E_APP=""
}

# The client area of an X window on XWayland, in weston's coordinates: "X Y W H".
client_area() {
  DISPLAY="$XWAYLAND" xwininfo -id "$1" | awk '
    /Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}'
}

# --- Beside XWayland: the game takes X11, as every desktop with both displays offers them.
env DISPLAY="$XWAYLAND" WAYLAND_DISPLAY="$SOCKET" "$BIN" >"$E2E_WORK/app-x11.log" 2>&1 &
E2E_APP=$!
W=$(DISPLAY="$XWAYLAND" e2e_wait_window) || fail "the game's window did not appear on XWayland's X server"
read -r X Y WIDTH HEIGHT < <(client_area "$W")
[ "$WIDTH" -eq 416 ] || fail "window width $WIDTH, expected 416"
MENU=$((HEIGHT - 296))

# Once the board is ready (after ten ticks), a click on the window's background gives it the keyboard. The
# click comes again with each try of the key, and the pointer reaches it from outside weston's window, so that
# weston knows where it is (see weston_pointer_to). Where the window is comes anew each time: just after it
# appeared, XWayland still gave a place that weston's window manager then moved it from (in most runs), and
# the clicks here and on the title bar below went elsewhere.
DISPLAY="$XWAYLAND" e2e_wait_ready "$RESOURCES" || fail "the board did not become ready on X11"
level_3_taken() {
  read -r X Y WIDTH HEIGHT < <(client_area "$W")
  weston_pointer_to $((X + 5)) $((Y + MENU + 5))
  outer click 1
  outer key --clearmodifiers ctrl+3
  DISPLAY="$XWAYLAND" e2e_shows 17 277 "$RESOURCES/LevelPict.png" 45
}
e2e_until 10 level_3_taken || fail "the wind display did not show level 3 within 10 s of Ctrl+3"

# Everything a title bar offers but its close box: the spots where title bars keep maximise and minimise,
# a double click on the title (maximise), the window icon, and the window menu.
TITLE=$((Y - 14))
RIGHT=$((X + WIDTH - 1))
for spot in "$((RIGHT - 37)) 1" "$((RIGHT - 60)) 1" "$((X + WIDTH / 2)) double" "$((X + 7)) 1" \
  "$((X + WIDTH / 2)) 3"; do
  set -- $spot
  if [ "$2" = double ]; then
    frame_click "$1" "$TITLE" 1 2
  else
    frame_click "$1" "$TITLE" "$2"
  fi
  sleep 0.6
  outer key Escape
  alive || fail "the game ended after a title-bar click at $1,$TITLE (button $2)"
done
sleep 1
alive || fail "the game ended after the title-bar clicks"

about_closed() { ! DISPLAY="$XWAYLAND" xdotool search --onlyvisible --name '^ひそもりについて$' >/dev/null 2>&1; }
# The About window has no close box: the one that weston's window manager draws anyway is refused.
# Opening it is only the way there: after the frame clicks above, weston's window manager may still hold the
# pointer or the keyboard for a moment, so the menu is tried again, from a click on the background, until it
# opens (a late About window closes on the Escape and opens on the next try).
# An open menu is one more window of the game's shown (in a maximised window, XWayland may show it far from
# its title).
shown_windows() { DISPLAY="$XWAYLAND" xdotool search --onlyvisible --pid "$E2E_APP" 2>/dev/null | wc -l; }
menu_open() { [ "$(shown_windows)" -gt "$SHOWN" ]; }
about_open() {
  ABOUT=$(DISPLAY="$XWAYLAND" xdotool search --onlyvisible --name '^ひそもりについて$' 2>/dev/null | head -n 1 || true)
  [ -n "$ABOUT" ]
}
ABOUT=""
for attempt in 1 2 3; do
  read -r X Y WIDTH HEIGHT < <(client_area "$W")
  SHOWN=$(shown_windows)
  outer mousemove $((X + 5)) $((Y + MENU + 5)) click 1
  outer mousemove $((X + 173)) $((Y + MENU / 2)) click 1
  if e2e_until 5 menu_open; then
    outer key Down Return
    e2e_until 5 about_open && break
  fi
  outer key Escape
  e2e_until 5 about_closed || true
done
[ -n "$ABOUT" ] || fail "the About window did not open from the help menu"
read -r AX AY AW AH < <(client_area "$ABOUT")
frame_click $((AX + AW - 14)) $((AY - 13)) 1
sleep 0.6
DISPLAY="$XWAYLAND" xdotool search --onlyvisible --name '^ひそもりについて$' >/dev/null 2>&1 ||
  fail "the About window closed from its title bar"
# Its maximise box, which weston's window manager draws too. What the click does shows nowhere that can be
# awaited, so the window manager is given a moment with it.
frame_click $((AX + AW - 44)) $((AY - 13)) 1
sleep 0.6
alive || fail "the game ended after a click on the About window's maximise box"
# Any key closes it.
outer key x
e2e_until 10 about_closed || fail "a key did not close the About window within 10 s"

# Last, the main window's close box ends the run cleanly, and the wind level chosen above is kept. Once a
# maximised window has gone, weston's window manager takes frame clicks only after one inside a window, and
# nothing shows when it is ready for them: a click it let pass is made again.
for attempt in 1 2 3; do
  alive || break
  read -r X Y WIDTH HEIGHT < <(client_area "$W")
  outer mousemove $((X + 5)) $((Y + MENU + 5)) click 1
  sleep 0.3
  frame_click $((X + WIDTH - 14)) $((Y - 13)) 1
  wait_exit && break
done
[ -z "$E2E_APP" ] || fail "the close box did not end the game"
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS after the close box"
PREFS="$XDG_CONFIG_HOME/ひそもりの設定"
[ -f "$PREFS" ] || fail "no preferences file written"
content=$(cat "$PREFS")
[ "$content" = "0031" ] || fail "preferences file holds '$content', expected '0031'"
rm -f "$PREFS"

# --- Wayland alone: no X server for the game.
# The first row of the window's background colour (&hCC9966) across its whole width lies just below the
# menu bar: it gives the content's left edge and the menu bar's foot.
find_background() {
  weston_screen | python3 -c '
import sys
data = sys.stdin.buffer.read()
row = b"\xcc\x99\x66" * 416
i = data.find(row)
while i >= 0 and i % 3:
    i = data.find(row, i + 1)
print("" if i < 0 else "%d %d" % ((i // 3) % 900, (i // 3) // 900))'
}
# The window of the first run fades out first.
for i in $(seq 1 100); do
  [ -z "$(find_background)" ] && break
  sleep 0.1
done
[ -z "$(find_background)" ] || fail "the window of the run on X11 is still shown"
env -u DISPLAY WAYLAND_DISPLAY="$SOCKET" "$BIN" >"$E2E_WORK/app-wayland.log" 2>&1 &
E2E_APP=$!
SPOT=""
for i in $(seq 1 100); do
  alive || fail "the game ended on Wayland at start-up"
  SPOT=$(find_background)
  [ -n "$SPOT" ] && break
  sleep 0.1
done
[ -n "$SPOT" ] || fail "the game's window did not show on Wayland"
read -r BX BY <<<"$SPOT"
board_ready() { weston_shows $((BX + 369)) $((BY + 277)) "$RESOURCES/StartButtonPictN.png"; }
e2e_until 20 board_ready || fail "the board did not become ready on Wayland within 20 s"
# Where the toolkit's own title bar keeps its maximise and minimise buttons.
TOP=$((BY - MENU))
for x in $((BX + 415 - 37)) $((BX + 415 - 60)); do
  frame_click "$x" $((TOP - 15)) 1
  sleep 0.6
  alive || fail "the game ended on Wayland after a click at $x,$((TOP - 15))"
done
# The click gives the window the keyboard before the key that follows it comes.
outer mousemove $((BX + 3)) $((BY + 3)) click 1
outer key --clearmodifiers ctrl+q
wait_exit || fail "Ctrl+Q did not end the game on Wayland"
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS on Wayland"
[ -f "$PREFS" ] || fail "no preferences file written on Wayland"
echo "e2e-wayland: X11 beside XWayland, title-bar clicks survived, About kept, close box 0031; Wayland alone: quit 0: ok"
