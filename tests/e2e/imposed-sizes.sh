#!/usr/bin/env bash
# Sizes that weston imposes on the game's fixed-size windows: the window takes them, its content keeps its
# size and place on the window's back colour, and the game runs on and quits cleanly.
#   desktop   Wayland alone, desktop shell: weston's maximise and full-screen keys, each pressed twice, on the
#             main window and on the Help window.
#   kiosk     Wayland alone, kiosk shell, which gives every window the whole output: idle CPU, a game, quit.
#   xwayland  X11 through weston's XWayland: weston's window manager maximises from the title and restores.
set -euo pipefail
CASE="$1"
BIN="$2"
HERE="$(dirname "${BASH_SOURCE[0]}")"
RESOURCES="$(dirname "$BIN")/resources"
source "$HERE/xvfb-lib.sh"
source "$HERE/weston-lib.sh"
trap 'weston_stop; e2e_stop' EXIT

fail() {
  echo "e2e-imposed-sizes ($CASE): $*" >&2
  tail -n 20 "$E2E_WORK/steps.log" "$E2E_WORK/app.log" "$E2E_WORK/weston.log" >&2 2>/dev/null || true
  exit 1
}
alive() { kill -0 "$E2E_APP" 2>/dev/null; }
outer() { DISPLAY="$OUTER" xdotool "$@"; }
# The pointer waits in the output's top right corner; the checks of colour stop short of its picture there.
park() { outer mousemove 899 0; }
RIGHT=880
screen() { weston_screen | python3 "$HERE/screen.py" "$@"; }
CONTENT_BACK=cc9966
min() { echo $(($1 < $2 ? $1 : $2)); }

# The steps taken and each new state seen, with the time, for a failure to show.
step() { echo "$SECONDS s: $*" >>"$E2E_WORK/steps.log"; }
seen() {
  [ "$*" = "${LAST_SEEN:-}" ] && return 0
  LAST_SEEN="$*"
  step "seen: $*"
}

