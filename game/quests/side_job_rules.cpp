// The side jobs' rules: the timed checks of the world step, the use key and its prompt, the use of
// the jobs' own things, the photo event and the rechecks.
#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/items/photo_score.h"
#include "game/life/fishing.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/players.h"
#include "party/sidejob_sync.h"
#include "render3d/models/actor.h"
#include "ui/bindings.h"
#include "party/handshake.h"

static constexpr int SJ_BATTERY = 16, SJ_ROPE = 4, SJ_SPINNER = 12, SJ_BOTTLE = 21, SJ_SAMPLE = 22;

// Gives a reference, so callers read and write the slot in place. The slot's meaning depends on
// the job: bits for the rounds (1), the caches (2) and the birds (5), a count for the marmots (8),
// a stage of 0 or 1 for jobs 0, 4 and 9. The index is not checked here.
static int& sj_prog(int job) { return side_job_state.progress[job]; }
static bool sj_taken(int job) { return side_job_state.state[job] == 1; }
// Both ends are excluded, and a must be below b: a range across midnight would be false at every
// hour.
static bool sj_hour_between(float a, float b) { return clock_hour > a && clock_hour < b; }
static std::string sj_key() { return std::string("[") + binding_text(6) + "]"; }
static void sj_toast(const std::string& s) { toast(s.c_str()); }

// One living animal within 100 m whose alert is above 10 is enough to break the calm; species 9 is
// left out of the test. Distances are compared squared, which saves the root.
bool side_job_calm() {
    for (const Animal* a : animal_list) {
        if (!a || !a->alive || a->sp == 9 || a->alert <= 10.0f) continue;
        const float dx = a->x - hiker_state.x, dz = a->z - hiker_state.z;
        if (dx * dx + dz * dz < 100.0f * 100.0f) return false;
    }
    return true;
}

bool rounds_window_open() { return sj_hour_between(5.5f, 9.0f); }
// The low four bits stand for the four markers, so the count is the number of set bits: markers 1,
// 2 and 4 logged give 1011 in binary, and 3.
int rounds_logged() { return __builtin_popcount((unsigned)sj_prog(1) & 15u); }

// Under this survey rule the marmot window moves from 12:00-18:00 to 17:00-22:00. The start, the
// end and the open test all go through here, so the prompt, the count and the evening reset agree.
static bool sj_night_shift() { return survey_state.arc == 1 && survey_state.rule == 6; }
float marmot_window_start() { return sj_night_shift() ? 17.0f : 12.0f; }
float marmot_window_end() { return sj_night_shift() ? 22.0f : 18.0f; }
bool marmot_window_open() { return sj_hour_between(marmot_window_start(), marmot_window_end()); }

// Takes the first bird in list order that is visible, within reach and in the camera's view, not
// the nearest one. Species 6 must be within 25 m, the others within 90 m.
Animal* side_job_bird_near() {
    for (Animal* a : animal_list) {
        if (!a || !a->alive || a->sp < 0 || a->sp >= SPECIES_COUNT || !species_table.bird[a->sp]) continue;
        if (!a->actor || !a->actor->visible) continue;
        const float reach = a->sp == 6 ? 25.0f : 90.0f;
        if (side_job_hiker_dist(a->x, a->z) > reach) continue;
        // The view test gets 60 m more than the reach, so the distance test above stays the one
        // that sets the limit.
        if (!photo_in_view(a->x, a->y, a->z, reach + 60.0f)) continue;
        // Only the first bird counts; one already noted offers nothing.
        return (sj_prog(5) >> a->sp) & 1 ? nullptr : a;
    }
    return nullptr;
}

// Returns an index into animal_list, not a species or an id, because side_marmots remembers the
// counted animals by that index. A marmot already in it is passed over, so the search goes on to
// the next one within 12 m; -1 means none.
int side_job_marmot_near() {
    for (int i = 0; i < (int)animal_list.size(); ++i) {
        const Animal* a = animal_list[i];
        if (!a || !a->alive || a->sp != 4 || !a->actor || !a->actor->visible) continue;
        if (side_job_hiker_dist(a->x, a->z) > 12.0f) continue;
        bool counted = false;
        for (int m : side_marmots) counted = counted || m == i;
        if (!counted) return i;
    }
    return -1;
}

