#!/usr/bin/env bash
# Cross-builds the third-party libraries for Windows from Debian's source
# packages (enabled through deb-src entries derived from this machine's own apt
# sources) into a cache prefix outside the work tree, keyed by this script's
# hash, so that a warm cache makes it a no-op. Run through tools/deps.sh,
# which first installs the Debian packages it needs.
#
# Prints the prefix on its last line. Usage: tools/build-deps.sh [--print-prefix]
#   LUMIVARTA_DEPS_CACHE  cache root (default: ~/.cache/lumivarta-deps)
#   LUMIVARTA_JOBS        parallel build jobs (default: nproc)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
script_hash=$(sha256sum <"$here/build-deps.sh" | cut -c1-16)
cache_root=${LUMIVARTA_DEPS_CACHE:-$HOME/.cache/lumivarta-deps}
prefix_root="$cache_root/$script_hash"
jobs=${LUMIVARTA_JOBS:-$(nproc)}

if [ "${1:-}" = "--print-prefix" ]; then
  echo "$prefix_root"
  exit 0
fi

log() { printf '[deps] %s\n' "$*" >&2; }

. "$here/apt.sh"
as_root() { lv_as_root "$@"; }

apt_updated=0
apt_update_once() {
  if [ $apt_updated = 0 ]; then
    lv_apt_get update -qq
    apt_updated=1
  fi
}

# ---------------------------------------------------- source package entries
# A deb-src twin of every enabled binary entry of this release, taken from the
# machine's own sources files (one-line and deb822 forms).
derived_sources=/etc/apt/sources.list.d/lumivarta-deb-src.sources

derive_deb_src() {
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || { log "cannot tell the Debian release"; exit 1; }
  local out
  out=$(mktemp)
  # deb822 files: copy each stanza of Types "deb" whose suites are this release's.
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    [ "$f" = "$derived_sources" ] && continue
    awk -v rel="$codename" '
      function flush() {
        if (stanza != "" && types ~ /(^| )deb( |$)/ && suites ~ ("(^| )" rel "(-[a-z]+)?( |$)") && enabled != "no") {
          n = split(stanza, lines, "\n")
          for (i = 1; i <= n; i++) {
            if (lines[i] ~ /^Types:/) print "Types: deb-src"; else if (lines[i] != "") print lines[i]
          }
          print ""
        }
        stanza = ""; types = ""; suites = ""; enabled = ""
      }
      /^[ \t]*$/ { flush(); next }
      {
        stanza = stanza $0 "\n"
        if ($0 ~ /^Types:/) { types = $0; sub(/^Types:[ \t]*/, "", types) }
        if ($0 ~ /^Suites:/) { suites = $0; sub(/^Suites:[ \t]*/, "", suites) }
        if ($0 ~ /^Enabled:/) { enabled = $0; sub(/^Enabled:[ \t]*/, "", enabled) }
      }
      END { flush() }
    ' "$f" >> "$out"
  done
  # one-line files
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    awk -v rel="$codename" '
      $1 == "deb" {
        i = 2; opts = ""
        if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts $i " "; i++ } opts = opts $i " "; i++ }
        uri = $i; suite = $(i + 1); comps = ""
        for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
        if (suite !~ ("^" rel "(-[a-z]+)?$")) next
        print "Types: deb-src"; print "URIs: " uri; print "Suites: " suite; print "Components: " comps
        if (opts ~ /signed-by=/) { s = opts; sub(/.*signed-by=/, "", s); sub(/[ \]].*/, "", s); print "Signed-By: " s }
        print ""
      }
    ' "$f" >> "$out"
  done
  if [ ! -s "$out" ]; then
    rm -f "$out"; log "no Debian sources entry to derive deb-src from"; exit 1
  fi
  if ! cmp -s "$out" "$derived_sources" 2>/dev/null; then
    log "enabling source packages ($derived_sources)"
    as_root install -m 0644 "$out" "$derived_sources"
    apt_updated=0
  fi
  rm -f "$out"
}

# --------------------------------------------------------- cross libraries
src_dir="$cache_root/sources"

source_packages=(x264 lame opencore-amr xvidcore freetype fribidi harfbuzz libass ffmpeg sqlite3 libjpeg-turbo libdvdread
                 libdvdnav googletest pugixml)

