/*
 * Scatters branches, plants and bushes over the ground, pays them into the pack and brings them
 * back on later days. plants_table_init has to run before gatherables_place, because until then no
 * plant type is valid and no spot suits one. Gathering a plant hides its Thing and stores the day
 * of its return in timer; camp_day_turn shows everything again and then hides the plants whose day
 * has not come. Saves list only what is gone, by id, so they rely on the placing giving the same
 * ids each time.
 */
#include "game/camp/gatherables.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/trip/calendar.h"
#include "game/camp/camp.h"
#include "game/camp/camp_objects.h"
#include "game/camp/camp_layout.h"
#include "game/camp/pitches.h"
#include "game/camp/stations.h"
#include "game/camp/world_things.h"
#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/rng_streams.h"
#include "game/trip/shore_field.h"
#include "game/trip/toast.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/claims.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/players.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/rnd.h"

// The thirteen plant types as parallel arrays.
struct PlantTable {
    int item[PLANT_TYPES];
    float hold[PLANT_TYPES];
    int regrow[PLANT_TYPES];  // days; 0 never comes back
    // The fewest and the most that one gathering gives, both included.
    int ymin[PLANT_TYPES], ymax[PLANT_TYPES];
    std::string node[PLANT_TYPES];
    std::string label[PLANT_TYPES];
    // Stays 0 until the table is filled. Until then the lookups answer with fallbacks such as item
    // -1.
    int made;
};
static PlantTable plant_table;

static const float TWO_PI = 6.28318531f;

void plant_type_set(int type, int item, float hold, int regrow, int ymin, int ymax, const char* node,
                    const char* label) {
    if (type < 0 || type >= PLANT_TYPES) return;
    plant_table.item[type] = item;
    plant_table.hold[type] = hold;
    plant_table.regrow[type] = regrow;
    plant_table.ymin[type] = ymin;
    plant_table.ymax[type] = ymax;
    plant_table.node[type] = node;
    plant_table.label[type] = label;
}

// The numbers are type, item, seconds to hold, days to regrow, then least and most yield. Type 12
// gives 2 to 4 of item 63 after a hold of 1.6 s and is back in 2 days. made is set last, once all
// the rows are in.
void plants_table_init() {
    plant_type_set(0, 30, 0.0f, 2, 1, 3, "strawberry", "Picking strawberries");
    plant_type_set(1, 31, q16(1.2), 2, 1, 2, "mushroom", "Cutting the mushroom");
    plant_type_set(2, 32, 1.5f, 3, 1, 1, "puffball", "Lifting the puffball");
    plant_type_set(3, 33, q16(2.2), 2, 1, 2, "onion", "Digging the onion out");
    plant_type_set(4, 34, 1.0f, 2, 1, 2, "yarrow", "Cutting yarrow");
    plant_type_set(5, 35, 0.0f, 1, 1, 3, "sprucetip", "Picking spruce tips");
    plant_type_set(6, 36, 3.5f, 3, 1, 2, "cattail", "Working the root free");
    plant_type_set(7, 37, 2.0f, 3, 1, 3, "mussel", "Prising the shells off");
    plant_type_set(8, 38, q16(2.6), 2, 1, 2, "willow", "Stripping the bark");
    plant_type_set(9, 39, 0.0f, 0, 1, 1, "flint", "");
    plant_type_set(10, 40, 3.0f, 3, 1, 1, "pitch", "Scraping the pitch off");
    plant_type_set(11, 41, 3.0f, 0, 1, 2, "clay", "Digging clay");
    plant_type_set(12, 63, q16(1.6), 2, 2, 4, "dogbane", "Pulling dogbane stems");
    plant_table.made = 1;
}

static bool plant_type_ok(int type) { return plant_table.made && type >= 0 && type < PLANT_TYPES; }

// An unknown item also gives 0, the strawberry's type, so a 0 does not prove a match.
int plant_type_of_item(int item) {
    for (int t = 0; t < PLANT_TYPES; ++t)
        if (plant_table.made && plant_table.item[t] == item) return t;
    return 0;
}

int plant_item(int type) { return plant_type_ok(type) ? plant_table.item[type] : -1; }
int plant_regrow_days(int type) { return plant_type_ok(type) ? plant_table.regrow[type] : 0; }
float plant_hold_seconds(int type) { return plant_type_ok(type) ? plant_table.hold[type] : 0.0f; }
const char* plant_hold_label(int type) { return plant_type_ok(type) ? plant_table.label[type].c_str() : "Working"; }
const char* plant_node(int type) { return plant_type_ok(type) ? plant_table.node[type].c_str() : ""; }

