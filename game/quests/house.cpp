/*
 * Keeps the trailhead house in step with the saved home: photos on the wall, bought yard pieces,
 * two upgrades and the fires that burn there. Each purchase or yard change edits home_state, calls
 * home_save at once and puts the old values back if that fails. Placing, turning, storing and
 * upgrading then call yard_rebuild, which deletes the yard's Things and makes them anew.
 * house_place has to run first, since it lays out the spots the pieces stand on, and yard_forget
 * shuts the yard until it runs again. yard_flames_tick shows and flickers the flames that
 * yard_rebuild made.
 */
#include "game/quests/house.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/campfire.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/hiker/use_dispatch.h"
#include "game/trip/home.h"
#include "game/trip/sleep.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/files.h"
#include "runtime/userdir.h"

YardItems yard_items = {};
HousePos house_pos = {0.0f, 0.0f, 0.0f};
YardSpots yard_spots = {};
YardFlames yard_flames = {};
float yard_flame_clock = 0.0f;
int own_bed_night = 0;
WallTextures wall_textures = {};

static const float PI = 3.14159265358979f;
// These have to match the indices given in yard_items_init, because yard_rebuild and the fire
// tests pick out the two pieces by number.
static const int ITEM_FIRE_RING = 3, ITEM_TORCH_POST = 4;
// "Your <item>", the name and use prompt of a placed piece.
static std::string yard_your_names[YARD_ITEM_COUNT];

// ---- The photo wall

std::string wall_dir() { return user_data_dir() + "/home/wall"; }

std::string wall_photo_path(int n) { return wall_dir() + "/sp" + std::to_string(n) + ".png"; }

static std::string wall_work_path(int n) { return wall_dir() + "/sp" + std::to_string(n) + ".new.png"; }

int wall_photo_store(int slot, int score, const std::string& source_path) {
    HomeState& h = home_state;
    // The unsigned cast turns a negative slot into a huge number, so one comparison rejects both
    // ends. A score of 0 marks an empty slot and therefore cannot be stored.
    if (h.read_only || (unsigned)slot >= (unsigned)WALL_SLOTS || score <= 0 || source_path.empty()) return 0;
    // An equal score does not replace the picture: with 70 on the wall, 70 is turned away and 71
    // goes up.
    if (h.wall_score[slot] >= score) return 0;
    const std::string& source = source_path;
    if (!file_exists(source)) return 0;
    mkdir_p(user_data_dir() + "/home");
    mkdir_p(wall_dir());
    const std::string work = wall_work_path(slot), picture = wall_photo_path(slot);
    file_delete(work);  // a file, else an empty folder
    // The source is first copied beside the picture, so one that cannot be read fails here while
    // the hung picture is still untouched.
    if (!file_copy(source, work)) return 0;
    if (dir_exists(picture)) file_delete(picture);
    const int copied = file_copy(work, picture);
    file_delete(work);
    if (!copied) return 0;
    h.wall_score[slot] = score;
    h.wall_day[slot] = clock_day;
    if ((int)wall_textures.tex.size() == WALL_SLOTS) {
        // The old texture is remembered for release when the new picture loads. A second store
        // before that finds tex at 0 and leaves the remembered one in place.
        if (wall_textures.tex[slot] > 0) wall_textures.replaced[slot] = wall_textures.tex[slot];
        wall_textures.tex[slot] = 0;
    }
    // A picture the home file does not remember is not reported as hung.
    return home_save() ? 1 : 0;
}

int wall_count() {
    int n = 0;
    for (int s = 0; s < WALL_SLOTS; ++s) n += home_state.wall_score[s] > 0;
    return n;
}

const char* trophy_grade_word(int grade) {
    switch (grade) {
    case 2: return "gold";
    case 1: return "silver";
    default: return "bronze";
    }
}

int trophy_grade_colour(int grade) {
    switch (grade) {
    case 2: return 12;
    case 1: return 4;
    default: return 3;
    }
}

// ---- The yard's tables

