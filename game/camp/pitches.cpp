/*
 * Keeps a fixed table of pitches, each tied to a hiker by pid, and makes the tents and crates in
 * the world match it. camp_pitches_init has to run first: until it sets made, the functions that
 * work on a slot do nothing or return a fallback. Claiming a pitch only writes a pid;
 * camp_pitches_rebuild, which assigning runs itself, then puts up the taken pitches and strikes
 * the free ones. Things and colliders are made once per pitch and later hidden, parked or moved,
 * so a slot's pointers and collider indices are reused.
 */
#include "game/camp/pitches.h"

#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/looks.h"
#include "party/net_role.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/colliders.h"
#include "ui/widgets.h"

CampPitches camp_pitches = {};
TentColour tent_colours[TENT_COLOURS] = {};

// Both coordinates of a struck pitch's colliders, far outside the camp. Parking them keeps the
// indices stored in the slot valid for the next pitching.
static const float PARKED = 1000000.0f;

// The first name doubles as the done flag, so every user of the table can call this first at no
// cost.
void camp_tent_colours_init() {
    if (tent_colours[0].name) return;
    struct Row {
        const char* name;
        // s is the picker swatch, t the linear tint: the swatch made linear and scaled by about
        // 1.445. For example 0.40 is about 0.133 linear, which gives 0.1920. Tints can therefore
        // pass 1, as orange's red does.
        double s[3], t[3];
    } rows[TENT_COLOURS] = {
        {"teal", {0.13, 0.31, 0.36}, {0.0221, 0.1131, 0.1539}},
        {"orange", {0.86, 0.40, 0.10}, {1.0267, 0.1920, 0.0145}},
        {"red", {0.66, 0.13, 0.11}, {0.5680, 0.0221, 0.0168}},
        {"yellow", {0.88, 0.72, 0.16}, {1.0814, 0.6892, 0.0318}},
        {"green", {0.22, 0.40, 0.17}, {0.0573, 0.1920, 0.0354}},
        {"blue", {0.15, 0.30, 0.62}, {0.0283, 0.1058, 0.4947}},
        {"grey", {0.42, 0.42, 0.44}, {0.2129, 0.2129, 0.2350}},
        {"purple", {0.40, 0.22, 0.50}, {0.1920, 0.0573, 0.3093}},
    };
    for (int i = 0; i < TENT_COLOURS; ++i) {
        tent_colours[i].name = rows[i].name;
        for (int c = 0; c < 3; ++c) {
            tent_colours[i].swatch[c] = q16(rows[i].s[c]);
            tent_colours[i].tint[c] = q16(rows[i].t[c]);
        }
    }
}

// Forgets the Things and colliders of all slots without releasing them. The own pitch number
// survives if it is in range, so the local hiker keeps the same place.
void camp_pitches_init() {
    camp_tent_colours_init();
    for (CampPitch& p : camp_pitches.slot) p = {nullptr, nullptr, -1, 0, -1, -1};
    camp_pitches.made = 1;
    if (camp_pitches.own < 0 || camp_pitches.own >= CAMP_PITCHES) camp_pitches.own = 0;
    camp_pitches.slot[camp_pitches.own].pid = 0;
}

// Free slots hold -1, so a pid of -1 would match the first free pitch; pass 0 or a player id.
int camp_pitch_find(int pid) {
    if (!camp_pitches.made) return -1;
    for (int i = 0; i < CAMP_PITCHES; ++i)
        if (camp_pitches.slot[i].pid == pid) return i;
    return -1;
}

// Returns the pitch the pid already has, else claims the lowest free one, else -1 when the table
// is full. It puts up no tent; camp_pitches_rebuild does that.
int camp_pitch_of(int pid) {
    if (!camp_pitches.made) return -1;
    const int have = camp_pitch_find(pid);
    if (have >= 0) return have;
    for (int i = 0; i < CAMP_PITCHES; ++i)
        if (camp_pitches.slot[i].pid < 0) {
            camp_pitches.slot[i].pid = pid;
            return i;
        }
    return -1;
}

