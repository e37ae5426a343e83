# Shared by scripts/play and scripts/test: install what is missing, then configure and build.
# shellcheck shell=bash

HISOMORI_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
HISOMORI_BUILD="${HISOMORI_BUILD:-$HISOMORI_ROOT/build}"

# What building and running the game needs on Debian 12: the sound server's client library, no server.
HISOMORI_BUILD_PACKAGES=(
  cmake g++ make ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-wayland
  libpulse-dev libfontconfig-dev libxcb1-dev
  fonts-noto-cjk
)
# What the tests, the end-to-end runs and the benchmarks need on top: test libraries, X and Wayland servers
# to drive the game in, and the sound servers' tools (the servers themselves: hisomori_sound_servers).
HISOMORI_TEST_PACKAGES=(
  python3 libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-xkb-utils imagemagick libx11-dev strace
  fonts-dejavu-core e2fsprogs util-linux
  weston xwayland
  pulseaudio-utils dbus-daemon
)
# The packages of each sound server the tests run against.
HISOMORI_PULSEAUDIO_PACKAGES=(pulseaudio)
HISOMORI_PIPEWIRE_PACKAGES=(pipewire pipewire-pulse wireplumber)

hisomori_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# Whether a user is logged in to a graphical desktop here (a session of type x11 or wayland).
hisomori_desktop_session() {
  local id
  command -v loginctl >/dev/null 2>&1 || return 1
  for id in $(loginctl list-sessions --no-legend 2>/dev/null | awk '{ print $1 }'); do
    case "$(loginctl show-session "$id" -p Type --value 2>/dev/null)" in
    x11 | wayland) return 0 ;;
    esac
  done
  return 1
}

# Chooses the sound servers the tests run against and sets HISOMORI_SOUND_SERVERS (their kinds) and
# HISOMORI_SERVER_PACKAGES (what to install for them). Both, except beside a graphical desktop session, where a
# second server's packages would enable its user services beside the desktop's own server: there only the one
# that is installed (PipeWire's PulseAudio service, else PulseAudio), and neither if none is.
hisomori_sound_servers() {
  HISOMORI_SOUND_SERVERS="pulseaudio pipewire"
  HISOMORI_SERVER_PACKAGES=("${HISOMORI_PULSEAUDIO_PACKAGES[@]}" "${HISOMORI_PIPEWIRE_PACKAGES[@]}")
  hisomori_desktop_session || return 0
  if hisomori_installed pipewire-pulse; then
    HISOMORI_SOUND_SERVERS="pipewire"
    HISOMORI_SERVER_PACKAGES=("${HISOMORI_PIPEWIRE_PACKAGES[@]}")
    echo "A desktop session runs here: the sound tests run on PipeWire only; PulseAudio is not installed beside it."
  elif hisomori_installed pulseaudio; then
    HISOMORI_SOUND_SERVERS="pulseaudio"
    HISOMORI_SERVER_PACKAGES=("${HISOMORI_PULSEAUDIO_PACKAGES[@]}")
    echo "A desktop session runs here: the sound tests run on PulseAudio only; PipeWire is not installed beside it."
  else
    HISOMORI_SOUND_SERVERS=""
    HISOMORI_SERVER_PACKAGES=()
    echo "A desktop session runs here without PulseAudio or PipeWire: no sound server is installed, and the" \
      "tests that record one are skipped." >&2
  fi
}

hisomori_install_missing() {
  local missing=()
  local p
  for p in "$@"; do
    hisomori_installed "$p" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  # Another package manager may hold the locks (a fresh machine still installing): wait for it, up to ten
  # minutes. apt waits for the package lock itself; the package lists' lock it does not wait for.
  local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
  local deadline=$((SECONDS + 600)) out
  until out=$("${apt[@]}" update -qq 2>&1); do
    if ! grep -q 'Could not get lock' <<<"$out" || [ "$SECONDS" -ge "$deadline" ]; then
      echo "$out" >&2
      return 1
    fi
    sleep 5
  done
  [ -n "$out" ] && echo "$out"
  "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures a build folder with the extra arguments. Our own builds treat warnings as errors, also a
# folder that was configured before the option existed. A folder configured before is configured again, so
# that what was installed since (the test libraries after scripts/play) is found.
hisomori_configure() {
  local build="$1"
  shift
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake -DHISOMORI_WERROR=ON "$@" "$build" >/dev/null
    return 0
  fi
  local generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  cmake -S "$HISOMORI_ROOT" -B "$build" "${generator[@]}" -DHISOMORI_WERROR=ON "$@"
}

# Configures build/ with the extra arguments, then builds the targets in HISOMORI_TARGETS (all when unset).
hisomori_build() {
  hisomori_configure "$HISOMORI_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  local targets=()
  [ -n "${HISOMORI_TARGETS:-}" ] && targets=(--target $HISOMORI_TARGETS)
  cmake --build "$HISOMORI_BUILD" --parallel "$(nproc)" "${targets[@]}"
}
