/*
 * Holds the table of side jobs, carries each job from offer to pay and lays its objects in the
 * world. A job's state is 0 when untaken, 1 under way, 2 done and 3 ready to hand in; what its
 * progress means depends on the job. side_jobs_init must fill the table first. Taking a job picks
 * a seed, and side_job_setup lays the objects from it, so the same seed can rebuild them after a
 * load or for a party. Completion pays the reward, and side_job_cleanup clears what was laid.
 */
#include "game/quests/side_jobs.h"

#include <cmath>
#include <cstdio>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/quests/standing.h"
#include "game/story/story.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/sidejob_sync.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/placement.h"
#include "render3d/models/skin.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "party/players.h"

SideJobTable side_job_table = {};
Actor* lost_hiker_actor = nullptr;
// The seeds from which the objects are laid, one for jobs done alone and one for party jobs. A
// party seed of 0 means none is known yet; sp_leader is the player the lost hiker follows.
int sp_seed = 1, sp_party_seed = 0, sp_leader = 0;
SideSpot side_spot = {0.0f, 0.0f};
// Seconds of stillness gathered on the meadow spot, of the 45 needed.
float side_still = 0.0f;
Animal* side_deer = nullptr;
// An unseen Thing beside the spot that gives the called deer somewhere to walk to.
Thing* side_spot_target = nullptr;
// These vectors point at Things that also stand in thing_list. After a world rebuild the pointers
// can refer to Things no longer in it, which is why sj_hide asks first.
std::vector<Thing*> side_markers;
std::vector<Thing*> side_crates;
int side_cache_signs[3] = {0, 1, 2};
SideHiker side_hiker = {nullptr, nullptr, 0.0f, 0.0f, 0.0f};
SideSamples side_samples = {};
// Indices into animal_list of the marmots counted so far; -1 is a free slot.
int side_marmots[4] = {-1, -1, -1, -1};
// The last hour the fire watch looked at. No clock hour equals -1, so the first tick after a reset
// makes a check.
int side_watch_hour = -1;

static constexpr float SJ_TWO_PI = 6.28318531f;
static constexpr int SJ_FIRE_WATCH = 9;
static constexpr int SJ_WATER_SAMPLE = 22;

static bool sj_index_ok(int job) { return job >= 0 && job < SIDE_JOB_SLOTS; }

// A party guest whose net role is hosting or guest.

// A world rebuild replaces the thing list and frees the actors of the Things it drops: a Thing kept
// here is only touched through its actor while it is still in the list.
static bool sj_in_world(const Thing* t) {
    // Compares pointers alone and reads nothing through t, so it can be asked about a Thing that
    // has left the list.
    if (!t) return false;
    for (const Thing* w : thing_list)
        if (w == t) return true;
    return false;
}

// A Thing still in the world is hidden the usual way. For one that was dropped the actor is
// already freed, so its pointer is cleared and not used.
static void sj_hide(Thing* t) {
    if (!t) return;
    if (sj_in_world(t)) {
        thing_hide(t);
    } else {
        t->active = 0;
        t->actor = nullptr;
    }
}

// ---- the table ----

void side_job_def(int index, int giver, const char* icon, int rep_need, int stage, int money, int rep,
                  const char* title, const char* line, const char* goal) {
    // Rejected before anything is written, since the index goes straight into fixed arrays.
    if (!sj_index_ok(index)) return;
    SideJobTable& t = side_job_table;
    t.giver[index] = giver;
    t.icon[index] = ui_icon_index(icon);
    t.rep_need[index] = rep_need;
    t.stage[index] = stage;
    t.money[index] = money;
    t.rep[index] = rep;
    t.party[index] = 0;
    // The texts are appended while the numbers are stored by index. Jobs must therefore be defined
    // once each, from 0 upwards without gaps, or a title would stand beside another job's pay.
    t.title.push_back(title);
    t.line.push_back(line);
    t.goal.push_back(goal);
    // Defining a job also clears its state, so the table has to be filled before a trip is loaded,
    // not after.
    side_job_state.state[index] = 0;
    side_job_state.progress[index] = 0;
}

// Must follow the definitions, because side_job_def sets the flag to 0. The caches, the lost hiker
// and the fire watch are party jobs: they use the party's standing and seed and are reported or
// announced to the others.
void side_jobs_party_flags() {
    side_job_table.party[2] = 1;
    side_job_table.party[4] = 1;
    side_job_table.party[9] = 1;
}

