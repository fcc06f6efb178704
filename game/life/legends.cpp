/*
 * Keeps a spot in the valley for each of three legendary animals and turns it into live animals,
 * signs, rumours, map pins and saved data. legends_daily counts down the days at each spot or
 * picks a new one, then legends_spawn brings the elk and bear back near theirs and lays the signs;
 * legends_load restores the spots and ends in the same call. The texts and the guide work from the
 * spots and the sign Things, so a moved spot needs its signs laid again. legend_cues_tick goes by
 * the live animals in legend_state instead.
 */
#include "game/life/legends.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/hud/sound_cues.h"
#include "game/life/senses.h"
#include "game/life/species.h"
#include "game/quests/guide.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/needs.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/net_state.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "runtime/rnd.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "party/players.h"

LegendState legend_state = {nullptr, nullptr, nullptr};
LegendSpots legend_spots = {};
int legend_last_cue = -1;

// Inverse of species_legend_index: bear 0 gives 2, elk 1 gives 1, fox 2 gives 3. The trout, 3,
// gives -1, which sends legend_on_film to the fish flags.
int legend_species(int legend) {
    static const int sp[3] = {2, 1, 3};
    return legend >= 0 && legend < 3 ? sp[legend] : -1;
}

int species_legend_index(int sp) {
    static const int lg[4] = {-1, 1, 0, 2};
    return sp >= 1 && sp <= 3 ? lg[sp] : -1;
}

// This order also fixes the place of each entry in the saved trip, so changing it would hand one
// legend's stored spot to another.
int legend_order(int position) { return position == 0 ? 1 : position == 1 ? 0 : 2; }

// The arrays start zero (no spot); only the cue times need their start value.
void legends_state_init() {
    // Without this guard each call would wipe the cue times and the gap in legend_cues_tick would
    // not hold. The start value of -1000 lets even a cue at day 0, hour 0 through: 0 - (-1000) is
    // 1000, over the 150 needed.
    if (legend_spots.made) return;
    for (int& c : legend_spots.last_cue) c = -1000;
    legend_spots.made = 1;
}

void legends_reset() {
    LegendSpots& L = legend_spots;
    for (int i = 0; i < LEGEND_SLOTS; ++i) {
        L.x[i] = L.z[i] = 0.0f;
        L.days[i] = L.pinned[i] = 0;
        L.last_cue[i] = -1000;
    }
    L.elk_x = L.elk_z = 0.0f;
    L.made = 1;
}

bool legend_has_spot(int legend) {
    if (legend < 0 || legend >= LEGEND_SLOTS) return false;
    return legend_spots.x[legend] != 0.0f || legend_spots.z[legend] != 0.0f;
}

bool legend_on_film(int legend) {
    const int sp = legend_species(legend);
    if (sp < 0) return trip_fish_legend != 0 || legend_fish_party != 0;
    // The species number is the bit number: the elk, species 1, is bit 1, value 2. Joining the two
    // masks first means a picture by either side counts.
    return ((wildlife_masks.legend_shot | wildlife_masks.legends_party) >> sp & 1) != 0;
}

// ---- placing and the day step ----

void legend_place(int legend) {
    if (legend < 0 || legend > 2) return;
    legends_state_init();
    static const int habitat[3] = {1, 0, 1};
    static const float inner[3] = {150.0f, 220.0f, 120.0f}, outer[3] = {380.0f, 420.0f, 300.0f};
    // A failed search leaves the entry as it was. legends_daily comes here only with the days used
    // up or no spot, so its next step tries again.
    if (!range_ring_spot(habitat[legend], camp_spawn.x, camp_spawn.z, inner[legend], outer[legend])) return;
    legend_spots.x[legend] = spot_x;
    legend_spots.z[legend] = spot_z;
    // Gives 2 or 3. With 2, the next two daily steps count down to 1 and 0 and the third picks a
    // new spot.
    legend_spots.days[legend] = 2 + (rnd_next() & 1);
    legend_spots.pinned[legend] = 0;
}

void legends_daily() {
    legends_state_init();
    for (int p = 0; p < 3; ++p) {
        const int i = legend_order(p);
        if (legend_spots.days[i] > 0 && legend_has_spot(i))
            --legend_spots.days[i];
        else
            legend_place(i);
    }
    legends_spawn();
}

