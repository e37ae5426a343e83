# A private sound server for the tests (tests/support/sound-server.sh: PulseAudio, or PipeWire with its
# PulseAudio service), started in the caller's own XDG_RUNTIME_DIR with one null sink, never the session's
# server, and stopped by pulse_stop (call it from the caller's EXIT trap). Should the caller die without it, the
# server ends with the caller.
# shellcheck shell=bash

# Starts the server of kind $1 (pulseaudio or pipewire; by default $HISOMORI_SOUND_SERVER, else pulseaudio);
# PULSE_PID holds its process, PULSE_KIND its kind. Clients of this shell find it through XDG_RUNTIME_DIR.
pulse_start() {
  PULSE_KIND="${1:-${HISOMORI_SOUND_SERVER:-pulseaudio}}"
  unset PULSE_SERVER PULSE_SINK PULSE_SOURCE PULSE_COOKIE PULSE_RUNTIME_PATH PULSE_STATE_PATH
  # Clients never start a server of their own when this one is absent or stopped.
  export PULSE_CLIENTCONFIG="$XDG_RUNTIME_DIR/pulse-client.conf"
  printf 'autospawn = no\n' >"$PULSE_CLIENTCONFIG"
  rm -f "$XDG_RUNTIME_DIR/server.ready"
  setpriv --pdeathsig TERM bash "$(dirname "${BASH_SOURCE[0]}")/../support/sound-server.sh" "$PULSE_KIND" \
    >"$XDG_RUNTIME_DIR/sound-server.log" 2>&1 &
  PULSE_PID=$!
  local i
  for i in $(seq 1 400); do
    [ -e "$XDG_RUNTIME_DIR/server.ready" ] && pactl info >/dev/null 2>&1 && return 0
    kill -0 "$PULSE_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "the test sound server ($PULSE_KIND) did not start within 20 s:" >&2
  tail -n 20 "$XDG_RUNTIME_DIR"/*.log >&2
  return 1
}

pulse_stop() {
  if [ -n "${PULSE_PID:-}" ]; then
    kill "$PULSE_PID" 2>/dev/null || true
    wait "$PULSE_PID" 2>/dev/null || true
    PULSE_PID=""
  fi
}

# The process ids of the running server's sound processes (not its bus), one a line.
pulse_server_pids() {
  awk '$2 != "dbus" { print $1 }' "$XDG_RUNTIME_DIR/server.pids" 2>/dev/null
}
