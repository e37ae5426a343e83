#!/usr/bin/env bash
# Measures what sound costs the built game under Xvfb, on a PulseAudio server of its own: CPU idle in the ready
# phase with the server and without one, CPU during a game at wind level 9 with sound, and the time from a
# play to the sound at the server's monitor. Reports only; CPU is a percentage of one core, read from the
# scheduler's per-thread run times over 30 s.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${1:-$ROOT/build/bin/hisomori}"
LATENCY="${2:-$(dirname "$BIN")/SoundLatency}"
SECONDS_MEASURED=30
source "$ROOT/tests/e2e/xvfb-lib.sh"
source "$ROOT/tests/e2e/pulse-lib.sh"
trap 'pulse_stop; e2e_stop' EXIT
e2e_start

run_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
cpu_over() {  # pid -> percentage of one core over the measuring time
  local a b
  a=$(run_ns "$1"); sleep "$SECONDS_MEASURED"; b=$(run_ns "$1")
  awk -v a="$a" -v b="$b" -v t="$SECONDS_MEASURED" 'BEGIN { printf "%.3f", (b - a) / 1e9 / t * 100 }'
}
start_game() {
  rm -rf "${XDG_CONFIG_HOME:?}"/*
  "$BIN" >"$E2E_WORK/app.log" 2>&1 &
  E2E_APP=$!
  W=$(e2e_wait_window)
  sleep 5  # ready, and the idle sound has played a few times
}
stop_game() {
  kill "$E2E_APP"; wait "$E2E_APP" 2>/dev/null || true; E2E_APP=""
}

start_play() {
  e2e_start_play "$(dirname "$BIN")/resources" 9
}

export PULSE_CLIENTCONFIG="$XDG_RUNTIME_DIR/pulse-client.conf"
printf 'autospawn = no\n' >"$PULSE_CLIENTCONFIG"
start_game
idle_without=$(cpu_over "$E2E_APP")
start_play
play_without=$(cpu_over "$E2E_APP")
stop_game

PULSE_EXIT_IDLE=20 pulse_start
start_game
idle_with=$(cpu_over "$E2E_APP")
start_play
play_with=$(cpu_over "$E2E_APP")
stop_game
pulse_stop

echo "CPU idle in the ready phase, no sound server:   ${idle_without} % of one core"
echo "CPU idle in the ready phase, with sound server: ${idle_with} % of one core"
echo "CPU during a game at wind level 9, no server:   ${play_without} % of one core"
echo "CPU during a game at wind level 9 with sound:   ${play_with} % of one core"
"$LATENCY"
