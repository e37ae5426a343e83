#!/usr/bin/env bash
# Measures what sound costs, with the built game under Xvfb, on a private server of each kind (PulseAudio;
# PipeWire with WirePlumber and its PulseAudio service): the servers' CPU above their own idle with the game idle
# in the ready phase and during a game at wind level 9, the game's own CPU in both (and without any server), and
# the time from a play to the sound at the server's monitor. Reports only, never fails on a figure.
#   measure_sound.sh [BIN [LATENCY]]   HISOMORI_SOUND_SERVERS chooses the kinds (default: both),
#                                      MEASURE_SECONDS the length of each measurement (default 30)
# CPU is a percentage of one core, from the processes' user and system time (threads that ended included), and
# a server process that is gone by the end of a measurement is reported as such.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${1:-$ROOT/build/bin/hisomori}"
LATENCY="${2:-$(dirname "$BIN")/SoundLatency}"
SECONDS_MEASURED="${MEASURE_SECONDS:-30}"
source "$ROOT/tests/e2e/xvfb-lib.sh"
source "$ROOT/tests/e2e/pulse-lib.sh"
trap 'pulse_stop; e2e_stop' EXIT
e2e_start

# CPU time in ns of the processes, their ended threads included; a process that is gone counts nothing.
run_ns() {
  local pid ticks total=0
  for pid in "$@"; do
    ticks=$(awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat" 2>/dev/null) || ticks=0
    total=$((total + ${ticks:-0}))
  done
  echo $((total * 1000000000 / $(getconf CLK_TCK)))
}
percent() { awk -v a="$1" -v b="$2" -v t="$SECONDS_MEASURED" 'BEGIN { printf "%.2f", (b - a) / 1e9 / t * 100 }'; }
# Measures the game (when it runs) and the server's sound processes (when one runs) over the same time: sets
# GAME_CPU, SERVER_CPU (all of them) and SERVER_PARTS (each by name).
measure() {
  local servers=() names=() before=() g0 g1 s0 s1 i pid name
  if [ -n "${PULSE_PID:-}" ]; then
    while read -r pid name; do
      [ "$name" = dbus ] && continue
      servers+=("$pid"); names+=("$name")
    done <"$XDG_RUNTIME_DIR/server.pids"
  fi
  g0=$(run_ns "${E2E_APP:-0}"); s0=$(run_ns "${servers[@]:-0}")
  for pid in "${servers[@]}"; do before+=("$(run_ns "$pid")"); done
  sleep "$SECONDS_MEASURED"
  g1=$(run_ns "${E2E_APP:-0}"); s1=$(run_ns "${servers[@]:-0}")
  GAME_CPU=$(percent "$g0" "$g1")
  SERVER_CPU=$(percent "$s0" "$s1")
  SERVER_PARTS=""
  for i in "${!servers[@]}"; do
    if kill -0 "${servers[$i]}" 2>/dev/null; then
      SERVER_PARTS+="${SERVER_PARTS:+, }${names[$i]} $(percent "${before[$i]}" "$(run_ns "${servers[$i]}")")"
    else
      SERVER_PARTS+="${SERVER_PARTS:+, }${names[$i]} GONE"
      echo "measure_sound: the server's ${names[$i]} ended during the measurement:" >&2
      tail -n 5 "$XDG_RUNTIME_DIR/${names[$i]}.log" >&2
    fi
  done
}
start_game() {
  rm -rf "${XDG_CONFIG_HOME:?}"/*
  "$BIN" >"$E2E_WORK/app.log" 2>&1 &
  E2E_APP=$!
  e2e_wait_window >/dev/null
  sleep 5  # ready, and the idle sound has played a few times
  W=$(e2e_wait_window)  # found again: a window seen at once may be replaced while the game starts
}
stop_game() {
  kill "$E2E_APP"; wait "$E2E_APP" 2>/dev/null || true; E2E_APP=""
}

start_play() {
  e2e_start_play "$(dirname "$BIN")/resources" 9
}

above() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.2f", a - b }'; }

export PULSE_CLIENTCONFIG="$XDG_RUNTIME_DIR/pulse-client.conf"
printf 'autospawn = no\n' >"$PULSE_CLIENTCONFIG"
start_game
measure; idle_without=$GAME_CPU
start_play
measure; play_without=$GAME_CPU
stop_game
echo "No sound server: game CPU idle in the ready phase ${idle_without} %, during a game at wind level 9 ${play_without} %"

for kind in ${HISOMORI_SOUND_SERVERS:-pulseaudio pipewire}; do
  pulse_start "$kind"
  sleep 2  # past the server's own start-up work
  measure; server_alone=$SERVER_CPU
  start_game
  measure; game_idle=$GAME_CPU; server_idle=$SERVER_CPU
  start_play
  measure; game_play=$GAME_CPU; server_play=$SERVER_CPU; play_parts=$SERVER_PARTS
  stop_game
  pulse_stop
  echo "$kind: server CPU alone ${server_alone} %; with the game idle ${server_idle} %" \
    "($(above "$server_idle" "$server_alone")); during a game at wind level 9 ${server_play} %" \
    "($(above "$server_play" "$server_alone"); $play_parts)"
  echo "$kind: game CPU idle in the ready phase ${game_idle} %, during a game at wind level 9 ${game_play} %"
  printf '%s: ' "$kind"
  HISOMORI_SOUND_SERVER="$kind" "$LATENCY" 2>/dev/null | grep 'Play to sound' || echo "latency not measured"
done