// The aerial image's colour test of forest floor: green above red and blue, and dark.
static bool ortho_forest_colour(int c) {
    if (c == 0) return false;
    const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    const int rb = r > b ? r : b, top = g > rb ? g : rb;
    // A colour of (40, 60, 35) passes: 60 is above 40 + 2 and below 106. (90, 120, 80) is green
    // enough but too bright.
    return g > rb + 2 && top < 106;
}

// The cover image decides whenever it is loaded; the aerial colour is only the fallback.
bool ground_forest_floor(float x, float z) {
    if (cover_image.pixels) return cover_density_sample(x, z, 0) > 0.5f;
    return ortho_forest_colour(ortho_color_at(x, z));
}

// Open ground for a bush: cover not above half, else no aerial colour, not green enough, or bright.
static bool ground_open(float x, float z) {
    if (cover_image.pixels) return !(cover_density_sample(x, z, 0) > 0.5f);
    const int c = ortho_color_at(x, z);
    // No colour counts as open here, while ortho_forest_colour says it is not forest, so the two
    // tests agree.
    if (c == 0) return true;
    const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    const int rb = r > b ? r : b, top = g > rb ? g : rb;
    return !(g > rb + 2) || top > 105;
}

// The rules go by item and not by type, and a type that is not valid gives item -1 and so no spot.
// Camp ground is ruled out for every plant.
bool plant_spot_ok(int type, float x, float z) {
    if (camp_contains(x, z, 1.0f)) return false;
    const int item = plant_item(type);
    const float g = terrain_height(x, z), w = water_level_at(x, z);
    // These two grow under water, so they are settled before the dry-land test below would reject
    // them. With water at 10 and ground at 7 the depth is 3, which suits item 37 (2 to 4) but not
    // item 36 (0.3 to 1.3).
    if (item == 37 || item == 36) {
        const float depth = w - g, shore = shore_distance(x, z);
        if (item == 37) return depth > 2.0f && depth < 4.0f && shore < 140.0f;
        return depth > q16(0.3) && depth < q16(1.3) && shore < 90.0f;
    }
    // Land plants need ground at least 0.9 above the water. Together with the upper limits below
    // this makes bands: items 33 and 38 grow from 0.9 to 12 above it, item 41 from 0.9 to 3.
    if (g < w + q16(0.9)) return false;
    const float s = ground_slope_factor(x, z);
    switch (item) {
    case 30: case 32: case 34: return s < q16(0.4) && !ground_forest_floor(x, z);
    case 63: return s < q16(0.45) && !ground_forest_floor(x, z);
    case 31: case 40: return s < 0.5f && ground_forest_floor(x, z);
    case 33: case 38: return g < w + 12.0f && s < q16(0.45);
    case 35: return ground_forest_floor(x, z);
    case 39: return s > q16(0.35) && !ground_forest_floor(x, z);
    case 41: return g < w + 3.0f && s < q16(0.3);
    default: return false;
    }
}

Thing* plant_new(int type, float x, float z) {
    if (!plant_type_ok(type)) return nullptr;
    // Dogbane counts separately, so the number of dogbane plants never shifts the ids of the
    // others.
    int& counter = type == 12 ? gatherable_ids.dogbane : gatherable_ids.plant;
    const int id = counter++;
    const float yaw = seed_unit() * TWO_PI;
    Thing* t = thing_new(23, plant_table.node[type].c_str(), x, z, yaw, q16(0.02), 2.0f, id);
    // For a plant, used holds its type for good. The timer is 0 until the plant is first gathered,
    // then the day it comes back.
    t->used = type;
    t->timer = 0.0f;
    return t;
}

// collider_out is shared and holds the result of the overlap test just made, so it must be read
// before another test runs.
static void push_out(float* x, float* z, float radius) {
    if (collider_overlap(*x, *z, radius, -COLLIDER_COLUMN, COLLIDER_COLUMN)) {
        *x = collider_out[0];
        *z = collider_out[1];
    }
}

// Rows go up to 7, and 7 * 17 = 119 is less than 131, so no two of the 64 cells share a seed. Row
// 2, column 3 gives 393 + 34 + 7919 = 8346.
uint32_t gatherables_cell_seed(int row, int col) { return (uint32_t)(col * 131 + row * 17 + 7919); }

