#!/usr/bin/env bash
# A private sound server for the tests, of either kind that Debian desktops run:
#   sound-server.sh pulseaudio DIR   PulseAudio
#   sound-server.sh pipewire DIR     PipeWire with WirePlumber and its PulseAudio service, on a session bus of
#                                    its own
# DIR is a fresh empty folder private to the caller (a log of this script may be there already): the server's
# runtime folder, used for this one start and removed when the script is ended (or by the caller after a start
# that failed), so no server meets what an earlier one left. Clients reach it at unix:DIR/pulse/native. It has
# one sink, "hisomori", mono at 22050 Hz, the default sink, whose output the tests record: on PulseAudio a
# pipe sink that writes it whole to the FIFO DIR/hisomori.pipe in real time (its null sink's monitor drops the
# first milliseconds of each new stream), on PipeWire a null sink whose monitor keeps them. No device is opened, no realtime priority taken,
# no D-Bus activation, systemd unit or autospawn can start anything, and the user's own configuration and
# state are never read or written. The processes it starts are listed in DIR/server.pids, one a line: the
# process id and the name of its log (DIR/NAME.log); "dbus" is the bus, the others serve sound. Once the sink
# is the default one, it creates DIR/server.ready; a step that does not come within its bound ends the script
# with status 1 and a line naming the step.
# It runs until SIGTERM; the servers end with it, also when it is killed, and it ends when its parent does, so
# start it with `setpriv --pdeathsig TERM` (as pulse-lib.sh and TestSoundServer.h do).
set -u
kind="$1"
dir="${2:-}"
pids=()
fail() {
  echo "sound-server.sh ($kind): $*" >&2
  stop 1
}
stop() {  # status, and whether to remove the folder
  # A stopped server would keep the signal pending: let it go on to take it.
  [ ${#pids[@]} -gt 0 ] && kill -TERM "${pids[@]}" 2>/dev/null && kill -CONT "${pids[@]}" 2>/dev/null
  wait
  [ "${2:-}" = remove ] && rm -rf "$dir"
  exit "$1"
}
# Asked to end, or its caller is gone: nothing of this start is wanted any more. A start that failed keeps its
# logs for the caller, which removes the folder.
trap 'stop 0 remove' TERM INT HUP
run() {  # name (of its log), command...
  local name="$1"
  shift
  setpriv --pdeathsig TERM "$@" >"$dir/$name.log" 2>&1 &
  pids+=($!)
  echo "$! $name" >>"$dir/server.pids"
}
# A sound server runs at the nice level it takes on a desktop (-11: PipeWire's realtime module, PulseAudio's
# high priority, both off here as they would take realtime priority as root): on a loaded machine the load is
# for the clients, not for the server. Set at the start, so every thread has it; without the right to, nice
# says so in the log and the server runs at the caller's level.
run_sound() {  # name (of its log), command...
  local name="$1"
  shift
  run "$name" nice -n -11 "$@"
}
# The whole start is bounded to 15 s, below the callers' 20 s, so a step that hangs is named here.
deadline=$((SECONDS + 15))
wait_socket() {
  until [ -S "$dir/$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no socket $1 within 15 s of the start"
    sleep 0.05
  done
}
if [ -z "$dir" ] || [ ! -d "$dir" ] || [ -n "$(ls -A "$dir" | grep -vx sound-server.log)" ]; then
  echo "sound-server.sh: '$dir' is not a fresh empty folder" >&2
  exit 2
fi
: >"$dir/server.pids"
# Made here, before any server or client: PipeWire's PulseAudio service gives up ("mkdir() .../pulse failed:
# File exists") when a client makes it between the service's look for it and its own mkdir.
mkdir -m 0700 "$dir/pulse"

# No X display and no user's bus: a server must not reach the desktop's.
unset DISPLAY WAYLAND_DISPLAY PULSE_SERVER PULSE_SINK PULSE_SOURCE PULSE_COOKIE PULSE_RUNTIME_PATH PULSE_STATE_PATH
export DBUS_SESSION_BUS_ADDRESS=disabled: XDG_RUNTIME_DIR="$dir"
export XDG_CONFIG_HOME="$dir/server-config" XDG_STATE_HOME="$dir/server-state" XDG_DATA_HOME="$dir/server-data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_DATA_HOME"
export PULSE_CLIENTCONFIG="$dir/server-client.conf"
printf 'autospawn = no\ndefault-server = unix:%s/pulse/native\n' "$dir" >"$PULSE_CLIENTCONFIG"

case "$kind" in
pulseaudio)
  sink="module-pipe-sink sink_name=hisomori file=$dir/hisomori.pipe format=s16le rate=22050 channels=1"
  run_sound pulseaudio pulseaudio --daemonize=no -n --use-pid-file=no --exit-idle-time=-1 --disallow-exit=yes \
    --realtime=no --high-priority=no --log-level=error \
    --load="$sink use_system_clock_for_timing=yes" \
    --load="module-native-protocol-unix auth-anonymous=1"
  ;;
pipewire)
  # The desktop's configuration less the realtime module (a root test server would take realtime
  # priority), less every device monitor (it would open the user's sound card), plus the null sink.
  no_rt='s/\{\s*name = libpipewire-module-rt\b.*?flags = \[[^\]]*\]\s*\}//s'
  mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire-pulse.conf.d" "$XDG_CONFIG_HOME/wireplumber/main.lua.d" \
    "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d"
  for f in pipewire.conf pipewire-pulse.conf; do
    perl -0pe "$no_rt" "/usr/share/pipewire/$f" >"$XDG_CONFIG_HOME/pipewire/$f"
  done
  perl -0pe "$no_rt" /usr/share/wireplumber/wireplumber.conf >"$XDG_CONFIG_HOME/wireplumber/wireplumber.conf"
  printf '%s\n' 'alsa_monitor.enabled = false' 'v4l2_monitor.enabled = false' \
    'libcamera_monitor.enabled = false' >"$XDG_CONFIG_HOME/wireplumber/main.lua.d/51-hisomori.lua"
  printf '%s\n' 'bluez_monitor.enabled = false' >"$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/51-hisomori.lua"
  cat >"$XDG_CONFIG_HOME/pipewire/pipewire-pulse.conf.d/hisomori.conf" <<'EOF'
pulse.cmd = [
    { cmd = "load-module" args = "module-null-sink sink_name=hisomori rate=22050 channels=1" flags = [ ] }
]
EOF
  # A bus of its own with no service folders, so nothing is activated through it.
  cat >"$dir/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$dir/bus</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  run dbus dbus-daemon --nofork --nopidfile --config-file="$dir/bus.conf"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
  wait_socket bus
  # Neither the session manager nor the PulseAudio service tries again when PipeWire is not there yet.
  run_sound pipewire pipewire
  wait_socket pipewire-0
  run_sound wireplumber wireplumber
  run_sound pipewire-pulse pipewire-pulse
  ;;
*)
  echo "sound-server.sh: unknown server kind '$kind' (pulseaudio or pipewire)" >&2
  exit 2
  ;;
esac

# The sink becomes the default one once it is there (PipeWire's service may make a sink of its own first).
# A pactl that hangs on a server still setting itself up is given up, so the bound above names the step.
until timeout 2 pactl set-default-sink hisomori >/dev/null 2>&1; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the sink hisomori was not there to be made the default within 15 s"
  sleep 0.05
done
touch "$dir/server.ready"
wait