# wait_until BOUND STEP TEST...: waits up to BOUND seconds, taken from the test's budget, until TEST holds,
# looking at the screen again each time; fails naming STEP when it does not, or when the game ends. A test
# may leave in SEEN what it saw instead.
wait_until() {
  local bound="$1" step="$2"
  shift 2
  SEEN=""
  e2e_spend "$bound" "$step" || fail "the waits' bounds add up to more than the test's time"
  local deadline=$((SECONDS + bound))
  while [ "$SECONDS" -lt "$deadline" ]; do
    "$@" && return 0
    if ! alive; then
      local status=0
      wait "$E2E_APP" || status=$?
      fail "$step: the game ended with status $status"
    fi
    sleep 0.2
  done
  "$@" || fail "$step (not within $bound s)${SEEN:+; seen: $SEEN}"
}
# Sets OX OY MENU from the game field on the screen; false while it does not show.
locate() {
  local found
  found=$(screen field)
  FIELD="${found:-not found}"
  [ -n "$found" ] || return 1
  read -r OX OY MENU <<<"$found"
}
# Whether everything of the output right of and below the main window's content is its back colour: the
# window fills the output (to the right edge, the pointer's corner aside, and to the bottom).
main_fills_output() {
  locate || return 1
  [ "$(screen fill "$CONTENT_BACK" $((OX + 416)) $((OY - MENU)) "$RIGHT" 700)" = 0 ] &&
    [ "$(screen fill "$CONTENT_BACK" "$OX" $((OY + 296)) $((OX + 416)) 700)" = 0 ]
}
# Whether the main window shows at its own size: something else lies just right of its content (unless that
# is off the output).
main_own_size() {
  locate || return 1
  [ "$(screen fill "$CONTENT_BACK" $((OX + 416)) "$OY" $((OX + 426)) $((OY + 10)))" != 0 ] ||
    [ $((OX + 416)) -ge "$RIGHT" ]
}
start_game() {  # extra environment for the game
  env "$@" "$BIN" >"$E2E_WORK/app.log" 2>&1 &
  E2E_APP=$!
}
board_ready() { weston_shows $((OX + 369)) $((OY + 277)) "$RESOURCES/StartButtonPictN.png"; }
# Gives the main window the keyboard (a click on its background), presses Ctrl+3 and tells whether the wind
# display then shows level 3. The click comes again at each try: weston's window manager may not yet have
# seen the pointer over a window that was just placed, and then lets the first click pass. The pointer reaches
# the window from outside weston's own, so that weston knows where it is (see weston_pointer_to).
level_3_taken() {
  weston_shows $((OX + 17)) $((OY + 277)) "$RESOURCES/LevelPict.png" 45 && return 0
  weston_pointer_to $((OX + 5)) $((OY + 5))
  sleep 0.1
  outer click 1
  outer key --clearmodifiers ctrl+3
  weston_shows $((OX + 17)) $((OY + 277)) "$RESOURCES/LevelPict.png" 45
}
# Once the board is ready (after ten ticks), sets the wind level to 3.
wind_level_3() {
  wait_until 20 "the board did not become ready" board_ready
  wait_until 10 "the wind display did not show level 3 after Ctrl+3" level_3_taken
}
# The click gives the main window the keyboard before the key that follows it comes.
quit_and_check() {
  outer mousemove $((OX + 5)) $((OY + 5)) click 1
  outer key --clearmodifiers ctrl+q
  outer keyup ctrl q
  e2e_spend 10 "the quit" || fail "the waits' bounds add up to more than the test's time"
  e2e_wait_end 10
  [ "$E2E_END" = 0 ] || fail "exit status $E2E_END after Ctrl+Q"
  local prefs="$XDG_CONFIG_HOME/ひそもりの設定"
  [ -f "$prefs" ] || fail "no preferences file written"
  [ "$(cat "$prefs")" = 0031 ] || fail "preferences file holds '$(cat "$prefs")', expected '0031'"
}

e2e_start
# What the waits below may take between them: the test's time less the starts of the servers and of the game's
# window (up to 10 s each), the kiosk's 11 s of measurement and countdown, and each wait's last look.
e2e_budget 70
weston_start "$([ "$CASE" = kiosk ] && echo kiosk || echo desktop)" || fail "weston did not start"

case "$CASE" in
desktop)
  start_game -u DISPLAY WAYLAND_DISPLAY="$WESTON_SOCKET"
  park
  wait_until 20 "the game's window did not show" locate
  wind_level_3
  # weston's desktop shell binds Super+Shift+M (maximise) and Super+Shift+F (full screen), each a toggle.
  # Presses the binding again where the window still shows as before it 3 s after the last press: on a busy
  # machine weston can let a press pass while it settles the last change.
  press() {
    [ -z "${2:-}" ] || "$2"
    outer key --clearmodifiers super+shift+$1
    park
    PRESSED=$SECONDS LAST_SEEN=""
    step "Super+Shift+$1 pressed"
  }
  # The binding acts on the window with the keyboard: a press again comes after a click on the window, in
  # case it was let pass for want of that.
  pressed_into() {  # key, test of the state wanted, test of the state before
    "$2" && return 0
    if "$3"; then
      seen "as before the press"
      [ $((SECONDS - PRESSED)) -ge 3 ] && press "$1" "$4"
    else
      seen "neither (field: ${FIELD:-not looked for})"
    fi
    return 1
  }
  # window name, test that it fills the output, test that it shows at its own size, a click on it
  toggle_twice() {
    local key
    for key in m f; do
      press $key
      wait_until 10 "the $1 window did not fill the output after Super+Shift+$key" \
        pressed_into $key "$2" "$3" "$4"
      press $key
      wait_until 10 "the $1 window did not return to its own size after Super+Shift+$key" \
        pressed_into $key "$3" "$2" "$4"
    done
  }
  click_main() { outer mousemove $((OX + 5)) $((OY + 5)) click 1; }
  toggle_twice main main_fills_output main_own_size click_main
  # The Help window (white, 400 wide): help is the fourth title of the bar, "ひそもりの説明..." the second item
  # of its menu.
  under_menu=$(screen pixel $((OX + 180)) $((OY + 20)))
  menu_open() { [ "$(screen pixel $((OX + 180)) $((OY + 20)))" != "$under_menu" ]; }
  outer mousemove $((OX + 172)) $((OY - MENU / 2)) click 1
  wait_until 10 "the help menu did not open" menu_open
  outer key Down Down Return
  park
  help_shown() { [ -n "$(screen find ffffff 400)" ]; }
  help_fills() { [ "$(screen fill ffffff 410 40 "$RIGHT" 700)" = 0 ]; }
  help_own_size() { [ "$(screen fill ffffff 410 40 "$RIGHT" 700)" != 0 ]; }
  wait_until 10 "the Help window did not open" help_shown
  click_help() {
    local hx hy
    read -r hx hy < <(screen find ffffff 400) || return 0
    outer mousemove $((hx + 200)) $((hy + 5)) click 1
  }
  toggle_twice Help help_fills help_own_size click_help
  outer key --clearmodifiers ctrl+w
  outer keyup ctrl w
  park
  wait_until 10 "the main window does not show after the Help window closed" locate
  quit_and_check
  echo "e2e-imposed-sizes: desktop shell, maximise and full screen twice on the main and Help windows: ok"
  ;;