// ---- the world step ----

static void sj_tick_still(float dt) {
    // Progress 1 means the deer has been called, and the waiting is over.
    if (sj_prog(0) != 0) return;
    const bool on_spot = side_job_hiker_dist(side_spot.x, side_spot.z) < 3.0f;
    // Three speed bands follow from this test and the one further down: below 0.05 the time runs,
    // from 0.05 to 0.3 it stands still, above 0.3 it is lost.
    if (on_spot && hiker_state.speed < 0.05f && !hiker_state.jumping && side_job_calm()) {
        side_still += dt;
        if (side_still > 45.0f) {
            // Set before the deer is placed, so the next tick returns at once and no second deer
            // is spawned.
            sj_prog(0) = 1;
            if (range_ring_spot(0, side_spot.x, side_spot.z, 35.0f, 60.0f)) {
                Animal* deer = animal_spawn(0, spot_x, spot_z, 0);
                if (deer) {
                    deer->calm = 999.0f;
                    // The deer is sent to the target Thing that sj_lay_spot puts 10 m beside the
                    // spot, so it comes close to the waiting player.
                    deer->target = side_spot_target;
                    deer->state = 3;
                    side_deer = deer;
                }
            }
            sj_toast("Something moves at the edge of the meadow. Keep still; the camera.");
        }
        return;
    }
    // With nothing gathered there is nothing to lose; this also keeps the toast below from
    // repeating at each step of a walk.
    if (side_still <= 0.0f) return;
    if (hiker_state.speed > 0.3f) {
        side_still = 0.0f;
        sj_toast("You moved. Start again.");
    } else if (!side_job_calm()) {
        // A disturbed animal drains the time at twice the rate it was gained, held at 0: 30
        // seconds of waiting are gone after 15 seconds of alarm.
        side_still = side_still - 2.0f * dt > 0.0f ? side_still - 2.0f * dt : 0.0f;
    }
}

// Outside the window a part-done round is wiped and its markers are shown again for another try.
// With no bit set there is nothing to wipe, and 15 means all four are logged.
static void sj_tick_rounds() {
    if (side_markers.empty()) return;
    const int p = sj_prog(1) & 15;
    if (p == 0 || p == 15 || rounds_window_open()) return;
    sj_prog(1) = 0;
    for (Thing* m : side_markers) thing_show(m);
    sj_toast("Too late in the day for the rounds. Again before nine tomorrow.");
}

// Moves the hiker after the leader once they have been spoken to, poses the figure and ends the
// job near Ada. The walking flag is cleared first and set again only by a step that was really
// made; sidejob_figure_update reads it later.
static void sj_tick_lost_hiker(float dt) {
    if (sj_prog(4) != 1 || !lost_hiker_actor) return;
    const float lx = lost_hiker_leader_x(), lz = lost_hiker_leader_z();
    const float dx = lx - side_hiker.x, dz = lz - side_hiker.z, d = std::sqrt(dx * dx + dz * dz);
    sidejob_figure_walking = 0;
    if (d > 2.8f) {
        // The pace grows with the gap up to 3.4 a second: 6 m behind gives 2.1, and from about 9.7
        // m on the cap holds. Within 2.8 m the hiker stands.
        const float step = fminf(3.4f, 0.35f * d) * dt;
        const float cx = side_hiker.x + dx / d * step, cz = side_hiker.z + dz / d * step;
        if (dry_ground(cx, cz)) {
            side_hiker.x = cx;
            side_hiker.z = cz;
            sidejob_figure_walking = 1;
        }
        side_hiker.phase += step * 5.5f;
    }
    // Beyond 60 m the hiker also closes 2 percent of the gap at each call, 2 m at a gap of 100. No
    // dry ground is asked for here, so water that stopped the steps above can't strand them for
    // good.
    if (d > 60.0f) {
        side_hiker.x += (lx - side_hiker.x) * 0.02f;
        side_hiker.z += (lz - side_hiker.z) * 0.02f;
    }
    // The phase moved with the step already.
    sidejob_figure_pose(sidejob_figure_walking, 0.0f);
    // Ada is the first active Thing of kind 11 with id 0. The job ends within 12 m of her (144
    // squared), and the search stops at her either way.
    for (const Thing* t : thing_list) {
        if (!t || t->kind != 11 || t->id != 0 || !t->active) continue;
        const float ax = t->x - side_hiker.x, az = t->z - side_hiker.z;
        if (ax * ax + az * az < 144.0f) {
            sj_toast("Ada takes the hiker's arm. \"You did right.\"");
            side_job_progress(4);
        }
        break;
    }
}

