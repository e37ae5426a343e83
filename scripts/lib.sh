# Shared by scripts/play and scripts/test: install what is missing, then configure and build.
# shellcheck shell=bash

HISOMORI_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
HISOMORI_BUILD="${HISOMORI_BUILD:-$HISOMORI_ROOT/build}"

# Everything the build, the tests, the end-to-end run and the game itself need on Debian 12.
HISOMORI_PACKAGES=(
  cmake g++ make ninja-build pkg-config python3
  qt6-base-dev qt6-qpa-plugins
  libpulse-dev pulseaudio pulseaudio-utils libfontconfig-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-xkb-utils imagemagick libx11-dev strace
  qt6-wayland weston xwayland
  fonts-noto-cjk fonts-dejavu-core
  e2fsprogs util-linux
)

hisomori_install_missing() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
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

# Configures a fresh build folder with the extra arguments. Our own builds treat warnings as errors, also a
# folder that was configured before the option existed.
hisomori_configure() {
  local build="$1"
  shift
  if [ -f "$build/CMakeCache.txt" ]; then
    grep -q '^HISOMORI_WERROR:BOOL=ON$' "$build/CMakeCache.txt" || cmake -DHISOMORI_WERROR=ON "$build"
    return 0
  fi
  local generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  cmake -S "$HISOMORI_ROOT" -B "$build" "${generator[@]}" -DHISOMORI_WERROR=ON "$@"
}

hisomori_build() {
  hisomori_configure "$HISOMORI_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$HISOMORI_BUILD" --parallel "$(nproc)"
}
