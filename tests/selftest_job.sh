#!/usr/bin/env bash
# The built-in self-test suite in one start-up of the built game: R3D_DEV=1 R3D_SELFTEST=1 under Xvfb
# with the software renderer, in a scratch HOME, XDG folders and TEMP that hold a seeded fake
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
# Caches go to the build tree's folder that the game runs share, never the caller's.
cache=$(dirname "$game")/../cache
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
  export XDG_CONFIG_HOME=$scratch/config XDG_STATE_HOME=$scratch/state XDG_CACHE_HOME=$cache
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

# Tests 26, 28, 29, 30 and 31: their detail lines.
for line in \
  "selftest28: the Ledger is 9 chapters, steps per chapter 445444441" \
  "selftest28: steps already met on a fresh trip: 0" \
  "selftest28: 102000 step answers compared (52274 of them true) - 0 disagreements " \
  "ledger,1,Arrival,12.5,1,1" \
  "selftest30: a fresh account -> arc 0, 9 chapters, offered survey 0" \
  "selftest30: signed on for survey 1 -> 1, arc 1 survey 1 chapter 1 of 6, carried over: ''" \
  "selftest30: the home after the reset -> ledger signed 1, trophies 0 -> 0" \
  "selftest30: records across the reset -> this survey's biggest rainbow 0 cm and deer frame 0 (a fresh list); kept at home 44 cm and 72; species photographed this run 0" \
  "selftest30: reloaded -> 1, arc 1 survey 1, 6 chapters, first step kept 1" \
  "selftest30: the report handed in -> trophy banked 1, trip kept 1, next offer 2" \
  "selftest31: the house -> found 1, opens the house 1, still there after a world reset 1" \
  "selftest31: the wall -> 60 up 1, 40 refused 1, 80 up 1; deer 80, copy on disk 1" \
  "selftest31: a kept frame of a fox at 70 -> wall 70" \
  "selftest31: across a survey's reset 1; across a reload 1 (trophies 2, second gold)" \
  "selftest31: a read-only home -> elk frame put up 0, elk 0" \
  "selftest26: moved 2 file(s); trip 'OLD TRIP', settings 'NEW SETTINGS', photo 'OLD PHOTO', 0 left behind" \
  "selftest29: round trip -> loaded 1, ledger signed 1, 1 trophy" \
  "selftest29: banked three times -> 1 trophy, grade after a worse 1, after a better 2" \
  "selftest29: a newer home -> loaded 0, status 3, read-only 1, a bank wrote 0, file untouched 1" \
  "selftest29: home.json cut in half -> loaded 1, 1 trophy from the backup ('The home file was damaged; the last good copy was opened instead.')" \
  "selftest29: crash before banking -> load 1, trophy banked on load 1, trip still on disk 0" \
  "selftest29: an old finished trip -> ledger signed on load 1"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
if text | grep -qE '^selftest26: (THE SELF-TESTS ARE WRITING TO THE PLAYER.S SAVE|the test root is inside the player.s directory|not an absolute path|does not name |inside the build or the bundle)'; then
  bad "test 26 printed a failure line"
fi
kept=$(text | sed -nE 's/^selftest29: crash before deleting -> load 1, trophies ([0-9]+) then ([0-9]+), trip still on disk 0$/\1 \2/p' | head -1)
if [ -z "$kept" ] || [ "${kept% *}" != "${kept#* }" ]; then bad "no \"selftest29: crash before deleting -> load 1, trophies N then N, trip still on disk 0\" line"; fi
text | grep -qE '^selftest28: chapter 1 closed after 750 real seconds -> chapter 2 open, timer 0 s, log .arc,chapter,title,real_minutes,day_opened,day_closed$' ||
  bad "no \"selftest28: chapter 1 closed after 750 real seconds -> chapter 2 open, timer 0 s, log '...\" line"
text | grep -qE '^selftest30: day one of the survey -> bear event 1, forage x([0-9]|[1-9][0-9])/100, hunger x(10[1-9]|1[1-9][0-9]|[2-9][0-9]{2})/100$' ||
  bad "no \"selftest30: day one of the survey -> bear event 1, forage x<below 100>/100, hunger x<above 100>/100\" line"
text | grep -qE '^selftest30: New trip for a signed account -> arc 1 survey [1-9][0-9]*$' ||
  bad "no \"selftest30: New trip for a signed account -> arc 1 survey N\" line"
clean=$(text | sed -nE 's/^selftest29: a clean end -> 1, trophies ([0-9]+) -> ([0-9]+), trip 0, backup 0$/\1 \2/p' | head -1)
if [ -z "$clean" ] || [ "$(( ${clean% *} + 1 ))" -ne "${clean#* }" ]; then bad "no \"selftest29: a clean end -> 1, trophies N -> N+1, trip 0, backup 0\" line"; fi

