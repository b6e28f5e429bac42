#!/usr/bin/env bash
# The headless collector's libraries for the mingw-w64 cross build, installed into
# <build-dir>/mingw-prefix: nlohmann/json's headers from Debian's package, zlib from Debian's mingw
# package, PCRE2 (8-bit), libzip and utf8proc built statically from Debian's source packages. Libraries that
# are already installed there are not built again.
# Usage: scripts/windows-deps.sh BUILD-DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="$(realpath -m "${1:?usage: scripts/windows-deps.sh BUILD-DIR}")"
prefix="$build_dir/mingw-prefix"
sources="$build_dir/deps-src"
stamps="$prefix/share/sorrel-deps"
toolchain="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake"

scripts/install-packages.sh cmake ninja-build ccache dpkg-dev g++-mingw-w64-x86-64-posix \
  libz-mingw-w64-dev nlohmann-json3-dev
mkdir -p "$prefix" "$sources" "$stamps"

# Header-only: the headers and the CMake package files, nothing of the host's libraries.
if [ ! -f "$stamps/nlohmann-json" ]; then
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  dpkg-query -W -f='${Version}\n' nlohmann-json3-dev >"$stamps/nlohmann-json"
fi

. scripts/lib/debian-source.sh

# Configures, builds and installs one CMake project statically for mingw into the prefix.
build_static() {
  local name="$1" source_dir="$2"
  shift 2
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$source_dir" -B "$build_dir/deps-build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS=-w "${launcher[@]}" "$@" >&2
  cmake --build "$build_dir/deps-build/$name" -j2 >&2
  cmake --install "$build_dir/deps-build/$name" >&2
}

if [ ! -f "$stamps/pcre2" ] || [ ! -f "$stamps/libzip" ] || [ ! -f "$stamps/utf8proc" ]; then
  enable_source_packages
fi

if [ ! -f "$stamps/pcre2" ]; then
  source_dir="$(fetch_source pcre2 "$sources")"
  # CMake's build leaves PCRE2_STATIC out of the pkg-config file; a static Windows build needs it.
  build_static pcre2 "$source_dir" -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF \
    -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
    -DPCRE2_SHOW_REPORT=OFF -DPCRE2_STATIC_CFLAG=-DPCRE2_STATIC
  basename "$source_dir" >"$stamps/pcre2"
fi

if [ ! -f "$stamps/libzip" ]; then
  source_dir="$(fetch_source libzip "$sources")"
  build_static libzip "$source_dir" -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  basename "$source_dir" >"$stamps/libzip"
fi

if [ ! -f "$stamps/utf8proc" ]; then
  source_dir="$(fetch_source utf8proc "$sources")"
  # The pkg-config file it installs names UTF8PROC_EXPORTS (building a DLL); users of the static
  # library need UTF8PROC_STATIC instead, so it is written anew.
  build_static utf8proc "$source_dir" -DUTF8PROC_INSTALL=ON -DUTF8PROC_ENABLE_TESTING=OFF
  version="$(sed -n 's/^project *( *utf8proc VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt" | head -n 1)"
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/libutf8proc.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libutf8proc
Description: UTF8 processing
Version: ${version:-2}
Libs: -L\${libdir} -lutf8proc
Cflags: -I\${includedir} -DUTF8PROC_STATIC
PC
  basename "$source_dir" >"$stamps/utf8proc"
fi