void yard_item_define(int index, const char* name, const char* key, int price, int seat) {
    if ((unsigned)index >= (unsigned)YARD_ITEM_COUNT) return;
    // Only the pointers for name and key are kept, so both strings must outlive the table; the
    // literals in yard_items_init do.
    yard_items.name[index] = name;
    yard_items.key[index] = key;
    yard_items.price[index] = price;
    yard_items.seat[index] = seat;
    // Built once here so that yard_thing_name can hand out a pointer that stays valid after it
    // returns.
    yard_your_names[index] = std::string("Your ") + name;
}

void yard_items_init() {
    // The index is what home_state.yard_item and owned go by, so reordering the pieces below would
    // change what an already saved home contains.
    if (yard_items.made) return;
    yard_item_define(0, "Camp chair", "chair", 60, 1);
    yard_item_define(1, "Bench", "bench", 90, 1);
    yard_item_define(2, "Crate", "crate", 30, 0);
    yard_item_define(3, "Fire ring", "firering", 120, 0);
    yard_item_define(4, "Torch post", "torch", 50, 0);
    yard_item_define(5, "Radio", "radio", 80, 0);
    yard_item_define(6, "Work bench", "workbench", 110, 0);
    yard_item_define(7, "Flat stone", "flatstone", 20, 0);
    yard_items.made = 1;
}

static bool yard_id(int id) { return id >= YARD_ID_FIRST && id <= YARD_ID_PORCH; }

int yard_item_at(const Thing* t) {
    // Ids 1000 to 1007 map to spots 0 to 7; the porch light's 1008 is no spot and gives -1, as an
    // empty spot does.
    if (!t || !yard_items.made || t->id < YARD_ID_FIRST || t->id >= YARD_ID_PORCH) return -1;
    return home_state.yard_item[t->id - YARD_ID_FIRST];
}

int yard_placed_count(int item) {
    if (!yard_items.made) return 0;
    int n = 0;
    for (int s = 0; s < YARD_SPOTS; ++s) n += home_state.yard_item[s] == item;
    return n;
}

int yard_unplaced_count(int item) {
    if ((unsigned)item >= (unsigned)YARD_ITEM_COUNT) return 0;
    // Placing a piece does not lower owned: with 3 owned and 2 standing in the yard, 1 is left to
    // put out.
    return home_state.owned[item] - yard_placed_count(item);
}

// upgrades holds one bit for each upgrade: a value of 2 means the bed is owned and the porch light
// is not.
int upgrade_owned(int n) { return (unsigned)n < 2u && (home_state.upgrades >> n) & 1; }
const char* upgrade_name(int n) { return n == 0 ? "Porch light" : "A bed in the house"; }
int upgrade_price(int n) { return n == 0 ? 150 : 300; }
const char* upgrade_blurb(int n) {
    return n == 0 ? "a torch by the door, burning every night" : "sleep in your own house: always a warm night";
}

// ---- Where the hiker stands

float house_distance() { return std::hypot(hiker_state.x - house_pos.x, hiker_state.z - house_pos.z); }

// Looks through the things that carry a flame, which yard_rebuild lists in spot order, so with
// several fire rings the one on the lowest spot is used.
Thing* yard_fire_ring() {
    for (Thing* t : yard_flames.things)
        if (t && t->active && t->id >= YARD_ID_FIRST && t->id < YARD_ID_PORCH &&
            home_state.yard_item[t->id - YARD_ID_FIRST] == ITEM_FIRE_RING)
            return t;
    return nullptr;
}

// Tells whether the yard's fire ring burns: after 17:30 or before 7:00, with the hiker less than
// 40 m from the house. Torch posts follow their own hours in yard_flames_tick.
int torch_post_lit() {
    if (!yard_fire_ring()) return 0;
    const bool hours = clock_hour > 17.5f || clock_hour < 7.0f;
    return hours && house_distance() < 40.0f ? 1 : 0;
}

