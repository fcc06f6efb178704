#!/bin/sh
# The language tour: starts the built game once with R3D_LANG_TOUR, which walks the screens and
# scenarios in English and each listed language at 1280 x 720 and 960 x 540, prints the fit rule's
# cuts per language and size, and logs (R3D_TR_MISSLOG) every text no catalogue translated. The
# first language is the pseudo language qq, whose catalogue holds every listed text: the texts
# logged in it that the list does not cover are added to tools/lang/seen.txt, which the list takes
# in at the next build.
# usage: tools/lang/tour.sh BUILD_DIR [LANGS]   (LANGS: a comma list, default de,fr,es,tr)
set -e
build=$(cd "$1" && pwd)
langs=${2:-de,fr,es,tr}
src=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(mktemp -d "${TMPDIR:-/tmp}/langtour.XXXXXX")
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/build" "$tree/home/Tavrin Vero/lang"
python3 "$src/tools/lang/seen_merge.py" --pseudo "$build/lang/texts.txt" "$tree/home/Tavrin Vero/lang/qq.po"
ln -s "$build/run/packages" "$tree/packages"
ln -s "$build/run/assets" "$tree/assets"
# The lowest preset: the tour reads texts, not pictures.
echo '{"preset":0,"rscale":500,"fps_target":0,"shadow_q":1,"terrain_q":1,"veg_q":1,"grass_q":1,"water_q":0,"gi_q":0,"aniso":0,"shadow_res":0,"lod_q":1,"light_q":0}' \
  > "$tree/home/Tavrin Vero/settings.json"
cd "$tree"
env APPDATA="$tree/home" HOME="$tree/home" SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_RES=1280x720 \
  R3D_LANG_TOUR="qq,$langs" R3D_TR_MISSLOG="$tree/missed.txt" \
  "$src/tests/support/game_slot.sh" "$build/run/tavrin-vero" --play > "$tree/out.txt" 2>&1 || {
  tail -20 "$tree/out.txt"
  exit 1
}
touch "$tree/missed.txt"
cp "$tree/out.txt" "$build/lang/tour-out.txt"
cp "$tree/missed.txt" "$build/lang/tour-missed.txt"
grep '^langtour:' "$tree/out.txt"
echo "tour: $(wc -l < "$tree/missed.txt") texts left in English; new to the list:"
python3 "$src/tools/lang/seen_merge.py" "$tree/missed.txt" "$build/lang/texts.txt" "$src/tools/lang/seen.txt" \
  "$src/game/life/people.cpp"
