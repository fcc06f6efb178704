/*
 * animals_populate sets up a valley: it places the ranges and their spots, spawns the animals,
 * shifts the centres for the season and renews the legends. Animals and spots know their range
 * only by its index in range_list, so the order of that list must hold while they exist. Fixed
 * seeds come before placement and spawning, so adding or reordering random draws changes the
 * resulting valley. range_ring_spot hands its result back in the shared spot_x and spot_z, which
 * have to be read before it is called again.
 */
#include "game/life/ranges.h"

#include <cmath>
#include <cstdio>

#include "game/trip/calendar.h"
#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/life/behaviour.h"
#include "game/life/senses.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/trip/maps.h"
#include "game/trip/world_step.h"
#include "party/players.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/rnd.h"

std::vector<Range*> range_list;
RangeTables range_tables = {};

static const float PI_F = 3.14159265358979f;
static const float range_radii[10] = {150, 220, 260, 110, 80, 90, 120, 220, 420, 20};

void ranges_tables_init() {
    for (int sp = 0; sp < 10; ++sp) {
        range_tables.radius[sp] = range_radii[sp];
        range_tables.count[sp] = map_current ? map_current->ranges[sp] : 0;
    }
}

// Least distance between the start point and a summer centre; ranges_init rejects candidates
// inside it.
float range_start_gap(int sp) {
    switch (sp) {
    case 0: return 120.0f;
    case 1: return 250.0f;
    case 2: return 220.0f;
    default: return 60.0f;
    }
}

Range* range_get(int i) { return i >= 0 && i < (int)range_list.size() ? range_list[(size_t)i] : nullptr; }

float range_distance(const Range* r, float x, float z) {
    // A missing range counts as very far away, so tests for being inside a range fail without a
    // null check by the caller.
    if (!r) return 1e9f;
    const float dx = r->x - x, dz = r->z - z;
    return std::sqrt(dx * dx + dz * dz);
}

// Squared distance, to be compared with squared limits.
static float dist2(float ax, float az, float bx, float bz) {
    const float dx = ax - bx, dz = az - bz;
    return dx * dx + dz * dz;
}

// Forest by the cover image, else by the photograph's dark green.
static bool forest_at(float x, float z) {
    if (cover_image.pixels) return cover_density_sample(x, z, 0) > q16(0.5);
    const int c = ortho_color_at(x, z);
    // Colour 0 counts as no forest; without this test the darkness limit alone would not tell it
    // apart.
    if (c == 0) return false;
    const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    const int hi = r > b ? r : b;
    const int top = hi > g ? hi : g;
    // Green must lead both other channels by more than 2 and the pixel must be dark: (60, 80, 50)
    // is forest, (120, 140, 90) is too bright.
    return g - hi > 2 && top <= 105;
}

// Tests 24 directions at four distances each and keeps the point with the lowest score above
// water. When no point beats the summer centre's height, the winter centre stays there and the
// range does not move with the seasons.
void range_winter_place(Range* r) {
    const float h0 = terrain_height(r->sx, r->sz) - water_level_at(r->sx, r->sz);
    // High ranges search farther: 20 above water gives a reach of 180, tested at 45, 90, 135 and
    // 180. The cap of 520 applies from about 77 up.
    const float e = std::fmin(60.0f + 6.0f * h0, 520.0f);
    r->wx = r->sx;
    r->wz = r->sz;
    float best = h0;
    for (int b = 0; b < 24; ++b) {
        const float a = (float)(b * 15) * PI_F / 180.0f;
        for (int j = 1; j <= 4; ++j) {
            const float d = e * (float)j / 4.0f;
            const float px = r->sx + std::cos(a) * d, pz = r->sz + std::sin(a) * d;
            const float g = terrain_height(px, pz), w = water_level_at(px, pz);
            if (!(g > w + q16(0.9))) continue;
            const float h = g - w;
            if (h < 3.0f || ground_slope_factor(px, pz) > q16(0.6)) continue;
            // Forest counts as 25 lower, so a wooded point at 40 scores 15 and beats an open one
            // at 20.
            const float score = forest_at(px, pz) ? h - 25.0f : h;
            if (score < best) {
                best = score;
                r->wx = px;
                r->wz = pz;
            }
        }
    }
}