// Takes the slot's address so that the pointer is cleared too; legend_cues_tick walks these
// pointers. The Animal itself is not freed here.
static void legend_take_out(Animal** slot) {
    if (!*slot) return;
    (*slot)->alive = 0;
    if ((*slot)->actor) (*slot)->actor->visible = 0;
    *slot = nullptr;
}

void legends_spawn() {
    legends_state_init();
    // Taking both out first keeps a second call, such as a load after a day step, from leaving two
    // of a legend alive.
    legend_take_out(&legend_state.elk);
    legend_take_out(&legend_state.bear);
    // The animal stands within 45 of the spot, not on it. Legend 1 is species 1, but legend 0 is
    // species 2, so the two numbers must not be mixed up. If the search finds no ground, the slot
    // stays null.
    if (legend_has_spot(1) && range_ring_spot(0, legend_spots.x[1], legend_spots.z[1], 0.0f, 45.0f)) {
        legend_state.elk = animal_spawn(1, spot_x, spot_z, 1);
        legend_spots.elk_x = spot_x;
        legend_spots.elk_z = spot_z;
    }
    if (legend_has_spot(0) && range_ring_spot(1, legend_spots.x[0], legend_spots.z[0], 0.0f, 45.0f))
        legend_state.bear = animal_spawn(2, spot_x, spot_z, 1);
    legend_signs_place();
}

// The signs are laid again every day and on every load: a sign Thing put away by an earlier laying is
// taken up again, so the thing list holds at most six of them.
void legend_signs_place() {
    legends_state_init();
    std::vector<Thing*> spare;
    for (Thing* t : thing_list)
        if (t && t->kind == 34) {
            t->active = 0;
            spare.push_back(t);
        }
    size_t next = 0;
    for (int p = 0; p < 3; ++p) {
        const int i = legend_order(p);
        if (!legend_has_spot(i) || legend_on_film(i)) continue;
        for (int j = 0; j < 2; ++j) {
            // Angle and distance depend on the legend and sign number alone, so laying again at
            // the same spot gives the same places. For the bear, index 0, the first sign is 8
            // along x and the second 17 away at 2.6 radians.
            const float a = q16(2.6) * (float)j + (float)i;
            const float d = 8.0f + 9.0f * (float)j;
            const float x = legend_spots.x[i] + std::cos(a) * d, z = legend_spots.z[i] + std::sin(a) * d;
            Thing* t = nullptr;
            if (next < spare.size()) {
                t = spare[next++];
                thing_move(t, x, z, a, 0.0f);
                t->reach = q16(2.2);
                t->id = i;
                t->active = 1;
            } else {
                t = thing_new(34, nullptr, x, z, a, 0.0f, q16(2.2), i);
            }
            if (t) t->used = j;
        }
    }
}

// The elk's and bear's sign texts quote these hours, so both must change together. The bear's and
// fox's spans run across midnight, hence the "or" in their tests.
bool legend_active_hour(int sp) {
    const float h = clock_hour;
    if (sp == 1) return h > 4.75f && h < 7.5f;
    if (sp == 2) return h < 8.0f || h > 17.5f;
    return h > 20.0f || h < 6.0f;
}

// ---- texts ----

std::string legend_sign_text(const Thing* sign) {
    if (!sign) return "";
    static const char* lead[3][2] = {
        {"A log torn open for grubs, and prints wider than your hand. ", "Claw marks scored high on a trunk. "},
        {"A bed of crushed grass twice the size of any elk's. ", "A young pine stripped raw at antler height - "},
        {"Silver hairs on a thorn and a cached grouse wing. ", "A den under a root, the ground worn smooth. "}};
    static const char* tail[3][2] = {
        {" feeds here before eight in the morning and after half past five in the evening.",
         " walks this part of the forest before eight in the morning and after half past five."},
        {" lies up here and comes out at first light, between a quarter to five and half past seven.",
         " rubs here. It keeps to this meadow for a few days, and shows at first light."},
        {" hunts here after dark - a fish scent set down nearby brings it close.",
         " comes out after dark; a fish scent set down near here brings it."}};
    const int i = sign->id >= 0 && sign->id < 3 ? sign->id : 0;
    const int u = sign->used == 1 ? 1 : 0;
    return std::string(lead[i][u]) + legend_name(sign->id) + tail[i][u];
}

