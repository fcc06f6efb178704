/*
 * Builds the settlement near the start and runs its vendors' trade. town_build picks the store
 * site, lays out the buildings round it, puts the dock on a shore and adds the outlying pieces;
 * the order matters, since the layout reads town_pos and the outskirts read town_pos and
 * dock_deck. The outskirts also need thing_list and camp_ring filled beforehand. On the trading
 * side, weekly_wanted draws a list from what vendor_buys accepts, and wanted_price_factor turns it
 * into prices for vendor_current.
 */
#include "game/life/town.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/items/eating.h"
#include "game/items/items.h"
#include "game/quests/house.h"
#include "game/life/vehicles.h"
#include "game/quests/quests.h"
#include "game/trip/maps.h"
#include "game/trip/world_step.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/placement.h"
#include "render3d/models/quat.h"
#include "render3d/models/skin.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"

// The position is the vendor number, which also indexes vendor_looks and vendor_stock and selects
// the case in vendor_buys.
std::vector<std::string> vendor_names = {"Ranger Ada", "Mateo (general store)", "June (marina)"};
// Filled in building order, which is vendor 1, 0, 2, and a vendor whose model is missing is left
// out. Do not index it by vendor number.
std::vector<Actor*> vendor_figure_actors;
TownPos town_pos = {0.0f, 0.0f, 0.0f};
DockDeck dock_deck = {0, 0.0f, 0.0f, 0.0f, 0.0f};
DockState dock_state = {0, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f};
TownDock town_dock = {0.0f, 0.0f, 0.0f, 0};
TownRail town_rail = {0.0f, 0.0f, 0.0f};
std::vector<std::vector<int>> vendor_stock;
WantedState wanted_state = {nullptr, nullptr, -1, 1};
int vendor_current = -1;

static const float PI = 3.14159265358979f;
// Returned for points off the dock: so low that it loses to any real ground height in a
// comparison.
static const float OFF_DECK = -100000.0f;
// Vertical limit given to the colliders here, so large that they work as columns without a top or
// bottom.
static const float COLUMN = 16777216.0f;

static float deg(float d) { return d * PI / 180.0f; }

// The map's main water level as the hiker keeps it.
static float town_water() { return hiker_state.water_plane; }

// Height is taken at the centre only, and sink lowers the piece below it. A missing model leaves
// out the collider as well, and radius 0 makes a piece without one. The hiding height is the
// model's top: base 10, ymin -0.2 and height 5 give 14.8.
void town_piece(const char* node, float x, float z, float yaw, float sink, float radius) {
    Model* m = town_model(node);
    if (!m) return;
    Actor* a = actor_new(m);
    const float base = terrain_height(x, z) - sink;
    actor_place(a, x, base, z, yaw);
    // A building hides what stands behind it up to its roof.
    if (radius > 0.0f) collider_hides_to(collider_add(x, z, radius, -COLUMN, COLUMN), base + m->ymin + m->height);
}

// The fixed looks of Ada, Mateo and June.
static const Look vendor_looks[VENDORS] = {
    {1, 4, 0, 0, 8, 2, 1, 0, 6, 3, 0},
    {0, 3, 2, 1, -1, 0, 2, 1, 0, 4, 0},
    {1, 2, 1, 6, -1, 5, 0, 2, 1, 5, 4},
};