// A negative species matches spots of all species.
static bool spot_of_kind_within(int kind, int sp, float x, float z, float d) {
    for (const Thing* t : thing_list)
        if (t && t->kind == kind && (sp < 0 || t->id == sp) && dist2(t->x, t->z, x, z) < d * d) return true;
    return false;
}

static Thing* range_spot_new(int kind, const Range* r, int i, float x, float z) {
    Thing* t = thing_new(kind, "", x, z, 0.0f, 0.0f, 0.0f, r->sp);
    // Ties the spot to its range; animal_range_spot compares this index with the animal's rg.
    t->n = i;
    return t;
}

// ranges_init calls this before the drift, so the spots lie around the summer centre. They stay
// there when the range slides.
void range_spots_place(Range* r, int i) {
    const float radius = r->r;
    // 1. Water spots.
    int water = 0;
    for (int k = 0; k < 60 && water < 2; ++k) {
        const float a = 2.0f * PI_F * rand_unit();
        // The distance is drawn evenly along the radius, not over the area, so candidates crowd
        // towards the centre.
        const float d = rand_unit() * radius;
        const float px = r->x + std::cos(a) * d, pz = r->z + std::sin(a) * d;
        const float above = terrain_height(px, pz) - water_level_at(px, pz);
        // Keeps a narrow band of shore, between 0.2 and 2.5 above the water level.
        if (above > q16(2.5) || above < q16(0.2)) continue;
        // Water spots keep 60 apart across all species and ranges, while feeding spots below keep
        // 50 from those of their own species only.
        if (spot_of_kind_within(25, -1, px, pz, 60.0f)) continue;
        range_spot_new(25, r, i, px, pz);
        ++water;
    }
    // 2. Else the lowest even, dry point as a rest spot.
    if (water == 0) {
        int found = 0;
        float bx = 0.0f, bz = 0.0f, bh = 0.0f;
        for (int k = 0; k < 90; ++k) {
            const float a = 2.0f * PI_F * rand_unit();
            const float d = rand_unit() * q16(0.9) * radius;
            const float px = r->x + std::cos(a) * d, pz = r->z + std::sin(a) * d;
            const float g = terrain_height(px, pz);
            if (ground_slope_factor(px, pz) > q16(0.18) || g < water_level_at(px, pz) + q16(0.5)) continue;
            if (!found || g < bh) {
                found = 1;
                bx = px;
                bz = pz;
                bh = g;
            }
        }
        // The fallback has the same kind as a water spot, so a thirsty animal in a dry range still
        // has a place to go. If no point was level and dry enough, the range gets none.
        if (found) range_spot_new(25, r, i, bx, bz);
    }
    // 3. Feeding spots.
    int feed = 0;
    for (int k = 0; k < 40 && feed < 3; ++k) {
        const float a = 2.0f * PI_F * rand_unit();
        const float d = rand_unit() * q16(0.85) * radius;
        const float px = r->x + std::cos(a) * d, pz = r->z + std::sin(a) * d;
        if (!habitat_ok(species_table.habitat[r->sp], px, pz)) continue;
        if (spot_of_kind_within(26, r->sp, px, pz, 50.0f)) continue;
        range_spot_new(26, r, i, px, pz);
        ++feed;
    }
}

void ranges_init(float cx, float cz) {
    rnd_seed(613);
    ranges_tables_init();
    range_list.clear();
    for (int sp = 0; sp < 10; ++sp) {
        const float radius = range_tables.radius[sp];
        const float gap = range_start_gap(sp);
        for (int k = 0; k < range_tables.count[sp]; ++k) {
            int taken = 0;
            for (int tr = 0; tr < 80 && !taken; ++tr) {
                if (!range_ring_spot(species_table.habitat[sp], cx, cz, 120.0f, 700.0f)) continue;
                const float px = spot_x, pz = spot_z;
                if (dist2(px, pz, cx, cz) < gap * gap) continue;
                bool near = false;
                // Summer centres of one species stay 1.6 radii apart, so a radius of 150 needs
                // 240. Ranges of different species may overlap.
                const float least = q16(1.6) * radius;
                for (const Range* o : range_list)
                    if (o->sp == sp && dist2(px, pz, o->sx, o->sz) < least * least) near = true;
                if (near) continue;
                // All three centres start at the same point; range_winter_place then moves the
                // winter one and ranges_drift the current one.
                Range* r = new Range{sp, px, pz, radius, 0, px, pz, px, pz};
                range_winter_place(r);
                range_list.push_back(r);
                taken = 1;
            }
            // After 80 failed tries the species gets no further ranges, so fewer may exist than
            // the map asks for.
            if (!taken) break;
        }
    }
    for (size_t i = 0; i < range_list.size(); ++i) range_spots_place(range_list[i], (int)i);
    printf("ranges: %d\n", (int)range_list.size());
}

