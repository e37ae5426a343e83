#!/usr/bin/env bash
# Measures what sound costs, with the built game under Xvfb, without a server and on a private server of each
# kind (PulseAudio; PipeWire with WirePlumber and its PulseAudio service), with the game idle in the ready
# phase and during a game at wind level 9: the game's CPU and that of its user-interface and sound threads,
# the sound thread's wake-ups a second, the servers' CPU above their own idle, without a server the connection
# attempts a minute, and the time from a play to the sound at the server's monitor, after a quiet spell and
# into a running stream. Each figure comes with the load average at its end. Reports only, never fails on a
# figure.
#   measure_sound.sh [[LABEL=]BIN...]   every game binary in turn, side by side under each server (default: the
#                                       build's); the latency program is the SoundLatency beside each binary.
#   HISOMORI_SOUND_SERVERS chooses the kinds (default: both; empty: none), MEASURE_SECONDS the length of each measurement
#   (default 20).
# CPU is a percentage of one core, from user and system time (a process's ended threads included); wake-ups
# are the sound thread's voluntary and involuntary context switches. A server process that is gone by the end
# of a measurement is reported as such.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -gt 0 ] || set -- "$ROOT/build/bin/hisomori"
SECONDS_MEASURED="${MEASURE_SECONDS:-20}"
source "$ROOT/tests/e2e/xvfb-lib.sh"
source "$ROOT/tests/e2e/pulse-lib.sh"
trap 'pulse_stop; e2e_stop' EXIT
e2e_start

