#!/usr/bin/env bash
# One self-test body alone: a start-up of the built game with R3D_DEV=1 R3D_SELFTEST_ONLY=<id> in a
# scratch HOME, XDG folders and TEMP. Passes when the game ends with status 0, prints exactly one
# verdict line and it is that body's, and leaves no trip file in the test root; with --ok the line
# must also read OK; each --env NAME=VALUE (an R3D_ switch) is set for the run as well.
# Usage: tests/selftest_one.sh [--ok] [--env NAME=VALUE]... <game executable> <1..73 | SAVE | MAPS>
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
want_ok=0
extra=()
while :; do
  case "${1:-}" in
    --ok) want_ok=1; shift ;;
    --env) extra+=("$2"); shift 2 ;;
    *) break ;;
  esac
done
game=$(realpath "$1")
id=$2
case "$id" in
  1) name=SELFTEST ;;
  SAVE | MAPS) name=$id ;;
  *) name=SELFTEST$id ;;
esac

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tv-selftest-one-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/data" "$scratch/temp"
# Caches go to the build tree's folder that the game runs share, never the caller's.
cache=$(dirname "$game")/../cache
display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96")
out=$(
  for v in $(compgen -e); do case "$v" in R3D_* | APPDATA | LOCALAPPDATA | USERPROFILE) unset "$v" ;; esac; done
  export HOME=$scratch/home XDG_DATA_HOME=$scratch/data TEMP=$scratch/temp R3D_DEV=1 R3D_SELFTEST_ONLY=$id
  export XDG_CONFIG_HOME=$scratch/config XDG_STATE_HOME=$scratch/state XDG_CACHE_HOME=$cache
  for kv in ${extra[@]+"${extra[@]}"}; do export "$kv"; done
  export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  cd "$(dirname "$game")" && timeout -k 10 1800 "$src/tests/support/game_slot.sh" "${display[@]}" "$game" 2>/dev/null
)
rc=$?
fail=0
bad() {
  echo "selftest $id: $*"
  fail=1
}
[ "$rc" -eq 0 ] || bad "the game ended with status $rc"
verdicts=$(printf '%s\n' "$out" | grep -E '^(SELFTEST[0-9]*|SAVE|MAPS) (OK|FAILED)' || true)
if [ "$(printf '%s\n' "$verdicts" | grep -c .)" -ne 1 ] || ! printf '%s\n' "$verdicts" | grep -qxE "$name (OK|FAILED)"; then
  bad "expected one \"$name\" verdict line, got: $(printf '%s' "$verdicts" | tr '\n' '|')"
fi
if [ "$want_ok" -eq 1 ] && [ "$verdicts" != "$name OK" ]; then bad "reads \"$verdicts\""; fi
root=$(printf '%s\n' "$out" | sed -n 's/^userdir: test root //p' | head -1)
case "$root" in
  "$scratch/temp"/*) ;;
  *) bad "the test root \"$root\" is not under TEMP" ;;
esac
for f in trip.json trip.bak.json; do
  if [ -n "$root" ] && [ -e "$root/$f" ]; then bad "$f left in the test root"; fi
done
if [ "$fail" -ne 0 ]; then
  printf '%s\n' "$out" | grep -vE '^gltf: ' | tail -60
  exit 1
fi
echo "$verdicts"
