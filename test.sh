#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./tools/deps.sh
JOBS=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"

# Parsers of outside input also run under AddressSanitizer and UBSan, and their libFuzzer targets
# (clang) each fuzz for a fixed short time, in parallel with the other tests of that tree.
ASAN_CC=()
if command -v clang++ >/dev/null; then ASAN_CC=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++); fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTV_SANITIZE=ON -DCMAKE_CXX_FLAGS=-O1 "${ASAN_CC[@]}" >/dev/null
cmake --build build-asan -j "$JOBS"

export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
if [ -n "$(ls build-asan/tests 2>/dev/null | grep _fuzz || true)" ]; then
  (cd build-asan && ctest --output-on-failure -j "$JOBS") || status=1
fi
xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" \
  bash -c "cd build && ctest --output-on-failure -j $JOBS" || status=1
exit $status