// Covers a square of 880 m around (a, b) in 8 by 8 cells of 110 m. The generator is set afresh for
// each cell, so the draws in one cell do not affect those in the next. Within a cell, one draw
// more or less changes everything after it, and a changed number of finds shifts the later ids
// that saves refer to.
void gatherables_place(float a, float b) {
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            const float t = a - 440.0f + 110.0f * (float)j, u = b - 440.0f + 110.0f * (float)i;
            rnd_state = gatherables_cell_seed(i, j);
            // A branch, mostly on forest floor.
            if (seed_unit() < q16(0.8)) {
                // Eight tries at a spot; when all fail, the cell simply has no branch. The passes
                // below work the same way.
                for (int k = 0; k < 8; ++k) {
                    float px = t + 110.0f * seed_unit();
                    float pz = u + 110.0f * seed_unit();
                    if (!dry_ground(px, pz) || ground_slope_factor(px, pz) > 0.5f || camp_contains(px, pz, 1.0f)) continue;
                    // Off the forest floor about one spot in four is kept. The extra number is
                    // drawn only there, because the && stops early on forest floor.
                    if (!ground_forest_floor(px, pz) && !(seed_unit() <= 0.25f)) continue;
                    push_out(&px, &pz, q16(0.6));
                    Thing* br = thing_new(4, "branch", px, pz, seed_unit() * TWO_PI, q16(0.01), q16(1.9),
                                          gatherable_ids.branch);
                    br->timer = 5.0f + seed_unit() * 5.0f;
                    gatherable_ids.branch += 1;
                    break;
                }
            }
            // Three plants of the first eleven types.
            for (int n = 0; n < 3; ++n) {
                // Gives types 0 to 11, which is every type but dogbane; that has its own pass
                // below.
                const int type = rnd_next() % 12;
                for (int k = 0; k < 6; ++k) {
                    float px = t + 110.0f * seed_unit();
                    float pz = u + 110.0f * seed_unit();
                    if (!plant_spot_ok(type, px, pz)) continue;
                    const int item = plant_item(type);
                    // Items 36 and 37 stand in the water and stay exactly where the depth test
                    // accepted them.
                    if (item != 36 && item != 37) push_out(&px, &pz, q16(0.6));
                    plant_new(type, px, pz);
                    break;
                }
            }
            // A bush in the open, and dogbane.
            const float w = seed_unit(), c = seed_unit();
            if (c < q16(0.45)) {
                for (int k = 0; k < 8; ++k) {
                    float px = t + 110.0f * seed_unit();
                    float pz = u + 110.0f * seed_unit();
                    if (!dry_ground(px, pz) || ground_slope_factor(px, pz) > q16(0.45) || !ground_open(px, pz)) continue;
                    push_out(&px, &pz, q16(1.2));
                    thing_new(5, "bush", px, pz, seed_unit() * TWO_PI, q16(0.02), q16(2.2), gatherable_ids.bush);
                    // Bushes are solid, so they need a collider; branches and plants get none.
                    collider_add(px, pz, q16(0.55), -COLLIDER_COLUMN, COLLIDER_COLUMN);
                    gatherable_ids.bush += 1;
                    break;
                }
            }
            // w was drawn before the bush pass, so whether dogbane is tried does not depend on how
            // many draws the bush used.
            if (w < q16(0.7)) {
                for (int k = 0; k < 8; ++k) {
                    float px = t + 110.0f * seed_unit();
                    float pz = u + 110.0f * seed_unit();
                    if (!dry_ground(px, pz) || !plant_spot_ok(12, px, pz)) continue;
                    push_out(&px, &pz, q16(0.6));
                    plant_new(12, px, pz);
                    break;
                }
            }
        }
}

// Gives 1, 2 or 3 pieces. The chances are 60, 30 and 10 percent without a tier, 35, 40 and 25 at
// tier 1, and 15, 35 and 50 above that, or 1.5, 1.9 and 2.35 pieces on average. The tier counts
// only while an item of kind 13 is held.
int firewood_roll() {
    const float r = rng_float();
    const int tier = held_item.kind == 13 ? gear_tiers[3] : 0;
    if (tier <= 0) return r < q16(0.6) ? 1 : r < q16(0.9) ? 2 : 3;
    if (tier == 1) return r < q16(0.35) ? 1 : r < q16(0.75) ? 2 : 3;
    return r < q16(0.15) ? 1 : r < 0.5f ? 2 : 3;
}

void firewood_gather() {
    const int cap = carry_capacity(0);
    if (pack_counts[0] >= cap) {
        toast("You can't carry more wood.");
        return;
    }
    int k = firewood_roll();
    k = survey_firewood_yield(k);
    // The total and the message use what pack_add returns and not the roll, since a nearly full
    // pack may not take it all.
    const int add = pack_add(0, k);
    stat_wood += add;
    trip_wood = pack_counts[0];
    if (rng_float() < 0.5f) {
        pack_add(6, 1);
        toast(("+" + std::to_string(add) + " firewood, and grubs under it").c_str());
    } else {
        toast(("+" + std::to_string(add) + " firewood").c_str());
    }
    survey_token_chance(0, -1);
    sound_pickup();
}