# source_dir PKG: the unpacked Debian source (with its patches applied)
source_dir() {
  find "$src_dir" -maxdepth 1 -type d -name "${1}-[0-9]*" 2>/dev/null | head -n1
}

fetch_sources() {
  local pkg missing=()
  for pkg in "${source_packages[@]}"; do
    [ -n "$(source_dir "$pkg")" ] || missing+=("$pkg")
  done
  [ ${#missing[@]} = 0 ] && return 0
  derive_deb_src
  apt_update_once
  mkdir -p "$src_dir"
  for pkg in "${missing[@]}"; do
    log "fetching source package $pkg"
    if ! fetch_source "$pkg"; then
      log "apt-get source $pkg failed: $(tail -n 3 "$src_dir/$pkg.fetch.log")"
      [ "$pkg" = xvidcore ] || exit 1
    fi
  done
}

# fetch_source PKG: the newest version of PKG that can be fetched; an update's
# files can be missing from a mirror while the release's are there.
fetch_source() {
  local pkg=$1 version
  (cd "$src_dir" && apt-get source -qq "$pkg" >"$src_dir/$pkg.fetch.log" 2>&1) && return 0
  for version in $(apt-cache showsrc "$pkg" 2>/dev/null | sed -n 's/^Version: //p' | sort -ruV); do
    log "fetching $pkg $version instead"
    rm -rf "${src_dir:?}/$pkg"-[0-9]*
    (cd "$src_dir" && apt-get source -qq "$pkg=$version" >>"$src_dir/$pkg.fetch.log" 2>&1) && return 0
  done
  return 1
}

# fresh_copy PKG ARCH: a clean build tree of PKG for ARCH
fresh_copy() {
  local src build
  src=$(source_dir "$1")
  [ -n "$src" ] || { log "no source of $1"; return 1; }
  build="$prefix_root/build/$2/$1"
  rm -rf "$build"; mkdir -p "$(dirname "$build")"
  cp -a "$src" "$build"
  echo "$build"
}

done_stamp() { echo "$prefix_root/$1/.done-$2"; }

toolchain_file() {
  local arch=$1 f="$prefix_root/$1/toolchain.cmake"
  mkdir -p "$prefix_root/$1"
  cat > "$f" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR $arch)
set(CMAKE_C_COMPILER $arch-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER $arch-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER $arch-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$arch-w64-mingw32 $prefix_root/$arch)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
EOF
  echo "$f"
}

# x264 for 8-bit pictures, which every profile writes (a build for every depth
# would compile it twice).
build_x264() {
  local arch=$1 b p="$prefix_root/$1"
  b=$(fresh_copy x264 "$arch") || return 1
  (cd "$b" && ./configure --host="$arch-w64-mingw32" --cross-prefix="$arch-w64-mingw32-" \
      --prefix="$p" --enable-static --disable-cli --disable-opencl --enable-pic --bit-depth=8 \
      --disable-avs --disable-swscale --disable-lavf --disable-ffms --disable-gpac --disable-lsmash \
    && make -j"$jobs" && make install) >"$b.log" 2>&1
}

# fast_libtool BUILD_TREE: libtool's compile mode without libtool. For a
# static library, libtool compiles each file with the command it was given
# and writes a small ".lo" note; but its start-up alone, a shell script of
# some hundred processes, costs more than compiling a small source file
# (two seconds a file on a slow machine). The configured libtool scripts of
# the tree are kept as "libtool.real", for linking, installing and any
# compile that asks for more than a plain object.
fast_libtool() {
  local script
  for script in "$1/libtool" "$1/builds/unix/libtool"; do
    [ -f "$script" ] || continue
    mv "$script" "$script.real"
    cat >"$script" <<'EOS'
#!/bin/sh
real="$0.real"
# Anything but a plain compile goes to libtool.
mode= prev=
for a; do
  case $a in
    --mode=compile) mode=compile ;;
    -prefer-pic|-prefer-non-pic|-static|-shared|-no-suppress|-Xcompiler|-Wc,*) mode= ; break ;;
  esac
  [ "$prev" = -o ] && case $a in *.lo) ;; *) mode= ; break ;; esac
  prev=$a