void legend_pin(Thing* sign) {
    if (!sign) return;
    legends_state_init();
    toast(legend_sign_text(sign).c_str());
    // Each reading counts for the tracks and the quest, even of a sign read before; only the map
    // pin is limited to one per spot.
    ++trip_tracks;
    const int i = sign->id;
    quest_progress(1, i >= 0 && i <= 2 ? legend_species(i) : -1, 1);
    // A sign left from before a new trip cleared the spots pins nothing.
    if (i >= 0 && i < 3 && legend_has_spot(i) && !legend_spots.pinned[i]) {
        legend_spots.pinned[i] = 1;
        const std::string name = std::string("Where ") + legend_name(i) + " keeps";
        // The pin marks the legend's spot, not the sign, which lies 8 or 17 away.
        map_pin_add(legend_spots.x[i], legend_spots.z[i], ui_icon_index("legend"), name.c_str());
    }
    if (sound_cues.loaded && settings_ui_sound) sound_pickup();
}

// The compass word from camp to a legend's spot.
static const char* legend_camp_heading(int legend) {
    return compass_word(legend_spots.x[legend] - camp_spawn.x, legend_spots.z[legend] - camp_spawn.z);
}

std::string legend_area_phrase(int legend) {
    if (legend < 0 || legend >= LEGEND_SLOTS) return "";
    return std::string(legend == 1 ? "the meadows" : "the forest") + " " + legend_camp_heading(legend) + " of camp";
}

const Thing* legend_nearest_sign(float x, float z) {
    const Thing* best = nullptr;
    float bd = 99999999.0f;
    for (int id = 0; id < 4; ++id) {
        const Thing* first = nullptr;
        for (const Thing* t : thing_list)
            if (t && t->kind == 6 && t->id == id && t->active) {
                first = t;
                break;
            }
        if (!first) continue;
        const float dx = x - first->x, dz = z - first->z;
        const float d = dx * dx + dz * dz;
        if (d < bd) {
            bd = d;
            best = first;
        }
    }
    return best;
}

std::string legend_landmark_phrase(int legend) {
    if (legend < 0 || legend >= LEGEND_SLOTS) return "";
    const Thing* best = legend_nearest_sign(legend_spots.x[legend], legend_spots.z[legend]);
    if (!best) return legend_area_phrase(legend);
    // The difference runs from sign to spot, so the word tells which way to go from the sign;
    // swapped, it would point the opposite way.
    return std::string(compass_word(legend_spots.x[legend] - best->x, legend_spots.z[legend] - best->z)) + " of the " +
           trail_sign_names[best->id] + " sign";
}

std::string legend_where(int legend) {
    if (!legend_has_spot(legend) || survey_tracks_only()) return "";
    if (party_difficulty() == 3) return legend_landmark_phrase(legend);
    // The place words in one literal with their preposition, so that a catalogue translates the phrase whole.
    return std::string(legend == 1 ? "on the meadows " : "in the forest ") + legend_camp_heading(legend) + " of camp";
}

int legend_rumour_pick() {
    if (survey_tracks_only()) return -1;
    const int d = clock_day;
    for (int k = 0; k < 3; ++k) {
        // Starting from the day rotates the choice: day 4 tries position 1, the bear, then the
        // fox, then the elk. The second remainder keeps the position at 0 or above for a negative
        // day. Radio and hikers both pick here, so they tell of the same legend.
        const int pos = ((d + k) % 3 + 3) % 3;
        const int i = legend_order(pos);
        if (legend_has_spot(i) && !legend_on_film(i)) return i;
    }
    return -1;
}

std::string legend_radio_rumour() {
    const int i = legend_rumour_pick();
    if (i < 0) return "";
    const std::string where = legend_where(i);
    if (i == 1) return std::string("somebody heard ") + legend_name(1) + " bugling " + where + ", at first light.";
    if (i == 0) return "something big is tearing up logs " + where + ". Keep your fish packed.";
    return std::string("campers say ") + legend_name(2) + " hunts " + where + " after dark.";
}

std::string legend_hiker_rumour() {
    const int i = legend_rumour_pick();
    if (i < 0) return "";
    const std::string where = legend_where(i);
    if (i == 1) return std::string("they say ") + legend_name(1) + " keeps " + where + " this week";
    if (i == 0) return "something big has been tearing up logs " + where;
    return "there is a silver shape hunting " + where + " after dark";
}

// ---- cues ----