// A failed try is not repeated, so the result can be lower than count.
int range_spawn_in(int i, int count) {
    Range* r = range_get(i);
    if (!r) return 0;
    int made = 0;
    for (int k = 0; k < count; ++k) {
        if (!range_ring_spot(species_table.habitat[r->sp], r->x, r->z, 0.0f, r->r)) continue;
        Animal* a = animal_spawn(r->sp, spot_x, spot_z, 0);
        if (!a) continue;
        a->rg = i;
        ++made;
    }
    return made;
}

int range_animal_count(int i) {
    int n = 0;
    for (const Animal* a : animal_list) n += a->alive && !a->legend && a->rg == i;
    return n;
}

// Legends are marked dead and hidden but stay in animal_list. The second loop catches living ones
// that no slot points to.
static void legends_take_out() {
    Animal** slots[3] = {&legend_state.elk, &legend_state.bear, &legend_state.fox};
    for (Animal** s : slots) {
        if (!*s) continue;
        (*s)->alive = 0;
        if ((*s)->actor) (*s)->actor->visible = 0;
        *s = nullptr;
    }
    for (Animal* a : animal_list) {
        if (!a->legend || !a->alive) continue;
        a->alive = 0;
        if (a->actor) a->actor->visible = 0;
    }
}

void animals_populate(float cx, float cz) {
    ranges_init(cx, cz);
    // A second seed keeps the spawning draws independent of how many draws the placement used up.
    rnd_seed(97);
    if (map_current)
        for (size_t i = 0; i < range_list.size(); ++i) range_spawn_in((int)i, map_current->pop[range_list[i]->sp]);
    // Runs after spawning so that the new animals also pass through animal_home_clamp.
    ranges_drift();
    // The old legends go first, so that legends_daily starts with empty slots.
    legends_take_out();
    legends_daily();
    printf("animals: %d in %d ranges\n", (int)animal_list.size(), (int)range_list.size());
}

void ranges_day_step() {
    ranges_drift();
    legends_take_out();
    legends_daily();
}

// Share of the way from summer centre (0) to winter centre (1); a season outside 0 to 4 takes the
// first entry.
static float season_blend_value(int s) {
    static const float v[5] = {q16(0.15), 0.0f, q16(0.35), q16(0.8), 1.0f};
    return v[s < 0 || s > 4 ? 0 : s];
}

// Looks up to six days ahead and leans towards the next season. Going from 0 to 0.35, six days
// before gives 0.35 * 1/14 = 0.025 and the last day 0.35 * 6/14 = 0.15; the rest comes with the
// change itself.
float ranges_season_blend_on(int day) {
    const int s = cal_season_on(day);
    const float v = season_blend_value(s);
    for (int k = 1; k <= 6; ++k) {
        const int n = cal_season_on(day + k);
        if (n != s) return v + (season_blend_value(n) - v) * (float)(7 - k) / 14.0f;
    }
    return v;
}

float ranges_season_blend() { return ranges_season_blend_on(clock_day); }

void ranges_drift() {
    if (range_list.empty()) return;
    const float b = ranges_season_blend();
    for (Range* r : range_list) {
        // Interpolates from the fixed summer centre and not from the current one, so repeated
        // calls on the same day do not add up.
        r->x = r->sx + (r->wx - r->sx) * b;
        r->z = r->sz + (r->wz - r->sz) * b;
    }
    for (Animal* a : animal_list)
        if (a->rg >= 0) animal_home_clamp(a);
}

// Brings back at most one animal per range and call, so a thinned range fills up gradually.
void ranges_refill() {
    if (!map_current) return;
    int back = 0;
    for (size_t i = 0; i < range_list.size(); ++i) {
        Range* r = range_list[i];
        const int want = map_current->pop[r->sp];
        if (want <= 0 || range_animal_count((int)i) >= want) continue;
        for (int k = 0; k < 12; ++k) {
            if (!range_ring_spot(species_table.habitat[r->sp], r->x, r->z, 0.0f, r->r)) continue;
            // ply_near is compared with a squared limit: animals return at least 200 from the
            // players.
            if (ply_near(spot_x, spot_z) < 200.0f * 200.0f) continue;
            Animal* a = animal_spawn(r->sp, spot_x, spot_z, 0);
            if (a) {
                a->rg = (int)i;
                ++back;
            }
            // One spawn attempt ends the tries for this range, whether or not it succeeded.
            break;
        }
    }
    if (back > 0) printf("animals: %d moved back into their ranges\n", back);
}