// Creates the figure together with the kind 11 thing that carries the vendor number and a
// collider. If the body model is missing, all three are left out. The feet go on the terrain, so
// the point given must be on land.
void vendor_figures(int vendor, float x, float z, float yaw) {
    if (vendor < 0 || vendor >= VENDORS) return;
    looks_init();
    const Look& look = vendor_looks[vendor];
    Model* m = look_model(look.body);
    if (!m) return;
    Actor* a = actor_new(m);
    // A private copy, because the arm pose below would otherwise change the joints of every figure
    // sharing this model.
    if (m->skin) a->skin = skin_clone(m->skin);
    look_apply_to_actor(a, look, nullptr);
    if (a->skin) {
        static const char* const joints[4] = {"upper_arm_l", "upper_arm_r", "forearm_l", "forearm_r"};
        // Euler angles in the order of the joint names. The upper arms differ only in the sign of
        // the third angle, which mirrors left and right.
        const float angles[4][3] = {{q16(0.1), 0.0f, -q16(0.15)},
                                    {q16(0.1), 0.0f, q16(0.15)},
                                    {q16(0.5), 0.0f, 0.0f},
                                    {q16(0.5), 0.0f, 0.0f}};
        for (int j = 0; j < 4; ++j) {
            const int node = skin_joint_index(a->skin, joints[j]);
            // A skeleton without this joint keeps its own pose there; the other joints are still
            // set.
            if (node < 0) continue;
            float q[4];
            quat_from_euler(q, angles[j][0], angles[j][1], angles[j][2]);
            skin_set_joint_quat(a->skin, node, q);
        }
        skin_pose_update(a->skin);
    }
    actor_place(a, x, terrain_height(x, z), z, yaw);
    vendor_figure_actors.push_back(a);
    thing_new(11, "", x, z, yaw, 0.0f, 3.0f, vendor);
    collider_add(x, z, q16(0.4), -COLUMN, COLUMN);
}

// The store site: the flattest dry candidate ahead of the start, ties to the nearer.
static void town_site(float sx, float sz, float yaw) {
    const float fx = std::sin(yaw), fz = std::cos(yaw), water = town_water();
    // If no candidate is dry, x and z stay at the start point and the town is built there.
    float best = 100.0f, x = sx, z = sz;
    // Twelve candidates, from 130 m to 229 m along the start heading. The strict comparison below
    // is what keeps the nearer one on equal slopes.
    for (int d = 130; d <= 229; d += 9) {
        const float px = sx + (float)d * fx, pz = sz + (float)d * fz;
        const float g = ground_slope_factor(px, pz);
        if (g < best && terrain_height(px, pz) > water + 2.0f) {
            best = g;
            x = px;
            z = pz;
        }
    }
    town_pos = TownPos{x, z, yaw};
}

static void town_layout() {
    const float yaw = town_pos.yaw, ox = town_pos.x, oz = town_pos.z;
    // Town axes: a runs sideways and b forward along the heading. With yaw 0, at_x(-16, 0) is 16 m
    // towards negative x and b = 4 adds 4 to z. Negative b lies on the side facing the start.
    const float sx = std::cos(yaw), sz = -std::sin(yaw), fx = std::sin(yaw), fz = std::cos(yaw);
    auto at_x = [&](float a, float b) { return ox + a * sx + b * fx; };
    auto at_z = [&](float a, float b) { return oz + a * sz + b * fz; };
    const float sink = q16(0.05), low = q16(0.02);

    town_piece("store", ox, oz, yaw, sink, q16(4.2));

    // The cabin model, the kind 31 thing and house_place share this position and heading; move
    // them together.
    const float hx = at_x(-16, 0), hz = at_z(-16, 0), hyaw = yaw + q16(0.3);
    town_piece("cabin", hx, hz, hyaw, sink, q16(3.2));
    thing_new(31, "", hx, hz, hyaw, sink, 6.0f, 0);
    house_place(hx, hz, hyaw);

    town_piece("cabin", at_x(15, 4), at_z(15, 4), yaw - q16(0.4), sink, q16(3.2));
    town_piece("board", at_x(-7, -9), at_z(-7, -9), yaw + PI, low, q16(0.5));

    const float rx = at_x(-12, -4), rz = at_z(-12, -4);
    // Radius 0, so the rail does not block the way; the thing made next to it has the reach of
    // 3.4.
    town_piece("hitchrail", rx, rz, yaw, low, 0.0f);
    thing_new(37, "", rx, rz, yaw, low, q16(3.4), 0);
    town_rail = TownRail{rx, rz, yaw};

    // The spot is 5.5 m from the store's centre, outside its 4.2 m collider.
    vendor_figures(1, at_x(0, q16(-5.5)), at_z(0, q16(-5.5)), yaw);
    vendor_figures(0, at_x(q16(-5.4), -9), at_z(q16(-5.4), -9), yaw);
}

