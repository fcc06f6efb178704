#!/bin/sh
# The language tour: starts the built game once with R3D_LANG_TOUR, which walks the screens and
# scenarios in English and each listed language at 1280 x 720 and 960 x 540, prints the fit rule's
# cuts per language and size, and logs (R3D_TR_MISSLOG) every text no catalogue translated. The
# first language is the pseudo language qq, whose catalogue holds every listed text: the texts
# logged in it that the list does not cover are added to tools/lang/seen.txt, which the list takes
# in at the next build.
# With --check (as CI runs it) there is no pseudo pass and nothing is added to the list: the frame
# counter is on, so that the HUD's layout includes it, and tour_check.py fails the run on every HUD
# overlap and on every logged text that reads as English.
# The scene is never drawn (R3D_NODRAW): the screens lay their texts out, cut them and look them up as
# on a drawn frame, and the window still takes each size. Each frame steps the world by 50 ms, the
# step a drawn frame takes on the software renderer, so that the screens reach the same states.
# usage: tools/lang/tour.sh [--check] BUILD_DIR [LANGS]   (LANGS: a comma list, default de,fr,es,tr)
set -e
check=0
if [ "$1" = "--check" ]; then
  check=1
  shift
fi
build=$(cd "$1" && pwd)
langs=${2:-de,fr,es,tr}
src=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(mktemp -d "${TMPDIR:-/tmp}/langtour.XXXXXX")
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/build" "$tree/home/Tavrin Vero/lang"
tour_langs="qq,$langs"
fps=0
if [ "$check" = 1 ]; then
  tour_langs=$langs
  fps=1
else
  python3 "$src/tools/lang/seen_merge.py" --pseudo "$build/lang/texts.txt" "$tree/home/Tavrin Vero/lang/qq.po"
fi
ln -s "$build/run/packages" "$tree/packages"
ln -s "$build/run/assets" "$tree/assets"
# The lowest preset: the tour reads texts, not pictures.
echo '{"fps":'$fps',"preset":0,"rscale":500,"fps_target":0,"shadow_q":1,"terrain_q":1,"veg_q":1,"grass_q":1,"water_q":0,"gi_q":0,"aniso":0,"shadow_res":0,"lod_q":1,"light_q":0}' \
  > "$tree/home/Tavrin Vero/settings.json"
cd "$tree"
env APPDATA="$tree/home" HOME="$tree/home" SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_RES=1280x720 \
  R3D_NODRAW=1 R3D_FIXEDDT=0.05 R3D_LANG_TOUR="$tour_langs" R3D_TR_MISSLOG="$tree/missed.txt" \
  "$src/tests/support/game_slot.sh" "$build/run/tavrin-vero" --play > "$tree/out.txt" 2>&1 || {
  tail -20 "$tree/out.txt"
  exit 1
}
touch "$tree/missed.txt"
if [ "$check" = 1 ]; then
  grep '^langtour:' "$tree/out.txt"
  python3 "$src/tools/lang/tour_check.py" "$tree/out.txt" "$tree/missed.txt" "$build/lang/texts.txt" \
    "$src/tools/assetgen/lang" "$src/game/life/people.cpp"
  exit 0
fi
cp "$tree/out.txt" "$build/lang/tour-out.txt"
cp "$tree/missed.txt" "$build/lang/tour-missed.txt"
grep '^langtour:' "$tree/out.txt"
echo "tour: $(wc -l < "$tree/missed.txt") texts left in English; new to the list:"
python3 "$src/tools/lang/seen_merge.py" "$tree/missed.txt" "$build/lang/texts.txt" "$src/tools/lang/seen.txt" \
  "$src/game/life/people.cpp"
