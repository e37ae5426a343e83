# Shared by the end-to-end test and the performance script: a private X server and a fresh home.
# shellcheck shell=bash

e2e_start() {
  E2E_WORK="$(mktemp -d)"
  mkdir -p "$E2E_WORK/config" "$E2E_WORK/home"
  mkdir -m 0700 "$E2E_WORK/runtime"
  export XDG_CONFIG_HOME="$E2E_WORK/config" HOME="$E2E_WORK/home" XDG_RUNTIME_DIR="$E2E_WORK/runtime"
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING
  local n
  for n in $(seq 91 160); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$E2E_WORK/xvfb.log" 2>&1 &
  E2E_XVFB=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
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
