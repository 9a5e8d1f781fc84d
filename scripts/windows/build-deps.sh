#!/usr/bin/env bash
# Cross-builds the core's libraries for 64-bit Windows from Debian's own source packages, as static
# libraries, into a cache folder. Does nothing when the folder holds a build of this same recipe.
# Usage: build-deps.sh [PREFIX]   (default: $WIN_CACHE/deps)   Env: JOBS (default nproc)
# To add a library: name its source package in SOURCES and add one build line at the end.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/common.sh"
PREFIX=$(realpath -m "${1:-$WIN_CACHE/deps}")
WORK=$PREFIX.work
JOBS=${JOBS:-$(nproc)}
TOOLCHAIN=$(realpath "$HERE/../../cmake/mingw-w64-x86_64.cmake")
SOURCES=(pugixml utf8proc libzip googletest cli11 nlohmann-json3)
# libcrypto, for the core's SHA-256 once it uses it: VANTREL_WIN_OPENSSL=1 adds it (about 800
# C files, a few minutes on 2 cores).
WITH_OPENSSL=${VANTREL_WIN_OPENSSL:-0}
[ "$WITH_OPENSSL" = 1 ] && SOURCES+=(openssl)

RECIPE=$({ cat "$0" "$TOOLCHAIN"; echo "openssl=$WITH_OPENSSL"; } | sha256sum | cut -c1-16)
if [ "$(cat "$PREFIX/.recipe" 2>/dev/null)" = "$RECIPE" ]; then
    exit 0
fi
install_missing g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
    libz-mingw-w64-dev cmake ninja-build pkg-config dpkg-dev
log "building the Windows libraries into $PREFIX"
rm -rf "$PREFIX" "$WORK/src"
mkdir -p "$PREFIX/lib" "$PREFIX/include" "$WORK/src" "$WORK/build"
cd "$WORK/src"
fetch_sources "$WORK/apt" "${SOURCES[@]}"

cmake_dep() {
    local dir=$1
    shift
    local build=$WORK/build/${dir%%-[0-9]*}
    cmake -S "$dir" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DWIN_DEPS_PREFIX="$PREFIX" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 &&
        cmake --build "$build" -j"$JOBS" >>"$build.log" 2>&1 &&
        cmake --install "$build" >>"$build.log" 2>&1 || { tail -30 "$build.log" >&2; exit 1; }
}
# Debian's static MinGW zlib, copied so that it is found before its import library libz.dll.a:
# Wine ships a zlib1.dll, a clean Windows does not.
cp /usr/x86_64-w64-mingw32/lib/libz.a "$PREFIX/lib/"
cp /usr/x86_64-w64-mingw32/include/z{lib,conf}.h "$PREFIX/include/"
cmake_dep pugixml-*/
cmake_dep utf8proc-*/ -DUTF8PROC_ENABLE_TESTING=OFF
cmake_dep libzip-*/ -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DBUILD_TOOLS=OFF \
    -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
cmake_dep googletest-*/
cmake_dep cli11-*/ -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF
cmake_dep nlohmann-json3-*/ -DJSON_BuildTests=OFF
# libcrypto: static, portable C (no assembler), the same compiler; no programs, no tests.
[ "$WITH_OPENSSL" != 1 ] || (cd openssl-*/ && CC=gcc-posix ./Configure mingw64 no-shared no-asm no-tests \
    --cross-compile-prefix=x86_64-w64-mingw32- --prefix="$PREFIX" --libdir=lib &&
    make -j"$JOBS" build_libs && make install_dev) >"$WORK/build/openssl.log" 2>&1 ||
    { tail -30 "$WORK/build/openssl.log" >&2; exit 1; }
# The .pc file is written for a DLL; ours is static, and the headers must not ask for dllimport.
sed -i 's/-DUTF8PROC_EXPORTS/-DUTF8PROC_STATIC/' "$PREFIX/lib/pkgconfig/libutf8proc.pc"
echo "$RECIPE" >"$PREFIX/.recipe"
log "Windows libraries ready in $PREFIX"
