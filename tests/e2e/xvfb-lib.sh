# Shared by the end-to-end test and the performance script: a private X server and a fresh home.
# shellcheck shell=bash

e2e_start() {
  E2E_WORK="$(mktemp -d)"
  mkdir -p "$E2E_WORK/config" "$E2E_WORK/home"
  mkdir -m 0700 "$E2E_WORK/runtime"
  export XDG_CONFIG_HOME="$E2E_WORK/config" HOME="$E2E_WORK/home" XDG_RUNTIME_DIR="$E2E_WORK/runtime"
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING
  # The server picks a free display itself and writes its number once it accepts clients, so runs in
  # parallel never race for one. It does not reset when its last client leaves (the readiness check below is
  # one): a client that connects while it resets is refused.
  Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$E2E_WORK/display" >"$E2E_WORK/xvfb.log" 2>&1 &
  E2E_XVFB=$!
  local i
  for i in $(seq 1 200); do
    if [ -s "$E2E_WORK/display" ] && grep -q '^[0-9]' "$E2E_WORK/display"; then
      export DISPLAY=":$(head -n 1 "$E2E_WORK/display")"
      xdpyinfo >/dev/null 2>&1 && return 0
    fi
    kill -0 "$E2E_XVFB" 2>/dev/null || break
    sleep 0.05
  done
  echo "Xvfb did not start" >&2
  return 1
}

e2e_stop() {
  [ -n "${E2E_APP:-}" ] && kill "$E2E_APP" 2>/dev/null || true
  [ -n "${E2E_XVFB:-}" ] && kill "$E2E_XVFB" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${E2E_WORK:-}" ] && rm -rf "$E2E_WORK"
}

