#!/usr/bin/env bash
# Sets up everything Lumivarta needs to build and test, from Debian only: the
# Debian packages below, then the third-party libraries cross-built for Windows
# by tools/build-deps.sh into its cache prefix.
#
# Prints the prefix on its last line.
# Usage: tools/deps.sh [--print-prefix | --packages]
#   --packages  only the Debian packages and the locale, not the libraries
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ "${1:-}" = "--print-prefix" ]; then
  exec bash "$here/build-deps.sh" --print-prefix
fi

log() { printf '[deps] %s\n' "$*" >&2; }

. "$here/apt.sh"
as_root() { lv_as_root "$@"; }

# ---------------------------------------------------------------- packages
packages=(
  # toolchains and build tools
  build-essential locales python3 ccache cmake ninja-build nasm pkg-config dpkg-dev autoconf automake libtool tcl
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
  # running and looking at the Windows program
  wine wine64 fonts-wine xvfb xauth x11-apps x11-utils imagemagick fonts-wqy-microhei
  # host builds of the platform-free code and its tests
  googletest libgtest-dev libgmock-dev
  libavcodec-dev libavformat-dev libavfilter-dev libavdevice-dev libavutil-dev
  libswscale-dev libswresample-dev libsqlite3-dev zlib1g-dev libjpeg-dev libpng-dev
  libdvdread-dev libdvdnav-dev libpugixml-dev
  # fuzzing the parsers of stored files (libFuzzer comes with clang's runtime)
  clang libclang-rt-14-dev
  # making test inputs, reading outputs back, comparing speed
  ffmpeg handbrake-cli dvdauthor
)

missing_packages() {
  local p status
  for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
    case "$status" in ii*) ;; *) echo "$p" ;; esac
  done
}

install_packages() {
  local missing
  missing=$(missing_packages)
  [ -z "$missing" ] && return 0
  log "installing: $(echo $missing | tr '\n' ' ')"
  lv_apt_get update -qq
  # shellcheck disable=SC2086
  lv_apt_get install -y -qq --no-install-recommends $missing >/dev/null
}

# A locale with a decimal comma, so that the tests can show that numbers in
# stored settings keep their decimal point whatever the user's locale.
comma_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE.utf8' && return 0
  log "generating the de_DE.UTF-8 locale"
  grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
    echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
}

install_packages
comma_locale
[ "${1:-}" = "--packages" ] && exit 0
exec bash "$here/build-deps.sh"