// One row a job, in index order: giver, icon, reputation needed, chapter, pay, reputation, title, the
// giver's line and the goal.
struct SideJobRow {
    int giver;
    const char* icon;
    int rep_need, stage, money, rep;
    const char* title;
    const char* line;
    const char* goal;
};

// A row's place is the job number used in the switches here, in the timed rules and in saved
// trips. Moving a row or putting one in between would give a job another's rules; a new one
// belongs at the end, within SIDE_JOB_SLOTS.
static const SideJobRow side_job_rows[] = {
    {0, "sneak", 4, 1, 60, 12, "Sit still and wait",
     "Ada: \"The deer come to whoever can hold still. There's a spot on the meadow. Stand on it and "
     "don't move for a minute.\"",
     "Stand on the marked spot without moving for 45 seconds; take a photo of the deer that comes."},
    {1, "race", 6, 1, 80, 8, "The morning rounds",
     "Mateo: \"Ada wants the four trail markers looked at before the day warms up. Walk them, ride them, "
     "row to the far one if you like - but be done by nine.\"",
     "Between 05:30 and 09:00, walk to each of the four markers and press E at it. Any order."},
    {2, "cache", 10, 2, 70, 10, "The old caches",
     "June: \"Trail crews left three caches years back. I wrote down where from the signs. Bring me what's "
     "in them; keep what you like.\"",
     "Find three crates using the directions and distances June gives; open each one."},
    {0, "moon", 12, 2, 50, 10, "Night sky",
     "Ada: \"On a clear night the Overlook has the whole Milky Way. Bring me a frame of it.\"",
     "From the Overlook sign after 22:00 with a clear sky, point the camera straight up and take a photo."},
    {0, "heart", 15, 3, 120, 20, "Lost on the ridge",
     "Radio: a hiker is overdue on the ridge. Ada asks you to find them and walk them down.",
     "Find the hiker in the forest (the radar helps); press E to lead them; bring them to Ada."},
    {0, "bird", 8, 2, 45, 8, "Birdwatch",
     "Ada: \"A jay, a raven and the eagle. Get close enough to tell them apart and note each one.\"",
     "Get within 25 m of a bird you can see and press E to name it; one of each."},
    {0, "bottle", 12, 2, 60, 10, "Water samples",
     "Ada: \"Three samples from three shores, at least a hundred metres apart. Bottles at the store.\"",
     "With bottles in the pack, E at the water's edge fills one; three places 120 m apart; bring them to "
     "Ada."},
    {1, "box", 10, 2, 50, 12, "Bear country",
     "Mateo: \"A bear that likes fish, and campers that keep fish in tents. Buy a box, keep your catch in "
     "it one night.\"",
     "Buy the bear box, place it by the tent, store fish in it and sleep with fish in the box."},
    {0, "paw", 5, 1, 40, 8, "Marmot count",
     "Ada: \"The talus colony. Count four different marmots in one afternoon; they're out in the sun.\"",
     "Between 12:00 and 18:00, press E within 12 m of four different marmots."},
    {1, "fire", 8, 2, 45, 8, "Fire watch",
     "Mateo: \"Keep a fire alive from eight at night to six in the morning. Bring wood; the nights are "
     "long.\"",
     "Have the fire burning at 20:00 and keep it burning until 06:00; a log each hour."},
    {0, "photo", 18, 3, 55, 10, "Elk at first light",
     "Ada: \"The elk come down to the meadow before the sun clears the ridge. Get one on film before "
     "seven.\"",
     "Take a photo of an elk between 5:00 and 7:00."},
};

// The text lists are emptied first, so a second call doesn't append a second set behind the old
// one.
void side_jobs_init() {
    side_job_table.title.clear();
    side_job_table.line.clear();
    side_job_table.goal.clear();
    for (int i = 0; i < (int)(sizeof side_job_rows / sizeof side_job_rows[0]); ++i) {
        const SideJobRow& r = side_job_rows[i];
        side_job_def(i, r.giver, r.icon, r.rep_need, r.stage, r.money, r.rep, r.title, r.line, r.goal);
    }
    side_jobs_party_flags();
}

// Clears the progress of the trip but leaves the table as it is. A load begins with this, so jobs
// missing from the file end up untaken.
void side_jobs_reset() {
    for (int i = 0; i < SIDE_JOB_SLOTS; ++i) side_job_state.state[i] = side_job_state.progress[i] = 0;
    side_job_state.done = 0;
    side_jobs_objects_reset();
}