# Tests 32 to 36 (the surveys, the planner, the extra rules, the briefs, the place steps): their
# detail lines.
for pat in \
  '^selftest33: 60 surveys -> survey 1 as written 1, deterministic 1; repeats of the last 0, within two 0, tuples twice 0, excluded pairs 0, uneven axes 0, disruption and modifier on one system ([0-9]|1[0-2]); first repeat per axis 0:[0-9]+ 1:[0-9]+ 2:[0-9]+ 3:[0-9]+$' \
  '^selftest34: 60 surveys -> a rule in (1[5-9]|[2-5][0-9]|60), giardia and travel light both used 1, back within two 0, on a system already broken 0, survey 1 has none 1$' \
  "^selftest34: Survey [0-9]+: .+ -> raw water 1000/1000 against 125/1000 on the Ledger; the runs from bottles drunk [1-5] of 5; chapter 3 'Boil Everything', open 1$" \
  "^selftest34: Survey [0-9]+: .+ -> firewood stacks to 6 against 12 on the Ledger; chapter 3 'Travel Light', open 1$" \
  '^selftest34: back on the Ledger, both rules off 1$' \
  '^selftest35: 40 briefs -> bad text 0, bad articles 0, legend unnamed 0, same as the survey before 0; stable 1; the article check catches "a elk" and "an fox" 1$' \
  "^selftest35: Survey [0-9]+: .+'s record line -> the Ledger's day 1, then the last trophy 1, then the wall's .+ at 77 1$" \
  '^selftest35: the Ghost Elk 25 m north of the Overlook sign is "north of the Overlook sign" -> 1$' \
  "^selftest35: playtests go to .+/Tavrin Vero Playtest, apart from the player's 1$" \
  '^selftest32: Survey 2: .+ \(band 1\) -> [56] chapters, [234] optional; empty 0, met at once 0, falling needs 0, bad text 0, report last 1$' \
  '^selftest32: Survey 4: .+ \(band 2\) -> [78] chapters, [234] optional; empty 0, met at once 0, falling needs 0, bad text 0, report last 1$' \
  '^selftest32: Survey 7: .+ \(band 3\) -> (9|10) chapters, [234] optional; empty 0, met at once 0, falling needs 0, bad text 0, report last 1$' \
  '^selftest32: surveys 2-40 -> 0 broken; "an elk", "a red fox"$' \
  '^selftest32: grades -> fresh bronze, census done 1, banked (bronze|silver), all optional done [0-9]+/[0-9]+ -> shelf gold$' \
  '^selftest32: Survey [0-9]+: The Early Snow.* -> cold x[0-9]+/100 until chapter [0-9]+, x[0-9]+/100 after$' \
  '^selftest32: Survey [0-9]+: .+ opens on its event 1; Survey [0-9]+: The Washed-Out Road.* prices .+ at \$[0-9]+ against \$[0-9]+ on the Ledger$' \
  '^selftest32: survey 7 \(headline .+\) brings back .+ -> 4 optional; reload keeps it 1; photographed, it leaves the pool 1$' \
  '^selftest36: place and time -> fresh 1; the Overlook at 06:00 counts as first light 1; the Summit at 13:00 is reached but not at dawn 1; a night [0-9]+ m from the first camp 1; a save keeps all three 1$' \
  '^selftest36: compass -> ([3-9]|1[0-9]) of the survey.s chapters mark their next step, the report marks the trailhead 1, the Ledger still marks 1$' \
  '^selftest36: finishing survey 4 -> summary open 1; history written 1, after a reload 1; the next brief cites it 1$'; do
  text | grep -qE -- "$pat" || bad "no line matching \"$pat\""
done
if text | grep -qE '^selftest32:   |^selftest33:   axis [0-9]+ (value [0-9]+ at surveys [0-9]+ and [0-9]+, avoidably|is uneven)|^selftest35:   |^selftest36: no sign'; then
  bad "a survey test printed a finding line"
fi
cold=$(text | sed -nE 's#^selftest32: Survey [0-9]+: The Early Snow.* -> cold x([0-9]+)/100 until chapter [0-9]+, x([0-9]+)/100 after$#\1 \2#p' | head -1)
if [ -z "$cold" ] || [ "${cold#* }" -ge "${cold% *}" ]; then bad "no Early Snow cold line with after below before"; fi
prices=$(text | sed -nE 's#^selftest32: .+ The Washed-Out Road.* prices .+ at \$([0-9]+) against \$([0-9]+) on the Ledger$#\1 \2#p' | head -1)
if [ -z "$prices" ] || [ "${prices% *}" -le "${prices#* }" ]; then bad "no Washed-Out Road price above the Ledger's"; fi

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
  '^selftest2: released -> traps 1 tag quest 1/2 rep [0-9]+$' \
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

# Tests 5, 6, 16, 7 and 21: their detail lines.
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
# Tests 46, 50 and 61: their detail lines, each verdict by its own result.
for line in \
  "selftest50: fishing from the boat casts 1" \
  "selftest61: set out 1; still there after a morning 1; after a save and a load 1" \
  "selftest61: 9 packed up, 0 left out; the pack holds them all again 1; the tarp is down 1, the hide 1" \
  "selftest61: camp furniture a player could pack 0; a busy pot waits 1; a burning ring waits 1"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