// The dock on the nearest shore round the start; the shore distance walked, the heading and the wet flag.
static void town_dock_build(float sx, float sz, float start_yaw) {
    const float water = town_water();
    const float base = start_yaw - deg(38.0f);
    float best_q = 99999.0f, best_p = base;
    int wet = 0;
    float lowest = 1.0e30f;
    for (int j = 0; j < 36; ++j) {
        // Headings fan out from the base in turn: 0, -10, +10, -20, +20 degrees and so on to -180,
        // covering the full circle.
        const float step = (float)((j + 1) / 2) * deg(10.0f);
        const float p = base + ((j & 1) ? -step : step);
        const float sp = std::sin(p), cp = std::cos(p);
        // Each heading is searched only up to the best distance so far, so a later one must be
        // strictly nearer to win and ties stay with the heading closer to the base. Points lie at
        // minus the heading, so the heading itself points from the water back to the start.
        for (int q = 4; q <= 198 && (float)q < best_q; q += 2) {
            const float px = sx - (float)q * sp, pz = sz - (float)q * cp;
            const float h = terrain_height(px, pz);
            // Lowest ground relative to the water among the points sampled, kept for dock_state
            // even when no water is found.
            if (h - water < lowest) lowest = h - water;
            if (h < water - q16(0.3)) {
                best_q = (float)q;
                best_p = p;
                wet = 1;
                break;
            }
        }
        // Water along the base heading is taken at any distance up to 198 m, without trying
        // whether another direction is nearer.
        if (j == 0 && wet) break;
    }
    const float sp = std::sin(best_p), cp = std::cos(best_p);
    // Without water best_q is still 99999, so the fine walk is capped at 200 m.
    const float limit = best_q < 200.0f ? best_q : 200.0f;
    float q = 0.0f;
    // Walks again in quarter metres to find the shoreline, which comes before the 0.3 m deep point
    // that ended the coarse search.
    for (; q < limit; q += 0.25f)
        if (terrain_height(sx - q * sp, sz - q * cp) < water + q16(0.05)) break;
    // The gangway foot is half a metre before the shoreline and the dock origin 2 m beyond it:
    // with q = 40 they lie 39.5 m and 42 m from the start.
    const float foot_x = sx - (q - 0.5f) * sp, foot_z = sz - (q - 0.5f) * cp;
    const float dx = sx - (q + 2.0f) * sp, dz = sz - (q + 2.0f) * cp;
    dock_deck = DockDeck{1, dx, dz, water + q16(0.02), best_p};
    dock_state = DockState{wet, lowest, 1, dx, dz, water + q16(0.02), best_p};
    printf("town: dock at %d,%d heading %d, gangway foot %d m from camp, wet %d\n", (int)dx, (int)dz,
           (int)(best_p * q16(57.2957)), (int)q, wet);

    const char* nodes[2] = {"dock", "pierhead"};
    for (const char* n : nodes) {
        Model* m = town_model(n);
        if (m) actor_place(actor_new(m), dx, dock_deck.ref, dz, best_p);
    }
    // Stands 2 m to the side of the gangway foot, turned half round from the dock heading.
    vendor_figures(2, foot_x + 2.0f * cp, foot_z - 2.0f * sp, best_p + PI);
    town_dock = TownDock{dx, dz, best_p, 1};
    berth_posts_make();
    vehicle_bring(0, 3, 0);
    vehicle_bring(0, 1, 0);
}

