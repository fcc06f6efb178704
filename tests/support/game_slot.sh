#!/bin/sh
# Runs a command while holding one of a few slots, so that only a few game processes (each holds
# gigabytes under the software renderer) run at once, however many tests ctest runs side by side.
# The slots are one per 4 GiB of memory, or TV_GAME_SLOTS.
# Game tests start the game itself: the launcher window stays closed unless a test asks for it
# (R3D_GAME=launcher decides before this switch).
# With --count alone it prints the number of slots (test.sh gives ctest as many).
export R3D_NO_LAUNCHER="${R3D_NO_LAUNCHER-1}"
n=${TV_GAME_SLOTS:-$(awk '/MemTotal/ {print int($2 / 4194304)}' /proc/meminfo)}
[ "$n" -ge 1 ] 2>/dev/null || n=1
if [ "$#" -eq 1 ] && [ "$1" = "--count" ]; then
  echo "$n"
  exit 0
fi
dir=${TMPDIR:-/tmp}
while :; do
  i=0
  while [ "$i" -lt "$n" ]; do
    flock -n -E 250 "$dir/tv-game-slot-$i" "$@"
    rc=$?
    [ "$rc" -ne 250 ] && exit "$rc"
    i=$((i + 1))
  done
  sleep 0.2
done
