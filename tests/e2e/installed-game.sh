#!/usr/bin/env bash
# The game as `cmake --install` lays it out: started from PREFIX/bin under Xvfb, it must draw the board from
# PREFIX/share/hisomori/resources, quit by Ctrl+Q with status 0 and write its settings.
set -euo pipefail
PREFIX="$1"
BIN="$PREFIX/bin/hisomori"
RESOURCES="$PREFIX/share/hisomori/resources"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb-lib.sh"
trap e2e_stop EXIT

fail() {
  echo "installed game: $*" >&2
  [ -n "${E2E_WORK:-}" ] && [ -f "$E2E_WORK/app.log" ] && cat "$E2E_WORK/app.log" >&2
  exit 1
}

[ -x "$BIN" ] || fail "no executable at $BIN"
[ -f "$RESOURCES/PanelPict.png" ] || fail "no resources at $RESOURCES"
[ ! -e "$PREFIX/bin/resources" ] || fail "resources beside the executable would hide the installed ones"

e2e_start
"$BIN" >"$E2E_WORK/app.log" 2>&1 &
E2E_APP=$!
W=$(e2e_wait_window) || fail "the window titled ひそもり did not appear"
eval "$(xdotool getwindowgeometry --shell "$W")"
MENU=$((HEIGHT - 296)) # the content is 416 x 296 below the menu bar

# Once the board is ready its leaves lie at rest: the leaf picture, drawn from the installed folder.
e2e_wait_ready "$RESOURCES" || fail "the board did not become ready"
pixel() { # window x y -> "r g b"
  import -window "$W" -crop "1x1+$1+$2" +repage -depth 8 rgb:- 2>/dev/null | od -An -tu1 | tr -s ' ' | sed 's/^ //'
}
leaf=$(convert "$RESOURCES/PanelPict.png" -crop 1x1+12+12 +repage -depth 8 rgb:- | od -An -tu1 | tr -s ' ' | sed 's/^ //')
background="255 204 153"
[ "$leaf" != "$background" ] || fail "the leaf picture's pixel cannot be told from the board"
got=$(pixel $((14 + 3 + 12)) $((MENU + 14 + 3 + 12)))
[ "$got" = "$leaf" ] || fail "the board shows '$got' where the leaf picture has '$leaf'"

xdotool windowfocus --sync "$W" 2>/dev/null || true
e2e_quit
[ "$E2E_END" = 0 ] || fail "exit status $E2E_END"
[ -f "$XDG_CONFIG_HOME/ひそもりの設定" ] || fail "no preferences file written"
# Qt's own notices (no sound server here) may appear; an exception that reached the loop may not.
if grep -q '^Unhandled' "$E2E_WORK/app.log"; then
  fail "the game reported an unhandled exception"
fi
echo "installed game: started from $PREFIX, drew the installed leaf picture, quit with status 0, saved settings: ok"
