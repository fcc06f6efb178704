/*
 * Keeps the footprints that animals leave, finds the one nearest the hiker and turns it into a
 * message. Laying a track writes its drawn instance and its species, hour, heading and legend mark
 * under the same slot number, so the layer and the ring arrays must stay in step. track_nearest
 * leaves its find in track_cur_kind and track_cur_slot, and track_read works from that pair, so
 * the search has to run first. A kind whose layer was not made by tracks_init holds no tracks.
 */
#include "game/life/tracks.h"

#include <cmath>
#include <string>

#include "game/hiker/hiker.h"
#include "game/items/items.h"
#include "game/life/senses.h"
#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "game/items/gear.h"
#include "render3d/models/gltf.h"
#include "render3d/models/placement.h"
#include "render3d/models/scatter.h"
#include "render3d/scene/terrain_height.h"
#include "services/telemetry.h"

TrackRing track_rings[4];
int track_cur_kind = -1, track_cur_slot = -1;
float sign_heading = 0.0f;
int sign_heading_set = 0;

static const char* const track_models[4] = {"", "track_hoof", "track_paw", "track_bear"};
static Model* track_model_cache[4];
static int track_model_tried[4];

void tracks_init() {
    for (int k = 0; k < 4; ++k) {
        TrackRing& r = track_rings[k];
        r.layer = nullptr;
        r.write = 0;
        r.model = nullptr;
        if (k == 0) continue;
        // The flag limits each model to one load attempt. A failed load is remembered too, so a
        // later tracks_init leaves that kind without a layer instead of trying again.
        if (!track_model_tried[k]) {
            track_model_tried[k] = 1;
            track_model_cache[k] = gltf_load("assets/kit/town", "town.gltf", track_models[k]);
        }
        r.model = track_model_cache[k];
        if (!r.model) continue;
        r.layer = layer_new(r.model, TRACK_MAX, true, 0.0f, 0.0f, 160.0f);
        r.layer->rough = 1.0f;
        layer_reserve(r.layer, TRACK_MAX);
        layer_scratch_reserve(r.layer, TRACK_MAX);
        for (int i = 0; i < TRACK_MAX; ++i) {
            r.species[i] = 0;
            r.hour[i] = 0.0f;
            r.heading[i] = 0.0f;
            r.legend[i] = 0;
        }
    }
    track_cur_kind = track_cur_slot = -1;
}

// A legend's print is 1.3 times its species' size: species 1 gives 1.3, or 1.69 as a legend, and a
// species not named here gives 0.9, or 1.17.
float track_size(int species, int legend) {
    float s = q16(0.9);
    if (species == 1) s = q16(1.3);
    else if (species == 4 || species == 5) s = q16(0.45);
    else if (species == 3) s = q16(0.6);
    return legend ? s * q16(1.3) : s;
}

// The slot the track went into, -1 when none was laid.
static int track_lay_slot(int kind, float x, float z, float heading, int species, int legend) {
    if (kind < 1 || kind > 3) return -1;
    // A guest lays the host's tracks: the species indexes the tables.
    if (species < 0 || species >= SPECIES_COUNT) return -1;
    TrackRing& r = track_rings[kind];
    Layer* l = r.layer;
    if (!l) return -1;
    int slot;
    if (l->count < TRACK_MAX) {
        slot = l->count;
        l->count = slot + 1;
    } else {
        slot = r.write;
    }
    // write advances while the ring is still filling, so it matches count until slot 399 is used
    // and then wraps to 0, the oldest track. From there each new track replaces the oldest.
    r.write = (r.write + 1) % TRACK_MAX;
    if ((int)l->inst.size() < (slot + 1) * INST_FLOATS) l->inst.resize((size_t)(slot + 1) * INST_FLOATS);
    float* p = &l->inst[(size_t)slot * INST_FLOATS];
    p[0] = x;
    p[1] = terrain_height(x, z) + q16(0.03);
    p[2] = z;
    p[3] = track_size(species, legend);
    p[4] = std::sin(heading);
    p[5] = std::cos(heading);
    p[6] = rng_unit(1);
    p[7] = 0.0f;
    r.species[slot] = species;
    r.hour[slot] = clock_hour;
    r.heading[slot] = heading;
    r.legend[slot] = legend ? 1 : 0;
    l->view_gen = -1;
    return slot;
}

void track_lay(int kind, float x, float z, float heading, int species, int legend) {
    track_lay_slot(kind, x, z, heading, species, legend);
}

// Laying stamps the current hour; the given hour then replaces it, so a track can be older than
// the moment it is laid. Slot -1 means nothing was laid and nothing is changed.
void track_lay_at(int kind, float x, float z, float heading, int species, int legend, float hour) {
    const int slot = track_lay_slot(kind, x, z, heading, species, legend);
    if (slot >= 0) track_rings[kind].hour[slot] = hour;
}

bool track_nearest() {
    // Cleared first, so a search that finds nothing leaves track_read with nothing to read.
    track_cur_kind = track_cur_slot = -1;
    float best = 2.0f * 2.0f;
    for (int k = 1; k <= 3; ++k) {
        const Layer* l = track_rings[k].layer;
        if (!l) continue;
        for (int i = 0; i < l->count; ++i) {
            const float* p = &l->inst[(size_t)i * INST_FLOATS];
            const float dx = p[0] - hiker_state.x, dz = p[2] - hiker_state.z;
            const float d = dx * dx + dz * dz;
            if (d < best) {
                best = d;
                track_cur_kind = k;
                track_cur_slot = i;
            }
        }
    }
    return track_cur_kind > 0;
}

const char* track_age_word(float hours) {
    if (hours > q16(2.5)) return "Old";
    if (hours > q16(0.5)) return "Recent";
    return "Fresh";
}

void track_read() {
    if (track_cur_kind < 1 || track_cur_slot < 0) return;
    const TrackRing& r = track_rings[track_cur_kind];
    const int i = track_cur_slot;
    const int sp = r.species[i];
    // Only the hour of day is kept, so a track from before midnight comes out negative: laid at 23
    // and read at 1 gives -22, plus 24 is 2 hours, "Recent".
    float age = clock_hour - r.hour[i];
    if (age < 0.0f) age += 24.0f;
    const char* word = track_age_word(age);
    std::string name;
    // Tier 0 hides the species from the message, a legend's included, but the telemetry, survey
    // and quest calls below still receive it.
    if (gear_tiers[15] == 0) name = "animal";
    else if (r.legend[i]) name = sp == 1 ? "huge elk" : sp == 3 ? "fox... pale, strange" : "very large bear";
    else name = species_name(sp);
    // Each wording whole, so that a catalogue translates the sentence as one.
    if (gear_compass_tier() > 0)
        toast((std::string(word) + " " + name + " tracks, heading " +
               compass_word(-std::sin(r.heading[i]), -std::cos(r.heading[i])) + ".")
                  .c_str());
    else
        toast((std::string(word) + " " + name + " tracks.").c_str());
    ++trip_tracks;
    telemetry_track_read(sp, track_cur_kind, word, r.legend[i]);
    survey_token_chance(1, sp);
    sign_heading = r.heading[i];
    sign_heading_set = 1;
    quest_progress(1, sp, 1);
}
