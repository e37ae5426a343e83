# A private sound server for the tests (tests/support/sound-server.sh: PulseAudio, or PipeWire with its
# PulseAudio service), never the session's server, and stopped by pulse_stop (call it from the caller's EXIT
# trap). Each start runs in a fresh runtime folder of its own inside the caller's XDG_RUNTIME_DIR, which is
# XDG_RUNTIME_DIR while the server runs, so that clients find it there; pulse_stop removes the folder and gives
# the caller's folder back. Should the caller die without it, the server ends with the caller.
# shellcheck shell=bash

# Starts the server of kind $1 (pulseaudio or pipewire; by default $HISOMORI_SOUND_SERVER, else pulseaudio);
# PULSE_PID holds its process, PULSE_KIND its kind, PULSE_DIR its folder. Waits at most 20 s.
pulse_start() {
  PULSE_KIND="${1:-${HISOMORI_SOUND_SERVER:-pulseaudio}}"
  unset PULSE_SERVER PULSE_SINK PULSE_SOURCE PULSE_COOKIE PULSE_RUNTIME_PATH PULSE_STATE_PATH
  # Clients never start a server of their own when this one is absent or stopped.
  export PULSE_CLIENTCONFIG="$XDG_RUNTIME_DIR/pulse-client.conf"
  printf 'autospawn = no\n' >"$PULSE_CLIENTCONFIG"
  PULSE_OUTER_RUNTIME="$XDG_RUNTIME_DIR"
  PULSE_DIR="$(mktemp -d "$XDG_RUNTIME_DIR/sound-server.XXXXXX")"
  export XDG_RUNTIME_DIR="$PULSE_DIR"
  setpriv --pdeathsig TERM bash "$(dirname "${BASH_SOURCE[0]}")/../support/sound-server.sh" "$PULSE_KIND" \
    "$PULSE_DIR" >"$PULSE_DIR/sound-server.log" 2>&1 &
  PULSE_PID=$!
  local deadline=$((SECONDS + 20))
  until [ -e "$PULSE_DIR/server.ready" ] && timeout 2 pactl info >/dev/null 2>&1; do
    if ! kill -0 "$PULSE_PID" 2>/dev/null; then
      echo "the test sound server ($PULSE_KIND) ended before it was ready:" >&2
      break
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "the test sound server ($PULSE_KIND) was not ready (its sink the default, answering pactl) within 20 s:" >&2
      break
    fi
    sleep 0.05
  done
  [ -e "$PULSE_DIR/server.ready" ] && timeout 2 pactl info >/dev/null 2>&1 && return 0
  tail -n 20 "$PULSE_DIR"/*.log >&2
  return 1
}

pulse_stop() {
  pulse_record_stop
  if [ -n "${PULSE_PID:-}" ]; then
    kill "$PULSE_PID" 2>/dev/null || true
    wait "$PULSE_PID" 2>/dev/null || true
    PULSE_PID=""
  fi
  if [ -n "${PULSE_DIR:-}" ]; then
    rm -rf "$PULSE_DIR"
    export XDG_RUNTIME_DIR="$PULSE_OUTER_RUNTIME"
    PULSE_DIR=""
  fi
}

# Records the server's sink into the file $1 from now on (raw, s16le, mono, 22050 Hz) until pulse_record_stop:
# PulseAudio's pipe sink, which keeps every stream whole (what its FIFO held from before is dropped first), or
# PipeWire's monitor, asking the latency $2 in ms (default 20), recorded at the server's nice level so that a
# loaded machine does not make the recorder drop samples. Returns once the recording has begun, within 10 s.
pulse_record() {
  local out="$1" latency="${2:-20}" deadline=$((SECONDS + 10))
  : >"$out"
  if [ "$PULSE_KIND" = pulseaudio ]; then
    dd if="$PULSE_DIR/hisomori.pipe" iflag=nonblock of=/dev/null status=none 2>/dev/null || true
    cat "$PULSE_DIR/hisomori.pipe" >"$out" &
  else
    nice -n -11 parec --device=hisomori.monitor --raw --format=s16le --rate=22050 --channels=1 --latency-msec="$latency" \
      >"$out" 2>"$PULSE_DIR/parec.log" &
  fi
  PULSE_RECORDER=$!
  until [ -s "$out" ]; do
    if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$PULSE_RECORDER" 2>/dev/null; then
      echo "the recording of the test sound server ($PULSE_KIND) did not begin within 10 s" >&2
      return 1
    fi
    sleep 0.02
  done
}

pulse_record_stop() {
  if [ -n "${PULSE_RECORDER:-}" ]; then
    kill "$PULSE_RECORDER" 2>/dev/null || true
    wait "$PULSE_RECORDER" 2>/dev/null || true
    PULSE_RECORDER=""
  fi
}
