#!/usr/bin/env bash
# The built-in self-test suite in one start-up of the built game: R3D_DEV=1 R3D_SELFTEST=1 under Xvfb
# with the software renderer, in a scratch HOME, XDG_DATA_HOME and TEMP that hold a seeded fake
# player folder. Fails on a crash or a 30-minute timeout, on a line with "FAILED" that the allowed
# list does not hold (and on a listed line that reads OK), on a missing or out-of-order verdict
# line, on trip files left in the test root and on any change in the fake player folder. Prints the
# start-up time, the suite's total and its five slowest tests.
# Usage: tests/selftest_job.sh [game executable]   (default build/run/tavrin-vero)
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
game=$(realpath "${1:-$src/build/run/tavrin-vero}")
allowed_file=$src/tests/selftest_allowed_failed.txt
limit_s=${TV_SELFTEST_LIMIT_S:-1800}

say() { echo "selftest job: $*"; }
fail=0
bad() {
  say "FAULT: $*"
  fail=1
}

# The scratch folder lies under the system temp folder: never under the build tree (the suite's
# check of the player's folder rejects "/build/" and ".app/").
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tv-selftest-job-XXXXXX")
trap '[ -n "${TV_SELFTEST_KEEP:-}" ] || rm -rf "$scratch"' EXIT
case "$scratch" in
  */build/* | *.app/*) say "the scratch folder $scratch holds /build/ or .app/"; exit 1 ;;
esac
home=$scratch/home data=$scratch/data temp=$scratch/temp
mkdir -p "$home" "$data" "$temp"

# A player's folder the suite must leave alone: settings unlike the defaults, a trip, its backup, a
# home, a photo; the old folder name a migration would move; the play-test folder beside it.
player="$data/Tavrin Vero"
mkdir -p "$player/photos" "$data/TavrinZoza" "$data/Tavrin Vero Playtest"
printf '{"thirst":0,"diff":2,"autosave":0,"lang":"en"}' >"$player/settings.json"
printf '{"format":6,"day":9,"money":345}' >"$player/trip.json"
printf '{"format":6,"day":8,"money":300}' >"$player/trip.bak.json"
printf '{"version":2,"money":1000}' >"$player/home.json"
printf 'not really a picture' >"$player/photos/shot_1.png"
printf '{"format":6,"day":3}' >"$data/TavrinZoza/trip.json"
printf '{"format":6,"day":2}' >"$data/Tavrin Vero Playtest/trip.json"
manifest() { (cd "$data" && find . -printf '%y %m %s %p\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
before=$(manifest)

out=$scratch/out.txt
# Every line stamped with the seconds since the launch.
stamp() { python3 -u -c '
import sys, time
t0 = float(sys.argv[1])
for line in sys.stdin:
    sys.stdout.write("%.3f %s" % (time.time() - t0, line))
' "$1"; }

t0=$(date +%s.%N)
(
  # Only the suite's own switches: no play-test folder, no autosave override, no other R3D_ switch.
  for v in $(compgen -e); do case "$v" in R3D_* | APPDATA | LOCALAPPDATA | USERPROFILE) unset "$v" ;; esac; done
  export HOME=$home XDG_DATA_HOME=$data TEMP=$temp R3D_DEV=1 R3D_SELFTEST=1
  export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  cd "$(dirname "$game")" &&
    timeout -k 10 "$limit_s" "$src/tests/support/game_slot.sh" \
      xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" "$game" 2>"$scratch/err.txt"
) | stamp "$t0" >"$out"
rc=${PIPESTATUS[0]}
if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
  bad "no end within $limit_s s"
elif [ "$rc" -ne 0 ]; then
  bad "the game ended with status $rc"
  tail -20 "$scratch/err.txt" | sed 's/^/  stderr: /'
fi
# A grep -q that stops reading early ends cut with SIGPIPE; that is no failure of the pipeline.
text() { cut -d' ' -f2- "$out" || true; }

# The verdict lines in their fixed order; test 55 prints its own.
expected=$(
  echo SELFTEST
  for n in $(seq 2 73); do echo "SELFTEST$n"; done
  echo SAVE
  echo MAPS
)
verdicts=$(text | grep -E '^(SELFTEST[0-9]*|SAVE|MAPS) (OK|FAILED)$' || true)
got=$(printf '%s\n' "$verdicts" | sed 's/ .*//')
if [ "$got" != "$expected" ]; then
  bad "the verdict lines are missing or out of order:"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") | grep '^[<>]' | head -20 | sed 's/^/  /'