for pat in \
  '^selftest46: [0-9]+ dogbane, [0-9]+ within 90 m of camp; fiber recipe 1, twisted into rope 1; [0-9]+ bark off 40 trunks; glint clear by a dogbane 1, through the ground 0$' \
  '^selftest50: day one has 8 tasks; nearest branch 1; drink 1, fiber 1, rope 1, photo 1; guide on the afternoon list 1 \(task -?[0-9]+\); not sneaking by default 1; a rim nobody asks for again goes out 1$'; do
  text | grep -qE -- "$pat" || bad "no line matching \"$pat\""
done

# Tests 67, 69, 70 and 72: their detail lines, and none of their failure lines.
for line in \
  "selftest67: a 50 cm step is taken 1, a 70 cm wall is refused 1 (HK_STEP 55 cm)" \
  "selftest67: water at the feet 1, three metres down the bank 0, over your head 0" \
  "selftest69: a full bar lasts - walking and resting by turns, water 25 h food 28 h; running all day, water 15 h food 15 h; sitting still, water 40 h food 34 h" \
  "selftest69: the pace at 100/50/35/20/10/0 is 100/100/87/75/67/60%" \
  "selftest69: an empty water bar costs 0% of the pace with thirst off and 36% with it on" \
  "selftest70: the item sheet has 65 pictures for 65 items" \
  "selftest70: of six pieces of gear 0 can be dropped; berries and firewood still can 1" \
  "selftest72: nobody met -> 3 marks, 3 of them on a vendor; one met -> 2; all three met -> 1 (the trailhead)" \
  "selftest72: 4 different things on the stone at once" \
  "selftest72: three minutes on, 1 is ready and 3 are still cooking" \
  "selftest72: reloaded with 4 of 4 still on the stone"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
text | grep -qxE 'selftest72: over four difficulties the green moved 24 times of 36 and stayed in the middle 12; on Hard it closes from [0-9]+ to [0-9]+' ||
  bad "no line \"selftest72: over four difficulties the green moved 24 times of 36 and stayed in the middle 12; on Hard it closes from <a> to <b>\""
# Each of the four prints its report lines from a fixed set; anything else is a failure line.
stray=$(text | grep -E '^selftest(67|69|70|72): ' | grep -vE '^selftest67: (the crosshair is on the branch |aimed and in reach -> |a 50 cm step |found a wall of a hillside |a landing at the camp found |six metres of water under the boat offers |water at the feet |twelve metres above the lake )|^selftest69: (a full bar lasts - |the pace at |thirty hours running with thirst off - |an empty water bar costs [0-9]+% )|^selftest70: (the item sheet has |of six pieces of gear |room for )|^selftest72: (nobody met -> |without Ada.s field guide |over four difficulties |on the gentlest rung |[0-9]+ different things on the stone at once$|the flat stone took |three minutes on, |reloaded with )' || true)
[ -z "$stray" ] || bad "failure lines of tests 67, 69, 70 or 72: $(printf '%s' "$stray" | tr '\n' '|')"
# Tests 3, 8, 9 and 10: weather, caches and the map; deer sign and the senses; the camera; the moon.
for line in \
  'selftest3: compass 0 -> 2 ($387 left)  wood stack 12 -> 15' \
  'selftest3: rain overcast 80% cold 5/h wet 1' \
  'selftest3: fire in rain 0, under the tarp 1 (tarp up 1)' \
  'selftest8: heat fresh 100% -> five hours on 16%' \
  'selftest9: 29 mm wide, 246 mm with the long lens (base tele 62 mm)' \
  'selftest9: png written 1, 9368 bytes, decoded back 1' \
  'selftest9: deleted one -> roll 1, cover moved to 0' \
  'selftest9: reload -> roll 1 cover 0'; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
for pat in \
  '^selftest3: map cell 8256 seen 1 explored [0-9]+%$' \
  '^selftest3: reload compass 2 chapter steps [0-9]*[13579] cache quest 1/1 tarp 1 map cell 1 weather clear$' \
  '^selftest8: view on -> saturation [0-9]+% to 0%, speed x69/100$' \
  '^selftest10: a week moves the phase 23% of a month \((new moon|a [a-z ,]+)\)$' \
  '^selftest10: stars under a full moon 0, under a new one [01]$'; do
  text | grep -qE -- "$pat" || bad "no line matching \"$pat\""
done

