#!/usr/bin/env bash
# The built game under Xvfb on desktops unlike the developer's: an output that nobody reads any more, a French
# keyboard, no font for Japanese.
#   desktop-variations.sh CASE BIN INSPECT
#   CASE: closed-stderr | azerty | no-japanese-font
set -euo pipefail
CASE="$1"
BIN="$2"
INSPECT="$3"
RESOURCES="$(dirname "$BIN")/resources"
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

# Waits for the window and for the board to be ready, and gives it the keyboard.
wait_ready() {
  if ! W=$(e2e_wait_window); then
    e2e_wait_end 0
    fail "the window titled ひそもり did not appear (the game: $E2E_END)"
  fi
  e2e_wait_ready "$RESOURCES" || fail "the board did not become ready"
}

# Whether the wind display shows level $1.
shows_level() {
  e2e_shows 17 277 "$RESOURCES/LevelPict.png" $((15 * $1))
}

# A fontconfig setup that holds only DejaVu Sans, which has no Japanese; FONTCONFIG_FILE names it.
dejavu_only() {
  local dejavu
  dejavu=$(fc-match -f '%{file}' 'DejaVu Sans')
  [ -f "$dejavu" ] || fail "DejaVu Sans is not installed"
  mkdir -p "$E2E_WORK/fonts"
  ln -sf "$dejavu" "$E2E_WORK/fonts/"
  cat >"$E2E_WORK/fonts.conf" <<EOF2
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><dir>$E2E_WORK/fonts</dir><cachedir>$E2E_WORK/font-cache</cachedir></fontconfig>
EOF2
  [ -z "$(FONTCONFIG_FILE="$E2E_WORK/fonts.conf" fc-list :lang=ja)" ] || fail "the test's fonts cover Japanese"
  echo "$E2E_WORK/fonts.conf"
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

# The symbols of one key in a keymap as xkbcomp writes it.
key_symbols() {
  sed -n "/key <$1> {/,/};/p"
}

case "$CASE" in
closed-stderr)
  # Standard error is a pipe whose reader has gone, as a launcher that closed it leaves it, and the game's
  # user-interface thread has something to say there: no installed font covers Japanese. It starts with
  # SIGPIPE's default action, as a desktop starts it (Python, which makes the pipe, ignores SIGPIPE itself).
  fonts=$(dejavu_only)
  python3 -c '
import os, sys
r, w = os.pipe()
os.close(r)
os.dup2(w, 2)
os.close(w)
os.execvp(sys.argv[1], sys.argv[1:])
' strace -f --seccomp-bpf -qq -e trace=write,execve -o "$E2E_WORK/trace" \
    env --default-signal=PIPE FONTCONFIG_FILE="$fonts" "$BIN" >"$E2E_WORK/app.log" &
  E2E_APP=$!
  wait_ready
  # The game's first thread is the user-interface thread: the one that ran the game's execve.
  game=$(grep -E "^[0-9]+ +execve\(\"$BIN\"" "$E2E_WORK/trace" | grep -Eo '^[0-9]+' | tail -n 1)
  [ -n "$game" ] || fail "the game's start is not in the trace"
  # Another thread's write may split the line into its start and its "resumed" end, which alone carries
  # the result; only standard error can fail with EPIPE here.
  failed_write="^$game +(write\(2, .*|<\.\.\. write resumed>.*) = -1 EPIPE"
  grep -Eq "$failed_write" "$E2E_WORK/trace" ||
    fail "no line of the user-interface thread met the closed standard error, so this proves nothing"
  xdotool key --clearmodifiers ctrl+3
  e2e_until 5 shows_level 3 || fail "the wind display did not show level 3 within 5 s of Ctrl+3"
  quit_saving 0031
  echo "e2e: a line into a closed standard error failed as a write; Ctrl+3, Ctrl+Q: exit 0, settings 0031: ok"
  ;;

