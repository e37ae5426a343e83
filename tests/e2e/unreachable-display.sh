#!/usr/bin/env bash
# The built game started where its display cannot be opened: one line names the display and why, the status is
# 1, nothing is written and the process does not abort. Where one of the displays it would try answers, it
# starts there.
#   unreachable-display.sh CASE BIN
#   CASE: x11 | wayland
set -euo pipefail
CASE="$1"
BIN="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb-lib.sh"
trap e2e_stop EXIT
e2e_start
export DBUS_SESSION_BUS_ADDRESS=disabled:
unset XDG_SESSION_TYPE WAYLAND_SOCKET

fail() {
  echo "e2e unreachable display ($CASE): $*" >&2
  [ -f "$E2E_WORK/app.log" ] && sed 's/^/  game: /' "$E2E_WORK/app.log" >&2
  exit 1
}

# An X display number that nothing serves: no lock, no socket in the file system or the abstract space.
free_x_display() {
  local n
  for n in $(seq 400 499); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix && continue
    echo ":$n"
    return 0
  done
  return 1
}
NO_X=$(free_x_display) || fail "no free X display number between 400 and 499"
LIVE_X="$DISPLAY"
NO_WAYLAND="absent-$$"

# Runs env with the arguments after $1 (the game among them) from a folder of its own, where a core dump would
# land, and checks that it ends with status 1, prints exactly one line matching $1, and writes
# nothing.
expect_refusal() {
  local want="$1" status=0 lines
  shift
  rm -rf "$E2E_WORK/cwd" "$XDG_CONFIG_HOME"
  mkdir -p "$E2E_WORK/cwd" "$XDG_CONFIG_HOME"
  (cd "$E2E_WORK/cwd" && ulimit -c unlimited && exec timeout 20 env "$@") >"$E2E_WORK/app.log" 2>&1 ||
    status=$?
  [ "$status" != 124 ] || fail "$*: the game did not end within 20 s"
  [ "$status" = 1 ] || fail "$*: exit status $status, expected 1"
  lines=$(wc -l <"$E2E_WORK/app.log")
  [ "$lines" = 1 ] || fail "$*: $lines lines of output, expected one"
  grep -Eq "$want" "$E2E_WORK/app.log" || fail "$*: the line does not match '$want'"
  [ -z "$(ls -A "$XDG_CONFIG_HOME")" ] || fail "$*: something was written: $(ls -A "$XDG_CONFIG_HOME")"
  [ -z "$(ls -A "$E2E_WORK/cwd")" ] || fail "$*: left $(ls -A "$E2E_WORK/cwd") (a core dump?)"
}

x11_refused="^hisomori: cannot open the X11 display \"$NO_X\": no X server answers there \(.*\)\$"
wayland_refused="^hisomori: cannot open the Wayland display \"$NO_WAYLAND\": no compositor answers at $XDG_RUNTIME_DIR/$NO_WAYLAND \(No such file or directory\)"

case "$CASE" in
x11)
  expect_refusal "$x11_refused" -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$NO_X" "$BIN"
  # Beside a Wayland display the game tries X11 first, then Wayland: both are named.
  expect_refusal "${x11_refused%\$}, nor the Wayland display \"$NO_WAYLAND\": .*\$" -u QT_QPA_PLATFORM \
    DISPLAY="$NO_X" WAYLAND_DISPLAY="$NO_WAYLAND" "$BIN"
  # The toolkit's -display argument is the display it opens.
  expect_refusal "$x11_refused" -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$LIVE_X" "$BIN" -display "$NO_X"
  ;;
wayland)
  expect_refusal "$wayland_refused\$" -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$NO_WAYLAND" "$BIN"
  # Chosen by the game from the session: Wayland, then X11, which has no display here.
  expect_refusal "$wayland_refused, nor an X11 display \(DISPLAY is not set\)\$" -u DISPLAY -u QT_QPA_PLATFORM \
    WAYLAND_DISPLAY="$NO_WAYLAND" "$BIN"
  ;;
*)
  fail "unknown case"
  ;;
esac

# A display that answers in place of one that does not: the game starts there, and quits as usual.
rm -rf "$XDG_CONFIG_HOME"
mkdir -p "$XDG_CONFIG_HOME"
if [ "$CASE" = x11 ]; then
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$NO_X" "$BIN" -display "$LIVE_X" >"$E2E_WORK/app.log" 2>&1 &
else
  # The first plug-in tried cannot open its display, the second can.
  env QT_QPA_PLATFORM="wayland;xcb" WAYLAND_DISPLAY="$NO_WAYLAND" DISPLAY="$LIVE_X" "$BIN" >"$E2E_WORK/app.log" 2>&1 &
fi
E2E_APP=$!
W=$(e2e_wait_window) || { e2e_wait_end 0; fail "the game did not start on the display that answers ($E2E_END)"; }
xdotool windowfocus --sync "$W" 2>/dev/null || true
e2e_quit
xdotool keyup ctrl q 2>/dev/null || true
[ "$E2E_END" = 0 ] || fail "exit status $E2E_END after Ctrl+Q on the display that answers"
[ -f "$XDG_CONFIG_HOME/ひそもりの設定" ] || fail "no settings written on the display that answers"
echo "e2e: unreachable display ($CASE): one line, status 1, nothing written; the display that answers is taken: ok"