float porch_torch_distance() {
    const Thing* ring = yard_fire_ring();
    if (!ring || !torch_post_lit()) return 1000.0f;
    return std::hypot(hiker_state.x - ring->x, hiker_state.z - ring->z);
}

int yard_fire_near() { return porch_torch_distance() < 3.6f ? 1 : 0; }

const char* yard_thing_name(const Thing* t) {
    if (!t) return "That";
    if (t->id == YARD_ID_PORCH) return "Your porch light";
    const int item = yard_item_at(t);
    if (item < 0 || item >= YARD_ITEM_COUNT) return "That";
    return yard_your_names[item].c_str();
}

// ---- Changes

std::string house_refusal;

// A change the home file could not keep is undone by the caller and refused: said by a toast and on
// the house screen.
static int house_refuse(const char* text) {
    printf("house: %s\n", text);
    // Stays set until house_open clears it; a later change that succeeds does not remove it.
    house_refusal = text;
    toast(text);
    return 0;
}

static const char* const MSG_NOT_BOUGHT = "The home could not be saved, so nothing was bought.";
static const char* const MSG_YARD_KEPT = "The home could not be saved, so the yard stays as it was.";

int yard_buy(int item) {
    // The price table is zero until this has run, so it comes before the purse is compared with a
    // price.
    yard_items_init();
    HomeState& h = home_state;
    if (h.read_only || (unsigned)item >= (unsigned)YARD_ITEM_COUNT || h.purse < yard_items.price[item]) return 0;
    h.purse -= yard_items.price[item];
    h.owned[item] += 1;
    if (!home_save()) {
        h.purse += yard_items.price[item];
        h.owned[item] -= 1;
        return house_refuse(MSG_NOT_BOUGHT);
    }
    return 1;
}

int yard_place(int spot, int item) {
    yard_items_init();
    HomeState& h = home_state;
    // yard_spots.count is 0 until house_place has run, so nothing can be placed in a yard that has
    // not been laid out.
    if ((unsigned)item >= (unsigned)YARD_ITEM_COUNT || spot >= yard_spots.count || h.read_only || spot < 0) return 0;
    if (h.yard_item[spot] != -1 || yard_unplaced_count(item) <= 0) return 0;
    h.yard_item[spot] = item;
    h.yard_turns[spot] = 0;
    if (!home_save()) {
        h.yard_item[spot] = -1;
        return house_refuse(MSG_YARD_KEPT);
    }
    yard_rebuild();
    return 1;
}

// The shared test for turning and storing: the home can be written, the spot was laid out, and a
// piece stands on it.
static bool spot_taken(int spot) {
    return !home_state.read_only && spot >= 0 && spot < yard_spots.count && home_state.yard_item[spot] != -1;
}

int yard_turn(int spot) {
    if (!spot_taken(spot)) return 0;
    const int turns = home_state.yard_turns[spot];
    // A quarter turn a step, wrapping from 3 back to 0.
    home_state.yard_turns[spot] = (turns + 1) % 4;
    if (!home_save()) {
        home_state.yard_turns[spot] = turns;
        return house_refuse(MSG_YARD_KEPT);
    }
    yard_rebuild();
    return 1;
}

int yard_store(int spot) {
    if (!spot_taken(spot)) return 0;
    const int item = home_state.yard_item[spot], turns = home_state.yard_turns[spot];
    // owned is left alone, so the stored piece counts as unplaced again and can be put on another
    // spot.
    home_state.yard_item[spot] = -1;
    home_state.yard_turns[spot] = 0;
    if (!home_save()) {
        home_state.yard_item[spot] = item;
        home_state.yard_turns[spot] = turns;
        return house_refuse(MSG_YARD_KEPT);
    }
    yard_rebuild();
    return 1;
}

int house_upgrade_buy(int n) {
    HomeState& h = home_state;
    if (h.read_only || (unsigned)n > 1u || upgrade_owned(n) || h.purse < upgrade_price(n)) return 0;
    h.purse -= upgrade_price(n);
    h.upgrades |= 1 << n;
    if (!home_save()) {
        h.purse += upgrade_price(n);
        h.upgrades &= ~(1 << n);
        return house_refuse(MSG_NOT_BOUGHT);
    }
    yard_rebuild();
    return 1;
}