kiosk)
  start_game -u DISPLAY WAYLAND_DISPLAY="$WESTON_SOCKET"
  park
  wait_until 20 "the game's window did not show" locate
  # Idle once the board is ready.
  wait_until 20 "the board did not become ready" board_ready
  # Idle CPU over 10 s, from the kernel's count of the process's user and system time.
  ticks() { awk '{print $14 + $15}' "/proc/$E2E_APP/stat"; }
  t0=$(ticks) s0=$(date +%s%N)
  sleep 10
  t1=$(ticks) s1=$(date +%s%N)
  cpu=$(awk -v t=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" -v ns=$((s1 - s0)) 'BEGIN {printf "%.1f", 100 * t / hz / (ns / 1e9)}')
  echo "e2e-imposed-sizes: idle under kiosk-shell: $cpu % of a core over 10 s"
  awk -v c="$cpu" 'BEGIN {exit !(c > 10)}' && fail "the idle game used $cpu % of a core"
  wait_until 10 "the main window does not fill the kiosk's output" main_fills_output
  [ "$OX" = 0 ] || fail "the content's left edge is at $OX, not at the output's"
  wind_level_3
  # A game: the start button, then three leaves, each of which opens at the next tick to show soil.
  outer mousemove $((OX + 369 + 15)) $((OY + 277 + 7)) click 1
  park
  button_off() { weston_shows $((OX + 369)) $((OY + 277)) "$RESOURCES/StartButtonPictD.png"; }
  wait_until 10 "the start button did not go off after its click" button_off
  # Play begins four ticks later; nothing on the screen marks it.
  sleep 1
  soil=$(convert "$RESOURCES/TargetPict.png" -crop 1x1+16+4 +repage -depth 8 rgb:- | od -An -tu1 | tr -s ' ' |
    sed 's/^ //;s/ $//')
  opened=0
  for cell in "0 0" "5 3" "11 7"; do
    set -- $cell
    x=$((OX + 14 + 32 * $1 + 3 + 16))
    y=$((OY + 14 + 32 * $2 + 3 + 4))
    outer mousemove "$x" "$y" click 1
    park
    # It opens at the next tick.
    shows_soil() { [ "$(screen pixel "$x" "$y")" = "$soil" ]; }
    e2e_spend 2 "leaf $cell" || fail "the waits' bounds add up to more than the test's time"
    e2e_until 2 shows_soil && opened=$((opened + 1))
  done
  [ "$opened" -ge 2 ] || fail "clicked leaves did not open ($opened of 3 showed soil)"
  quit_and_check
  echo "e2e-imposed-sizes: kiosk shell, $opened leaves opened, Ctrl+Q: ok"
  ;;
xwayland)
  start_game DISPLAY="$XWAYLAND" WAYLAND_DISPLAY="$WESTON_SOCKET"
  W=$(DISPLAY="$XWAYLAND" e2e_wait_window) || fail "the game's window did not appear on XWayland's X server"
  client_area() {
    DISPLAY="$XWAYLAND" xwininfo -id "$W" | awk '
      /Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
      /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}'
  }
  # The window manager places the window once it shows: the place counts once it holds for half a second.
  placed() {
    local before
    before=$(client_area)
    sleep 0.5
    [ "$(client_area)" = "$before" ]
  }
  wait_until 20 "the window does not keep its place" placed
  read -r X Y WIDTH HEIGHT < <(client_area)
  BAR=$((HEIGHT - 296))  # the menu bar's height, from the window's own size
  OX=$X OY=$((Y + BAR))
  wind_level_3
  # A double click on the title maximises; weston's window manager resizes the window without a state. It
  # comes again where the window still shows at its own size 3 s after the last: on a busy machine the two
  # clicks may reach the window manager too far apart to make a double click.
  title_double_click() {
    outer mousemove $((X + 200)) $((Y - 14))
    sleep 0.3
    outer click --repeat 2 --delay 80 1
    park
    CLICKED=$SECONDS
  }
  grown() {
    read -r X Y WIDTH HEIGHT < <(client_area)
    [ "$WIDTH" -gt 416 ]
  }
  grown_or_again() {
    grown && return 0
    [ "$WIDTH" -eq 416 ] && [ $((SECONDS - CLICKED)) -ge 3 ] && title_double_click
    return 1
  }
  title_double_click
  wait_until 10 "weston's window manager did not maximise the window" grown_or_again
  # The whole window but its menu bar and content is the back colour.
  window_filled_or_say() {
    window_filled && return 0
    SEEN="${WIDTH}x$HEIGHT at $X,$Y: $(screen fill "$CONTENT_BACK" $((X + 416)) "$Y" \
      "$(min $((X + WIDTH)) "$RIGHT")" $((Y + HEIGHT)))"
    return 1
  }
  # The window manager may resize the window before it moves it: the place is read again at each look.
  window_filled() {
    read -r X Y WIDTH HEIGHT < <(client_area)
    locate || return 1
    [ "$OX,$OY" = "$X,$((Y + BAR))" ] || return 1
    [ "$(screen fill "$CONTENT_BACK" $((X + 416)) "$Y" "$(min $((X + WIDTH)) "$RIGHT")" $((Y + HEIGHT)))" = 0 ] &&
      [ "$(screen fill "$CONTENT_BACK" "$X" $((OY + 296)) $((X + 416)) $((Y + HEIGHT)))" = 0 ]
  }
  wait_until 10 "the maximised window is not its back colour beside its content" window_filled_or_say
  title_double_click
  back_or_again() {
    read -r X Y WIDTH HEIGHT < <(client_area)
    [ "$WIDTH" -eq 416 ] && [ "$HEIGHT" -eq $((BAR + 296)) ] && return 0
    [ "$WIDTH" -gt 416 ] && [ $((SECONDS - CLICKED)) -ge 3 ] && title_double_click
    return 1
  }
  wait_until 10 "the window did not return to its own size after a second double click on its title" \
    back_or_again
  wait_until 10 "the game field does not show after the window was restored" locate
  quit_and_check
  echo "e2e-imposed-sizes: XWayland, maximised by weston's window manager and filled, restored, Ctrl+Q: ok"
  ;;
*)
  fail "unknown case"
  ;;
esac
