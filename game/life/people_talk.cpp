// What the other hikers say when spoken to: the prompt, the line by what they are doing and what
// they know, sightings with their bearing, and the day's first talk that may raise the reputation.
#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/life/people.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "render3d/models/placement.h"
#include "ui/bindings.h"

static const double PI_D = 3.14159265358979323846;

static int lane0() { return rng_next(0); }

// Goes by the first letter alone, in lower case: "elk" gives "an elk" and "fox" gives "a fox". An
// empty word stays empty, without a stray article.
std::string with_article(const std::string& word) {
    if (word.empty()) return "";
    const char c = word[0];
    const bool vowel = c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
    return (vowel ? "an " : "a ") + word;
}

// Takes radians, negative ones included: -90 degrees becomes 270 and reads as west. Each word
// covers 45 degrees, and north spans the wrap, from 338 up to 22, so it is tested with "or".
const char* bearing_word(float bearing) {
    // A hair over the float's own rounding, so that a whole degree given in radians reads as itself.
    const double deg = std::fmod((double)bearing * 180.0 / PI_D + 360.0, 360.0) + 1e-4;
    const int b = (int)deg;
    if (b < 23 || b >= 338) return "north";
    if (b < 68) return "north-east";
    if (b < 113) return "east";
    if (b < 158) return "south-east";
    if (b < 203) return "south";
    if (b < 248) return "south-west";
    if (b < 293) return "west";
    return "north-west";
}

const char* legend_hours_phrase(int legend) {
    switch (legend) {
    case 0: return "early in the morning and again in the evening";
    case 1: return "at first light";
    case 2: return "after dark";
    default: return "";
    }
}

// An empty string means that the thing belongs to no person.
std::string person_prompt(const Thing* t) {
    const Person* p = person_by_thing(t);
    if (!p) return "";
    return "[" + std::string(binding_text(6)) + "] Speak to " + p->name + ", " + with_article(person_kind_name(p->kind));
}

// Describes the nearest living animal between 80 and 900 from the player, not from the speaker.
// Closer ones are left out, as are legends. Birds do count here, unlike in person_seek_animal. The
// distance is cut to whole metres, so 149.8 reads as 149. An empty result tells the caller to say
// something else.
std::string person_wildlife_line() {
    const Animal* best = nullptr;
    float bd = 900.0f, bx = 0.0f, bz = 0.0f;
    for (const Animal* a : animal_list) {
        if (!a->alive || a->legend || a->sp < 0 || a->sp >= SPECIES_COUNT || a->sp == 9) continue;
        const float dx = a->x - hiker_state.x, dz = a->z - hiker_state.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d < 80.0f || d >= bd) continue;
        bd = d;
        best = a;
        bx = dx;
        bz = dz;
    }
    if (!best) return "";
    // The bearing grows clockwise from north, as bearing_word names it.
    return "there is " + with_article(species_name(best->sp)) + " about " + std::to_string((int)bd) + " m off, " +
           bearing_word(std::atan2(bx, -bz)) + " of here";
}

// Rules 6 to 9: by activity and kind.
static std::string person_kind_line(const Person* p) {
    // These two activities come before the kind, so anyone busy at camp or at the water says the
    // same line.
    if (p->act == 4) return "\"Wood before water, water before dark. That's the whole trick up here.\"";
    if (p->act == 5) return "\"Boil it, even up here. Especially up here.\"";
    switch (p->kind) {
    case 0:
        return fire_state.lit ? "\"Saw your fire last night. Good spot you've got.\""
                              : "\"Third night. I'm not going home, I've decided.\"";
    case 2:
        return trip_fish_legend ? "\"I heard somebody landed the big one. I've been at this eleven years.\""
                                : "\"They're taking at the inlet. Not on anything I've got, mind.\"";
    case 3:
        return pack_counts[2] > 0 ? "\"You're carrying fish. Box it at night or you'll meet the bear.\""
                                  : "\"Pack it out, whatever it is. We're the only ones up here.\"";
    case 4:
        return photo_roll.count > 0 ? "\"Light's the whole thing. Come back at six and stand where I'm standing.\""
                                    : "\"You want the hour after it comes over the ridge. Not this, whatever this is.\"";
    default:
        // The higher threshold has to come first, or a reputation of 70 would already be caught by
        // the test for 40.
        if (rep >= 70) return "\"You're the one Ada talks about. Good to put a face to it.\"";
        if (rep >= 40) return "\"Morning. Saw you out on the meadow yesterday.\"";
        return "\"Morning.\"";
    }
}