// A count of 1 to 3 left after the window closes is thrown away with the remembered animals, so
// the next afternoon starts from four free slots.
static void sj_tick_marmots() {
    const int n = sj_prog(8);
    if (n < 1 || n > 3 || clock_hour <= marmot_window_end()) return;
    sj_prog(8) = 0;
    for (int& m : side_marmots) m = -1;
    sj_toast("The marmots went in. Count again tomorrow afternoon.");
}

// Looks at the fire once for each new clock hour, not continuously: a fire that dies and is relit
// between two checks passes. The check at 20 opens the watch, those from 21 to 5 can break it, and
// the one at 6 completes it.
static void sj_tick_fire_watch() {
    const int h = (int)std::floor(clock_hour);
    if (h == side_watch_hour) return;
    side_watch_hour = h;
    const bool lit = fire_state.lit != 0;
    if (h == 20) {
        if (lit) {
            sj_prog(9) = 1;
            sj_toast("Fire watch begins. Keep it alive until six.");
        } else {
            sj_prog(9) = 0;
        }
        return;
    }
    // Without a watch opened at 20 the later hours have nothing to judge, so a fire first lit at
    // 22 doesn't count.
    if (sj_prog(9) != 1) return;
    if ((h >= 21 && h <= 23) || (h >= 0 && h <= 5)) {
        if (!lit) {
            sj_prog(9) = 0;
            sj_toast("The fire went out. The watch starts over tomorrow at 20:00.");
        }
    } else if (h == 6) {
        if (lit)
            side_job_progress(9);
        else
            sj_prog(9) = 0;
    }
}

// Just the jobs with a timed rule do work here; the others advance through the use key, photos or
// the rechecks. A job not in state 1 is left alone.
void side_jobs_tick(int job, float dt) {
    if (job < 0 || job >= SIDE_JOB_SLOTS || !sj_taken(job)) return;
    switch (job) {
    case 0: sj_tick_still(dt); break;
    case 1: sj_tick_rounds(); break;
    case 4: sj_tick_lost_hiker(dt); break;
    case 8: sj_tick_marmots(); break;
    case 9: sj_tick_fire_watch(); break;
    default: break;
    }
}

// ---- the use key ----

static bool sj_bottle_ready() {
    return pack_counts[SJ_BOTTLE] > 0 && fishing_water_ahead() && ride_mode == 0;
}

// Holds the text whose pointer side_job_prompt returns, so that pointer is good until the next
// call.
static std::string sj_prompt_text;

// Tests bird, marmot and bottle in the same order as side_job_use, so the prompt names what the
// key will do. An empty string means no prompt.
const char* side_job_prompt() {
    sj_prompt_text.clear();
    if (sj_taken(5) && side_job_bird_near()) {
        sj_prompt_text = sj_key() + " Identify the bird";
    } else if (sj_taken(8) && marmot_window_open() && side_job_marmot_near() >= 0) {
        sj_prompt_text = sj_key() + " Count the marmot (" + std::to_string(sj_prog(8)) + "/4)";
    } else if (sj_bottle_ready()) {
        if (sj_taken(6) && side_samples.n < 3)
            sj_prompt_text = sj_key() + " Fill a bottle (sample " + std::to_string(side_samples.n) + "/3)";
        else
            sj_prompt_text = sj_key() + " Fill a bottle";
    }
    return sj_prompt_text.c_str();
}

