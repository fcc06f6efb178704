/*
 * Holds the wildlife's species values, creates animals and picks ground for them. species_init
 * rewrites the table and empties the animal list before a valley is populated. animal_spawn draws
 * the random traits and hands them to animal_new, which gets the shared model from species_model,
 * builds the record with its actor and appends it to animal_list. range_ring_spot tries random
 * points against habitat_ok and leaves its result in the globals spot_x and spot_z.
 */
#include "game/life/species.h"

#include <cmath>

#include "game/life/legends.h"
#include "game/life/poses.h"
#include "game/life/valley.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/maps.h"
#include "party/players.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/placement.h"
#include "render3d/models/skin.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/rnd.h"

WildlifeMasks wildlife_masks = {0, 0, 0, 0, 0};

// Filled at start so that the trip fingerprint reads the names before any valley is set up;
// species_init writes the same rows again.
SpeciesTable species_table = {
    {"mule deer", "elk", "black bear", "red fox", "marmot", "snowshoe hare", "Steller's jay", "raven",
     "golden eagle", "horse"},
    {"deer", "elk", "bear", "fox", "marmot", "hare", "jay", "raven", "eagle", "horse"},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 0},
    {1.1f, 1.2f, 1.0f, 1.3f, 0.6f, 0.8f, 4.0f, 6.0f, 9.0f, 1.6f},
    {7.0f, 8.0f, 6.5f, 7.5f, 3.5f, 6.0f, 9.0f, 12.0f, 16.0f, 8.5f},
    {34, 48, 22, 26, 16, 18, 12, 20, 60, 0},
    {60, 80, 90, 70, 25, 30, 40, 120, 250, 5},
    {0, 0, 1, 1, 3, 0, 1, 3, 3, 0},
    {1, 1, 3, 2, 2, 2, 0, 0, 0, 1},
    {1, 2, 2, 0, 0, 0, 0, 1, 2, 2},
    {8, 4, 1, 3, 6, 6, 5, 3, 1, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 1, 1, 0, 0, 0, 1, 1, 0},
};

std::vector<Animal*> animal_list;
// One result slot shared by all searches: copy the values before the next range_ring_spot call,
// since a success overwrites them and a failure leaves the old spot in place.
float spot_x = 0.0f, spot_z = 0.0f;

static Model* species_models[SPECIES_COUNT];
// Set to 1 before the first load attempt, so a model that fails to load is not looked for again at
// every call. species_init clears it for missing models, which allows one new attempt per valley.
static int species_model_tried[SPECIES_COUNT];

static const float PI_F = 3.14159265358979f;

static const float species_tints[SPECIES_COUNT] = {0.8392f, 0.6588f, 0.3529f, 0.9412f, 0.8078f,
                                                   0.8863f, 1.0f,    1.0f,    1.0f,    0.5176f};

// Red, green and blue multipliers on top of the species tint. Row 0 must stay neutral, because
// variants outside the table fall back to it.
static const float variant_factors[ANIMAL_VARIANTS][3] = {
    {1.0f, 1.0f, 1.0f},    {1.12f, 1.10f, 1.06f}, {0.86f, 0.84f, 0.82f}, {1.08f, 0.98f, 0.88f},
    {0.93f, 0.97f, 1.05f}, {1.20f, 1.15f, 1.04f}, {0.77f, 0.75f, 0.73f}, {1.05f, 1.01f, 0.93f},
    {0.90f, 0.93f, 0.98f}, {1.11f, 1.02f, 0.90f}, {0.97f, 0.94f, 0.89f}, {1.01f, 1.06f, 1.12f},
};

void species_def(int sp, const char* long_name, const char* model_node, int bird, float walk_speed, float run_speed,
                 float notice_dist, float roam, int habitat, int track_kind, int size_class, int census,
                 float base_scale, int meat_eater) {
    if (sp < 0 || sp >= SPECIES_COUNT) return;
    SpeciesTable& t = species_table;
    t.long_name[sp] = long_name;
    t.model_node[sp] = model_node;
    t.bird[sp] = bird;
    t.walk_speed[sp] = walk_speed;
    t.run_speed[sp] = run_speed;
    t.notice_dist[sp] = notice_dist;
    t.roam[sp] = roam;
    t.habitat[sp] = habitat;
    t.track_kind[sp] = track_kind;
    t.size_class[sp] = size_class;
    t.census[sp] = census;
    t.base_scale[sp] = base_scale;
    t.meat_eater[sp] = meat_eater;
}

