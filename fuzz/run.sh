#!/usr/bin/env bash
# Configures, builds and runs the extraction fuzzer for SECONDS seconds (default 60).
# The committed seeds in fuzz/corpus stay untouched; new inputs go to the build folder.
# Environment: FUZZ_BUILD_DIR (default build/fuzz), FUZZ_JOBS (build jobs, default 2).
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build/fuzz}"

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVANTREL_BUILD_FUZZ=ON -DVANTREL_BUILD_UI=OFF -DVANTREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_extract -j "${FUZZ_JOBS:-2}"

work="$build/fuzz-corpus"
mkdir -p "$work" "$build/fuzz-artifacts"
"$build/fuzz/fuzz_extract" "$work" "$root/fuzz/corpus" \
    -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/fuzz-artifacts/" -print_final_stats=1