// Food stops at 100, so 80 becomes 100 and not 110. The bush itself is not touched here; hiding it
// is left to the caller.
void berries_pick() {
    needs.food = needs.food + 30.0f > 100.0f ? 100.0f : needs.food + 30.0f;
    pack_add(1, 3);
    berries_picked += 1;
    story_flags |= 1 << 1;
    first_day_mark(2);
    sound_pickup();
    toast("Huckleberries. Sweet and cold. A few for the pack.");
}

void plant_gather(Thing* t) {
    if (!t || !plant_type_ok(t->used)) return;
    const int type = t->used, item = plant_table.item[type];
    // Tested before anything is drawn or hidden, so a full pack leaves the plant standing.
    if (pack_counts[item] >= carry_capacity(item)) {
        toast((std::string("You can't carry more ") + item_name(item) + ".").c_str());
        return;
    }
    int n = plant_table.ymin[type];
    const int span = plant_table.ymax[type] - plant_table.ymin[type];
    // The + 1 makes the most reachable: yields of 1 to 3 have a span of 2, and % 3 adds 0, 1 or 2.
    // A fixed yield draws no random number.
    if (span > 0) n += rng_next(0) % (span + 1);
    const int add = pack_add(item, n);
    thing_hide(t);
    t->timer = plant_regrow_day(t);
    sound_pickup();
    toast(("+" + std::to_string(add) + " " + item_name(item)).c_str());
}

// Returns a day on the calendar and not a number of days; 9999 stands for never.
float plant_regrow_day(const Thing* t) {
    if (!t || !plant_type_ok(t->used)) return 9999.0f;
    const int regrow = plant_table.regrow[t->used];
    if (regrow == 0) return 9999.0f;
    const float f = season_forage_mult() * survey_regrow_factor();
    int d = regrow;
    // A higher factor shortens the wait: 3 days at 1.5 become 2, so a plant picked on day 5 is
    // back on day 7. The result is cut to whole days and held to at least 1, so nothing returns on
    // the day it was picked. A factor of 0 would divide by zero, so the plain number is used.
    if (f > 0.0f) d = (int)((float)regrow / f);
    return (float)((d > 1 ? d : 1) + clock_day);
}

// Says which Things the morning must leave as they are. Showing them all would bring back gear
// that has been packed up, such as the hide or the bear box. camp_reset has the same list of
// kinds, and the two have to be kept in step. Null counts as kept off.
bool thing_kept_off(const Thing* t) {
    if (!t) return true;
    if (t->owner == 0 && (t->kind == 18 || t->kind == 24)) return true;
    if (t->kind == 2 && t->id == 1) return true;
    switch (t->kind) {
    case 7: case 8: case 9: case 12: case 13: case 14: case 15: case 16: case 30: case 32: return true;
    default: return false;
    }
}

void thing_pick_hide(Thing* t) {
    if (!t) return;
    t->active = 0;
    // Only a branch loses its model. A picked bush stays in view but is no longer active.
    if (t->kind == 4 && t->actor) t->actor->visible = 0;
}

// Back in place for a new day: active, shown, and the day's use forgotten (stations and plants keep theirs).
static void thing_refresh(Thing* t) {
    thing_show(t);
    // Clearing used on a plant would turn it into type 0, a strawberry.
    if (t->kind != 19 && t->kind != 20 && t->kind != 21 && t->kind != 23) t->used = 0;
}

void camp_daily_respawn() {
    for (Thing* t : thing_list)
        if (t && !thing_kept_off(t)) thing_refresh(t);
    camp_pitches_rebuild();
}

// The order matters: the Things are hidden while the list is walked, and only then do
// campfire_reset and campobj_forget drop the pointers to them. Everything else is put back as on a
// fresh day.
void camp_reset() {
    for (Thing* t : thing_list) {
        if (!t) continue;
        const bool own_seat = t->owner == 0 && (t->kind == 18 || t->kind == 24);
        const bool second_ring = t->kind == 2 && t->id == 1;
        bool hide = own_seat || second_ring;
        switch (t->kind) {
        case 7: case 8: case 9: case 12: case 13: case 14: case 15: case 16: case 30: case 32: hide = true; break;
        default: break;
        }
        if (hide) thing_hide(t);
        else thing_refresh(t);
    }
    // Parks the box's collider far away and leaves its slot in the table, so bearbox_collider
    // stays valid and bearbox_collider_switch can use it again.
    if (bearbox_collider >= 0 && bearbox_collider < collider_table.count)
        collider_set(bearbox_collider, 1000000.0f, 1000000.0f, collider_table.r[bearbox_collider],
                     collider_table.ymin[bearbox_collider], collider_table.ymax[bearbox_collider]);
    tarp_up = 0;
    campfire_reset();
    stations_clear();
    bear_box_fish = 0;
    hide_pitched = 0;
    campobj_forget();
    camp_pitches_rebuild();
}

