#!/usr/bin/env bash
# The built game under Xvfb, ended from outside: by a signal, by a second signal into a stuck quit, and by
# its close box after the settings could not be read.
#   quit-from-outside.sh CASE BIN INSPECT CLOSE_REQUEST
#   CASE: signals | second-signal | unreadable-settings
set -euo pipefail
CASE="$1"
BIN="$2"
INSPECT="$3"
CLOSE_REQUEST="$4"
HERE="$(dirname "${BASH_SOURCE[0]}")"
RESOURCES="$(dirname "$BIN")/resources"
source "$HERE/xvfb-lib.sh"
STALLER=""
cleanup() {
  [ -n "$STALLER" ] && kill "$STALLER" 2>/dev/null || true
  e2e_stop
}
trap cleanup EXIT
e2e_start

fail() {
  echo "e2e $CASE: $*" >&2
  [ -f "$E2E_WORK/app.log" ] && sed 's/^/  game: /' "$E2E_WORK/app.log" >&2
  exit 1
}

# Starts the game with the quit signals as a terminal's foreground job has them (a script's background job
# would ignore SIGINT); extra arguments are redirections for its output, default a log. Sets W and MENU.
start_game() {
  local err="${1:-$E2E_WORK/app.log}"
  env --default-signal=TERM,INT,HUP "$BIN" >>"$E2E_WORK/app.log" 2>>"$err" &
  E2E_APP=$!
  W=$(e2e_wait_window) || fail "the window titled ひそもり did not appear"
  eval "$(xdotool getwindowgeometry --shell "$W")"
  MENU=$((HEIGHT - 296))  # the content is 416 x 296 below the menu bar
  xdotool windowfocus --sync "$W" 2>/dev/null || true
}

window_shown() {
  xdotool search --onlyvisible --name '^ひそもり$' >/dev/null 2>&1
}

case "$CASE" in
signals)
  # Each signal quits as the Quit item does: the wind level chosen with Ctrl+3 is saved, the status is 0.
  for sig in TERM INT HUP; do
    # A fresh home each time: a file already holding "0031" would prove nothing.
    rm -rf "${XDG_CONFIG_HOME:?}" "${HOME:?}"
    mkdir -p "$XDG_CONFIG_HOME" "$HOME"
    start_game
    # Ctrl+3 is taken once the board is ready.
    E2E_MENU=$MENU
    e2e_until 20 e2e_level_taken "$RESOURCES" 3 || fail "SIG$sig: the wind display did not show level 3"
    kill -s "$sig" "$E2E_APP"
    e2e_wait_end 5
    [ "$E2E_END" = 0 ] || fail "SIG$sig: exit status $E2E_END, expected 0"
    fault=$(e2e_prefs_fault 0031 "$INSPECT")
    [ -z "$fault" ] || fail "SIG$sig: $fault"
  done
  echo "e2e: Ctrl+3, then SIGTERM, SIGINT, SIGHUP: each exit 0 with settings 0031 PREF HsoK: ok"
  ;;

second-signal)
  # The settings cannot be saved, and the report of that meets an output that nobody reads (a paused
  # terminal): the quit hangs in its report. A second SIGTERM ends it at once.
  export XDG_CONFIG_HOME="$E2E_WORK/not-a-folder"
  : >"$XDG_CONFIG_HOME"
  mkfifo "$E2E_WORK/stderr"
  python3 "$HERE/stall_output.py" "$E2E_WORK/stderr" "$E2E_WORK/app.log" "$E2E_WORK/stall" \
    "$E2E_WORK/stalled" &
  STALLER=$!
  start_game "$E2E_WORK/stderr"
  touch "$E2E_WORK/stall"
  for i in $(seq 1 100); do
    [ -f "$E2E_WORK/stalled" ] && break
    sleep 0.05
  done
  [ -f "$E2E_WORK/stalled" ] || fail "the output was not stalled"
  kill -TERM "$E2E_APP"
  for i in $(seq 1 100); do
    window_shown || break
    kill -0 "$E2E_APP" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$E2E_APP" 2>/dev/null || fail "the first SIGTERM ended the process at once; it should have quit"
  ! window_shown || fail "the first SIGTERM did not close the window"
  # The quit hangs once the game's first thread waits in a write to standard error (write or writev), or
  # waits (futex) for the stream's lock while another thread of the game waits in such a write: a line of the
  # sound thread's (a server that did not answer in time on a loaded machine) can meet the stall first.
  writes_stderr() {
    local call fd rest
    read -r call fd rest <"$1" 2>/dev/null || return 1
    { [ "$call" = 1 ] || [ "$call" = 20 ]; } && [ "$fd" = 0x2 ]
  }
  in_report() {
    local call rest task
    writes_stderr "/proc/$E2E_APP/syscall" && return 0
    read -r call rest <"/proc/$E2E_APP/syscall" 2>/dev/null || return 1
    [ "$call" = 202 ] || return 1
    for task in /proc/"$E2E_APP"/task/*; do
      [ "${task##*/}" != "$E2E_APP" ] && writes_stderr "$task/syscall" && return 0
    done
    return 1
  }
  e2e_until 10 in_report || fail "the quit did not hang in its report within 10 s, so it proves nothing"
  wchan=$(cat "/proc/$E2E_APP/wchan" 2>/dev/null || true)
  case "$wchan" in "" | 0) ;; *pipe_write* | *futex*) ;; *) fail "the quit hangs in '$wchan', not in writing its report" ;; esac
  kill -TERM "$E2E_APP"
  e2e_wait_end 2
  [ "$E2E_END" = 143 ] || fail "after the second SIGTERM: '$E2E_END', expected the end by SIGTERM (143)"
  echo "e2e: SIGTERM closed the window, the quit hung in its report, a second SIGTERM ended it: ok"
  ;;

unreadable-settings)
  # A plain file where the preferences folder should be: the failure is reported, the game plays, and its
  # close box ends the run as usual, with the failed save in its status.
  export XDG_CONFIG_HOME="$E2E_WORK/not-a-folder"
  : >"$XDG_CONFIG_HOME"
  start_game
  grep -q "^hisomori: the settings could not be read, so the defaults are used: cannot make the folder " \
    "$E2E_WORK/app.log" || fail "the failed read of the settings was not reported"
  # The start button; play begins four ticks later. Then a leaf, which opens at the next tick.
  e2e_start_play "$RESOURCES" || fail "the game did not start"
  opened=0
  for cell in "2 2" "9 5"; do
    e2e_leaf_opens $cell "$RESOURCES" && opened=$((opened + 1))
  done
  [ "$opened" -ge 1 ] || fail "no clicked leaf opened"
  "$CLOSE_REQUEST" "$W" || fail "the close request could not be sent"
  e2e_wait_end 5
  # The defaults cannot be saved there either, and the status says so.
  [ "$E2E_END" = 1 ] || fail "after the close box: '$E2E_END', expected exit status 1"
  echo "e2e: unreadable settings reported, start, $opened leaves opened, close box, exit 1: ok"
  ;;

*)
  fail "unknown case"
  ;;
esac