fi

# Test 13 prints its probe lines between the verdicts of 12 and 13.
if ! text | awk '/^SELFTEST12 /{s=1} s==1 && /^trees indexed: /{s=2} s==2 && /^aimprobe: /{s=3} s==3 && /^SELFTEST13 /{s=4} END{exit s==4?0:1}'; then
  bad "no \"trees indexed: \" and \"aimprobe: \" lines before SELFTEST13"
fi

# Detail lines whose verdicts a listed line still hides: test 1's and the trip-file test's.
for line in \
  "selftest: photo mask 1 req -1" \
  "save: version 6 -> day 4 money 123 wood 5 migrated 0" \
  "save: a format 3 trip with 2 fuel cans -> loaded 1 from 3 money 128 rope 3 jacket 1 rounds 0/0" \
  "save: a format 4 trip's map -> loaded 1 from 4, 1 cell seen, moved in 1" \
  "save: a newer format -> loaded 0 status 3 file kept 1" \
  "save: and it says so - \"This trip was saved by a newer version of the game (format 7; this one reads 6). Update the game to open it.\"" \
  "save: another map's trip -> loaded 0 status 4" \
  "save: a truncated file -> loaded 1 day 6 money 77 (\"The trip file was damaged; the last good save was opened instead.\")" \
  "save: a file that is not a trip -> loaded 0 status 2"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
text | grep -qxE 'save: format 6, table fingerprint ([0-9]+) \(SAVE_FP \1\)' || bad "the table fingerprint line is missing or differs from SAVE_FP"
if text | grep -q '^save: the index-keyed tables changed'; then bad "the table fingerprint notice was printed"; fi
woke=$(text | sed -nE 's/^selftest: woke -> state 1 day ([0-9]+) -> ([0-9]+) money 40 -> 20 wood 7 save 1$/\1 \2/p')
if [ -z "$woke" ] || [ "$(( ${woke% *} + 1 ))" -ne "${woke#* }" ]; then bad "no \"selftest: woke -> state 1 day d -> d+1 money 40 -> 20 wood 7 save 1\" line"; fi

# The map-registry checks print only their two summary lines; tests 2 and 4 their detail lines.
maps_lines=$(text | grep '^maps: ' || true)
maps_want='maps: 2 maps, water tavrin 5 videz 2, videz lake 79 m over its sea
maps: tavrin'"'"'s lakes - Tavrin Vero 2919 m, Willow Vero 3327 m, Crater Vero 3074 m, West Tarn 2913 m'
[ "$maps_lines" = "$maps_want" ] || bad "the \"maps: \" lines differ: $(printf '%s' "$maps_lines" | tr '\n' '|')"
for pat in \
  '^selftest2: craft torch can 1 -> torches 2 wood [0-9]+$' \
  '^selftest2: snare id 5 marmot state 5$' \
  '^selftest2: photos 1 quest deer 1$' \
  '^selftest2: cast state 1 bait used 1 spot after [0-9]+ m$' \
  '^selftest2: fish in pack 1 caught 1 state 0$' \
  '^selftest2: the shoal swims head first - 16 of 16 headings$' \
  '^selftest4: unstuck from a collider \(was stuck [01]\) -> moved [0-9]+ m, clear 1$' \
  '^selftest4: a branch is instant \(holds 0\) -> wood [1-3], gone 1$' \
  '^selftest4: held to the end -> [1-9][0-9]* .+, patch gone 1$' \
  '^selftest4: branch [0-9]+ picked, reloaded -> still gone 1$'; do
  text | grep -qE -- "$pat" || bad "no line matching \"$pat\""