// Every third day up to 8 plants move to a new spot. Each one considered has a 12 percent chance
// and gets 8 tries, 20 to 80 m from where it stood, under the same ground rules as the first
// placing.
void plants_spread() {
    if (clock_day % 3 != 0 || party_mode == 2) return;
    // The claim list's places before the move, so the host can tell its guests what moved.
    std::vector<float> kept_x, kept_z;
    if (party_mode == 1) {
        kept_x.resize((size_t)claim_count());
        kept_z.resize(kept_x.size());
        for (size_t i = 0; i < kept_x.size(); ++i) {
            kept_x[i] = claim_list[i]->x;
            kept_z[i] = claim_list[i]->z;
        }
    }
    int moved = 0;
    for (Thing* t : thing_list) {
        if (moved >= 8) break;
        // The timer keeps its day after a plant has grown back, so only plants that were never
        // gathered can move.
        if (!t || t->kind != 23 || !t->active || t->timer > 0.0f) continue;
        if (seed_unit() > q16(0.12)) continue;
        for (int k = 0; k < 8; ++k) {
            const float u = seed_unit() * TWO_PI;
            const float d = 20.0f + 60.0f * seed_unit();
            const float px = t->x + std::cos(u) * d, pz = t->z + std::sin(u) * d;
            if (!plant_spot_ok(t->used, px, pz) || ply_near(px, pz) < 10000.0f) continue;
            thing_move(t, px, pz, t->yaw, q16(0.02));
            moved += 1;
            break;
        }
    }
    if (party_mode == 1 && moved > 0) claim_moved_send(kept_x.data(), kept_z.data());
}

// clock_day must already be the new day. The respawn shows all plants, so those still growing have
// to be hidden after it: with a timer of 7, day 6 hides the plant and day 7 leaves it up. The
// spread comes last because it reads the active flags settled here.
void camp_day_turn() {
    camp_daily_respawn();
    for (Thing* t : thing_list)
        if (t && t->kind == 23 && (float)clock_day < t->timer) thing_hide(t);
    plants_spread();
}

Val plants_to_json() {
    Val arr = json_array();
    for (const Thing* t : thing_list) {
        if (!t || t->kind != 23 || t->active) continue;
        Val e = json_object();
        json_object_set(e, "id", json_int(t->id));
        json_object_set(e, "back", json_from_float(t->timer));
        json_array_push(arr, e);
    }
    return arr;
}

// Needs the plants placed and clock_day loaded first. A plant whose day has already come keeps its
// timer but stays in view.
void plants_from_json(const Val& arr) {
    if (json_tag(arr) != JSON_ARR) return;
    for (int i = 0; i < json_len(arr); ++i) {
        const Val& e = json_at(arr, i);
        if (json_tag(e) != JSON_OBJ) continue;
        const int id = json_get_int(e, "id", -1);
        const float back = json_get_float(e, "back", 0.0f);
        for (Thing* t : thing_list) {
            if (!t || t->kind != 23 || t->id != id) continue;
            t->timer = back;
            if ((float)clock_day < back) thing_hide(t);
        }
    }
}

// No day is stored, since the next camp_daily_respawn brings back every branch and bush.
Val picked_to_json() {
    Val arr = json_array();
    for (const Thing* t : thing_list)
        if (t && (t->kind == 4 || t->kind == 5) && !t->active) json_array_push(arr, json_int(t->id));
    return arr;
}

void picked_from_json(const Val& arr) {
    if (json_tag(arr) != JSON_ARR) return;
    for (int i = 0; i < json_len(arr); ++i) {
        const Val& e = json_at(arr, i);
        if (json_tag(e) != JSON_INT) continue;
        const int id = json_as_int(e);
        // Goes through thing_pick_hide, so a bush picked before the save is in view but inactive,
        // just as it was then.
        for (Thing* t : thing_list)
            if (t && (t->kind == 4 || t->kind == 5) && t->id == id) thing_pick_hide(t);
    }
}