# Tests 11 and 12: the land, the swim limit, restocking and regrowth; the forest, chopping and stones.
t11=$(text | sed -nE 's/^selftest11: ([0-9]+)% of the survey is land; the camp is 0 m from water, the rim at 3600 m is ([0-9]+) m from land$/\1 \2/p' | head -1)
if [ -z "$t11" ] || [ "${t11% *}" -lt 60 ] || [ "${t11#* }" -le 0 ]; then bad "no \"selftest11: p% of the survey is land; the camp is 0 m from water, the rim at 3600 m is r m from land\" line with p >= 60, r > 0"; fi
t11=$(text | sed -nE 's/^selftest11: swam out to ([0-9]+) m from land \(the limit is 900\), still swimming 1, speed now ([0-9]+)\/100 m\/s$/\1 \2/p' | head -1)
if [ -z "$t11" ] || [ "${t11% *}" -lt 630 ] || [ "${t11% *}" -gt 960 ] || [ "${t11#* }" -gt 50 ]; then bad "no \"selftest11: swam out to d m ... speed now s/100 m/s\" line with d in 630..960, s <= 50"; fi
t11=$(text | sed -nE 's/^selftest11: emptied a range of [0-9]+ and gave it eight mornings -> ([0-9]+) back$/\1/p' | head -1)
if [ -z "$t11" ] || [ "$t11" -lt 1 ]; then bad "no \"selftest11: emptied a range of n and gave it eight mornings -> k back\" line with k >= 1"; fi
t11=$(text | sed -nE 's/^selftest11: ([0-9]+) branches waiting on day 43$/\1/p' | head -1)
if [ -z "$t11" ] || [ "$t11" -lt 20 ]; then bad "no \"selftest11: b branches waiting on day 43\" line with b >= 20"; fi
if ! text | awk '/^SELFTEST10 /{s=1} s==1 && /^selftest11: /{s=2} s==2 && /^animals: [0-9]+ moved back into their ranges$/{s=3} s==3 && /^SELFTEST11 /{s=4} END{exit s==4?0:1}'; then
  bad "no \"animals: N moved back into their ranges\" line among test 11's"
fi
for line in \
  'selftest12: the hold is 26/10 s, started 1, released after 0.4 s -> wood 0' \
  'selftest12: a stone at the ankle is a step 1, one over your head is a wall 1; it blocks from the ground 1, and not once you are on it 1; the tall one always blocks 1'; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
text | grep -qxE 'selftest12: ([0-9]+) conifer species, ([0-9]+) planted, \2 indexed, \1 layers indexed' || bad "no \"selftest12: L conifer species, P planted, P indexed, L layers indexed\" line"
t12=$(text | sed -nE 's/^selftest12: two days on -> holds 1, wood ([0-9]+) -> ([0-9]+)$/\1 \2/p' | head -1)
if [ -z "$t12" ] || [ "${t12#* }" -le "${t12% *}" ]; then bad "no \"selftest12: two days on -> holds 1, wood w -> more\" line with more > w"; fi
# Test 12's two stones leave the world: its last collider build is back at the count before them.
t12=$(text | awk '/^SELFTEST11 /{s=1} /^SELFTEST12 /{s=0} s && /^colliders: [0-9]+$/{prev=last; last=$2} END{print prev, last}')
if [ -z "${t12% *}" ] || [ "${t12#* }" -ne "$(( ${t12% *} - 2 ))" ]; then bad "the colliders after test 12 ($t12) are not the count before its two stones"; fi

# Tests 14, 15, 17, 18, 19 and 24: their detail lines.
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

# Tests 47, 49, 52, 53, 54 and 71: their detail lines, and none of their failure lines.
for line in \
  "selftest47: the HUD's bottom-left stack at 5 screens x 3 interface sizes, 8 chips, 5 pills, resting - on screen 1 " \
  "selftest52: pages 1, shared evenly 1, page lengths 1; slices clockwise from the top 1 (0 1 2 3 -1); 7 tools - letting go on a slice takes it 1, a tap keeps the hand 1, the middle held puts it away 1" \
  "selftest53: eat wheel has berries 1 and the trout 1; lures wheel has berries as feed 1 and the lure 1; camp wheel has the ring 1; tools wheel has the battery 1; ate from a slice 1, left feed 1, a middle tap is safe 1; paging on reaches the next wheel 1 and back 1" \
  "selftest54: the models - male 1, female 1" \
  "selftest54: 100 wardrobe pieces named by the game, 0 missing from the models" \
  "selftest54: the look survives a save 1" \
  "selftest71: the rail shows 3 of them" \
  "selftest71: the use key reads 'E / L click', and its alternative is the left button 1" \
  "selftest71: a mouse button bound to a second action leaves the first 1" \
  "selftest71: the gentlest difficulty reads 'Gentle (1/5)'"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
for pat in \
  '^selftest49: gentle holds the needs 1, hunger at under half 1, lake safe 1; the guide found the first step 1 \([0-9]+ m\); a pad press moves the focus 1, waits before repeating 1, repeats 1; LB/RB steps the hotbar 1$' \
  '^selftest54: a woman in a sundress 1 \([1-9][0-9]* parts shown, [1-9][0-9]* hidden\); a man in a hoodie and rain trousers 1$' \
  '^selftest54: Surprise me kept the name and the body 1, and changed the rest (1[6-9]|2[0-4]) of 24 rolls$' \
  '^selftest54: 400 people in the valley - (1[2-9][0-9]|2[0-7][0-9]|280) women, (3[6-9][0-9]|400) different looks$' \
  '^selftest71: [0-9]+ conditions; 0 with no line, 0 with a step missing, 0 with a picture that does not resolve, 0 naming an item that is not one$' \
  '^selftest71: [0-9]+ true on a fresh morning, [0-9]+ with every need at nothing$'; do
  text | grep -qE -- "$pat" || bad "no line matching \"$pat\""
done
if text | grep -qE '^selftest54: missing |^selftest71: (the rail is supposed|emptying every need|the rail is not|at [0-9]+ Hz the dial stalled|the use key lost|two actions can hold)'; then
  bad "test 54 or 71 printed a failure line"
