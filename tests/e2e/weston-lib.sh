# Shared by the tests under weston: weston with its X11 back end inside the private Xvfb of e2e_start, so that
# xdotool's input on that server reaches the game as the compositor's own input.
# shellcheck shell=bash

# Starts weston with the shell given ("desktop" or "kiosk") and its XWayland. Sets OUTER (the Xvfb display,
# where weston's output lies at 0,0, 900 x 700), WESTON_SOCKET and XWAYLAND (the X display that weston
# serves), and unsets DISPLAY, so the game gets no X server unless a test hands it one.
weston_start() {
  OUTER="$DISPLAY"
  unset DISPLAY
  WESTON_SOCKET="hisomori-e2e-$$"
  # No window manager runs in Xvfb, so weston's window, and with it weston's own coordinates, start at 0,0.
  DISPLAY="$OUTER" weston --backend=x11-backend.so --shell="$1-shell.so" --xwayland --no-config \
    --socket="$WESTON_SOCKET" --width=900 --height=700 --log="$E2E_WORK/weston.log" >"$E2E_WORK/weston.out" 2>&1 &
  WESTON=$!
  XWAYLAND=""
  local i
  for i in $(seq 1 200); do
    XWAYLAND=$(grep -o 'xserver listening on display :[0-9]*' "$E2E_WORK/weston.log" 2>/dev/null |
      grep -o ':[0-9]*$' || true)
    [ -S "$XDG_RUNTIME_DIR/$WESTON_SOCKET" ] && [ -n "$XWAYLAND" ] && return 0
    kill -0 "$WESTON" 2>/dev/null || break
    sleep 0.05
  done
  echo "weston or its XWayland did not start" >&2
  return 1
}

# Moves the pointer to x y by way of a spot outside weston's window. weston follows the pointer by the steps
# between motion events, counted from where it last entered that window. In some starts (most often when the
# files it loads were not in the page cache) its pointer sat in the output's top left corner instead, every
# step was clamped there, and the clicks meant for a window opened the panel's terminal. An entry gives weston
# the true place. 1000,750 lies on the private Xvfb's 1024 x 768 screen, past weston's 900 x 700 window.
weston_pointer_to() {
  DISPLAY="$OUTER" xdotool mousemove 1000 750
  DISPLAY="$OUTER" xdotool mousemove "$1" "$2"
}

weston_stop() {
  if [ -n "${WESTON:-}" ]; then
    kill "$WESTON" 2>/dev/null || true
    wait "$WESTON" 2>/dev/null || true
  fi
}

# weston's whole output as raw 8-bit RGB, for tests/e2e/screen.py.
weston_screen() {
  DISPLAY="$OUTER" import -window root -crop 900x700+0+0 +repage -depth 8 rgb:- 2>/dev/null
}

# Whether weston's output shows, at x y, the 30 x 15 piece of the picture in the file $3 from its row $4
# (default 0).
weston_shows() {
  local got want
  got=$(DISPLAY="$OUTER" import -window root -crop "30x15+$1+$2" +repage -depth 8 rgb:- 2>/dev/null | md5sum)
  want=$(convert "$3" -crop "30x15+0+${4:-0}" +repage -depth 8 rgb:- 2>/dev/null | md5sum)
  [ "$got" = "$want" ]
}