int house_bed_sleep() {
    if (!upgrade_owned(1)) return 0;
    // Raised around sleep_now alone and lowered before the result is looked at, so a refused sleep
    // does not leave it set.
    own_bed_night = 1;
    const bool slept = sleep_now();
    own_bed_night = 0;
    if (!slept) return 0;
    // In a party the bed only casts the sleep vote: the night has not been slept yet.
    if (party_mode == 0) toast("You slept in your own bed, in your own house.");
    return 1;
}

// ---- The world's yard

void house_place(float x, float z, float heading) {
    yard_items_init();
    yard_spots.made = 1;
    house_pos = HousePos{x, z, heading};
    yard_spots.count = 0;
    for (int k = 0; k < 2 && yard_spots.count < YARD_SPOTS; ++k) {
        // Two arcs of five points, 5.5 m and 8.3 m out and 28 degrees apart, from 56 degrees one
        // side to 56 the other. With heading 0 the middle point of the first arc is (x, z - 5.5).
        const float r = 5.5f + 2.8f * (float)k;
        for (int i = 0; i < 5 && yard_spots.count < YARD_SPOTS; ++i) {
            const float a = heading + (float)(i - 2) * 28.0f * PI / 180.0f;
            const float cx = x - r * std::sin(a), cz = z - r * std::cos(a);
            // A wet or steep point takes no number. Saved pieces go by spot number, so the piece
            // for spot 3 stands on the fourth point accepted. If all pass, the eight spots are the
            // whole first arc and three of the second.
            if (!dry_ground(cx, cz) || ground_slope_factor(cx, cz) > 0.35f) continue;
            const int s = yard_spots.count++;
            yard_spots.x[s] = cx;
            yard_spots.z[s] = cz;
            yard_spots.heading[s] = a;
        }
    }
    yard_rebuild();
}

// The hand torch stood as a post: twice its size with the stick's foot on the ground, so that its head
// holds the flame 1.15 m up.
static void yard_torch_stand(Thing* t) {
    if (!t || !t->actor) return;
    t->actor->scale = 2.0f;
    actor_place(t->actor, t->x, t->y + 0.4f, t->z, t->yaw);
}

static void yard_flame_add(Thing* t, float height) {
    Model* m = camp_model("flame");
    // Without the flame model the thing is not listed either, so yard_fire_ring cannot find a
    // ring.
    if (!m || !t) return;
    Actor* a = actor_new(m);
    a->cutout = 1;
    a->emissive = 1.8f;
    a->casts = 0;
    a->visible = 0;
    actor_place(a, t->x, t->y + height, t->z, 0.0f);
    // The two lists are parallel: actor i is the flame on thing i, so they have to grow and be
    // cleared together.
    yard_flames.actors.push_back(a);
    yard_flames.things.push_back(t);
}

// Kind and id must both fit before yard_rebuild may delete a Thing, so one of another kind with an
// id in this range is kept.
static bool yard_thing(const Thing* t) { return t && (t->kind == 18 || t->kind == 33) && yard_id(t->id); }

