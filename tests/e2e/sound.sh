#!/usr/bin/env bash
# The built game's sound, as a player hears it, under Xvfb at wind level 9.
#   sound.sh BIN INSPECT pulseaudio|pipewire          a private server of that kind: the play is heard
#                                                     throughout, for over 60 s, and the game's end sound is
#                                                     heard when it ends
#   sound.sh BIN INSPECT pulseaudio|pipewire loaded   the same for a shorter game with three busy processes per
#                                                     core: no sound is cut off by a silence (the output ran
#                                                     dry), other than where PipeWire's own graph missed a
#                                                     cycle, and the end sound is heard
#   sound.sh BIN INSPECT none                         no server at all: the game plays a game silently, says so
#                                                     once, exits 0
# A server kind that HISOMORI_SOUND_SERVERS leaves out (scripts/test beside a desktop's own server) is skipped
# with status 77.
set -euo pipefail
BIN="$1"
INSPECT="$2"
MODE="$3"
LOADED="${4:-}"
if [ "$MODE" != none ] && [ -n "${HISOMORI_SOUND_SERVERS+set}" ] && [[ " $HISOMORI_SOUND_SERVERS " != *" $MODE "* ]]; then
  echo "sound e2e: $MODE is not among HISOMORI_SOUND_SERVERS ($HISOMORI_SOUND_SERVERS): skipped"
  exit 77