ticks_ns() { echo $(($1 * 1000000000 / $(getconf CLK_TCK))); }
# CPU time in ns of the processes, their ended threads included; a process that is gone counts nothing.
run_ns() {
  local pid ticks total=0
  for pid in "$@"; do
    ticks=$(awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat" 2>/dev/null) || ticks=0
    total=$((total + ${ticks:-0}))
  done
  ticks_ns "$total"
}
# CPU time in ns of one thread, and its context switches.
thread_ns() {
  local t
  t=$(awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/task/$2/stat" 2>/dev/null) || t=0
  ticks_ns "${t:-0}"
}
thread_switches() {
  awk '/ctxt_switches/ { n += $2 } END { print n + 0 }' "/proc/$1/task/$2/status" 2>/dev/null || echo 0
}
# The thread of the process with this name, if it runs.
thread_named() {
  local task
  for task in /proc/"$1"/task/*; do
    [ "$(cat "$task/comm" 2>/dev/null)" = "$2" ] && { basename "$task"; return; }
  done
}
percent() { awk -v a="$1" -v b="$2" -v t="$SECONDS_MEASURED" 'BEGIN { printf "%.2f", (b - a) / 1e9 / t * 100 }'; }
rate() { awk -v a="$1" -v b="$2" -v t="$SECONDS_MEASURED" 'BEGIN { printf "%.1f", (b - a) / t }'; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.2f", a - b }'; }
load() { cut -d' ' -f1 /proc/loadavg; }

# Measures the game (when it runs) and the server's sound processes (when one runs) over the same time. Sets
# GAME_CPU, UI_CPU, SOUND_CPU and SOUND_WAKES (the sound thread; "none" when it does not run), SERVER_CPU (all
# the server's processes), SERVER_PARTS (each by name) and LOAD.
measure() {
  local servers=() names=() before=() g0 g1 s0 s1 u0 u1 t0 t1 w0 w1 i pid name tid=""
  if [ -n "${PULSE_PID:-}" ]; then
    while read -r pid name; do
      [ "$name" = dbus ] && continue
      servers+=("$pid"); names+=("$name")
    done <"$XDG_RUNTIME_DIR/server.pids"
  fi
  [ -n "${E2E_APP:-}" ] && tid=$(thread_named "$E2E_APP" hisomori-sound)
  g0=$(run_ns "${E2E_APP:-0}"); s0=$(run_ns "${servers[@]:-0}")
  u0=$(thread_ns "${E2E_APP:-0}" "${E2E_APP:-0}")
  t0=$(thread_ns "${E2E_APP:-0}" "${tid:-0}"); w0=$(thread_switches "${E2E_APP:-0}" "${tid:-0}")
  for pid in "${servers[@]}"; do before+=("$(run_ns "$pid")"); done
  sleep "$SECONDS_MEASURED"
  g1=$(run_ns "${E2E_APP:-0}"); s1=$(run_ns "${servers[@]:-0}")
  u1=$(thread_ns "${E2E_APP:-0}" "${E2E_APP:-0}")
  t1=$(thread_ns "${E2E_APP:-0}" "${tid:-0}"); w1=$(thread_switches "${E2E_APP:-0}" "${tid:-0}")
  LOAD=$(load)
  GAME_CPU=$(percent "$g0" "$g1")
  UI_CPU=$(percent "$u0" "$u1")
  if [ -n "$tid" ]; then
    SOUND_CPU=$(percent "$t0" "$t1"); SOUND_WAKES=$(rate "$w0" "$w1")
  else
    SOUND_CPU=none; SOUND_WAKES=none
  fi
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
# The game's attempts to reach a server over the measurement time, as a rate a minute: its connections to
# the server's socket in the runtime folder, seen by strace.
connection_attempts() {
  local log="$E2E_WORK/strace.log"
  timeout "$SECONDS_MEASURED" strace -f -qq -e trace=connect -o "$log" -p "$E2E_APP" 2>/dev/null || true
  awk -v t="$SECONDS_MEASURED" -v sock="$XDG_RUNTIME_DIR/pulse/native" \
    'index($0, sock) { n++ } END { printf "%.1f", n * 60 / t }' "$log"
}
start_game() {
  rm -rf "${XDG_CONFIG_HOME:?}"/*
  "$1" >"$E2E_WORK/app.log" 2>&1 &
  E2E_APP=$!
  e2e_wait_window >/dev/null
  sleep 5  # ready, and the idle sound has played a few times
  W=$(e2e_wait_window)  # found again: a window seen at once may be replaced while the game starts
}
stop_game() {
  kill "$E2E_APP"; wait "$E2E_APP" 2>/dev/null || true; E2E_APP=""
}
threads() { echo "game ${GAME_CPU} % (interface thread ${UI_CPU} %, sound thread ${SOUND_CPU} % at ${SOUND_WAKES} wake-ups/s)"; }

export PULSE_CLIENTCONFIG="$XDG_RUNTIME_DIR/pulse-client.conf"
printf 'autospawn = no\n' >"$PULSE_CLIENTCONFIG"
echo "measure_sound: ${SECONDS_MEASURED} s a measurement, on $(nproc) cores"
for kind in none ${HISOMORI_SOUND_SERVERS-pulseaudio pipewire}; do
  server_alone=""
  if [ "$kind" != none ]; then
    pulse_start "$kind" || continue
    sleep 2  # past the server's own start-up work
    measure; server_alone=$SERVER_CPU
    echo "$kind: server alone ${server_alone} % (load ${LOAD})"
  fi
  # One reading of the game as it is now, named by its stage.
  report() {
    measure
    local line="$kind, $label, $1: $(threads)"
    [ "$kind" != none ] && line+=", server ${SERVER_CPU} % ($(above "$SERVER_CPU" "$server_alone") over its idle; $SERVER_PARTS)"
    echo "$line, load ${LOAD}"
    if [ "$kind" = none ]; then
      echo "$kind, $label, $1: connection attempts $(connection_attempts) a minute (load $(load))"
    fi
  }
  for arg in "$@"; do
    label="${arg%%=*}"; bin="${arg#*=}"
    start_game "$bin"
    report idle
    if e2e_start_play "$(dirname "$bin")/resources" 9; then
      report "wind 9"
    else
      echo "$kind, $label, wind 9: the game did not start"
    fi
    stop_game
  done
  pulse_stop
  if [ "$kind" != none ]; then
    for arg in "$@"; do
      label="${arg%%=*}"; bin="${arg#*=}"
      HISOMORI_SOUND_SERVER="$kind" "$(dirname "$bin")/SoundLatency" 2>/dev/null | grep 'Play to sound' \
        >"$E2E_WORK/latency" || echo "latency not measured" >"$E2E_WORK/latency"
      while read -r latency; do echo "$kind, $label: $latency (load $(load))"; done <"$E2E_WORK/latency"
    done
  fi
done
exit 0