void yard_rebuild() {
    if (!yard_spots.made) return;
    yard_items_init();
    std::vector<Thing*> kept;
    kept.reserve(thing_list.size());
    for (Thing* t : thing_list) {
        if (!yard_thing(t)) {
            kept.push_back(t);
            continue;
        }
        if (t->actor) actor_remove(t->actor);
        // The aim and the held use may still point at this Thing; both are cleared before the
        // delete so that neither is left dangling.
        if (aim_target.thing == t) aim_target.thing = nullptr;
        if (hold_use.thing == t) hold_use.thing = nullptr;
        delete t;
    }
    thing_list = std::move(kept);
    for (Actor* a : yard_flames.actors) actor_remove(a);
    yard_flames.actors.clear();
    // These pointers went stale with the deletes above, so the list is emptied before the new
    // pieces are added.
    yard_flames.things.clear();
    yard_flames.made = 1;

    const HomeState& h = home_state;
    for (int s = 0; s < yard_spots.count; ++s) {
        const int item = h.yard_item[s];
        if (item < 0 || item >= YARD_ITEM_COUNT) continue;
        const float x = yard_spots.x[s], z = yard_spots.z[s];
        const float hd = yard_spots.heading[s] + (float)(h.yard_turns[s] & 3) * PI * 0.5f;
        if (yard_items.seat[item]) {
            Thing* t = thing_new_seat(yard_items.key[item], x, z, hd, 0.02f, x - 2.0f * std::sin(hd),
                                      z - 2.0f * std::cos(hd));
            t->id = YARD_ID_FIRST + s;
            continue;
        }
        Thing* t = thing_new(33, yard_items.key[item], x, z, hd, 0.03f, 2.0f, YARD_ID_FIRST + s);
        if (item == ITEM_TORCH_POST) {
            yard_torch_stand(t);
            yard_flame_add(t, 1.15f);
        }
        if (item == ITEM_FIRE_RING) yard_flame_add(t, 0.02f);
    }
    if (upgrade_owned(0)) {
        const float x = house_pos.x, z = house_pos.z, H = house_pos.heading;
        // The porch torch stands 3.4 m out from the house and 1.6 m to one side: with heading 0
        // that is (x + 1.6, z - 3.4), nearer than the first arc of spots.
        const float px = x - 3.4f * std::sin(H) + 1.6f * std::cos(H), pz = z - 3.4f * std::cos(H) - 1.6f * std::sin(H);
        Thing* t = thing_new(33, "torch", px, pz, H, 0.03f, 2.0f, YARD_ID_PORCH);
        yard_torch_stand(t);
        yard_flame_add(t, 1.15f);
    }
}

void yard_forget() {
    // The lists are dropped without actor_remove, since the actors are already gone. With made at
    // 0, yard_rebuild and yard_flames_tick do nothing until house_place lays the yard out again.
    yard_flames = YardFlames{};
    yard_spots.made = 0;
    yard_spots.count = 0;
}

void yard_flames_tick(float dt) {
    if (!yard_flames.made) return;
    yard_flame_clock += dt;
    const float t = yard_flame_clock;
    const bool night = clock_hour > 19.0f || clock_hour < 6.0f;
    // Two sines of unrelated speed keep the flicker from looking regular; the size stays between
    // 0.84 and 1.16.
    const float f = 1.0f + 0.1f * std::sin(23.0f * t) + 0.06f * std::sin(37.0f * t);
    const int ring_lit = torch_post_lit();
    for (size_t i = 0; i < yard_flames.actors.size() && i < yard_flames.things.size(); ++i) {
        Actor* a = yard_flames.actors[i];
        const Thing* th = yard_flames.things[i];
        if (!a || !th) continue;
        const bool ring = th->id >= YARD_ID_FIRST && th->id < YARD_ID_PORCH &&
                          home_state.yard_item[th->id - YARD_ID_FIRST] == ITEM_FIRE_RING;
        // The ring follows torch_post_lit, while torch posts and the porch light burn from 19:00
        // to 6:00 at any distance.
        const bool lit = ring ? ring_lit != 0 : night;
        if (!lit) {
            a->visible = 0;
            continue;
        }
        a->visible = th->active ? 1 : 0;
        if (!th->active) continue;
        a->scale = f;
        actor_place(a, a->x, a->y, a->z, 0.0f);
    }
    const Thing* ring = yard_fire_ring();
    if (!ring || !ring_lit) return;
    // When another fire is lit and is as near or nearer, its light is left in place; the ring
    // takes the light only when it is strictly closer.
    if (fire_state.lit && porch_torch_distance() >= nearest_fire_distance()) return;
    fire_light_set(ring->x, ring->y + 0.6f, ring->z, 1.0f + 0.18f * std::sin(19.0f * t));
}