fi
RESOURCES="$(dirname "$BIN")/resources"
HERE="$(dirname "${BASH_SOURCE[0]}")"
source "$HERE/xvfb-lib.sh"
source "$HERE/pulse-lib.sh"
SPINNERS=()
PROFILER=""
cleanup() {
  stop_load
  [ -z "$PROFILER" ] || kill "$PROFILER" 2>/dev/null || true
  pulse_stop
  e2e_stop
}
trap cleanup EXIT
# Three busy processes per core, for at most 150 s; each ends with this script even when it is killed.
start_load() {
  local i
  for i in $(seq 1 $((3 * $(nproc)))); do
    setpriv --pdeathsig KILL bash -c 'end=$((SECONDS + 150)); while [ "$SECONDS" -lt "$end" ]; do :; done' &
    SPINNERS+=($!)
  done
}
stop_load() {
  [ ${#SPINNERS[@]} -gt 0 ] || return 0
  kill "${SPINNERS[@]}" 2>/dev/null || true
  wait "${SPINNERS[@]}" 2>/dev/null || true
  SPINNERS=()
}
# PipeWire's profiler, from before the recording begins: a row for each cycle of the server's graph, with
# which of its nodes had finished it.
profile_start() {
  mkdir "$E2E_WORK/profile"
  (cd "$E2E_WORK/profile" && exec setpriv --pdeathsig KILL pw-profiler -o profiler.log >pw-profiler.out 2>&1) &
  PROFILER=$!
  e2e_until 10 test -s "$E2E_WORK/profile/profiler.log" ||
    fail "PipeWire's profiler logged no cycle of the server's graph within 10 s"
}
# It writes what the server sends it about once a second, so the recording stops only once it has written
# more after the recording's last second; it names the graph's nodes as it ends.
profile_stop() {
  local size
  size=$(stat -c %s "$E2E_WORK/profile/profiler.log")
  e2e_until 5 eval '[ "$(stat -c %s "$E2E_WORK/profile/profiler.log")" -gt "$size" ]' ||
    fail "PipeWire's profiler logged nothing more within 5 s"
  pulse_record_stop
  kill -INT "$PROFILER"
  e2e_until 5 eval '! kill -0 "$PROFILER" 2>/dev/null' || fail "PipeWire's profiler did not end within 5 s"
  wait "$PROFILER" 2>/dev/null || true
  PROFILER=""
}
e2e_start

fail() {
  echo "sound e2e: $*" >&2
  [ -f "$E2E_WORK/app.log" ] && sed 's/^/  game: /' "$E2E_WORK/app.log" >&2
  exit 1
}

if [ "$MODE" != none ]; then
  pulse_start "$MODE" || fail "the test sound server did not start"
else
  # Nothing answers here, and no client may start a server of its own.
  export PULSE_CLIENTCONFIG="$XDG_RUNTIME_DIR/pulse-client.conf"
  printf 'autospawn = no\n' >"$PULSE_CLIENTCONFIG"
fi

"$BIN" >"$E2E_WORK/app.log" 2>&1 &
E2E_APP=$!
W=$(e2e_wait_window) || fail "the window titled ひそもり did not appear"
eval "$(xdotool getwindowgeometry --shell "$W")"
MENU=$((HEIGHT - 296))

e2e_start_play "$RESOURCES" 9 || fail "the game did not start"

if [ "$MODE" != none ]; then
  # Under load PipeWire's own processes, which run here as on a desktop that gives them no realtime priority,
  # now and then miss a cycle of their graph: a cycle of silence in every stream, however far ahead the game
  # writes (stopping pipewire-pulse for 25-100 ms does the same). A recording that asks 20 ms shortens the
  # graph's period and so makes that more frequent, so the loaded run records at 100 ms, and PipeWire's
  # profiler tells the cycles that were missed.
  latency=20
  [ "$LOADED" = loaded ] && latency=100
  profiling=""
  [ "$LOADED" = loaded ] && [ "$MODE" = pipewire ] && profiling=yes
  [ -z "$profiling" ] || profile_start
  pulse_record "$E2E_WORK/play.raw" "$latency" || fail "the server's output could not be recorded"
  if [ "$LOADED" = loaded ]; then
    start_load
    # The stretch under load is kept short, as the rest of the machine shares it: enough play for a few dozen
    # sounds at this wind, then the game's end.
    sleep 15  # measured: the play that is recorded
  else
    sleep 62  # measured: the play that is recorded, over the minute a game lasts at least
  fi
fi

# Every opened leaf costs ten seconds: sixteen guesses end the game, by a find or by time-out. The guesses
# come at a player's pace: an opened leaf shows for less than a second, too briefly to be awaited on a busy
# machine, so the game's end (its start button on again) is what is awaited.
ended() { e2e_shows 369 277 "$RESOURCES/StartButtonPictN.png"; }
for cell in "0 0" "11 7" "5 3" "2 6" "9 1" "7 5" "3 2" "10 4" "1 4" "6 0" "8 7" "4 6" "11 2" "0 5" "6 4" "9 6"; do
  set -- $cell
  xdotool mousemove --window "$W" $((14 + 32 * $1 + 19)) $((MENU + 14 + 32 * $2 + 7)) click 1
  sleep 0.25
done
e2e_until 20 ended || fail "the game did not end (its start button on again) within 20 s of the last guess"
# Then its end sound has a second to be recorded.
if [ "$MODE" != none ]; then
  want=$(($(stat -c %s "$E2E_WORK/play.raw") + 2 * 22050))
  e2e_until 10 eval '[ "$(stat -c %s "$E2E_WORK/play.raw")" -ge "$want" ]' ||
    fail "the recording did not go on for a second after the game's end within 10 s"
  if [ -n "$profiling" ]; then profile_stop; else pulse_record_stop; fi
  stop_load
fi

e2e_quit
[ "$E2E_END" = 0 ] || fail "exit status $E2E_END"

said=$(grep -c "sound server" "$E2E_WORK/app.log" || true)
if [ "$MODE" = none ]; then
  [ "$said" -eq 1 ] || fail "the missing sound server was reported $said times, expected once"
  echo "sound e2e: without a server the game played a game, said so once and exited 0: ok"
  exit 0
fi
[ "$said" -eq 0 ] || fail "the game reported no sound server although one was running"

matches=$("$INSPECT" find "$E2E_WORK/play.raw" "$RESOURCES/HitSnd.wav" "$RESOURCES/OutSnd.wav" | tr '\n' ' ')
read -r _ hit_at hit_match _ out_at out_match <<<"$matches"
# Under load: no silence cuts a sound off (a stream that ran dry), but where PipeWire's graph missed a cycle
# within 50 ms of it; the end sound's matches are told with them.
if [ "$LOADED" = loaded ]; then
  mapfile -t cuts < <("$INSPECT" cuts "$E2E_WORK/play.raw")
  misses=""
  if [ -n "$profiling" ]; then
    misses=$("$INSPECT" misses "$E2E_WORK/profile" parec) ||
      fail "the server's profile could not be read: $(cat "$E2E_WORK/profile/pw-profiler.out")"
  fi
  unexplained=""
  [ -z "$profiling" ] || unexplained=", and the server's graph missed no cycle near it"
  ours=0
  for cut in "${cuts[@]}"; do
    read -r at ms before after <<<"$cut"
    miss=$(awk -v at="$at" '$1 - 0.05 <= at && at <= $2 + 0.05 { print; exit }' <<<"$misses")
    if [ -n "$miss" ]; then
      read -r miss_from miss_to cycles nodes <<<"$miss"
      echo "sound e2e: a sound was cut off at ${at}s by ${ms} ms of silence where the server's graph missed" \
        "$cycles cycles from ${miss_from}s to ${miss_to}s (not finished by $nodes): the server's, not the game's"
      continue
    fi
    ours=$((ours + 1))
    echo "sound e2e: a sound was cut off at ${at}s by ${ms} ms of silence (loudest sample next to it:" \
      "before $before, after $after)$unexplained" >&2
  done
  [ "$ours" -eq 0 ] || fail "$ours sounds were cut off by silence under load (end sound: HitSnd" \
    "matches $hit_match at ${hit_at}s, OutSnd $out_match at ${out_at}s)"
fi

# The end sound, found or time-out: the best match of either in the recording, after 60 s of play. The
# leaves still shake over the end sound, and at wind level 9 two of their sounds can bring a clean match
# under 0.8; the sound that was not played matches under 0.1.
end_at=$(awk -v h="$hit_at" -v hm="$hit_match" -v o="$out_at" -v om="$out_match" \
  'BEGIN { if (hm >= 0.6 && hm >= om) print h; else if (om >= 0.6) print o; else print "" }')
[ -n "$end_at" ] || fail "no end sound heard (HitSnd matches $hit_match at ${hit_at}s, OutSnd $out_match at ${out_at}s)"
if [ "$LOADED" != loaded ]; then
  awk -v e="$end_at" 'BEGIN { exit !(e >= 60) }' ||
    fail "the game ended after ${end_at}s of play, expected 60 s or more"
fi

# Sound in every five seconds of the play, up to its end.
windows=$(awk -v e="$end_at" 'BEGIN { print int(e / 5) }')
mapfile -t peaks < <("$INSPECT" loudness "$E2E_WORK/play.raw" 5 | head -n "$windows")
[ "${#peaks[@]}" -eq "$windows" ] || fail "recorded ${#peaks[@]} five-second stretches, expected $windows"
for i in "${!peaks[@]}"; do
  awk -v p="${peaks[$i]}" 'BEGIN { exit !(p >= 0.05) }' ||
    fail "silence from $((5 * i)) s to $((5 * i + 5)) s of play (peak ${peaks[$i]})"
done
echo "sound e2e ($MODE${LOADED:+, three busy processes per core}): heard in all $windows five-second stretches" \
  "of play${LOADED:+ and no sound cut off}; end sound at ${end_at}s (HitSnd $hit_match, OutSnd $out_match): ok"