void species_init() {
    // Loaded models stay for the whole run: every map switch populates again from the same ones.
    for (int i = 0; i < SPECIES_COUNT; ++i)
        if (!species_models[i]) species_model_tried[i] = 0;
    // Drops the pointers only; the Animal records themselves are not deleted here.
    animal_list.clear();
    // The legends of the last valley went with its actors.
    legend_state = {nullptr, nullptr, nullptr};
    pose_bones_init();
    // These rows repeat the initializer of species_table. Change a value in both places, or it
    // reads differently before and after this call.
    species_def(0, "mule deer", "deer", 0, q16(1.1), q16(7.0), 34, 60, 0, 1, 1, 8, 1, 0);
    species_def(1, "elk", "elk", 0, q16(1.2), q16(8.0), 48, 80, 0, 1, 2, 4, 1, 0);
    species_def(2, "black bear", "bear", 0, q16(1.0), q16(6.5), 22, 90, 1, 3, 2, 1, 1, 1);
    species_def(3, "red fox", "fox", 0, q16(1.3), q16(7.5), 26, 70, 1, 2, 0, 3, 1, 1);
    species_def(4, "marmot", "marmot", 0, q16(0.6), q16(3.5), 16, 25, 3, 2, 0, 6, 1, 0);
    species_def(5, "snowshoe hare", "hare", 0, q16(0.8), q16(6.0), 18, 30, 0, 2, 0, 6, 1, 0);
    species_def(6, "Steller's jay", "jay", 1, q16(4.0), q16(9.0), 12, 40, 1, 0, 0, 5, 1, 0);
    species_def(7, "raven", "raven", 1, q16(6.0), q16(12.0), 20, 120, 3, 0, 1, 3, 1, 1);
    species_def(8, "golden eagle", "eagle", 1, q16(9.0), q16(16.0), 60, 250, 3, 0, 2, 1, 1, 1);
    species_def(9, "horse", "horse", 0, q16(1.6), q16(8.5), 0, 5, 0, 1, 2, 0, 1, 0);
}

Model* species_model(int sp) {
    if (sp < 0 || sp >= SPECIES_COUNT) return nullptr;
    if (!species_models[sp] && !species_model_tried[sp]) {
        species_model_tried[sp] = 1;
        const bool bird = species_table.bird[sp] != 0;
        // The bird column chooses both folder and file, so a species marked wrongly would look for
        // its node in the other kit.
        species_models[sp] = gltf_load(bird ? "assets/kit/birds" : "assets/kit/animals",
                                       bird ? "birds.gltf" : "animals.gltf", species_table.model_node[sp]);
    }
    return species_models[sp];
}

const char* species_name(int sp) {
    if (sp < 0 || sp >= SPECIES_COUNT) return "";
    return species_table.long_name[sp];
}

float species_tint(int sp) {
    if (sp < 0 || sp >= SPECIES_COUNT) return 1.0f;
    return species_tints[sp];
}

// A bad channel gives 1, which leaves a colour unchanged when multiplied.
float species_variant_factor(int variant, int channel) {
    if (variant < 0 || variant >= ANIMAL_VARIANTS) variant = 0;
    if (channel < 0 || channel > 2) return 1.0f;
    return variant_factors[variant][channel];
}

float rand_unit() { return seed_unit(); }

// The legend name needs both the animal's legend flag and a legend index for its species;
// otherwise the plain species name is used.
const char* animal_name(const Animal* a) {
    if (!a) return "";
    const int lg = species_legend_index(a->sp);
    if (a->legend && lg >= 0) return legend_name(lg);
    return species_name(a->sp);
}

// The model is checked first, so a failed spawn uses up no random numbers and no party id, and sp
// is known to be in range before it indexes the table. The draws run in a fixed order of heading,
// variant, then size; reordering them changes every later result from the same seed. Size runs
// from 0.88 to just under 1.12 of the base scale.
Animal* animal_spawn(int sp, float x, float z, int legend) {
    if (!species_model(sp)) return nullptr;
    const float yaw = rand_unit() * 2.0f * PI_F;
    const int variant = rnd_next() % ANIMAL_VARIANTS;
    const float scale = species_table.base_scale[sp] * (q16(0.88) + rand_unit() * q16(0.24));
    const int nid = net_nid_next();
    return animal_new(sp, x, z, legend, yaw, variant, scale, nid);
}

