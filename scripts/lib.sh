# Shared by scripts/play and scripts/test: install what is missing, then configure and build.
# shellcheck shell=bash

HISOMORI_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
HISOMORI_BUILD="${HISOMORI_BUILD:-$HISOMORI_ROOT/build}"

# Everything the build, the tests, the end-to-end run and the game itself need on Debian 12.
HISOMORI_PACKAGES=(
  cmake g++ make ninja-build pkg-config python3
  qt6-base-dev qt6-multimedia-dev libqt6multimedia6 qt6-qpa-plugins
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick
  qt6-wayland weston xwayland
  fonts-noto-cjk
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
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

hisomori_build() {
  local generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  if [ ! -f "$HISOMORI_BUILD/CMakeCache.txt" ]; then
    cmake -S "$HISOMORI_ROOT" -B "$HISOMORI_BUILD" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  fi
  cmake --build "$HISOMORI_BUILD" --parallel "$(nproc)"
}
