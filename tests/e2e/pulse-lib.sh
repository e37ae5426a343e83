# A private PulseAudio server for the tests: started in the caller's own XDG_RUNTIME_DIR with one null sink,
# never the session's server, and stopped by pulse_stop (call it from the caller's EXIT trap).
# shellcheck shell=bash

# Starts the server; PULSE_PID holds its process. Clients of this shell find it through XDG_RUNTIME_DIR.
# PULSE_EXIT_IDLE (seconds) lets a server that lost its caller end itself once no client is left.
pulse_start() {
  unset PULSE_SERVER PULSE_SINK PULSE_SOURCE PULSE_COOKIE PULSE_RUNTIME_PATH PULSE_STATE_PATH
  # Clients never start a server of their own when this one is absent or stopped.
  export PULSE_CLIENTCONFIG="$XDG_RUNTIME_DIR/pulse-client.conf"
  printf 'autospawn = no\n' >"$PULSE_CLIENTCONFIG"
  # No D-Bus and no X display: the server must not start a bus daemon that would outlive it.
  env -u DISPLAY DBUS_SESSION_BUS_ADDRESS=disabled: pulseaudio --daemonize=no -n --use-pid-file=no \
    --exit-idle-time="${PULSE_EXIT_IDLE:--1}" --disallow-exit=yes --realtime=no --high-priority=no --log-level=error \
    --load="module-null-sink sink_name=hisomori rate=22050 channels=1" \
    --load="module-native-protocol-unix auth-anonymous=1" >"$XDG_RUNTIME_DIR/pulseaudio.log" 2>&1 &
  PULSE_PID=$!
  local i
  for i in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && return 0
    kill -0 "$PULSE_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "the test sound server did not start:" >&2
  cat "$XDG_RUNTIME_DIR/pulseaudio.log" >&2
  return 1
}

pulse_stop() {
  if [ -n "${PULSE_PID:-}" ]; then
    kill "$PULSE_PID" 2>/dev/null || true
    wait "$PULSE_PID" 2>/dev/null || true
    PULSE_PID=""
  fi
}