void ranges_discover(float x, float z) {
    for (Range* r : range_list)
        if (!r->found && range_distance(r, x, z) < r->r) r->found = 1;
}

Val ranges_found_save() {
    Val arr = json_array();
    for (const Range* r : range_list) json_array_push(arr, json_int(r->found ? 1 : 0));
    return arr;
}

// Flags are matched by position, so the ranges must already be placed in the same order as when
// saved. Surplus entries are ignored, and ranges past the end of the array keep their flag.
void ranges_found_load(const Val& arr) {
    const int n = json_len(arr);
    for (int m = 0; m < n && m < (int)range_list.size(); ++m) range_list[(size_t)m]->found = json_as_int(json_at(arr, m)) != 0;
}

// Species 0 to 2 feed at the nearest active bush within 30 of the spot; other species, or a spot
// without such a bush, get the spot itself back.
Thing* range_bush_near(Animal* a, Thing* spot) {
    if (!a || !spot || a->sp < 0 || a->sp > 2) return spot;
    Thing* best = nullptr;
    float bd = 30.0f * 30.0f;
    for (Thing* t : thing_list) {
        if (!t || t->kind != 5 || !t->active) continue;
        const float d = dist2(t->x, t->z, spot->x, spot->z);
        if (d < bd) {
            bd = d;
            best = t;
        }
    }
    return best ? best : spot;
}

Thing* animal_range_spot(Animal* a, int kind) {
    if (!a) return nullptr;
    // An animal with a range uses only that range's spots, up to 1400 away. One without a range
    // may use its species' spots in any range, but only within 300.
    const float reach = a->rg >= 0 ? 1400.0f : 300.0f;
    Thing* best = nullptr;
    float bd = reach * reach;
    for (Thing* t : thing_list) {
        if (!t || t->kind != kind || !t->active || t->id != a->sp) continue;
        if (a->rg >= 0 && t->n != a->rg) continue;
        const float d = dist2(t->x, t->z, a->x, a->z);
        if (d < bd) {
            bd = d;
            best = t;
        }
    }
    if (kind == 26 && best) best = range_bush_near(a, best);
    return best;
}

std::string range_hint_text(int sp) {
    const Range* best = nullptr;
    float bd = 99999.0f;
    for (const Range* r : range_list) {
        if (r->sp != sp || !r->found) continue;
        const float d = range_distance(r, camp_ring.x, camp_ring.z);
        if (d < bd) {
            bd = d;
            best = r;
        }
    }
    if (!best) return "";
    // The distance runs from camp to the centre of the nearest found range and is cut to whole
    // metres: 349.9 reads 349.
    return std::string(species_name(sp)) + " range about " + std::to_string((int)bd) + " m " +
           compass_word(best->x - camp_ring.x, best->z - camp_ring.z) + " of camp";
}

void legend_fox_lure(float x, float z) {
    if (legend_state.fox) return;
    if (!(clock_hour > 20.0f) && !(clock_hour < 6.0f)) return;
    const float fx = legend_spots.x[2], fz = legend_spots.z[2];
    bool found = false;
    // A lure within 200 of the fox's own spot tries a close ring first. Coordinates of 0, 0 count
    // as no spot.
    if ((fx != 0.0f || fz != 0.0f) && dist2(fx, fz, x, z) < 200.0f * 200.0f)
        found = range_ring_spot(1, x, z, 15.0f, 35.0f) || range_ring_spot(0, x, z, 15.0f, 35.0f);
    // Habitat 1 is tried before 0. The || stops at the first success, so spot_x and spot_z still
    // hold that result when the fox is spawned.
    if (!found) found = range_ring_spot(1, x, z, 40.0f, 90.0f) || range_ring_spot(0, x, z, 30.0f, 80.0f);
    if (!found) return;
    legend_state.fox = animal_spawn(3, spot_x, spot_z, 1);
}