void camp_pitch_assign(int pid, int pitch) {
    // The pitch comes from a peer's welcome: anything outside the table is refused.
    if (!camp_pitches.made || pitch < 0 || pitch >= CAMP_PITCHES) return;
    // A pid holds one pitch at a time. If the local hiker moves from pitch 0 to 5, slot 0 becomes
    // free, slot 5 gets pid 0, own becomes 5, and the rebuild strikes the old tent and pitches the
    // new one.
    for (int i = 0; i < CAMP_PITCHES; ++i)
        if (i != pitch && camp_pitches.slot[i].pid == pid) camp_pitches.slot[i].pid = -1;
    camp_pitches.slot[pitch].pid = pid;
    if (pid == 0) camp_pitches.own = pitch;
    camp_pitches_rebuild();
}

void camp_pitch_free(int pid) {
    // The local hiker's pitch is never given up, because own has to go on pointing at a slot with
    // pid 0.
    if (pid == 0) return;
    const int p = camp_pitch_find(pid);
    if (p < 0) return;
    strike_tent_and_crate(p);
    camp_pitches.slot[p].pid = -1;
}

void camp_pitches_rebuild() {
    if (!camp_pitches.made) return;
    // Read before the loop so that the test at the end uses the grid's state on entry, whatever
    // adding colliders does to the flag.
    const int grid_built = collider_table.valid;
    bool changed = false;
    for (int i = 0; i < CAMP_PITCHES; ++i) {
        if (camp_pitches.slot[i].pid < 0) {
            strike_tent_and_crate(i);
        } else {
            // The |= calls the function for each taken pitch; a short-circuiting || would stop
            // pitching after the first change.
            changed |= pitch_tent_and_crate(i);
            camp_tent_tint(i);
        }
    }
    if (changed && grid_built) collider_grid_build();
}

// Changes only the position; radius and height range are written back as they were. An index of
// -1, for a pitch never put up, is ignored.
static void collider_move(int i, float x, float z) {
    if (i < 0 || i >= collider_table.count) return;
    collider_set(i, x, z, collider_table.r[i], collider_table.ymin[i], collider_table.ymax[i]);
}

bool pitch_tent_and_crate(int pitch) {
    if (!camp_pitches.made || pitch < 0 || pitch >= CAMP_PITCHES) return false;
    CampPitch& p = camp_pitches.slot[pitch];
    const float a = camp_pitch_angle(pitch);
    const float tx = camp_tent_x(pitch), tz = camp_tent_z(pitch);
    const float cx = camp_crate_x(pitch), cz = camp_crate_z(pitch);
    if (!p.tent) {
        p.tent = thing_new(1, "tent", tx, tz, a, q16(0.03), q16(2.6), pitch);
        p.crate = thing_new(35, "crate", cx, cz, a, q16(0.02), 2.0f, pitch);
    }
    bool changed = false;
    // The tent's and crate's colliders are added as a pair and their indices kept. Later calls
    // take the other branch: a parked tent collider's x differs from tx, so both come back from
    // PARKED.
    if (p.tent_collider < 0) {
        p.tent_collider = collider_table.count;
        collider_add(tx, tz, q16(1.25), -COLLIDER_COLUMN, COLLIDER_COLUMN);
        p.crate_collider = collider_table.count;
        collider_add(cx, cz, q16(0.45), -COLLIDER_COLUMN, COLLIDER_COLUMN);
        changed = true;
    } else if (p.tent_collider < collider_table.count && collider_table.x[p.tent_collider] != tx) {
        collider_move(p.tent_collider, tx, tz);
        collider_move(p.crate_collider, cx, cz);
        changed = true;
    }
    // A camp that moved carries its Things along.
    if (p.tent->x != tx || p.tent->z != tz) thing_move(p.tent, tx, tz, a, q16(0.03));
    if (p.crate->x != cx || p.crate->z != cz) thing_move(p.crate, cx, cz, a, q16(0.02));
    thing_show(p.tent);
    thing_show(p.crate);
    return changed;
}