// Runs from the most particular news to the most general: a photograph taken, a hunt under way, an
// animal being watched, then a draw of ten topics. A topic with nothing to tell passes on to
// another, and person_kind_line at the end always has an answer.
std::string person_talk_line(Person* p) {
    if (!p) return "";
    // Two times in three the photograph is the answer; otherwise the talk moves on, so a
    // photographer with a shot doesn't repeat one line for ever. Without a shot no number is
    // drawn.
    if (p->shot >= 0 && lane0() % 3 != 0) {
        return "\"Got " + std::string(legend_name(p->shot)) + " at " + hour_text(p->shot_h) + ", " +
               legend_landmark_phrase(p->shot) + ". It comes out " + legend_hours_phrase(p->shot) + ".\"";
    }
    if (p->goal >= 0) {
        return "\"I'm waiting on " + std::string(legend_name(p->goal)) + ". It's usually " + legend_where(p->goal) +
               ", and it comes out " + legend_hours_phrase(p->goal) + ". Stay behind me and keep quiet.\"";
    }
    // Legends are kept out, as this line would name them by plain species.
    if (p->act == 2 && p->subj && !p->subj->legend)
        return "\"Shhh - " + with_article(species_name(p->subj->sp)) + ", just there. Don't move.\"";
    int r = lane0() % 10;
    if (r == 0) {
        const std::string rumour = legend_hiker_rumour();
        if (!rumour.empty()) return "\"Heard the talk? " + rumour + ".\"";
        // With no rumour the draw turns into the wildlife topic. If that is empty too it becomes
        // 6, which matches none of the later tests and ends at the line by kind.
        r = 1;
    }
    if (r == 1 || r == 2) {
        const std::string seen = person_wildlife_line();
        if (!seen.empty()) return "\"Keep your eyes up - " + seen + ".\"";
        r = 6;
    }
    if (r == 3) {
        // An event under way takes the place of the forecast.
        if (!valley_event_text().empty()) return "\"" + std::string(valley_event_announcement(valley_event.cur)) + "\"";
        switch (weather_state.forecast) {
        case 2: return "\"Rain coming by the look of it. Mind your fire.\"";
        case 3: return "\"Ranger's board says a storm tonight. I'd get your wood in.\"";
        case 4: return "\"They're saying snow. Snow, in this month.\"";
        default: return "\"Clear as anything. Make the most of it.\"";
        }
    }
    if (r == 4) {
        return weather_state.wind > q16(0.45) ? "\"Wind's getting up. Nothing will let you near it today.\""
                                              : "\"Still morning. Everything's out.\"";
    }
    if (r == 5) {
        const Person* h = person_hunting(-1);
        // Nobody tells the player to follow themselves. With no hunter, or one of the same name,
        // the line by kind is used.
        if (h && h->name != p->name)
            return "\"" + h->name + " went out after " + legend_name(h->goal) +
                   ". Follow if you like, but keep well back.\"";
    }
    return person_kind_line(p);
}

void person_talk(const Thing* t) {
    Person* p = person_by_thing(t);
    if (!p) return;
    // The line is shown at every talk; only the reputation below is limited to once a day.
    toast((p->name + ": " + person_talk_line(p)).c_str());
    sound_chime();
    if (p->said == clock_day) return;
    // Marked before the draw, so the day's chance is used up whether it pays or not, and asking
    // again can't improve it.
    p->said = clock_day;
    // One talk in four pays a point. At a reputation of 100 the test stops early and no number is
    // drawn.
    if (rep < 100 && (lane0() & 3) == 0) standing_add(1);
}