// A job is on offer when it is untaken, the standing reaches its need and the chapter has come.
// The lost hiker, for example, needs a party standing of 15 and chapter 3.
bool side_job_available(int job) {
    if (!sj_index_ok(job)) return false;
    // This survey rule withdraws the fire watch, however good the standing is.
    if (job == SJ_FIRE_WATCH && survey_state.arc == 1 && survey_state.rule == 3) return false;
    if (side_job_state.state[job] != 0) return false;
    if (standing_get(side_job_table.party[job] ? 1 : 0) < side_job_table.rep_need[job]) return false;
    return story_state.chapter >= side_job_table.stage[job];
}

// The title as the lists show it, with the party mark; messages that add their own mark use
// sj_plain_title.
std::string side_job_title(int job) {
    if (!sj_index_ok(job) || (size_t)job >= side_job_table.title.size()) return "";
    std::string s = side_job_table.title[job];
    if (side_job_table.party[job]) s += " (party)";
    return s;
}

bool side_job_taken(int job) { return sj_index_ok(job) && side_job_state.state[job] == 1; }

// Counts finished and ready jobs as started too, since any state above 0 passes.
bool side_jobs_any_started() {
    for (int i = 0; i < SIDE_JOB_SLOTS; ++i)
        if (side_job_state.state[i] > 0) return true;
    return false;
}

// ---- taking and completing ----

static const std::string& sj_plain_title(int job) {
    // The function returns a reference, so the empty title must outlive the call; hence the
    // static.
    static const std::string none;
    return (size_t)job < side_job_table.title.size() ? side_job_table.title[job] : none;
}

// The order matters: state and progress are set first, then the seed lays the objects, which read
// that progress to see what is already done. The recheck comes last because it may complete the
// job at once.
void side_job_take(int job) {
    if (!sj_index_ok(job)) return;
    if (side_job_table.party[job] && party_guest()) party_task_report(4, job, 0, 0);
    side_job_state.state[job] = 1;
    side_job_state.progress[job] = 0;
    side_job_seed_pick(job);
    toast(("Side quest: " + sj_plain_title(job)).c_str());
    sound_chime();
    side_jobs_recheck();
}

// Completes the job in one call, despite the name; partial steps are counted by the rules
// themselves. A job already in state 2 returns at once, so it can't be paid twice.
void side_job_progress(int job) {
    if (!sj_index_ok(job) || side_job_state.state[job] == 2) return;
    const int party = side_job_table.party[job];
    // A guest doesn't pay or raise the done count for a party job: the completion is reported, the
    // job closed locally and its objects cleared.
    if (party && party_guest()) {
        party_task_report(6, job, 0, 0);
        side_job_state.state[job] = 2;
        side_job_cleanup(job);
        return;
    }
    // Marked done before the pay and the messages, so a call coming back here on the way finds it
    // finished.
    side_job_state.state[job] = 2;
    side_job_state.done += 1;
    const int money_paid = side_job_table.money[job], points = side_job_table.rep[job];
    reward_pay(party, money_paid, points);
    const std::string& title = sj_plain_title(job);
    // The others are sent half the points by whole division, so 20 becomes 10, with the money in
    // full.
    if (party) party_task_announce(money_paid, points / 2, title + " complete (party)   +$" + std::to_string(money_paid));
    story_banner = {title + " complete   +$" + std::to_string(money_paid) + "  " + reward_text(party, points), 5.0f};
    sound_chime();
    side_job_cleanup(job);
    // Saving comes last, so the file holds the done state, the pay and the pack after the cleanup.
    if (autosave_enabled()) trip_save();
}

// ---- the objects ----

float side_job_rand() { return rng_unit(5); }

