#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test; the wall time of each stage is
# printed at the end.
set -euo pipefail
cd "$(dirname "$0")"
JOBS=$(nproc)

stage_names=()
stage_secs=()
stage_rcs=()
status=0

# Runs one stage, records its wall time and exit status; a failed stage fails the run.
stage() {
  local name=$1
  shift
  local t0 rc=0
  t0=$(date +%s%N)
  "$@" || rc=$?
  stage_names+=("$name")
  stage_secs+=("$(( ($(date +%s%N) - t0) / 1000000 ))")
  stage_rcs+=("$rc")
  [ "$rc" -eq 0 ] || status=1
  return 0
}

report() {
  echo
  echo "test.sh: wall time per stage"
  local i total=0
  for i in "${!stage_names[@]}"; do
    local ms=${stage_secs[$i]}
    total=$((total + ms))
    printf "  %-22s %5d.%01d s%s\n" "${stage_names[$i]}" $((ms / 1000)) $((ms % 1000 / 100)) \
      "$([ "${stage_rcs[$i]}" -eq 0 ] || echo "   (failed, exit ${stage_rcs[$i]})")"
  done
  printf "  %-22s %5d.%01d s\n" "total" $((total / 1000)) $((total % 1000 / 100))
}
trap report EXIT

# A compiler cache, when one is installed, makes a second run build only what changed.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # ccache keeps its cache under XDG_CACHE_HOME, which the game runs below point into build/: its
  # folder is fixed first, so both trees build from the user's cache rather than an empty one.
  CCACHE_DIR="${CCACHE_DIR:-$(ccache -k cache_dir 2>/dev/null || true)}"
  if [ -n "$CCACHE_DIR" ]; then export CCACHE_DIR; fi
fi

# The whole run has a HOME of its own with no XDG folders and no APPDATA, as on a player's machine: a
# file that appears there outside the tools' caches (.cache, npm's .npm) is a test writing into a
# player's own folders. The test programs name the test that left it (tests/support/scratch_home.cpp).
own_home_begin() {
  run_home=$(mktemp -d "${TMPDIR:-/tmp}/tv-test-home-XXXXXX")
  unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_STATE_HOME XDG_CACHE_HOME APPDATA LOCALAPPDATA USERPROFILE
  export HOME=$run_home TV_HOME_WATCH=$run_home
}
own_home_check() {
  local files log=$run_home/.cache/tv-home-writers.log
  files=$(cd "$run_home" && find . \( -path ./.cache -o -path ./.npm \) -prune -o ! -type d -printf '%P\n' | sort)
  if [ -z "$files" ]; then
    rm -rf "$run_home"
    return 0
  fi
  echo "test.sh: files written into the run's HOME ($run_home) outside its caches:"
  while IFS= read -r f; do
    echo "  $f${log:+$(grep -F -- "$f: " "$log" 2>/dev/null | sed 's/^.*: / (by /; s/$/)/' | head -1)}"
  done <<<"$files"
  return 1
}
own_home_begin

configure_main() { cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null; }
build_main() { cmake --build build -j "$JOBS"; }

# Parsers of outside input also run under AddressSanitizer and UBSan, and their libFuzzer targets
# (clang) each fuzz for a fixed short time, in parallel with the other tests of that tree.
ASAN_CC=()
if command -v clang++ >/dev/null; then ASAN_CC=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++); fi
# Each fuzz target's time is 2.5 s a core, from 5 s to 20 s, so that the fuzzing takes about the same
# wall time on a small machine as on a large one.
fuzz_s=$((JOBS * 5 / 2))
[ "$fuzz_s" -le 20 ] || fuzz_s=20
[ "$fuzz_s" -ge 5 ] || fuzz_s=5
configure_asan() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTV_SANITIZE=ON -DCMAKE_CXX_FLAGS=-O1 \
    -DTV_FUZZ_SECONDS="$fuzz_s" "${launcher[@]}" "${ASAN_CC[@]}" >/dev/null
}
build_asan() { cmake --build build-asan -j "$JOBS"; }

export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# Game runs share one cache folder (each keeps its own home), so only the first bakes the atlases and the carpet.
export XDG_CACHE_HOME="${XDG_CACHE_HOME:-$PWD/build/cache}"
export LIBGL_ALWAYS_SOFTWARE=1
# ctest already keeps every core busy with tests side by side, so each software renderer gets a few
# raster threads rather than one per core: fewer threads fighting for the cores cost less CPU in all.
lp=$((JOBS / 4))
[ "$lp" -ge 1 ] || lp=1
export LP_NUM_THREADS="${LP_NUM_THREADS:-$lp}"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_asan_tests() {
  if [ -z "$(ls build-asan/tests 2>/dev/null | grep _fuzz || true)" ]; then return 0; fi
  (cd build-asan && ctest --output-on-failure -j "$JOBS")
}
# Tests that start the game hold one of as many "game" resources as there are game slots, so ctest
# keeps its other jobs for the rest rather than leaving them waiting for a slot.
write_game_resources() {
  local n
  n=$(tests/support/game_slot.sh --count)
  printf '{"version":{"major":1,"minor":0},"local":[{"game":[{"id":"slots","slots":%d}]}]}\n' "$n" \
    > build/game-resources.json
}
# A test that keeps a core busy takes two of ctest's slots, one whose party copies mostly wait for
# their cues takes one (CMakeLists.txt): two slots a core run the waiting ones beside the busy ones.
run_tests() {
  write_game_resources
  xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" \
    bash -c "cd build && ctest --output-on-failure -j $((JOBS * 2)) --resource-spec-file game-resources.json"
}

stage "dependencies" ./tools/deps.sh
[ "$status" -eq 0 ] || exit 1
stage "configure" configure_main
stage "build" build_main
stage "configure (sanitizer)" configure_asan
stage "build (sanitizer)" build_asan
[ "$status" -eq 0 ] || exit 1

# Test stages; a stage for another tree or runner goes here, before or after the two below.
stage "tests (sanitizer)" run_asan_tests
stage "tests" run_tests
# The built-in self-test suite: one start-up of the game runs every test body.
stage "selftest" tests/selftest_job.sh build/run/tavrin-vero
stage "own folders" own_home_check
exit $status