// The bottle becomes a water item before the job is looked at, so filling works without the job
// and a sample taken too near still costs a bottle. Only a place at least 120 m from every noted
// one raises the count.
static void sj_fill_bottle() {
    pack_take(SJ_BOTTLE, 1);
    pack_add(SJ_SAMPLE, 1);
    sound_pickup();
    if (!sj_taken(6) || side_samples.n >= 3) {
        sj_toast("A bottle of lake water.");
        return;
    }
    for (int i = 0; i < side_samples.n; ++i) {
        const float dx = side_samples.x[i] - hiker_state.x, dz = side_samples.z[i] - hiker_state.z;
        if (dx * dx + dz * dz < 120.0f * 120.0f) {
            sj_toast("A bottle of water. Ada wants her samples further apart than this.");
            return;
        }
    }
    // The count is also the index of the next free point, so the position is written before it
    // grows; the return at three keeps it inside the array.
    side_samples.x[side_samples.n] = hiker_state.x;
    side_samples.z[side_samples.n] = hiker_state.z;
    side_samples.n += 1;
    sj_toast("Sample " + std::to_string(side_samples.n) + " of 3.");
    if (side_samples.n == 3) {
        // The job waits in state 3 for the hand-in at the vendor; pay comes there, not at the
        // shore.
        side_job_state.state[6] = 3;
        sj_toast("Three samples. Take them to Ada.");
    }
}

bool side_job_use() {
    if (sj_taken(5)) {
        if (Animal* b = side_job_bird_near()) {
            sj_prog(5) |= 1 << b->sp;
            sound_animal_call(b->sp, hiker_state.x, hiker_state.z);
            sj_toast(std::string("Noted: ") + species_name(b->sp) + ".");
            // 0x1C0 is bits 6, 7 and 8, so species 6, 7 and 8 complete the job in any order.
            // Another bird is noted too but doesn't count towards it.
            if ((sj_prog(5) & 0x1C0) == 0x1C0) side_job_progress(5);
            return true;
        }
    }
    if (sj_taken(8) && marmot_window_open()) {
        const int i = side_job_marmot_near();
        if (i >= 0) {
            const int n = sj_prog(8);
            // The old count is the slot to fill: the third marmot finds n = 2, goes into slot 2
            // and makes the count 3.
            if (n >= 0 && n < 4) side_marmots[n] = i;
            sj_prog(8) = n + 1;
            sound_animal_call(4, hiker_state.x, hiker_state.z);
            sj_toast("Marmot " + std::to_string(n + 1) + " of 4.");
            if (n + 1 > 3) side_job_progress(8);
            return true;
        }
    }
    if (sj_bottle_ready()) {
        sj_fill_bottle();
        return true;
    }
    // False tells the caller that no side job had a use for the key.
    return false;
}

// ---- the jobs' own things ----

// The meadow sign and the first rounds marker are both kind 12 with id 0; the sign alone has reach 4.5.
static bool sj_is_meadow_sign(const Thing* t) { return t->kind == 12 && t->id == 0 && sj_taken(0) && t->reach == 4.5f; }

static std::string sj_thing_prompt_text;

const char* side_job_thing_prompt(const Thing* t) {
    sj_thing_prompt_text.clear();
    if (!t) return "";
    switch (t->kind) {
    case 12:
        // The sign is tested before the markers, since it would otherwise pass as marker 1 when
        // both jobs are under way.
        if (sj_is_meadow_sign(t)) {
            sj_thing_prompt_text = "Stand here and keep still  " + std::to_string((int)side_still) + "/45 s";
        } else if (sj_taken(1) && t->id >= 0 && t->id < 4) {
            if (!rounds_window_open())
                sj_thing_prompt_text = "The rounds are a morning job: 05:30 to 09:00";
            else
                sj_thing_prompt_text = sj_key() + " Log marker " + std::to_string(t->id + 1) + "  (" +
                                 std::to_string(rounds_logged()) + "/4 done)";
        }
        break;
    case 13: sj_thing_prompt_text = sj_key() + " Open the cache"; break;
    case 14:
        sj_thing_prompt_text = sj_prog(4) != 0 ? "The hiker follows you" : sj_key() + " \"Come on, I'll walk you down\"";
        break;
    default: break;
    }
    return sj_thing_prompt_text.c_str();
}