float side_job_hiker_dist(float x, float z) {
    const float dx = x - hiker_state.x, dz = z - hiker_state.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Makes the sign Thing of kind 12 with id 0 and reach 8; callers change id and reach afterwards.
// Tint values above 1 brighten the model's colour, and a model without an actor stays untinted.
Thing* side_job_sign(float x, float z, float r, float g, float b) {
    Thing* t = thing_new(12, "sign", x, z, 0.0f, q16(0.02), 8.0f, 0);
    if (t->actor && t->actor->tint) {
        t->actor->tint[0] = r;
        t->actor->tint[1] = g;
        t->actor->tint[2] = b;
    }
    return t;
}

// Hides but doesn't forget: the vectors keep their pointers until the next laying clears them.
void side_job_objects_hide(int job) {
    if (job == 2)
        for (Thing* t : side_crates) sj_hide(t);
    if (job == 1)
        for (Thing* t : side_markers) sj_hide(t);
}

void side_job_seed_pick(int job) {
    if (!sj_index_ok(job)) return;
    const int party = side_job_table.party[job];
    // In party_mode 2 no seed is drawn here, because a different one would put the objects
    // elsewhere than for the rest of the party. Until the shared seed is known, the job is taken
    // but nothing is laid.
    if (party && party_mode == 2) {
        if (sp_party_seed != 0) side_job_setup(job);
        return;
    }
    // The 1 added keeps a remainder of 0 from becoming the seed 0, which stands for no party seed.
    const int seed = rng_next(0) % 30000 + 1;
    if (party)
        sp_party_seed = seed;
    else
        sp_seed = seed;
    side_job_setup(job);
}

static void sj_spot_signs_hide();

static void sj_lay_spot() {
    // A second setup moves the spot: the sign of the first one goes.
    sj_spot_signs_hide();
    // Looks for a place 90 to 190 m from the camp, left in spot_x and spot_z. If there is none, a
    // fixed point 60 m along x serves, so the job always has a spot.
    if (range_ring_spot(0, camp_spawn.x, camp_spawn.z, 90.0f, 190.0f))
        side_spot = {spot_x, spot_z};
    else
        side_spot = {camp_spawn.x + 60.0f, camp_spawn.z};
    Thing* sign = side_job_sign(side_spot.x, side_spot.z, 1.0f, 1.6f, 0.6f);
    // This reach tells the meadow sign from the first rounds marker in the rules, which compare it
    // with exactly 4.5; change both together.
    sign->reach = 4.5f;
    // The old target is used again while it is in the world; after a rebuild a new one is made.
    // The move that follows brings a reused one to the new spot.
    if (!sj_in_world(side_spot_target)) side_spot_target = thing_new(12, "", side_spot.x + 10.0f, side_spot.z, 0.0f, 0.0f, 0.0f, 1);
    thing_move(side_spot_target, side_spot.x + 10.0f, side_spot.z, 0.0f, 0.0f);
    side_spot_target->active = 1;
    side_spot_target->reach = 0.0f;
    side_still = 0.0f;
}

// Sets one marker in each of four directions a quarter turn apart, starting from the town's yaw.
// No random draw is used, so the markers stand in the same places on the same ground whatever the
// seed.
static void sj_lay_markers() {
    side_markers.clear();
    const int logged = side_job_state.progress[1];
    for (int j = 0; j < 4; ++j) {
        const float bearing = town_pos.yaw + (float)j * (SJ_TWO_PI / 4.0f);
        float r = 150.0f;
        float x = town_pos.x - std::sin(bearing) * r, z = town_pos.z - std::cos(bearing) * r;
        // On water or steep ground the marker is drawn 9 m nearer to the town, at most 16 times:
        // 150, 141, 132 and so on down to 6 m. The last place is kept even if it fails the test.
        for (int k = 0; k < 16 && !(dry_ground(x, z) && ground_slope_factor(x, z) <= 0.6f); ++k) {
            r -= 9.0f;
            x = town_pos.x - std::sin(bearing) * r;
            z = town_pos.z - std::cos(bearing) * r;
        }
        Thing* m = side_job_sign(x, z, 1.0f, 1.7f, 0.8f);
        m->id = j;
        m->reach = 7.0f;
        // Logged markers are made and then hidden, so the vector keeps four entries and its index
        // still equals the marker's id after a load.
        if ((logged >> j) & 1) thing_hide(m);
        side_markers.push_back(m);
    }
}

static const Thing* sj_trail_sign(int id) {
    for (const Thing* t : thing_list)
        if (t && t->kind == 6 && t->id == id && t->active) return t;
    return nullptr;
}

// Lays each crate 60 to 150 m from its own trail sign, or from the camp if that sign isn't found.
// The places come from the seeded stream, so adding, dropping or reordering a draw moves the
// crates of trips already under way.
static void sj_lay_crates() {
    side_crates.clear();
    const int opened = side_job_state.progress[2];
    for (int j = 0; j < 3; ++j) {
        const Thing* sign = sj_trail_sign(j);
        const float bx = sign ? sign->x : camp_spawn.x, bz = sign ? sign->z : camp_spawn.z;
        side_cache_signs[j] = j;
        float x = bx, z = bz;
        // Up to 30 throws for dry and fairly level ground; if none fits, the last one stands.
        for (int k = 0; k < 30; ++k) {
            const float bearing = side_job_rand() * SJ_TWO_PI;
            const float d = 60.0f + side_job_rand() * 90.0f;
            x = bx + std::cos(bearing) * d;
            z = bz + std::sin(bearing) * d;
            if (dry_ground(x, z) && ground_slope_factor(x, z) < 0.7f) break;
        }
        // A crate that would stand inside a collider is moved to the free position the test leaves
        // in collider_out.
        if (collider_overlap(x, z, 0.8f, -16777216.0f, 16777216.0f)) {
            x = collider_out[0];
            z = collider_out[1];
        }
        const float facing = side_job_rand() * SJ_TWO_PI;
        Thing* c = thing_new(13, "crate", x, z, facing, q16(0.02), 2.4f, j);
        // An opened crate still takes its draws and its place in the vector, so the remaining ones
        // land where they were before.
        if ((opened >> j) & 1) thing_hide(c);
        side_crates.push_back(c);
    }
}

// The lost hiker's dress: body 1, hair 3, top 9, bottom 0, no suit, shoes 0, skin 1, hair colour 0, top
// colour 0, pants colour 2, shoe colour 1.
static const Look sj_hiker_look = {1, 3, 9, 0, -1, 0, 1, 0, 0, 2, 1};

// Tries two kinds of ring spot 240 to 420 m from the camp, then falls back to 300 m along x.
// Figure and Thing are reused if they exist, so laying again moves the hiker and doesn't make a
// second one.
static void sj_lay_hiker() {
    if (range_ring_spot(1, camp_spawn.x, camp_spawn.z, 240.0f, 420.0f) ||
        range_ring_spot(0, camp_spawn.x, camp_spawn.z, 240.0f, 420.0f)) {
        side_hiker.x = spot_x;
        side_hiker.z = spot_z;
    } else {
        side_hiker.x = camp_spawn.x + 300.0f;
        side_hiker.z = camp_spawn.z;
    }
    if (!lost_hiker_actor) {
        looks_init();
        Model* m = look_model(1);
        if (m) {
            lost_hiker_actor = actor_new(m);
            // The hiker gets a copy of the skin, so bending these joints doesn't pose other
            // figures of the same model.
            if (m->skin) side_hiker.skin = skin_clone(m->skin);
            lost_hiker_actor->skin = side_hiker.skin;
            look_apply_to_actor(lost_hiker_actor, sj_hiker_look, nullptr);
        }
    }
    // Kind 14 is what the use key speaks to. After a world rebuild the old Thing is no longer in
    // the list, and a new one is made.
    if (!sj_in_world(side_hiker.thing)) side_hiker.thing = thing_new(14, "", side_hiker.x, side_hiker.z, 0.0f, 0.0f, 3.2f, 0);
    const float y = terrain_height(side_hiker.x, side_hiker.z);
    Thing* t = side_hiker.thing;
    t->active = 1;
    t->x = side_hiker.x;
    t->y = y;
    t->z = side_hiker.z;
    if (lost_hiker_actor) {
        lost_hiker_actor->visible = 1;
        actor_place(lost_hiker_actor, side_hiker.x, y, side_hiker.z, 0.0f);
    }
}

// Lays a job's objects from its seed; used when a job is taken and again after a load. Jobs
// without objects of their own fall through to the default.
void side_job_setup(int job) {
    if (!sj_index_ok(job)) return;
    // The old objects must be hidden now, because the laying clears the vectors and with them the
    // way to find them.
    if (job == 1 || job == 2) side_job_objects_hide(job);
    const int seed = side_job_seed(job);
    // Unsigned: a seed from the host may be any word.
    rng_seed(5, (uint32_t)job * 13u + (uint32_t)seed);
    // The stream was set just above from job and seed, so each job has its own sequence: job 2
    // with seed 100 starts from 126.
    switch (job) {
    case 0: sj_lay_spot(); break;
    case 1: sj_lay_markers(); break;
    case 2: sj_lay_crates(); break;
    case 4: sj_lay_hiker(); break;
    default: break;
    }
}

// Every active meadow sign (kind 12, id 0) standing within 1 m of the spot's x; the first rounds marker
// shares kind and id and is left alone.
static void sj_spot_signs_hide() {
    for (Thing* t : thing_list) {
        if (!t || t->kind != 12 || t->id != 0 || !t->active || std::fabs(t->x - side_spot.x) > 1.0f) continue;
        bool marker = false;
        // Compares by pointer, because a rounds marker near the spot can have the same kind and id
        // as the sign.
        for (const Thing* m : side_markers) marker = marker || m == t;
        if (!marker) thing_hide(t);
    }
}

static void sj_hiker_hide() {
    if (lost_hiker_actor) lost_hiker_actor->visible = 0;
    if (side_hiker.thing) side_hiker.thing->active = 0;
}

// Removes what a finished job leaves behind. The crates need no case, as each is hidden when it is
// opened.
void side_job_cleanup(int job) {
    switch (job) {
    case 0:
        if (side_spot_target) side_spot_target->active = 0;
        sj_spot_signs_hide();
        break;
    case 1:
        for (Thing* t : side_markers) sj_hide(t);
        break;
    case 4: sj_hiker_hide(); break;
    case 6:
        // The three samples are handed over here, as the job is completed. With fewer in the pack
        // none are taken, and the job is still done.
        if (pack_counts[SJ_WATER_SAMPLE] >= 3) pack_take(SJ_WATER_SAMPLE, 3);
        break;
    default: break;
    }
}

// Puts the jobs' working values and objects back to nothing under way. The vectors aren't emptied:
// sj_spot_signs_hide still looks in side_markers, and each laying clears its own.
void side_jobs_objects_reset() {
    side_still = 0.0f;
    side_deer = nullptr;
    side_samples = {};
    side_watch_hour = -1;
    for (int& m : side_marmots) m = -1;
    for (Thing* t : side_markers) sj_hide(t);
    for (Thing* t : side_crates) sj_hide(t);
    sj_spot_signs_hide();
    if (side_spot_target) side_spot_target->active = 0;
    sj_hiker_hide();
}

// ---- the lost hiker's figure ----

void sidejob_figure_pose(int moving, float dt) {
    Actor* a = lost_hiker_actor;
    if (!a) return;
    const float lx = lost_hiker_leader_x(), lz = lost_hiker_leader_z();
    const float x = side_hiker.x, z = side_hiker.z;
    const float y = terrain_height(x, z);
    // The signs are turned because facing 0 looks along negative z: a leader straight ahead that
    // way gives 0, one along positive x gives minus a quarter turn.
    const float facing = std::atan2(-(lx - x), -(lz - z));
    float swing = 0.0f;
    if (moving) {
        side_hiker.phase += dt * 9.0f;
        // The limbs swing up to 0.55 radians either way; a standing hiker keeps swing at 0, which
        // brings arms and legs to rest.
        swing = 0.55f * std::sin(side_hiker.phase);
    }
    if (Skin* s = a->skin) {
        static const char* const joints[4] = {"thigh_l", "thigh_r", "upper_arm_l", "upper_arm_r"};
        // Each arm swings against the leg on its own side, as in walking; the 0.15 holds the arms
        // a little away from the body.
        const float angles[4][3] = {{swing, 0.0f, 0.0f}, {-swing, 0.0f, 0.0f}, {-swing, 0.0f, -0.15f}, {swing, 0.0f, 0.15f}};
        for (int j = 0; j < 4; ++j) {
            const int node = skin_joint_index(s, joints[j]);
            // A model without one of these joints keeps the others moving.
            if (node < 0) continue;
            skin_set_joint_euler(s, node, angles[j][0], angles[j][1], angles[j][2]);
        }
        skin_pose_update(s);
    }
    actor_place(a, x, y, z, facing);
    // The Thing goes with the figure, so the use key finds the hiker where they are seen.
    if (Thing* t = side_hiker.thing) {
        t->x = x;
        t->y = y;
        t->z = z;
    }
}

// Animates the figure between the timed steps. Walking needs both the flag from the last step and
// progress 1, so a hiker not yet spoken to stands still.
void sidejob_figure_update(float dt) {
    if (side_job_state.state[4] != 1) return;
    sidejob_figure_pose(sidejob_figure_walking && side_job_state.progress[4] == 1, dt);
}