// The far cabin behind the Far Shore sign, the bench by the dock and the stump by the fire ring.
static void town_outskirts() {
    const Thing* sign = nullptr;
    for (const Thing* t : thing_list)
        if (t && t->kind == 6 && t->id == 2 && t->active) {
            sign = t;
            break;
        }
    if (sign) {
        const float y = sign->yaw, sy = std::sin(y), cy = std::cos(y);
        // Stays at the sign's own position if none of the distances behind it has dry, gentle
        // ground.
        float cx = sign->x, cz = sign->z;
        for (int d = 18; d <= 62; d += 4) {
            const float px = sign->x - (float)d * sy, pz = sign->z - (float)d * cy;
            if (terrain_height(px, pz) > water_level_at(px, pz) + q16(0.9) && ground_slope_factor(px, pz) < q16(0.4)) {
                cx = px;
                cz = pz;
                break;
            }
        }
        const Thing* cabin = thing_new(17, "cabin", cx, cz, y + PI, q16(0.05), 6.0f, 0);
        const int c = collider_add(cx, cz, q16(3.2), -COLUMN, COLUMN);
        // The roof height comes from the model, so it can be set only when the cabin has an actor;
        // the collider is there either way.
        if (cabin->actor) collider_hides_to(c, cabin->y + cabin->actor->model->ymin + cabin->actor->model->height);
    }

    const float p = dock_deck.heading, sp = std::sin(p), cp = std::cos(p);
    // Four metres to the side of the dock origin. The bench is left out when the ground there is
    // less than 0.9 m above the water.
    const float bx = dock_deck.x + 4.0f * cp, bz = dock_deck.z - 4.0f * sp;
    if (terrain_height(bx, bz) > water_level_at(bx, bz) + q16(0.9)) {
        // The last two arguments are a point 30 m farther out in the direction the dock runs.
        thing_new_seat("bench", bx, bz, p + deg(90.0f), q16(0.04), bx - 30.0f * sp, bz - 30.0f * cp);
        collider_add(bx, bz, q16(0.7), -COLUMN, COLUMN);
    }

    const float r = camp_ring.yaw - deg(18.0f);
    const float kx = camp_ring.x + q16(7.5) * -std::sin(r), kz = camp_ring.z + q16(7.5) * -std::cos(r);
    thing_new(10, "log", kx, kz, town_pos.yaw + q16(1.2), q16(0.06), q16(2.2), 0);
    collider_add(kx, kz, q16(0.5), -COLUMN, COLUMN);
}

void town_build(float start_x, float start_z, float start_yaw) {
    // Forgets the figures of the previous town before new ones are added.
    vendor_figure_actors.clear();
    town_site(start_x, start_z, start_yaw);
    town_layout();
    town_dock_build(start_x, start_z, start_yaw);
    town_outskirts();
}

float dock_deck_height(float x, float z) {
    if (!dock_deck.built) return OFF_DECK;
    const float p = dock_deck.heading, sp = std::sin(p), cp = std::cos(p);
    const float dx = x - dock_deck.x, dz = z - dock_deck.z;
    // Turns the point into dock axes: along grows outwards from the shore, side runs across. The
    // origin is 2 m beyond the shoreline, so along = -2 is where the gangway begins.
    const float along = -(dx * sp + dz * cp), side = dx * cp - dz * sp;
    const float top = dock_deck.ref + q16(0.58);
    // The cross piece at the outer end, 8.8 m wide; the walkway handled below is only 1.6 m wide.
    if (along >= q16(4.72) && along <= q16(6.32) && std::fabs(side) <= q16(4.4)) return top;
    if (std::fabs(side) <= q16(0.8) && along >= -2.0f && along <= q16(4.72)) {
        if (along >= q16(0.28)) return top;
        // The gangway's slope. It starts 0.05 above ref at along = -2 and reaches 0.05 + 2.28 *
        // 0.2325 = 0.58 at 0.28, level with the deck. Change one of these numbers and a step
        // appears at the joint.
        return dock_deck.ref + q16(0.05) + (along + 2.0f) * q16(0.2325);
    }
    return OFF_DECK;
}

// ---- stock and buying ----

void vendor_stock_init() {
    // Each row ends with -1, where vendor_sells stops reading.
    vendor_stock = {{4, 5, 10, 8, 9, -1}, {16, 4, 5, 20, 21, 26, 27, 28, 29, 64, -1}, {7, 12, 3, -1}};
}

int vendor_sells(int vendor, int kind) {
    // The size check makes every vendor sell nothing until vendor_stock_init has run.
    if (vendor < 0 || vendor >= VENDORS || (int)vendor_stock.size() != VENDORS) return 0;
    for (int k : vendor_stock[(size_t)vendor]) {
        if (k < 0) break;
        if (k == kind) return 1;
    }
    return 0;
}

int vendor_buys(int vendor, int kind) {
    if (kind < 0 || kind >= ITEM_KINDS) return 0;
    switch (vendor) {
    case 1:
        switch (kind) {
        case 0: case 1: case 2: case 3: case 7: case 31: case 32: case 33: case 39: case 40: case 60:
            return 1;
        // Refused by name, because the default below would otherwise let its food value decide.
        case 57:
            return 0;
        default:
            return food_value(kind) != 0 ? 1 : 0;
        }
    case 2:
        return kind == 2 || kind == 3 || kind == 6 || kind == 7;
    default:
        return kind == 1 || kind == 60 || kind == 61 || kind == 62;
    }
}