fi

# Tests 25, 27 and 68: their detail lines.
for line in \
  "selftest25: the hiker's 16 posed bones - 16 resolve, 16 belong to the hiker's own skin" \
  "selftest25: 9 species posed on their own rigs, 0 of them frozen " \
  "selftest27: 0 way(s) to buy from a vendor and sell it back for more " \
  "selftest27: a jacket costs \$138 at rep 0 and \$110 at rep 100; a cooked trout fetches \$9 then \$12" \
  "selftest27: on day one \$40 buys 8 of the tier-1 pieces outright"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
text | grep -qE '^selftest25: standing -> mid-stride moves [1-9][0-9]* of [0-9]+ joint-matrix words$' ||
  bad "no \"selftest25: standing -> mid-stride moves <n> of <m> joint-matrix words\" line (n > 0)"
clip=$(text | sed -nE 's#^selftest25: click.wav unpacks to (.+)/audio/click.wav - ([0-9]+) bytes out of ([0-9]+) in$#\1 \2 \3#p' | head -1)
read -r clip_root clip_out clip_in <<<"$clip"
if [ -z "$clip" ] || [ "$clip_out" != "$clip_in" ] || [ "$clip_in" -le 44 ] || [ "$clip_root" != "$(text | sed -n 's/^userdir: test root //p' | head -1)" ]; then
  bad "no \"selftest25: click.wav unpacks to <root>/audio/click.wav - n bytes out of n in\" line (n > 44)"
fi
hang=$(text | sed -nE 's/^selftest68: of ([0-9]+) trees 0 hang in the air, of ([0-9]+) stones 0, of [0-9]+ boulders 0$/\1 \2/p' | head -1)
if [ -z "$hang" ] || [ "${hang% *}" -le 99 ] || [ "${hang#* }" -le 99 ]; then
  bad "no \"selftest68: of <t> trees 0 hang in the air, of <s> stones 0, of <b> boulders 0\" line (t, s > 99)"
fi
# Test 43: the second map's probe line, the survey trip there and the home map rebuilt the same.
text | grep -qxF "VIDEZ OK" || bad "no line \"VIDEZ OK\""
text | grep -qxF "selftest43: survey 3 is on videz; saved there, Tavrin Vero rebuilt 1, the load went back to videz 1" ||
  bad "no line \"selftest43: survey 3 is on videz; saved there, Tavrin Vero rebuilt 1, the load went back to videz 1\""
for pat in \
  '^selftest43: back on Tavrin Vero -> 1 \([0-9]+ tree layers, ([0-9]+) things of \1, ([0-9]+) colliders of \2, 4 signs, 5 water planes, the lake mirrored 1\)$' \
  "^selftest43: (Tavrin Vero|Videz Valley)'s dock walked from the shore in [0-9]+ steps -> at the end 1, swimming 0, " \
  "^selftest43: (Tavrin Vero|Videz Valley)'s shore sign reaches water 1, its dock 1 " \
  '^selftest43: -> Videz Valley: switched 1, half [0-9]+, water planes [0-9]+, colliders [1-9][0-9]*, signs 4, animals [1-9][0-9]*, hiker kept 1 on land 1$'; do
  text | grep -qE -- "$pat" || bad "no line matching \"$pat\""