done

# Tests 5, 6, 16, 7 and 21: their detail lines, while the chain before them keeps their verdicts listed.
for line in \
  "selftest5: soda 1 -> energy 75 effects 2 rate 8/h" \
  "selftest5: 25 game minutes on -> effects 1 rate -5/h" \
  "selftest5: an hour on -> effects 0" \
  "selftest6: reload -> swimming 1" \
  "selftest6: back on the shore -> swimming 0" \
  "selftest16: the pot has a recipe for boiled water 1" \
  "selftest7: rod away from the bench 0, at it 1 -> rods 1" \
  "selftest7: forty-five minutes on -> ready 1" \
  "selftest7: bonuses 3 -> after a fourth 3" \
  "selftest7: left on the heat for three hours -> burnt 1" \
  "selftest21: twenty days on nothing - money \$0, collapses 0, day 21" \
  "selftest21: craftable for nothing - rope 1, axe 1, rod 1, bedroll 1, pot 1, boiled water 1, torch 1" \
  "selftest21: the camera you arrive with is tier 1, reaching 80 m"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
for pat in \
  '^selftest6: walked in after [0-9]+ steps -> swimming 1 y -30/100 below the line$' \
  '^selftest16: dry -> counted down 1, then state 4 \(.+\)$' \
  '^selftest7: reload -> pot placed 1 \(was 1\) stews [0-9]+$' \
  '^selftest21: three days with thirst off - collapses 0, the water bar moved 0, '; do
  text | grep -qE -- "$pat" || bad "no line matching \"$pat\""
done
cold=$(text | sed -nE 's/^selftest5: slept warm and fed 100, cold and hungry (-?[0-9]+)$/\1/p' | head -1)
if [ -z "$cold" ] || [ "$cold" -ge 100 ]; then bad "no \"selftest5: slept warm and fed 100, cold and hungry <below 100>\" line"; fi
sick=$(text | sed -nE 's/^selftest16: 100 drinks from the lake -> ([0-9]+) of them bad \(about 12 expected\)$/\1/p' | head -1)
if [ -z "$sick" ] || [ "$sick" -lt 3 ] || [ "$sick" -gt 30 ]; then bad "no \"selftest16: 100 drinks from the lake -> <3 to 30> of them bad\" line"; fi
plants=$(text | sed -nE 's/^selftest7: ([0-9]+) plants scattered$/\1/p' | head -1)
if [ -z "$plants" ] || [ "$plants" -lt 20 ]; then bad "no \"selftest7: <20 or more> plants scattered\" line"; fi
if text | grep -qE '^selftest21: (a trip with thirst off still went down|thirst is off and the water bar moved anyway|turning thirst off turned hunger or cold off with it)$'; then
  bad "test 21 printed a failure line"
fi

# Tests 14, 15, 17, 18, 19 and 24: their detail lines, while the chain before them keeps their verdicts listed.
for line in \
  "selftest14: three signs shot -> mask 7, chapter 1" \
  "selftest14: chapter 3 opened on that trip -> the signs step done 1" \
  "selftest14: 'Meadow census' taken with the deer already on film -> 1" \
  "selftest14: progress on a feeding job the trip cannot prove is kept -> 2" \
  "selftest14: reloaded with the stars already on film -> Night sky state 2" \
  "selftest15: a deer in the open is in frame 1; the same deer behind the ground 0" \
  "selftest15: two in the green 2/5, a press mid-run 1/5, landed after 4 more (state 0)" \
  "selftest17: a second mark -> 2 (index 1)" \
  "selftest17: reloaded -> 2 marks, first 'Deer pool, six in the morning' symbol 1 colour 2 followed 0" \
  "selftest17: rubbed the first out -> 1 left, first 'Huckleberries', followed -1" \
  "selftest17: asked for 37 marks, kept 32 (the cap is 32)" \
  "selftest18: from inside the hide it can see you 0; with the hide down 1" \
  "selftest18: scent carried - an empty pack 100, two trout in it 180 (x100)" \
  "selftest19: the till - a record shot x35, fair x100, one for the wall x400 (x100)" \
  "selftest24: a call at 10 m 90, 100 m 25, 150 m 6, 400 m 0 (x100 of full)" \
  "selftest24: pitch at 10 m 102, at 150 m 94 (x100)" \
  "selftest24: pan - to the left -85, to the right 85, straight ahead 0 (x100)" \
  "selftest24: an elk carries 400 m, a jay 140 m"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
