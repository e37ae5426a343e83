#!/usr/bin/env bash
# The built game under Xvfb on desktops unlike the developer's: an output that nobody reads any more.
#   desktop-variations.sh CASE BIN INSPECT
#   CASE: closed-stderr
set -euo pipefail
CASE="$1"
BIN="$2"
INSPECT="$3"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb-lib.sh"
trap e2e_stop EXIT
e2e_start
# No session bus: nothing may be started on the user's behalf.
export DBUS_SESSION_BUS_ADDRESS=disabled:

fail() {
  echo "e2e $CASE: $*" >&2
  [ -f "$E2E_WORK/app.log" ] && sed 's/^/  game: /' "$E2E_WORK/app.log" >&2
  exit 1
}

# Waits for the window and for the board to be ready (ten ticks), and gives it the keyboard.
wait_ready() {
  if ! W=$(e2e_wait_window); then
    e2e_wait_end 0
    fail "the window titled ひそもり did not appear (the game: $E2E_END)"
  fi
  sleep 2
  xdotool windowfocus --sync "$W" 2>/dev/null || true
}

# Quits by Ctrl+Q (releasing every key after it); the status must be 0 and the settings file hold $1.
quit_saving() {
  e2e_quit
  xdotool keyup ctrl q shift 2>/dev/null || true
  [ "$E2E_END" = 0 ] || fail "exit status $E2E_END, expected 0"
  local fault
  fault=$(e2e_prefs_fault "$1" "$INSPECT")
  [ -z "$fault" ] || fail "$fault"
}

case "$CASE" in
closed-stderr)
  # Standard error is a pipe whose reader has gone, as a launcher that closed it leaves it, and the game has
  # something to say there: no sound server answers. It starts with SIGPIPE's default action, as a desktop
  # starts it (Python, which makes the pipe, ignores SIGPIPE itself).
  export PULSE_CLIENTCONFIG="$E2E_WORK/pulse-client.conf" PULSE_SERVER="unix:$E2E_WORK/no-server"
  printf 'autospawn = no\n' >"$PULSE_CLIENTCONFIG"
  python3 -c '
import os, sys
r, w = os.pipe()
os.close(r)
os.dup2(w, 2)
os.close(w)
os.execvp(sys.argv[1], sys.argv[1:])
' strace -f --seccomp-bpf -qq -e trace=write -o "$E2E_WORK/trace" \
    env --default-signal=PIPE "$BIN" >"$E2E_WORK/app.log" &
  E2E_APP=$!
  wait_ready
  xdotool key --clearmodifiers ctrl+3
  # The first sound, the idle one, comes a second after the board is ready; then the report of the server.
  for i in $(seq 1 100); do
    grep -q '^[0-9]* *write(2, .*EPIPE' "$E2E_WORK/trace" 2>/dev/null && break
    kill -0 "$E2E_APP" 2>/dev/null || break
    sleep 0.05
  done
  grep -q '^[0-9]* *write(2, .*EPIPE' "$E2E_WORK/trace" || fail "no line met the closed standard error, so this proves nothing"
  quit_saving 0031
  echo "e2e: lines into a closed standard error failed as writes; Ctrl+3, Ctrl+Q: exit 0, settings 0031: ok"
  ;;

*)
  fail "unknown case"
  ;;
esac
