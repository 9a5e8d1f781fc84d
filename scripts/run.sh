#!/usr/bin/env bash
# Installs what is missing, builds the release and starts the review window.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
BUILD=build/release
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF >/dev/null
fi
if ! cmake --build "$BUILD" -j"$(nproc)" >"$BUILD/build.log" 2>&1; then
    cat "$BUILD/build.log"
    exit 1
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # A headless machine: give the window a virtual display so it still starts.
    echo "No display found: the window runs on a virtual X display (stop it with Ctrl+C)."
    exec xvfb-run -a -s "-screen 0 1400x1000x24" "$BUILD/src/ui/vantrel"
fi
exec "$BUILD/src/ui/vantrel"