// Hides and parks instead of deleting, so that pitch_tent_and_crate can bring the same pair back.
void strike_tent_and_crate(int pitch) {
    if (!camp_pitches.made || pitch < 0 || pitch >= CAMP_PITCHES) return;
    CampPitch& p = camp_pitches.slot[pitch];
    if (!p.tent) return;
    thing_hide(p.tent);
    thing_hide(p.crate);
    collider_move(p.tent_collider, PARKED, PARKED);
    collider_move(p.crate_collider, PARKED, PARKED);
}

// Null before the table is made and also until the own pitch has first been put up.
Thing* camp_own_tent() { return camp_pitches.made ? camp_pitches.slot[camp_pitches.own].tent : nullptr; }

bool camp_tent_standing(int pitch) {
    if (!camp_pitches.made || pitch < 0 || pitch >= CAMP_PITCHES) return false;
    const Thing* t = camp_pitches.slot[pitch].tent;
    return t && t->active;
}

int camp_own_pitch() { return camp_pitches.own; }

// Compares the id alone, not the kind, so the caller has to know already that t belongs to a
// pitch.
bool camp_is_own_pitch_thing(const Thing* t) { return t && t->id == camp_pitches.own; }

int tent_colour_clamp(int index) { return index >= 0 && index < TENT_COLOURS ? index : 0; }

// Has its own name list, in the order of tent_colours, so it works before that table is filled.
const char* tent_colour_name(int index) {
    static const char* const names[TENT_COLOURS] = {"teal", "orange", "red", "yellow", "green", "blue", "grey", "purple"};
    return names[tent_colour_clamp(index)];
}

// The local hiker's colour comes from the current look and a party player's from the player table.
// When the player is not found, the last tint applied stands in.
int camp_pitch_colour(int pitch) {
    if (!camp_pitches.made || pitch < 0 || pitch >= CAMP_PITCHES) return 0;
    const CampPitch& p = camp_pitches.slot[pitch];
    if (p.pid == 0) return current_look.tent;
    if (const int s = ply_find(p.pid); s >= 0) return ply_tent(s);
    return p.colour;
}

void actor_tint_fly(Actor* a, int colour) {
    if (!a) return;
    camp_tent_colours_init();
    const float* t = tent_colours[tent_colour_clamp(colour)].tint;
    actor_tint_mesh(a, "camp_fly", t[0], t[1], t[2]);
}

void camp_tent_tint(int pitch) {
    if (!camp_pitches.made || pitch < 0 || pitch >= CAMP_PITCHES) return;
    CampPitch& p = camp_pitches.slot[pitch];
    if (!p.tent) return;
    // Stored already clamped, since camp_pitch_colour falls back on it.
    p.colour = tent_colour_clamp(camp_pitch_colour(pitch));
    actor_tint_fly(p.tent->actor, p.colour);
}

void camp_tents_retint() {
    for (int i = 0; i < CAMP_PITCHES; ++i)
        if (camp_pitches.slot[i].pid >= 0) camp_tent_tint(i);
}

const char* camp_pitch_name(int pitch) {
    if (!camp_pitches.made || pitch < 0 || pitch >= CAMP_PITCHES) return "another hiker";
    const int s = ply_find(camp_pitches.slot[pitch].pid);
    return s >= 0 && ply_name(s)[0] ? ply_name(s) : "another hiker";
}

int tent_colour_row(int x, int y, int current) {
    camp_tent_colours_init();
    float colours[TENT_COLOURS * 3];
    for (int i = 0; i < TENT_COLOURS; ++i)
        for (int c = 0; c < 3; ++c) colours[i * 3 + c] = tent_colours[i].swatch[c];
    const int was = tent_colour_clamp(current);
    const int pick = tent_colour_clamp(ui_swatch_row(x, y, "Tent colour", was, TENT_COLOURS, colours, false));
    if (pick != was) {
        // The look has to change before the re-tint, which reads the colour back through
        // camp_pitch_colour.
        current_look.tent = pick;
        camp_tent_tint(camp_pitches.own);
    }
    return pick;
}
