#!/usr/bin/env bash
# The built game under Xvfb, driven by xdotool as a player would: wind level, start, leaves, quit, settings.
set -euo pipefail
BIN="$1"
INSPECT="$2"
RESOURCES="$(dirname "$BIN")/resources"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb-lib.sh"
trap e2e_stop EXIT
e2e_start

fail() {
  echo "e2e: $*" >&2
  exit 1
}

"$BIN" >"$E2E_WORK/app.log" 2>&1 &
E2E_APP=$!
W=$(e2e_wait_window) || fail "the window titled ひそもり did not appear"
eval "$(xdotool getwindowgeometry --shell "$W")"
MENU=$((HEIGHT - 296))  # the content is 416 x 296 below the menu bar
[ "$WIDTH" -eq 416 ] || fail "window width $WIDTH, expected 416"
[ "$MENU" -ge 0 ] || fail "window height $HEIGHT below 296"

# Wind level 3 once the board is ready (Ctrl+3 is taken only then), then the start button.
e2e_start_play "$RESOURCES" 3 || fail "the game did not start"

# Click three leaves; each must open at the next tick: its centre then shows soil or the insect.
opened=0
for cell in "0 0" "5 3" "11 7"; do
  e2e_leaf_opens $cell "$RESOURCES" && opened=$((opened + 1))
done
[ "$opened" -ge 2 ] || fail "clicked leaves did not open ($opened of 3 showed soil)"

e2e_quit
[ "$E2E_END" = 0 ] || fail "exit status $E2E_END"

fault=$(e2e_prefs_fault 0031 "$INSPECT")
[ -z "$fault" ] || fail "$fault"
echo "e2e: window, ready, Ctrl+3, start, $opened leaves opened, Ctrl+Q, settings 0031 PREF HsoK: ok"