done
[ "$mode" = compile ] || exec /bin/dash "$real" "$@"
# The arguments again without libtool's own, "-o X.lo" made "-o X.o".
n=$# lo= src=
while [ $n -gt 0 ]; do
  a=$1; shift; n=$((n - 1))
  case $a in
    --mode=*|--tag=*|--silent|--quiet) continue ;;
    -o) lo=$1; shift; n=$((n - 1)); set -- "$@" -o "${lo%.lo}.o"; continue ;;
    -*) ;;
    *.c|*.cc|*.cpp|*.cxx|*.S|*.s) src=$a ;;
  esac
  set -- "$@" "$a"
done
if [ -z "$lo" ]; then
  lo=${src##*/}; lo=${lo%.*}.lo
  set -- "$@" -o "${lo%.lo}.o"
fi
"$@" || exit $?
obj=${lo##*/}
cat >"$lo" <<EOL
# $obj - a libtool object file
# Generated by libtool (GNU libtool)
#
# Please DO NOT delete this file!
# It is necessary for linking the library.

# Name of the PIC object.
pic_object=none

# Name of the non-PIC object
non_pic_object='${obj%.lo}.o'
EOL
EOS
    chmod +x "$script"
  done
}

# build_autotools PKG ARCH [configure args...]: configured, built and installed
# without debug information (nobody debugs these libraries here, and it would
# make their build a third slower). The configure scripts and libtool run
# under dash, which runs them much faster than bash. For a package of which
# only a part is needed or can be built here:
#   AT_MAKE_DIR      the one folder to build and install
#   AT_MAKE_TARGETS  the make targets to build (default: all)
#   AT_INSTALL_ARGS  the make arguments that install (default: install)
build_autotools() {
  local pkg=$1 arch=$2 b p="$prefix_root/$2" dir=${AT_MAKE_DIR:-.}
  local targets=${AT_MAKE_TARGETS:-all} install=${AT_INSTALL_ARGS:-install}
  shift 2
  b=$(fresh_copy "$pkg" "$arch") || return 1
  # shellcheck disable=SC2086
  (cd "$b" && { [ -x configure ] || autoreconf -fi; } \
    && CONFIG_SHELL=/bin/dash /bin/dash ./configure --host="$arch-w64-mingw32" --prefix="$p" --enable-static \
      --disable-shared "$@" \
      CC="$arch-w64-mingw32-gcc-posix" PKG_CONFIG_LIBDIR="$p/lib/pkgconfig" CFLAGS=-O2 CXXFLAGS=-O2 \
    && fast_libtool "$b" \
    && make -C "$dir" -j"$jobs" $targets && make -C "$dir" $install) >"$b.log" 2>&1
}

# The text and subtitle renderers of the filters: FreeType for drawtext,
# libass (with FriBidi and HarfBuzz) for the subtitles. On Windows libass finds
# fonts through DirectWrite, so no fontconfig.
build_freetype() {
  build_autotools freetype "$1" --with-zlib=no --with-bzip2=no --with-png=no --with-harfbuzz=no --with-brotli=no
}
build_fribidi() { build_autotools fribidi "$1" --disable-deprecated; }
# HarfBuzz: the shaping library alone, which is all libass uses (no FreeType
# functions, subsetting or tools). It is compiled as the one source file that
# includes all of it, with the flags of its own build: its many files share
# large headers, which compiled file by file cost five times as much.
build_harfbuzz() {
  local arch=$1 b p="$prefix_root/$1" version
  b=$(fresh_copy harfbuzz "$arch") || return 1
  version=$(sed -n 's/^#define HB_VERSION_STRING "\(.*\)"$/\1/p' "$b/src/hb-version.h")
  (cd "$b/src" \
    && "$arch-w64-mingw32-g++-posix" -O2 -fno-rtti -fno-exceptions -fno-threadsafe-statics -DHAVE_ATEXIT=1 \
         -c harfbuzz.cc -o harfbuzz.o \
    && mkdir -p "$p/lib/pkgconfig" "$p/include/harfbuzz" \
    && rm -f "$p/lib/libharfbuzz.a" && "$arch-w64-mingw32-ar" rcs "$p/lib/libharfbuzz.a" harfbuzz.o \
    && cp $(awk '/^HB_BASE_headers = /{on=1; next} on && /NULL/{exit} on{print $1}' Makefile.sources) \
         "$p/include/harfbuzz/" \
    && printf '%s\n' "prefix=$p" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' '' 'Name: harfbuzz' \
         'Description: HarfBuzz text shaping library' "Version: $version" 'Libs: -L${libdir} -lharfbuzz' \
         'Libs.private: -lm' 'Cflags: -I${includedir}/harfbuzz' >"$p/lib/pkgconfig/harfbuzz.pc") >"$b.log" 2>&1
}
build_libass() {
  build_autotools libass "$1" --disable-fontconfig --enable-directwrite --disable-require-system-font-provider
}

build_lame() { build_autotools lame "$1" --disable-frontend --disable-decoder --disable-gtktest; }
# AMR: the narrow-band library, which the AMR profiles encode with. FFmpeg's
# own decoders read both AMR kinds, so the wide-band decoder is not built.
build_opencore_amr() { AT_MAKE_DIR=amrnb build_autotools opencore-amr "$1" --disable-examples; }
build_libdvdread() { build_autotools libdvdread "$1" --without-libdvdcss; }
build_libdvdnav() { build_autotools libdvdnav "$1"; }

build_xvidcore() {
  local arch=$1 b p="$prefix_root/$1"
  b=$(fresh_copy xvidcore "$arch") || return 1
  (cd "$b/build/generic" && ./configure --host="$arch-w64-mingw32" --prefix="$p" \
      CC="$arch-w64-mingw32-gcc-posix" \
    && make -j"$jobs" && mkdir -p "$p/lib" "$p/include" \
    && cp =build/xvidcore.a "$p/lib/libxvidcore.a" && cp ../../src/xvid.h "$p/include/") >"$b.log" 2>&1
}

build_ffmpeg() {
  local arch=$1 b p="$prefix_root/$1"
  local xvid=()
  [ -f "$p/lib/libxvidcore.a" ] && xvid=(--enable-libxvid)
  b=$(fresh_copy ffmpeg "$arch") || return 1
  (cd "$b" && PKG_CONFIG_LIBDIR="$p/lib/pkgconfig" ./configure \
      --prefix="$p" --enable-cross-compile --target-os=mingw32 --arch="$arch" \
      --cross-prefix="$arch-w64-mingw32-" --cc="$arch-w64-mingw32-gcc-posix" \
      --pkg-config=pkg-config --pkg-config-flags=--static \
      --enable-shared --disable-static --enable-gpl --enable-version3 \
      --disable-programs --disable-doc --disable-debug --disable-autodetect --optflags=-O2 \
      --enable-w32threads --enable-zlib \
      --enable-libx264 --enable-libmp3lame --enable-libopencore-amrnb \
      --enable-libfreetype --enable-libfribidi --enable-libass \
      "${xvid[@]}" \
      --extra-cflags="-I$p/include -I/usr/$arch-w64-mingw32/include" \
      --extra-ldflags="-L$p/lib -static-libgcc" \
      --extra-libs="-lpthread" \
    && make -j"$jobs" && make install) >"$b.log" 2>&1
}

build_sqlite3() {
  local arch=$1 b p="$prefix_root/$1"
  b=$(fresh_copy sqlite3 "$arch") || return 1
  # The amalgamation is generated on the build machine, then compiled for Windows.
  (cd "$b" && mkdir -p native && cd native && ../configure --disable-tcl >/dev/null \
    && make sqlite3.c \
    && "$arch-w64-mingw32-gcc-posix" -O2 -shared -o SQLite3.dll sqlite3.c \
         -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_RTREE \
         -static-libgcc -Wl,--out-implib,libsqlite3.dll.a \
    && mkdir -p "$p/bin" "$p/include" "$p/lib" \
    && cp SQLite3.dll "$p/bin/" && cp libsqlite3.dll.a "$p/lib/" && cp sqlite3.h sqlite3ext.h "$p/include/") >"$b.log" 2>&1
}

build_libjpeg_turbo() {
  local arch=$1 b p="$prefix_root/$1" tc
  tc="$prefix_root/$arch/toolchain.cmake"
  b=$(fresh_copy libjpeg-turbo "$arch") || return 1
  (cmake -S "$b" -B "$b/_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$p" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    && cmake --build "$b/_build" -j "$jobs" && cmake --install "$b/_build") >"$b.log" 2>&1
}

build_cmake_pkg() { # PKG ARCH [cmake args...]
  local pkg=$1 arch=$2 b p="$prefix_root/$2" tc
  shift 2
  tc="$prefix_root/$arch/toolchain.cmake"
  b=$(fresh_copy "$pkg" "$arch") || return 1
  (cmake -S "$b" -B "$b/_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$p" "$@" \
    && cmake --build "$b/_build" -j "$jobs" && cmake --install "$b/_build") >"$b.log" 2>&1
}

build_googletest() { build_cmake_pkg googletest "$1" -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF; }
build_pugixml() { build_cmake_pkg pugixml "$1" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF; }

# children_cpu: sets cpu_seconds to the CPU seconds (user and system) of this
# shell's finished children so far (in this shell: a command substitution
# would count its own children).
children_cpu() {
  local f
  f=$(mktemp)
  times >"$f"
  cpu_seconds=$(tail -n1 "$f" | awk '{ split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%d\n", u[1] * 60 + u[2] + s[1] * 60 + s[2] }')
  rm -f "$f"
}

# run_step ARCH NAME FUNCTION [optional]
run_step() {
  local arch=$1 name=$2 fn=$3 optional=${4:-}
  local stamp start=$SECONDS cpu
  stamp=$(done_stamp "$arch" "$name")
  [ -f "$stamp" ] && return 0
  mkdir -p "$prefix_root/$arch"
  log "building $name for $arch"
  children_cpu
  cpu=$cpu_seconds
  if "$fn" "$arch"; then
    touch "$stamp"
    children_cpu
    log "built $name for $arch in $((SECONDS - start)) s ($((cpu_seconds - cpu)) CPU s)"
  elif [ -n "$optional" ]; then
    log "$name for $arch could not be built (see $prefix_root/build/$arch/$name.log); going on without it"
    touch "$(done_stamp "$arch" "$name-absent")" "$stamp"
  else
    log "building $name for $arch failed; log: $prefix_root/build/$arch/$name.log"
    tail -n 30 "$prefix_root/build/$arch/$name.log" >&2 || true
    exit 1
  fi
}

# run_chain ARCH NAME:FUNCTION[:optional]... : the steps one after the other
run_chain() {
  local arch=$1 step name fn optional
  shift
  for step in "$@"; do
    IFS=: read -r name fn optional <<<"$step"
    run_step "$arch" "$name" "$fn" "$optional"
  done
}

# in_parallel COMMAND...: runs the commands side by side and fails when one
# fails. Much of a library's build is a configure script on one core, so
# independent libraries built side by side keep every core busy.
in_parallel() {
  local pids=() cmd pid failed=0
  for cmd in "$@"; do
    eval "$cmd" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
  done
  [ $failed = 0 ] || exit 1
}

# The x86_64 build is the one that runs, so it gets everything. The i686 build
# only has to compile and link: the media libraries and SQLite are loaded at run
# time by file name, so it needs their headers (shared with x86_64) and the
# libraries it links statically.
build_all() {
  toolchain_file x86_64 >/dev/null
  toolchain_file i686 >/dev/null
  # FFmpeg's libraries first, then FFmpeg beside everything else.
  in_parallel \
    "run_chain x86_64 x264:build_x264 lame:build_lame" \
    "run_chain x86_64 opencore-amr:build_opencore_amr xvidcore:build_xvidcore:optional" \
    "run_chain x86_64 freetype:build_freetype" \
    "run_chain x86_64 harfbuzz:build_harfbuzz" \
    "run_chain x86_64 fribidi:build_fribidi"
  in_parallel \
    "run_chain x86_64 libass:build_libass ffmpeg:build_ffmpeg" \
    "run_chain x86_64 sqlite3:build_sqlite3 libjpeg-turbo:build_libjpeg_turbo libdvdread:build_libdvdread \
       libdvdnav:build_libdvdnav googletest:build_googletest pugixml:build_pugixml" \
    "run_chain i686 libjpeg-turbo:build_libjpeg_turbo libdvdread:build_libdvdread libdvdnav:build_libdvdnav \
       pugixml:build_pugixml"
}

# ------------------------------------------------------------------ main
if [ -f "$prefix_root/.complete" ]; then
  echo "$prefix_root"
  exit 0
fi

fetch_sources
build_all
# Drop the build trees; keep only what was installed.
rm -rf "$prefix_root/build"
touch "$prefix_root/.complete"
echo "$prefix_root"