static void sj_open_cache(Thing* t) {
    const int j = t->id;
    // An id outside the three caches stops here, before it is used as a shift count or anything is
    // paid.
    if (j < 0 || j > 2) return;
    thing_hide(t);
    sj_prog(2) |= 1 << j;
    if (inv_room(SJ_BATTERY) > 0) pack_add(SJ_BATTERY, 1);
    money += 25;
    const char* text = "a battery and $25";
    if (j == 1) {
        const int room = inv_room(SJ_ROPE);
        // Adds at most two ropes and never a negative number: room for 5 gives 2, room for 1 gives
        // 1, and -1 gives 0.
        pack_add(SJ_ROPE, room < 2 ? (room > 0 ? room : 0) : 2);
        text = "rope, a battery and $25";
    } else if (j == 2) {
        if (inv_room(SJ_SPINNER) > 0) pack_add(SJ_SPINNER, 1);
        text = "a spinner lure, a battery and $25";
    }
    sound_pickup();
    sj_toast(std::string("The cache: ") + text + ".");
    // 7 is the three cache bits together, whatever the order of opening.
    if (sj_prog(2) == 7) side_job_progress(2);
}

static void sj_log_marker(Thing* t) {
    if (!rounds_window_open()) {
        sj_toast("Ada wants these looked at in the morning: between half five and nine.");
        return;
    }
    const int j = t->id;
    // A marker already logged is ignored, so using it again can't repeat the toast or the
    // completion.
    if (j < 0 || j > 3 || ((sj_prog(1) >> j) & 1)) return;
    sj_prog(1) |= 1 << j;
    thing_hide(t);
    sound_pickup();
    const int n = rounds_logged();
    if (n == 4) {
        sj_toast("All four logged. Mateo will want to hear it.");
        side_job_progress(1);
    } else {
        sj_toast("Marker " + std::to_string(j + 1) + " logged. " + std::to_string(n) + " of 4.");
    }
}

void side_job_thing_use(Thing* t) {
    if (!t) return;
    switch (t->kind) {
    case 12:
        if (sj_is_meadow_sign(t)) return;
        if (sj_taken(1)) sj_log_marker(t);
        break;
    case 13:
        if (t->active) sj_open_cache(t);
        break;
    case 14:
        if (sj_prog(4) != 0) return;
        sj_prog(4) = 1;
        // The one who spoke to the hiker becomes the leader to follow: the own player id in a
        // session, 0 when alone.
        sp_leader = net_in_session() ? net_self_pid : 0;
        sj_toast("\"Thank god. My ankle's gone. Lead on, I'll keep up.\"");
        break;
    default: break;
    }
}

// ---- photos and rechecks ----

void side_job_night_sky_check() {
    if (sj_taken(3)) side_job_progress(3);
}

void side_job_bear_check() {
    if (sj_taken(7) && bear_box_fish > 0) side_job_progress(7);
}

// Bit 0 of the mask serves the deer photo, which counts once the deer has been called; bit 1
// serves the elk photo, which counts between 5:00 and 7:00.
void side_jobs_photo_event(int mask) {
    if ((mask & 1) && sj_taken(0) && sj_prog(0) == 1) side_job_progress(0);
    if ((mask & 2) && sj_taken(10) && sj_hour_between(5.0f, 7.0f)) side_job_progress(10);
}

// Lets earlier deeds count: side_job_take calls this after a job is taken, so a story flag already
// set or a fitting frame already on the roll completes it at once.
void side_jobs_recheck() {
    if (sj_taken(3) && (story_flags >> 6 & 1)) side_job_progress(3);
    if (!sj_taken(10)) return;
    const PhotoRoll& r = photo_roll;
    // The count is held to 0..PHOTO_ROLL_MAX before it bounds the loop over the roll's arrays.
    const int n = r.count < 0 ? 0 : r.count > PHOTO_ROLL_MAX ? PHOTO_ROLL_MAX : r.count;
    for (int p = 0; p < n; ++p)
        if ((r.mask[p] & 2) && r.hour[p] > 5.0f && r.hour[p] < 7.0f) {
            // One fitting frame is enough; the return stops the search at the first.
            side_job_progress(10);
            return;
        }
}