for pat in \
  "^selftest14: back at the Lakeshore sign -> '.*\\] Photograph the Bells again \\(Lakeshore\\)', photographs ([0-9]+) -> " \
  '^selftest15: his window fresh [0-9]+, four in [0-9]+, with the guide.s rod [0-9]+ \(x1000\)$' \
  '^selftest17: P dropped a mark -> 1 at -?[0-9]+,-?[0-9]+ named ' \
  '^selftest18: at 30 m in the open it sees you 1, alert climbing [0-9]+/10 a second; with the ground between, 0 and '; do
  text | grep -qE -- "$pat" || bad "no line matching \"$pat\""
done
gap=$(text | sed -nE 's/^selftest24: the layer puts it at -?[0-9]+,-?[0-9]+ and the index at -?[0-9]+,-?[0-9]+ - ([0-9]+) m apart$/\1/p' | head -1)
if [ -z "$gap" ] || [ "$gap" -gt 1 ]; then bad "no \"selftest24: the layer puts it at ... - 0 or 1 m apart\" line"; fi
walker=$(text | sed -nE 's/^selftest18: a deer 70 m from a walking hiker, over a minute - [0-9]+ ticks on its own business, ([0-9]+) reacting \(alert ends at (-?[0-9]+)\)$/\1 \2/p' | head -1)
if [ -z "$walker" ] || [ "${walker% *}" -gt 240 ] || [ "${walker#* }" -gt 60 ]; then bad "no \"selftest18: a deer 70 m from a walking hiker\" line with at most 240 reacting and an alert of at most 60"; fi
back=$(text | sed -nE "s/^selftest14: back at the Lakeshore sign -> .*, photographs ([0-9]+) -> ([0-9]+)$/\\1 \\2/p" | head -1)
if [ -z "$back" ] || [ "$(( ${back% *} + 1 ))" -ne "${back#* }" ]; then bad "no \"selftest14: back at the Lakeshore sign -> ..., photographs n -> n+1\" line"; fi
if text | grep -qE '^selftest(1[4-9]|24): (no sign|no deer|no reload|nothing to photograph|no tree|the instance does not resolve|the tree could not be outlined)'; then bad "a test of 14 to 19 or 24 ended early"; fi
if text | grep -qE '^selftest(17: [0-9]+ refusals said nothing|19:   a score of )'; then
  bad "test 17 or 19 printed a failure line"
fi

# Test 20: the valley's people through a day and three days.
for pat in \
  '^selftest20: [1-9][0-9]* people about after half an hour of walking, 0 of them in the lake, 0 sharing a name$' \
  "^selftest20: a sighting reads 'there is an? .+ about [0-9]+ m off, (north|north-east|east|south-east|south|south-west|west|north-west) of here' \\(there are animals to see: 1\\)$" \
  '^selftest20: a walker makes [1-9][0-9]* of noise where they stand and 0 four hundred metres away$' \
  '^selftest20: three days of comings and goings - 0 name clashes, 0 bodies nobody owns, longest stuck in a walk ([0-9]|1[0-2]) s$' \
  '^selftest20: 0 stops at the player.s camp; ([0-9]+) of \1 camper-hours with a tent and a ring of their own$' \
  '^selftest20: ([0-9]+) of \1 people found by their own Thing; 0 rigid models pass for a wardrobe body$' \
  '^selftest20: shot 1 at '; do
  text | grep -qE -- "$pat" || bad "no line matching \"$pat\""
