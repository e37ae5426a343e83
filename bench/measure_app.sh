#!/usr/bin/env bash
# Measures the built game under Xvfb: start to window mapped (median of 5), resident memory after 5 s, and
# CPU use over 10 s idle in the ready phase and during a game, as a percentage of one core. Reports only.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${1:-$ROOT/build/bin/hisomori}"
source "$ROOT/tests/e2e/xvfb-lib.sh"
trap e2e_stop EXIT
e2e_start
tick=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
now_ms() { date +%s%3N; }

maps=()
for run in 1 2 3 4 5; do
  rm -rf "$XDG_CONFIG_HOME"/*
  t0=$(now_ms)
  "$BIN" >/dev/null 2>&1 &
  E2E_APP=$!
  while ! xdotool search --onlyvisible --name '^ひそもり$' >/dev/null 2>&1; do sleep 0.005; done
  maps+=($(( $(now_ms) - t0 )))
  if [ "$run" -lt 5 ]; then
    kill "$E2E_APP"; wait "$E2E_APP" 2>/dev/null || true
  fi
done
median=$(printf '%s\n' "${maps[@]}" | sort -n | sed -n 3p)

sleep 5
rss=$(awk '/VmRSS/ {print $2}' "/proc/$E2E_APP/status")

c0=$(cpu_ticks "$E2E_APP"); sleep 10; c1=$(cpu_ticks "$E2E_APP")
idle=$(awk -v a="$c0" -v b="$c1" -v t="$tick" 'BEGIN {printf "%.2f", (b - a) / t / 10 * 100}')

W=$(xdotool search --onlyvisible --name '^ひそもり$' | head -n 1)
e2e_start_play "$(dirname "$BIN")/resources"
c0=$(cpu_ticks "$E2E_APP"); sleep 10; c1=$(cpu_ticks "$E2E_APP")
play=$(awk -v a="$c0" -v b="$c1" -v t="$tick" 'BEGIN {printf "%.2f", (b - a) / t / 10 * 100}')

echo "start to window mapped: median ${median} ms (runs: ${maps[*]})"
echo "resident memory after 5 s: $((rss / 1024)) MiB"
echo "CPU idle in the ready phase over 10 s: ${idle} % of one core"
echo "CPU during a game over 10 s: ${play} % of one core"
