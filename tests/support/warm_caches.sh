#!/usr/bin/env bash
# One start-up of the built game on OpenGL, at the settings most game tests use, that fills the cache
# folder the game runs share (the trees' and the ground's bakes) before they start, so that they do not
# each bake it at once. Runs in a scratch HOME, XDG folders and TEMP; passes when the game draws its
# frames and ends with status 0.
# Usage: tests/support/warm_caches.sh <game executable>
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
game=$(realpath "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tv-warm-caches-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home/Tavrin Vero" "$scratch/data" "$scratch/temp"
# The settings of a test's scene shots (support/game_shot.h, ShotScene::scene).
printf '%s\n' '{"preset":4,"rscale":1000,"fps_target":0,"shadow_q":3,"terrain_q":3,"veg_q":3,"grass_q":3,"water_q":2,"gi_q":2,"aniso":0,"shadow_res":1,"lod_q":2,"light_q":1,"aa":0,"stream_q":1}' \
  >"$scratch/home/Tavrin Vero/settings.json"
cache=$(dirname "$game")/../cache
display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96")
out=$(
  for v in $(compgen -e); do case "$v" in R3D_* | APPDATA | LOCALAPPDATA | USERPROFILE) unset "$v" ;; esac; done
  export HOME=$scratch/home APPDATA=$scratch/home XDG_DATA_HOME=$scratch/data TEMP=$scratch/temp
  export XDG_CONFIG_HOME=$scratch/config XDG_STATE_HOME=$scratch/state XDG_CACHE_HOME=${XDG_CACHE_HOME:-$cache}
  export R3D_DEV=1 R3D_NO_LAUNCHER=1 R3D_RES=960x540 R3D_BENCH=2
  export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  cd "$(dirname "$game")" && timeout -k 10 900 "$src/tests/support/game_slot.sh" "${display[@]}" "$game" --play 2>&1
)
rc=$?
if [ "$rc" -ne 0 ] || ! printf '%s\n' "$out" | grep -q '^bench: 2 frames$'; then
  printf '%s\n' "$out"
  echo "warm caches: the game ended with status $rc before drawing its frames"
  exit 1
fi
printf '%s\n' "$out" | grep -E '^(app: ready|load: [0-9]+ steps)'
exit 0