azerty)
  "$BIN" >"$E2E_WORK/app.log" 2>&1 &
  E2E_APP=$!
  wait_ready
  # The layout is set while the game is connected, as on a desktop, whose X server (unlike this test's, which
  # runs with -noreset) drops it when its last client leaves.
  setxkbmap fr
  xkbcomp "$DISPLAY" "$E2E_WORK/fr.xkb" 2>/dev/null
  key_symbols AE01 <"$E2E_WORK/fr.xkb" | grep -Eq '\[ *ampersand, *1,' ||
    fail "the French layout did not take"
  # Shift with a letter makes no shortcut, on any layout: a game would start and lock the wind level.
  xdotool key --clearmodifiers ctrl+shift+t
  # The key of & types 1 with Shift: Ctrl+Shift on it is Ctrl+1, wind level 1. Keys are taken in order, so
  # once level 1 shows, Ctrl+Shift+T has been taken too.
  xdotool key --clearmodifiers ctrl+shift+ampersand
  e2e_until 5 shows_level 1 ||
    fail "the wind display did not show level 1 within 5 s: Ctrl+Shift+& was refused, or Ctrl+Shift+T started a game"
  # A key that types 2 with and without Shift needs no Shift for it, so Ctrl+Shift on it is no shortcut. The
  # quit after it is taken after it, and the settings show what it did.
  sed -E '/key <AE02> \{/,/\};/ s/= *\[[^]]*\]/= [ 2, 2 ]/' "$E2E_WORK/fr.xkb" >"$E2E_WORK/two.xkb"
  xkbcomp -w 0 "$E2E_WORK/two.xkb" "$DISPLAY" 2>/dev/null || fail "the changed keymap did not compile"
  xkbcomp "$DISPLAY" - 2>/dev/null | key_symbols AE02 | grep -Eq '\[ *2, *2,' ||
    fail "the changed key did not take"
  xdotool key --clearmodifiers ctrl+shift+2
  xdotool keyup ctrl shift 2>/dev/null || true
  e2e_quit
  xdotool keyup ctrl q 2>/dev/null || true
  [ "$E2E_END" = 0 ] || fail "exit status $E2E_END, expected 0"
  content=$(cat "$XDG_CONFIG_HOME/ひそもりの設定" 2>/dev/null || true)
  [ "$content" != 0061 ] || fail "wind level 6 kept: Ctrl+Shift+& was refused, or Ctrl+Shift+T started a game"
  [ "$content" != 0021 ] || fail "wind level 2: Ctrl+Shift took a key that types 2 without Shift"
  fault=$(e2e_prefs_fault 0011 "$INSPECT")
  [ -z "$fault" ] || fail "$fault"
  echo "e2e: AZERTY: Ctrl+Shift+T nothing, Ctrl+Shift+& wind level 1, Ctrl+Shift on a plain 2 nothing: ok"
  ;;

no-japanese-font)
  # Only DejaVu Sans, which has no Japanese: one line names the package to install. Then with the
  # installed fonts: no such line.
  fonts=$(dejavu_only)
  FONTCONFIG_FILE="$fonts" "$BIN" >"$E2E_WORK/app.log" 2>&1 &
  E2E_APP=$!
  wait_ready
  quit_saving 0061
  said=$(grep -c 'fonts-noto-cjk' "$E2E_WORK/app.log" || true)
  [ "$said" -eq 1 ] || fail "the missing Japanese font was named $said times, expected once"

  rm -f "$XDG_CONFIG_HOME/ひそもりの設定"
  "$BIN" >"$E2E_WORK/app.log" 2>&1 &
  E2E_APP=$!
  wait_ready
  quit_saving 0061
  ! grep -q 'fonts-noto-cjk' "$E2E_WORK/app.log" ||
    fail "a font was reported missing although Noto Sans CJK is installed"
  echo "e2e: without a Japanese font one line names fonts-noto-cjk; with it, none: ok"
  ;;

*)
  fail "unknown case"
  ;;
esac