void legend_cues_tick() {
    legends_state_init();
    // Hundredths of an hour since day 0: day 3 at 6.5 gives 7200 + 650 = 7850. Counting the days
    // in keeps the gap right across midnight.
    const int stamp = (int)((float)clock_day * 24.0f * 100.0f) + (int)(clock_hour * 100.0f);
    Animal* animals[3] = {legend_state.elk, legend_state.bear, legend_state.fox};
    for (Animal* a : animals) {
        if (!a || !a->alive || !a->actor || !a->actor->visible) continue;
        const int i = species_legend_index(a->sp);
        if (i < 0 || legend_on_film(i)) continue;
        const float dx = a->x - hiker_state.x, dz = a->z - hiker_state.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        // Nearer than 45 the animal goes unannounced. The negated form also drops a distance that
        // is not a number.
        if (!(d >= 45.0f && d <= 170.0f)) continue;
        // 150 is one and a half game hours, kept for each legend separately; without it a legend
        // in range would give its cue on each call.
        if (stamp - legend_spots.last_cue[i] < 150) continue;
        legend_spots.last_cue[i] = stamp;
        legend_last_cue = i;
        const std::string c = compass_word(dx, dz);
        if (i == 1) {
            sound_animal_call(1, a->x, a->z);
            toast(("A bugle, close and deep - somewhere " + c + " of you.").c_str());
        } else if (i == 0) {
            sound_animal_call(7, a->x, a->z);
            toast(("Ravens scolding something big in the trees, " + c + " of you.").c_str());
        } else {
            toast(("A thin bark in the dark, " + c + " of you.").c_str());
        }
    }
}

// ---- the trip value ----

// Metres in thousandths, kept within an int for a spot read from a damaged file.
static int legend_milli(float v) {
    // A coordinate of 152.5 becomes 152500. The clamp needs a double, since a float would round
    // 2147483647 up to 2147483648 and the cast would overflow.
    double m = (double)(v * 1000.0f);
    if (m > 2147483647.0) m = 2147483647.0;
    if (m < -2147483647.0) m = -2147483647.0;
    return (int)m;
}

Val legends_save() {
    legends_state_init();
    Val arr = json_array();
    for (int p = 0; p < 3; ++p) {
        const int i = legend_order(p);
        Val o = json_object();
        json_object_set(o, "x", json_int(legend_milli(legend_spots.x[i])));
        json_object_set(o, "z", json_int(legend_milli(legend_spots.z[i])));
        json_object_set(o, "d", json_int(legend_spots.days[i]));
        json_object_set(o, "k", json_int(legend_spots.pinned[i]));
        json_array_push(arr, std::move(o));
    }
    return arr;
}

void legends_load(const Val& value) {
    legends_state_init();
    // Anything but an array leaves the spots as they were, and the spawn below still runs. A
    // missing key reads as 0, so an entry without x and z loads as no spot; entries past the third
    // are ignored.
    if (value.tag == JSON_ARR) {
        const int n = json_len(value);
        for (int p = 0; p < 3 && p < n; ++p) {
            const Val& o = json_at(value, p);
            if (o.tag != JSON_OBJ) continue;
            const int i = legend_order(p);
            legend_spots.x[i] = (float)json_get_int(o, "x", 0) / 1000.0f;
            legend_spots.z[i] = (float)json_get_int(o, "z", 0) / 1000.0f;
            legend_spots.days[i] = json_get_int(o, "d", 0);
            legend_spots.pinned[i] = json_get_int(o, "k", 0);
        }
    }
    legends_spawn();
}

bool legend_sign_target(int sp) {
    if (party_difficulty() != 3) return false;
    const int i = species_legend_index(sp);
    if (i < 0) return false;
    const Thing* best = nullptr;
    float bd = 100000000.0f;
    for (const Thing* t : thing_list) {
        if (!t || t->kind != 34 || !t->active || t->id != i) continue;
        const float dx = t->x - hiker_state.x, dz = t->z - hiker_state.z;
        const float d = dx * dx + dz * dz;
        if (d < bd) {
            bd = d;
            best = t;
        }
    }
    // guide_state is written only after a sign is found; a false return leaves any earlier target
    // standing.
    if (!best) return false;
    guide_state.has_target = 1;
    guide_state.x = best->x;
    guide_state.z = best->z;
    guide_state.icon = ui_icon_index("paw");
    return true;
}

// ---- names ----

const char* legend_name(int legend) {
    if (legend < 0 || legend > 2) return "Old Tavrin";
    return legend_variant_name(legend, survey_legend_variant(legend_species(legend)));
}