done
for line in "selftest20: 3 of 3 vendors wear the wardrobe" "selftest20: an angler finds the shore 1 and fishes 1"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
peak=$(text | sed -nE 's/^selftest20: the basin.s population through a day - 8:00 [0-9]+   13:00 [0-9]+   20:00 [0-9]+   23:00 [0-9]+   \(peak ([0-9]+)\)$/\1/p' | head -1)
if [ -z "$peak" ] || [ "$peak" -lt 2 ] || [ "$peak" -gt 10 ]; then bad "no \"selftest20: the basin's population through a day\" line with a peak of 2 to 10"; fi
if text | grep -qE '^selftest20: (nobody about|nobody went out for the elk|a body nobody owns)'; then bad "test 20 ended early or found a body nobody owns"; fi

# The allowed-FAILED list: "<verdict line>  #<open issue> ...", blank lines and # comments skipped.
allowed=$(sed -e 's/#.*//' -e 's/[[:space:]]*$//' "$allowed_file" | grep -v '^$' || true)
while IFS= read -r line; do
  [ -n "$line" ] || continue
  if ! grep -qxF -- "$line" <<<"$allowed"; then bad "\"$line\""; fi
done < <(text | grep -F FAILED || true)
while IFS= read -r line; do
  [ -n "$line" ] || continue
  ok_line="${line% FAILED} OK"
  if text | grep -qxF -- "$ok_line"; then bad "\"$ok_line\" is on the allowed-FAILED list: strike it off"; fi
done <<<"$allowed"

# The test root: named by the game, under the scratch temp folder, and left without trip files.
root=$(text | sed -n 's/^userdir: test root //p' | head -1)
if [ -z "$root" ]; then
  bad "the game named no test root"
else
  case "$root" in "$temp"/*) ;; *) bad "the test root $root is not under TEMP ($temp)" ;; esac
  for f in trip.json trip.bak.json; do
    if [ -e "$root/$f" ]; then bad "$f left in the test root"; fi
  done
fi

after=$(manifest)
if [ "$before" != "$after" ]; then
  bad "the fake player folder changed:"
  diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") | grep '^[<>]' | head -20 | sed 's/^/  /'
fi

# Times: start-up to "app: ready"; a test's time is the gap between its verdict line and the one before.
awk '
  { t = $1; sub(/^[^ ]* /, "") }
  /^app: ready/ && !ready { ready = t; last = t }
  /^(SELFTEST[0-9]*|SAVE|MAPS) (OK|FAILED)$/ && ready {
    name = $1; n++; secs[n] = t - last; names[n] = name; last = t; end = t
  }
  END {
    if (!ready) { print "selftest job: no \"app: ready\" line"; exit }
    printf "selftest job: start-up %.1f s to \"app: ready\", suite %.1f s from there (%d verdict lines; test 1 includes the first title frame)\n", ready, end - ready, n
    for (i = 1; i <= n; i++) if (names[i] == "SELFTEST13") printf "selftest job: test 13 took %.1f s\n", secs[i]
    for (k = 1; k <= 5 && k <= n; k++) {
      best = 0
      for (i = 1; i <= n; i++) if (!used[i] && (!best || secs[i] > secs[best])) best = i
      used[best] = 1
      printf "selftest job: slow %d: %-12s %6.1f s\n", k, names[best], secs[best]
    }
  }' "$out"
say "$(printf '%s\n' "$verdicts" | grep -c ' OK$') OK, $(printf '%s\n' "$verdicts" | grep -c ' FAILED$') FAILED (allowed: $(printf '%s\n' "$allowed" | grep -c .))"
if [ "$fail" -ne 0 ]; then
  say "failed; the game's output:"
  text | grep -vE '^gltf: ' | tail -200 | sed 's/^/  /'
  exit 1
fi
say "passed"