Animal* animal_new(int sp, float x, float z, int legend, float yaw, int variant, float scale, int nid) {
    // A guest's copies carry the host's numbers: a species outside the table makes nothing.
    if (sp < 0 || sp >= SPECIES_COUNT) return nullptr;
    if (variant < 0 || variant >= ANIMAL_VARIANTS) variant = 0;
    Model* m = species_model(sp);
    if (!m) return nullptr;
    // The empty parentheses zero every field, so only values that differ from zero need setting
    // below. For rg, zero would be a real home range, hence -1.
    Animal* a = new Animal();
    a->alive = 1;
    a->rg = -1;
    a->lstate = -1;
    a->sp = sp;
    a->x = x;
    a->z = z;
    a->yaw = yaw;
    a->variant = variant;
    a->legend = legend ? 1 : 0;
    a->scale = scale;
    a->nid = nid;
    a->home_x = a->tx = x;
    a->home_z = a->tz = z;
    a->y = terrain_height(x, z);
    a->actor = actor_new(m);
    if (m->skin) {
        // The model is shared by the whole species; without its own skin copy, posing one animal
        // would pose the others too.
        a->sk = skin_clone(m->skin);
        a->actor->skin = a->sk;
    }
    a->actor->scale = scale;
    const float t = species_tint(sp);
    // Species tint times variant factor: a mule deer of variant 6 gets red 0.8392 * 0.77, about
    // 0.646.
    for (int c = 0; c < 3; ++c) a->actor->tint[c] = t * variant_factors[variant][c];
    const int lg = species_legend_index(sp);
    if (a->legend && lg >= 0) {
        // The running survey's variant; outside a survey the plain look.
        legend_tint_apply(a, lg, survey_legend_variant(sp), t);
        // Copied again so that the actor follows a->scale if the legend look has altered it.
        a->actor->scale = a->scale;
    }
    // Needs start in the lower half of their 0..100 range, and the droppings wait between 40 and
    // 220 game minutes, so animals made together do not all act at once.
    a->thirst = rand_unit() * 50.0f;
    a->hunger = rand_unit() * 50.0f;
    a->scat_t = 40.0f + rand_unit() * 180.0f;
    a->state = 0;
    // Birds begin in state 7 at a flying height of 10 to 30 m. This takes one random draw more
    // than a ground animal.
    if (species_table.bird[sp]) {
        a->state = 7;
        a->fly_h = 10.0f + rand_unit() * 20.0f;
    }
    a->timer = rand_unit() * 6.0f;
    animal_list.push_back(a);
    actor_place(a->actor, a->x, a->y, a->z, a->yaw);
    return a;
}

// Takes a colour packed as 0xRRGGBB. Green must lead both other channels by more than 2 and no
// channel may exceed 105: (40, 60, 30) passes, (120, 150, 90) is too bright. Colour 0 is never
// forest, while the meadow test accepts it.
static bool dark_green(int c) {
    if (c == 0) return false;
    const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    const int hi = r > b ? r : b;
    const int top = hi > g ? hi : g;
    return g - hi > 2 && top <= 105;
}

bool habitat_ok(int habitat, float x, float z) {
    const float h = terrain_height(x, z);
    const float w = water_level_at(x, z);
    const float s = ground_slope_factor(x, z);
    // 1.
    if (h < w + q16(0.8)) return false;
    // The water test above holds for every kind, so shore is really the band from 0.8 m up to 4 m
    // above the water.
    switch (habitat) {
    case 2:
        return h < w + 4.0f && s < q16(0.4);
    case 3:
        return s > q16(0.25) || h > 80.0f;
    case 0:
        if (!(s < q16(0.28))) return false;
        // Meadow and forest split at the same density, so no point is both. Their slope limits
        // differ, though: slope 0.35 with density 0.3 is neither, but passes as rock.
        if (cover_image.pixels) return cover_density_sample(x, z, 0) <= q16(0.5);
        {
            const int c = ortho_color_at(x, z);
            if (c == 0) return true;
            const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
            const int hi = r > b ? r : b;
            const int top = hi > g ? hi : g;
            // The exact opposite of dark_green, written out; change both together.
            return g - hi <= 2 || top > 105;
        }
    case 1:
        if (!(s < q16(0.5))) return false;
        if (cover_image.pixels) return cover_density_sample(x, z, 0) > q16(0.5);
        return dark_green(ortho_color_at(x, z));
    default:
        return false;
    }
}

bool range_ring_spot(int habitat, float x, float z, float inner, float outer) {
    for (int i = 0; i < 60; ++i) {
        const float a = rand_unit() * 2.0f * PI_F;
        // The distance is uniform along the radius, so spots lie denser near the inner edge. With
        // radii 20 and 60, a draw of 0.25 gives 30 m.
        const float d = inner + rand_unit() * (outer - inner);
        const float px = x + std::cos(a) * d, pz = z + std::sin(a) * d;
        if (habitat_ok(habitat, px, pz)) {
            spot_x = px;
            spot_z = pz;
            return true;
        }
    }
    return false;
}

int species_animal_count(int sp) {
    int n = 0;
    for (const Animal* a : animal_list) n += a->alive && a->sp == sp && !a->legend;
    return n;
}

int animals_total() {
    int n = 0;
    for (int sp = 0; sp < SPECIES_COUNT; ++sp) n += species_animal_count(sp);
    return n;
}
