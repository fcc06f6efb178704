/*
 * Leaves and reads the marks of animals: droppings and patches of crushed grass. Both placing
 * functions refuse an unknown species, then store clock_hour in the Thing's timer and the animal's
 * yaw in sx; the reading functions turn these into an age and a direction. The functions that take
 * an Animal place the sign and then tell the party when party_mode is 1, while scat_place and
 * crushed_grass_place send nothing. The counts in animal_sign are shared by placing, limiting and
 * reading.
 */
#include "game/camp/animal_sign.h"

#include <cmath>
#include <string>

#include "game/camp/world_things.h"
#include "game/life/senses.h"
#include "game/life/species.h"
#include "game/life/tracks.h"
#include "game/quests/quests.h"
#include "game/quests/records.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"

AnimalSign animal_sign = {0, 0, 0};

static bool species_ok(int sp) { return sp >= 0 && sp < SPECIES_COUNT; }

Thing* scat_place(float x, float z, float yaw, int species, float scale, int diet) {
    // A guest makes these from the host's numbers: the species indexes the tables.
    if (!species_ok(species)) return nullptr;
    Thing* t = thing_new(27, "scat", x, z, yaw, q16(0.01), q16(1.8), species);
    t->n = diet;
    t->timer = clock_hour;
    t->sx = yaw;
    if (t->actor) {
        // A small animal's droppings stay visible: scale 0.5 gives 0.35, which is raised to 0.4.
        t->actor->scale = std::fmax(q16(0.7) * scale, q16(0.4));
        actor_place(t->actor, t->x, t->y, t->z, t->yaw);
    }
    ++animal_sign.scat;
    return t;
}

void animal_drop_scat(Animal* a, int diet) {
    if (!a) return;
    // 1. The oldest active droppings make room.
    if (animal_sign.scat >= 120) {
        Thing* oldest = nullptr;
        for (Thing* t : thing_list)
            if (t && t->kind == 27 && t->active && (!oldest || t->timer < oldest->timer)) oldest = t;
        // At 120 the count drops to 119 and scat_place brings it back to 120. With nothing to
        // hide, the count stays as it is.
        if (oldest) {
            thing_hide(oldest);
            --animal_sign.scat;
        }
    }
    // 2..3.
    const float r1 = rand_unit(), r2 = rand_unit();
    // Maps 0..1 to -1..1 m round the animal, so 0.25 gives -0.5. The finished position is sent, so
    // the party does not draw its own.
    const float x = a->x + (2.0f * r1 - 1.0f), z = a->z + (2.0f * r2 - 1.0f);
    if (!scat_place(x, z, a->yaw, a->sp, a->scale, diet)) return;
    // 4.
    if (party_mode == 1) sign_send(1, x, z, a->yaw, a->sp, diet, a->scale);
}

Thing* crushed_grass_place(float x, float z, float yaw, int species) {
    // A full count refuses the new patch instead of replacing an old one.
    if (!species_ok(species) || animal_sign.grass >= 24) return nullptr;
    Thing* t = thing_new(28, "", x, z, yaw, 0.0f, q16(1.8), species);
    t->timer = clock_hour;
    t->sx = yaw;
    ++animal_sign.grass;
    return t;
}

void animal_bed_place(Animal* a) {
    if (!a) return;
    if (!crushed_grass_place(a->x, a->z, a->yaw, a->sp)) return;
    if (party_mode == 1) sign_send(2, a->x, a->z, a->yaw, a->sp, 0, a->scale);
}

float sign_age_hours(const Thing* t) {
    float h = clock_hour - t->timer;
    // Left at 23 and read at 1.5, the difference of -21.5 becomes 2.5 hours.
    if (h < 0.0f) h += 24.0f;
    return h;
}

float animal_sign_age(const Thing* t) {
    // Falls in a straight line: 3 hours give 0.5, and 6 or more give 0.
    const float f = 1.0f - sign_age_hours(t) / 6.0f;
    return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
}

const char* animal_diet_text(int species) {
    switch (species) {
    case 0: case 1: return "grass and willow - it has been at the creek";
    case 2: return "berries and fish bone - it has been down at the water";
    case 3: return "fur and beetle wings - it has been hunting the meadow";
    case 4: case 5: return "cut stems - it has not gone far from its burrow";
    default: return "little enough to tell";
    }
}

const char* animal_sign_age_text(float hours) {
    if (hours > 4.0f) return "Old and dry";
    if (hours > 1.0f) return "An hour or two old";
    return "Still warm";
}

// Yaw 0 gives the direction (0, -1), towards negative z.
static const char* went_word(const Thing* t) { return compass_word(-std::sin(t->sx), -std::cos(t->sx)); }

void animal_sign_read(Thing* t) {
    if (!t) return;
    const float h = sign_age_hours(t);
    const std::string text = std::string(species_name(t->id)) + " droppings. " + animal_sign_age_text(h) + ", " +
                             animal_diet_text(t->id) + ". It went " + went_word(t) + ".";
    toast(text.c_str());
    ++animal_sign.read;
    // The trip's tracks-and-sign count, which the story's and the surveys' reading steps measure.
    ++trip_tracks;
    sign_heading = t->sx;
    sign_heading_set = 1;
    quest_progress(1, t->id, 1);
    // Species 2 sets bit value 4. The check keeps the shift within the table's range.
    if (species_ok(t->id)) species_sign_bits |= 1 << t->id;
}

// Gives only text and a heading: the read count, trip_tracks, quest progress and species bits stay
// unchanged.
void crushed_grass_read(Thing* t) {
    if (!t) return;
    const std::string text = std::string("A ") + species_name(t->id) + " lay here. It went " + went_word(t) + ".";
    toast(text.c_str());
    sign_heading = t->sx;
    sign_heading_set = 1;
}