# Waits for the visible window titled "ひそもり"; prints its id.
e2e_wait_window() {
  local i w
  for i in $(seq 1 200); do
    w=$(xdotool search --onlyvisible --name '^ひそもり$' 2>/dev/null | head -n 1 || true)
    if [ -n "$w" ]; then
      echo "$w"
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# Waits up to $1 seconds for the game to end. E2E_END is then its exit status, or "running".
e2e_wait_end() {
  local i
  for i in $(seq 1 $(($1 * 20))); do
    kill -0 "$E2E_APP" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$E2E_APP" 2>/dev/null; then
    E2E_END=running
    return 0
  fi
  E2E_END=0
  wait "$E2E_APP" || E2E_END=$?
  E2E_APP=""
}

# Quits with Ctrl+Q and waits for the end; E2E_END as above.
e2e_quit() {
  xdotool key --clearmodifiers ctrl+q
  e2e_wait_end 5
}

# Prints what is wrong with the preferences file, if anything: it must hold $1 and the store's type and
# creator, read by the inspector $2.
e2e_prefs_fault() {
  local prefs="$XDG_CONFIG_HOME/ひそもりの設定" content codes
  [ -f "$prefs" ] || { echo "no preferences file written"; return 0; }
  content=$(cat "$prefs")
  [ "$content" = "$1" ] || { echo "preferences file holds '$content', expected '$1'"; return 0; }
  codes=$("$2" "$prefs")
  [ "$codes" = "PREF HsoK" ] || echo "type and creator are '$codes', expected 'PREF HsoK'"
}

# Whether the game window $W shows, at x y of its content (below a menu bar $E2E_MENU high), the 30 x 15
# picture in the file $3 from its row $4 (default 0).
e2e_shows() {
  local got want
  got=$(import -window "$W" -crop "30x15+$1+$((E2E_MENU + $2))" +repage -depth 8 rgb:- 2>/dev/null | md5sum)
  want=$(convert "$3" -crop "30x15+0+${4:-0}" +repage -depth 8 rgb:- 2>/dev/null | md5sum)
  [ "$got" = "$want" ]
}

# Waits up to $1 seconds for the command after it to succeed.
e2e_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# The waits of a test share its time: e2e_budget sets the seconds that their bounds may add up to (the test's
# ctest timeout, E2E_TIMEOUT, less what the rest of the test takes), and e2e_spend takes each bound from it,
# so a slow run fails at the step that was slow instead of being killed with no word on where.
e2e_budget() {
  E2E_BUDGET=$(("${E2E_TIMEOUT:-300}" - $1))
}

# Takes $1 seconds from the budget for the step named $2; fails with a message when the budget cannot cover it.
e2e_spend() {
  [ -z "${E2E_BUDGET:-}" ] && return 0
  if [ "$1" -gt "$E2E_BUDGET" ]; then
    echo "$2: its bound of $1 s is more than the $E2E_BUDGET s left of the test's time" >&2
    return 1
  fi
  E2E_BUDGET=$((E2E_BUDGET - $1))
}

# Presses Ctrl+$2 and tells whether the wind display then shows level $2 (pictures in the folder $1).
e2e_level_taken() {
  xdotool key --clearmodifiers "ctrl+$2"
  sleep 0.2
  e2e_shows 17 277 "$1/LevelPict.png" $((15 * $2))
}

# Waits until the board in the window $W of the game whose resources are in $1 is ready (the start button
# comes on, ten ticks after the start), then gives the window the keyboard. Sets E2E_MENU, the menu bar's
# height. Fails with a message when that is not seen within 20 s.
e2e_wait_ready() {
  local WINDOW X Y WIDTH HEIGHT SCREEN  # the caller's own stay as they were
  eval "$(xdotool getwindowgeometry --shell "$W")"
  E2E_MENU=$((HEIGHT - 296))  # the content is 416 x 296 below the menu bar
  e2e_until 20 e2e_shows 369 277 "$1/StartButtonPictN.png" ||
    { echo "the start button did not come on within 20 s" >&2; return 1; }
  xdotool windowfocus --sync "$W" 2>/dev/null || true
}

# Starts a game in the window $W of the game whose resources are in $1: waits until the board is ready (the
# start button comes on), sets wind level $2 if given (Ctrl+digit, seen on the wind display), presses the
# start button and waits until it has gone off; play begins four ticks later. Sets E2E_MENU, the menu bar's
# height. Fails with a message when a step is not seen within its bound.
e2e_start_play() {
  local resources="$1" level="${2:-}"
  e2e_wait_ready "$resources" || return 1
  if [ -n "$level" ]; then
    e2e_until 5 e2e_level_taken "$resources" "$level" ||
      { echo "the wind display did not show level $level within 5 s of Ctrl+$level" >&2; return 1; }
  fi
  xdotool mousemove --window "$W" $((369 + 15)) $((E2E_MENU + 277 + 7)) click 1
  e2e_until 5 e2e_shows 369 277 "$resources/StartButtonPictD.png" ||
    { echo "the start button did not go off within 5 s of its click" >&2; return 1; }
  # The countdown's four ticks follow the clock, which a busy machine delays only by late polls.
  sleep 1
}

# The colour "r g b" of the game window's pixel at x y.
e2e_pixel() {
  import -window "$W" -crop "1x1+$1+$2" +repage -depth 8 rgb:- 2>/dev/null | od -An -tu1 | tr -s ' ' | sed 's/^ //'
}

e2e_pixel_is() {
  [ "$(e2e_pixel "$1" "$2")" = "$3" ]
}

# Clicks the leaf in column $1, row $2 during play and tells whether it opened onto soil within 2 s (it opens
# at the next tick); the ground picture is in the resources folder $3. The pointer is moved off the board
# before the pixel is read, so it hides nothing.
e2e_leaf_opens() {
  local x=$((14 + 32 * $1 + 3 + 16)) y=$((E2E_MENU + 14 + 32 * $2 + 3 + 4)) soil
  soil=$(convert "$3/TargetPict.png" -crop 1x1+16+4 +repage -depth 8 rgb:- | od -An -tu1 | tr -s ' ' |
    sed 's/^ //')
  xdotool mousemove --window "$W" "$x" "$y" click 1
  xdotool mousemove --window "$W" 5 $((E2E_MENU + 5))
  e2e_until 2 e2e_pixel_is "$x" "$y" "$soil"
}