done
[ "$(text | grep -cE "^selftest43: (Tavrin Vero|Videz Valley)'s dock walked from the shore in [0-9]+ steps -> at the end 1, swimming 0, ")" -eq 2 ] ||
  bad "test 43 did not walk both docks to their ends"
if text | grep -qE '^selftest(25: (sound_unpack could not|the unpacked clip does not)|27: (reputation does not|the newcomer surcharge|raw material has|day one cannot)|68: there is nothing)'; then
  bad "tests 25, 27 or 68 printed a failure line"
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
# Test 58 (the camp, the tents, the stash and the party crate): its always-printed lines, and none of
# its failure lines.
for line in \
  "selftest58: the fly's blue channel - teal 1042126848, yellow 1023557632 (want 1042126848 and 1023557632)" \
  "selftest58: 11 others joined, a thirteenth got -1; 12 tents up" \
  "selftest58: Halvo's tent solid 1, struck 1 and walkable 1; the next to join got site 1 (Halvo had 1), solid again 1" \
  "selftest58: at half nine - another's tent sleeps 0, your own 1" \
  "selftest58: a full crate took 0; a bigger one (90) took 10 and left 1 in the pack, hand -1" \
  "selftest58: \$100, \$60 of it stored, then a collapse - carried 20, stored 60" \
  "selftest58: the party crate - 3 in, 1 back out, holding 2 and \$20; the personal one untouched 1"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
for pat in \
  '^selftest58: the pitch at -?[0-9]+,-?[0-9]+ rises ([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-5][0-9]|260) cm - 0 sites by the water, 0 steep, 0 pairs under 3\.5 m apart$' \
  '^selftest58: in the clearing - trees 0, 0 boulders, [0-9]+ strays; the dock is (1[4-9]|[2-9][0-9]|[0-9]{3,}) m from the fire$'; do
  text | grep -qE -- "$pat" || bad "no line matching \"$pat\""
done
# In the suite an animal of test 8's run leaves droppings (kind 27) in the clearing: the test counts
# them and its verdict stays listed; the job lets only those stray lines through.
stray=$(text | grep -E '^selftest58: ' | grep -vE '^selftest58: (a 27 \(Droppings\) inside the clearing, |the pitch at |in the clearing - |the fly.s blue channel - |[0-9]+ others joined, |Halvo.s tent solid |at half nine - |a full crate took |\$100, |the party crate - [0-9])' || true)
[ -z "$stray" ] || bad "failure lines of test 58: $(printf '%s' "$stray" | tr '\n' '|')"
# Tests 40 to 42 (the trip merged into the home, the arcs' texts, the route closures): their detail
# lines.
for line in \
  "selftest40: a save merges the trip into the home 1; signing on 1 starts a fresh list 1 and banks the Ledger's 5 deer sightings 1" \
  "selftest40: survey 1 finished -> its grid holds only its own season 1; the lifetime grid holds both 1; sightings ever 7 1; banked twice counts once 1; a reload keeps it all 1" \
  "selftest41: 40 arcs -> bad text 0, arrival without the map 0, problem without a real species 0, different on a rebuild 0"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
for pat in \
  '^selftest41: Survey 7: .+ -> no records quoted before any exist 1; then the last trophy 1, the nights 1, the best frame 1$' \
  '^selftest42: the blowdown first at survey [1-9][0-9]*, the rockfall [1-9][0-9]*, the beetle kill [1-9][0-9]*$' \
  '^selftest42: Survey [0-9]+: .+ -> three deadwood gives 1 \(the Ledger 3\), and 3 once it has grown back$'; do
  text | grep -qE -- "$pat" || bad "no line matching \"$pat\""
done
closure='^selftest42: Survey [0-9]+: .+ -> the (Far Shore|Summit) sign closed 1, camp, trailhead and other signs open 1; steps behind it before it reopens 0; the reopening chapter sends you in 1; walked in and put back 1; timber [1-9][0-9]* then 0; open with its aftermath 1$'
if [ "$(text | grep -cE -- "$closure")" -ne 2 ] || ! text | grep -qE -- "-> the Far Shore sign closed" || ! text | grep -qE -- "-> the Summit sign closed"; then
  bad "not both closure lines of test 42 (Far Shore and Summit) with every flag 1"
fi
if text | grep -qE '^selftest41:   '; then
  bad "test 41 printed a faulty intro"
fi
checks=$(text | sed -n '/^selftest42: the blowdown first at /,/^SELFTEST42 /p' | grep -cE '^selftest32: Survey [0-9]+: ' || true)
[ "$checks" -eq 3 ] || bad "test 42 ran $checks survey checks, not 3"
# Tests 73, 48 and 56: their detail lines, and none of their failure lines.
for line in \
  "selftest73: photograph 4 kinds of animal -> 0 marks; the three views -> 3, 3 of them on a sign" \
  "selftest73: a point on the popover 1, one off it 1; the cell behind takes it 0, the verb takes it 1" \
  "selftest73: 4 wheels ashore, 2 in the boat; the camp wheel is refused afloat 1" \
  "selftest73: an empty stone takes a skewer 1; full, it refuses 1 and the fish stays 1 (made 0); take 1 and refund 1" \
  "selftest73: the intervals are 300 / 900 / 1800 seconds; short of it 1, on it 1, and it starts again 1; Off never falls due 1" \
  "selftest73: a save of any kind puts the clock back 1" \
  "selftest56: the focus ring lands on its widget - pixels short (position/size): 60Hz 0/0  120Hz 0/0  180Hz 0/0  240Hz 0/0  "; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
for pat in \
  '^selftest73: the rail shows [23]; the key opens [0-9]+, right moves to [0-9]+, left comes back to [0-9]+$' \
  '^selftest73: hiding tip [0-9]+ -> off the rail 1, the card closed 1, one hidden 1, kept across the file 1, given back 1$' \
  '^selftest48: [0-9]+ languages, tr at [1-9][0-9]* loaded [01] \(' \
  '^selftest48: a mod in .*/lang found 1, used 1, removed 1; English again 1$'; do
  text | grep -qE -- "$pat" || bad "no line matching \"$pat\""
done
if text | grep -E '^selftest73: ' | grep -vqE '^selftest73: (photograph 4 kinds |the rail shows |hiding tip |a point on the popover |[0-9]+ wheels ashore|an empty stone takes |the intervals are |a save of any kind )'; then
  bad "test 73 printed a failure line"
fi
if text | grep -E '^selftest56: ' | grep -vqE '^selftest56: the focus ring lands on its widget '; then
  bad "test 56 printed a failure line"
fi

# Tests 55, 64 and 65: video settings, settings ranges and rescue, telemetry without a network.
for line in \
  "selftest64: never for a test 1; out-of-range settings back to their defaults, in-range kept 1" \
  "selftest64: a damaged settings file is the defaults 1; \"show the launcher\" saved and read 1" \
  "selftest64: rescue plays on safe values and keeps the player's own 1; nothing written before Keep 1; Keep writes them 1" \
  "selftest64: the guard counts failed starts 1 1, rescues the third 1, and clears once frames are shown 1" \
  "selftest64: a scrollbar is taken by its thumb 1, follows the mouse 1, stays where it is let go 1, and jumps to a press on its track 1"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
if text | grep -qE '^selftest64: (damaged|safe) '; then
  bad "test 64 printed a failure line"
fi
# Test 55: its frame-limiter line, and no failure line of its own (the information line may show).
text | grep -qE '^selftest55: the frame limiter held two 30 fps frames for [0-9]+ us, and off it took [0-9]+ us$' ||
  bad "no line \"selftest55: the frame limiter held two 30 fps frames for <n> us, and off it took <m> us\""
if text | grep -E '^selftest55: ' | grep -qvE '^selftest55: (the frame limiter held |ultra shadows refused for memory, kept )'; then
  bad "test 55 printed a failure line"
fi
# Test 65: the two ids it derives, printed just before its first line, are one and the same.
for line in \
  "selftest65: one machine is one player 1; the id is kept 1" \
  "selftest65: events queue without the player 1; the batch carries the player and the session 1; the queue is kept on disk 1 and a sent batch leaves it 1; offline waits double 1; vitals and role 1" \
  "selftest65: turned off, nothing is kept or queued 1"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
ids=$(text | grep -B2 -xF "selftest65: one machine is one player 1; the id is kept 1" | head -2)
if [ "$(printf '%s\n' "$ids" | grep -cxE 'telemetry: player m-[0-9a-f]{32}')" -ne 2 ] ||
  [ "$(printf '%s\n' "$ids" | sort -u | wc -l)" -ne 1 ]; then
  bad "test 65 did not print two identical \"telemetry: player m-<32 hex digits>\" lines before its first line"
fi

# Tests 39 and 59: survey gear and the three finds; the
# party's jobs, the pier head, and none of test 59's failure lines.
for word in morels "shed antlers" "lake agates"; do
  if ! text | grep -qE "^selftest39: Survey [0-9]+: .* pays for $word -> found by its own action [1-9][0-9]* of 60, by any other 0; "; then
    bad "no \"selftest39: ... pays for $word\" line found by its own action only"
  fi
done
for line in \
  "selftest59: the pier head - 4 posts, 4 on a walkable deck; 4 berths afloat, 0 too close" \
  "selftest59: a party job offered on party standing 1, a personal one held back 1; another's fish counted 1; turned in pays \$46, party 32, you 6 - 1"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
if text | grep -qE '^selftest59: (a job has the wrong scope|an old trip.s party standing|this player has no boat|Halvo.s boat is not named|another player.s boat was taken|[0-9]+ vehicles once the party left)'; then
  bad "failure lines of test 59: $(text | grep -E '^selftest59: (a job has|an old trip|this player|Halvo.s boat is not|another player|[0-9]+ vehicles once)' | tr '\n' '|')"
fi

# Tests 22 and 23 (a year of seasons; winter quarters, the fire ban and the sounds): their detail
# lines.
for line in \
  "selftest22: a year of 120 days runs early summer -> high summer -> the turn -> first snow -> deep winter -> early summer" \
  "selftest22: (x100) early summer cold 85 wary 89 forage 55   high summer cold 69 wary 100 forage 139   the turn cold 114 wary 59 forage 100   first snow cold 150 wary 119 forage 44   deep winter cold 200 wary 135 forage 14   " \
  "selftest22: at the turn - wariness at dawn 59, at midday 85 (x100)" \
  "selftest22: the road is shut in deep winter 1, open in high summer 1" \
  "selftest22: 180 contracts generated across a year, 0 of them impossible" \
  "selftest22: a deer seen in two seasons -> 1 kinds, 2 squares, best frame 72, biggest rainbow 44 cm" \
  "selftest22: after a reload - 1 kinds, 2 squares, best frame 72" \
  "selftest23: how far into winter quarters the valley is - early summer 14, deep winter 100 (x100)" \
  "selftest23: a fire ban in deep winter 0, a rut in deep winter 0, a rut at the turn 1" \
  "selftest23: lighting a fire under a ban 0, with the ban lifted 1" \
  "selftest23: fog after a wet night - at six 22, at one 0, after a dry night 0 (x10)" \
  "selftest23: the half hour after a front counts as good light 1" \
  "selftest23: you can name a thing at 70 m, or 210 m behind a scope; a tripod is steady sitting 1, walking 0" \
  "selftest23: cordage holds for 26/10 s, a snare for 0" \
  "selftest23: the far cabin before the crate 0, after it 1 (with a ring outside)" \
  "selftest23: the four sounds nobody recorded are on disk 1"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
quarters=$(text | sed -nE 's/^selftest23: ([0-9]+) ranges walk a mean ([0-9]+) m to winter quarters \([0-9]+ m at the shortest, [0-9]+ at the longest\), dropping a mean -?[0-9]+ m; ([0-9]+) of them end up lower$/\1 \2 \3/p' | head -1)
read -r q_n q_walk q_lower <<<"$quarters"
if [ -z "$quarters" ] || [ "$q_walk" -le 0 ] || [ "$((2 * q_lower))" -lt "$q_n" ]; then
  bad "no \"selftest23: N ranges walk a mean W m to winter quarters ... L of them end up lower\" line (W > 0, L >= N/2)"
fi
turn=$(text | sed -nE 's/^selftest23: ninety days at the turn - an event running on ([0-9]+) of them, kinds seen [0-9]+$/\1/p' | head -1)
if [ -z "$turn" ] || [ "$turn" -lt 1 ] || [ "$turn" -gt 89 ]; then
  bad "no \"selftest23: ninety days at the turn - an event running on <1..89> of them\" line"
fi
if text | grep -qE '^selftest2(2: no reload|3: (no rope or snare recipe|the fire took))'; then
  bad "tests 22 or 23 printed a failure line"
fi

# Tests 62, 63 and 66 (a downed teammate and contested gatherables, a guest's animal copies, party
# step tallies): their always-printed lines, and none of their failure lines.
for line in \
  "selftest62: down not over 1; a hand up leaves 20/35/20/20 1 and the money 1; nobody coming walks you out for half 1" \
  "selftest62: a teammate at the pot makes it busy 1 ('Sarel is working at the pot.')" \
  "selftest62: side progress merges 1; fire watch is a party job 1; a refund puts the pot's recipe back 1; a teammate's legend is taken 1" \
  "selftest63: a copy born with the host's coat and size 1; placed where the host said 1" \
  "selftest63: a teammate's credit for the feed 1; the host's word fills the snare 1; the copy in it can be tagged 1" \
  "selftest66: 5 firewood - 3+1+0 is 0, 3+1+1 is 1; the objective reads 5 of 5 (pooled 5, this player has 3)" \
  "selftest66: 'Buy a compass at the store' - two players of three, the objective reads '2/3', waiting on 'another hiker'"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
for pat in \
  '^selftest62: [1-9][0-9]* contested things; a take marks the patch, the stump and the trunk 1; a teammate.s hold blocks and expires 1$' \
  '^selftest63: leaving gives back the [1-9][0-9]* animals of this player.s own valley 1$' \
  '^selftest66: the Bells from the three signs \(chapter [0-9]+ step [0-9]+\) - two players of three is 0, three is 1$'; do
  text | grep -qE -- "$pat" || bad "no line matching \"$pat\""
done
stray=$(text | grep -E '^selftest6[236]: ' | grep -vE '^selftest6[236]: (down not over |a teammate at the pot |[0-9]+ contested things; |side progress merges |a copy born |a teammate.s credit |leaving gives back |the Bells from |[0-9]+ firewood - |.Buy a compass)' || true)
[ -z "$stray" ] || bad "failure lines of tests 62, 63 and 66: $(printf '%s' "$stray" | tr '\n' '|')"

# Test 60 (the rain step under the ring tarp, a survey's wanted event, the stars job, deep winter):
# its lines, and not its night-front failure line.
for line in \
  "selftest60: the stars job - clear by ten 1, still clear at one 1" \
  "selftest60: deep winter (day 91) - Ada open 1, the store shut 1; impossible dailies 0, impossible contracts 0"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
for pat in \
  '^selftest60: Weather Eye - no front without a tarp 1; with it the rain came in [12] h and the step was met in [1-5] h \(rain hours [1-9][0-9]*/10\)$' \
  '^selftest60: survey [1-9][0-9]* chapter [1-9][0-9]* waits for .+ - it started on the first possible morning 1 \(day [1-9][0-9]*\)$'; do
  text | grep -qE -- "$pat" || bad "no line matching \"$pat\""
done
if text | grep -qxF "selftest60: a front was forced at night"; then
  bad "test 60: a front was forced at night"
fi
# Tests 44 and 45 (the house purse and yard; the home fire, the porch light and the bed): their
# detail lines with every flag 1.
for line in \
  "selftest44: purse -> the ledger 100, a bronze survey banked twice 200, raised to gold 500" \
  "selftest44: bought a chair 1 and a fire ring 1, the purse spent 1, a bench with \$10 refused 1" \
  "selftest44: after a new trip 1 piece stands; after a reload the yard and purse are kept 1" \
  "selftest44: a pre-housing home -> back-paid 400 1, and not again on the next load 1" \
  "selftest44: a read-only home refuses to buy, place or store 1" \
  "selftest45: porch light bought 1, not twice 1, standing by the door 1; bed bought 1; a cold night in it was a warm one 1; kept across a reload 1; a read-only home buys nothing 1"; do
  text | grep -qxF -- "$line" || bad "no line \"$line\""
done
for pat in \
  '^selftest44: [3-8] spots; chair out 1, a taken spot refused 1, fire ring out 1, no second chair to place 1; 2 pieces stand; turned 1; stored the ring 1, 1 left$' \
  '^selftest45: 2 flames; home fire lit at noon 0, at 22:00 1; warm beside it 1, at camp 0; it takes the fire light 1; torch flames at night [0-9]+, by day 0$'; do
  text | grep -qE -- "$pat" || bad "no line matching \"$pat\""
done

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
