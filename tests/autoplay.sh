#!/usr/bin/env bash
# The automatic player on the built game: R3D_DEV=1 R3D_AUTOPLAY in a scratch HOME, XDG_DATA_HOME and
# TEMP, started again with the same folders after every save-and-quit (once a chapter) until it
# finishes <chapters> chapters. Passes when the last run ends with status 0 and says so; prints the
# player's lines. With --draw the frames are drawn (lowest preset, render scale 50 %, no light in the
# air, 960 x 540) and a screenshot is kept at every chapter's end in <shots> as
# autoplay-chapter<N>.ppm; the photographs the player takes stay in the scratch folder, which
# TV_AUTOPLAY_KEEP=<folder> keeps there instead. Drawn, one frame in TV_AUTOPLAY_DRAW_EVERY (4 unless
# given) is drawn, and every frame a photograph or a screenshot reads; the others run undrawn.
# TV_AUTOPLAY_NIGHTS=1 prints the player's night lines (the hiker's warmth and where it is) too.
# Usage: tests/autoplay.sh [--draw <shots>] <game executable> <chapters> (10: the story and the next survey)
# The drawn run is not part of ./test.sh; on its own, from the source folder with a built tree:
#   LP_NUM_THREADS=5 taskset -c 9-14 tests/autoplay.sh --draw build/autoplay-shots build/run/tavrin-vero 3
# Three chapters took 38 min so on six cores of a busy host (18 min with TV_AUTOPLAY_DRAW_EVERY=8), a
# drawn frame about 0.2-0.35 s at 960 x 540.
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
draw=()
if [ "${1:-}" = "--draw" ]; then
  mkdir -p "$2"
  draw=("R3D_AUTOPLAY_SHOTS=$(realpath "$2")")
  shift 2
fi
game=$(realpath "$1")
chapters=$2

if [ -n "${TV_AUTOPLAY_KEEP:-}" ]; then
  scratch=$TV_AUTOPLAY_KEEP
  mkdir -p "$scratch"
else
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/tv-autoplay-XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
fi
mkdir -p "$scratch/home" "$scratch/data" "$scratch/temp"
display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96")
if [ ${#draw[@]} -gt 0 ]; then  # the lowest preset
  mkdir -p "$scratch/data/Tavrin Vero"
  echo '{"preset":0,"rscale":500,"fps_target":0,"shadow_q":1,"terrain_q":1,"veg_q":1,"grass_q":1,"water_q":0,"gi_q":0,"aniso":0,"shadow_res":0,"lod_q":1,"light_q":0,"vol":0}' >"$scratch/data/Tavrin Vero/settings.json"
  draw+=("R3D_DRAW_EVERY=${TV_AUTOPLAY_DRAW_EVERY:-4}")
fi
limit=1500
[ ${#draw[@]} -eq 0 ] || limit=14400

# Past the story's nine chapters (10) the next survey is played too, a run for each of its chapters.
runs=$((chapters + 2))
[ "$chapters" -le 9 ] || runs=$((chapters + 12))
all=""
for run in $(seq 1 "$runs"); do
  out=$(
    for v in $(compgen -e); do case "$v" in R3D_* | APPDATA | LOCALAPPDATA | USERPROFILE) unset "$v" ;; esac; done
    export HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/home/.config TEMP=$scratch/temp
    export R3D_DEV=1 R3D_AUTOPLAY=$scratch/totals R3D_AUTOPLAY_UNTIL=$chapters R3D_FIXEDDT=0.05 R3D_RES=960x540
    if [ ${#draw[@]} -gt 0 ]; then export "${draw[@]}"; else export R3D_NODRAW=1; fi
    [ -z "${TV_AUTOPLAY_NIGHTS:-}" ] || export R3D_AUTOPLAY_NIGHTS=1
    export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
    cd "$(dirname "$game")" && timeout -k 10 "$limit" "$src/tests/support/game_slot.sh" "${display[@]}" "$game" 2>/dev/null
  )
  rc=$?
  lines=$(printf '%s\n' "$out" | grep -E '^autoplay: ' | grep -v '^autoplay: on,')
  printf '%s\n' "$lines"
  all+="$lines"$'\n'
  if [ "$rc" -ne 0 ]; then
    echo "autoplay: run $run ended with status $rc"
    printf '%s\n' "$out" | grep -vE '^(gltf|photo): ' | tail -40
    exit 1
  fi
  if printf '%s\n' "$lines" | grep -q '^autoplay: finished '; then
    exit 0
  fi
  if ! printf '%s\n' "$lines" | grep -q '^autoplay: chapter .* done'; then
    echo "autoplay: run $run quit without finishing a chapter"
    printf '%s\n' "$out" | grep -vE '^(gltf|photo): ' | tail -40
    exit 1
  fi
done
echo "autoplay: $chapters chapters not finished in $run runs"
exit 1