// ---- the weekly wanted list ----

static int wanted_draw() {
    uint32_t s = wanted_state.gen * 1103515245u + 12345u;
    wanted_state.gen = s & 0x7FFFFFFFu;
    // The low eight bits are dropped since they repeat quickly in this kind of generator. Results
    // are kinds 0 to 64, so a higher kind can never be wanted. Week 0 starts from 1013, and its
    // first draw is 62.
    return (int)((wanted_state.gen >> 8) % 65u);
}

// Cheap to call before each read: it returns at once unless the week has changed. The seed depends
// on the week alone, so the list is the same whenever it is asked for. All vendors draw from one
// sequence, so changing what vendor 0 buys also shifts the lists of the others.
void weekly_wanted() {
    WantedState& w = wanted_state;
    if (!w.table) {
        w.table = (int*)std::malloc(sizeof(int) * VENDORS * 3);
        w.overstock = (int*)std::malloc(sizeof(int) * VENDORS);
        // Both arrays or neither: free accepts null, and the reset pointers let the next call try
        // again.
        if (!w.table || !w.overstock) {
            std::free(w.table);
            std::free(w.overstock);
            w.table = w.overstock = nullptr;
            return;
        }
        w.week = -1;
    }
    const int day = clock_day < 1 ? 1 : clock_day;
    // Days 1 to 7 are week 0 and day 8 starts week 1; days below 1 count as day 1.
    const int week = (day - 1) / 7;
    if (week == w.week) return;
    w.gen = (uint32_t)week * 37u + 1013u;
    for (int v = 0; v < VENDORS; ++v) {
        int* slot = w.table + v * 3;
        slot[0] = slot[1] = slot[2] = -1;
        int filled = 0;
        // The limit ends the loop even if a vendor buys fewer than three kinds; unfilled slots
        // stay -1. Refused and repeated kinds also use up a draw.
        for (int n = 0; n < 200 && filled < 3; ++n) {
            const int k = wanted_draw();
            if (!vendor_buys(v, k)) continue;
            bool seen = false;
            for (int i = 0; i < filled; ++i) seen |= slot[i] == k;
            if (!seen) slot[filled++] = k;
        }
        w.overstock[v] = -1;
        for (int n = 0; n < 200; ++n) {
            const int k = wanted_draw();
            // A kind already wanted cannot be overstocked too. Vendor 0 buys just four kinds, so
            // three wanted ones leave a single candidate.
            if (vendor_buys(v, k) && k != slot[0] && k != slot[1] && k != slot[2]) {
                w.overstock[v] = k;
                break;
            }
        }
    }
    w.week = week;
}

int wanted_has(int vendor, int kind) {
    weekly_wanted();
    // Negative kinds are refused because -1 marks an empty slot and would match it.
    if (!wanted_state.table || vendor < 0 || vendor >= VENDORS || kind < 0) return 0;
    const int* slot = wanted_state.table + vendor * 3;
    return slot[0] == kind || slot[1] == kind || slot[2] == kind;
}

int wanted_overstock_is(int vendor, int kind) {
    weekly_wanted();
    if (!wanted_state.overstock || vendor < 0 || vendor >= VENDORS || kind < 0) return 0;
    return wanted_state.overstock[vendor] == kind;
}

// Applies to the vendor in vendor_current, and is 1 when there is none. A price of 10 becomes 15
// for a wanted kind and 6 for an overstocked one.
float wanted_price_factor(int kind) {
    if (vendor_current < 0 || vendor_current >= VENDORS) return 1.0f;
    if (wanted_has(vendor_current, kind)) return q16(1.5);
    if (wanted_overstock_is(vendor_current, kind)) return q16(0.6);
    return 1.0f;
}

std::string wanted_text(int vendor) {
    weekly_wanted();
    std::string out;
    if (wanted_state.table && vendor >= 0 && vendor < VENDORS)
        for (int i = 0; i < 3; ++i) {
            const int k = wanted_state.table[vendor * 3 + i];
            if (k < 0) continue;
            if (!out.empty()) out += ", ";
            out += item_name(k);
        }
    // The fallback also covers a bad vendor number and a table that could not be allocated.
    return out.empty() ? std::string("nothing in particular this week") : out;
}
