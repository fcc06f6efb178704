// The legends' names, looks, coats and sizes; the survey briefings with their headline, rumour,
// history, condition, season, census, nights and best-frame lines; the checks run over such texts.
// Survey texts are English source text and are not translated.
#include <string>
#include <vector>

#include "game/trip/calendar.h"
#include "game/camp/world_things.h"
#include "game/items/photo_score.h"
#include "game/life/legends.h"
#include "game/life/senses.h"
#include "game/life/species.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/world_step.h"
#include "render3d/models/actor.h"

// ---- legends ----

static int variant_row(int v) { return v == 1 || v == 2 ? v : 0; }

// Kind 3, the trout, has one form; the other kinds have a column for each of three variants in the
// tables below.
int legend_variant_count(int k) { return k == 3 ? 1 : 3; }

// The names keep a small "the" so that they fit inside a sentence. A kind outside 0 to 2 gives the
// trout, and a variant other than 1 or 2 gives the first column.
const char* legend_variant_name(int k, int v) {
    static const char* names[3][3] = {{"Old Bruin", "the Black Ghost", "the Blond Sow"},
                                      {"the Ghost Elk", "the Dark King", "the Red Bull"},
                                      {"the Silver Fox", "the Black Fox", "the Cross Fox"}};
    if (k < 0 || k > 2) return "Old Tavrin";
    return names[k][variant_row(v)];
}

// Uses the same kind and variant order as the names, so a new variant needs an entry in both
// tables and in the tints.
const char* legend_variant_look(int k, int v) {
    static const char* looks[3][3] = {
        {"a big cinnamon bear", "a bear so black it looks like a hole in the forest",
         "a pale, blond sow the size of a bull"},
        {"a pale bull", "a dark bull, bigger than any on the meadow", "a bull the colour of rust"},
        {"something silver", "a fox black from nose to brush", "a fox with a dark cross over its shoulders"}};
    if (k < 0 || k > 2) return "the giant trout";
    return looks[k][variant_row(v)];
}

std::string legend_display_name(int k, int v) {
    const std::string n = legend_variant_name(k, v);
    // Raises only a leading "the ": "the Black Ghost" becomes "The Black Ghost", and "Old Bruin"
    // stays as it is. The size test makes sure that something follows the article.
    if (n.size() > 4 && n.compare(0, 4, "the ") == 0) return "The " + n.substr(4);
    return n;
}

int survey_legend_variant(int sp) {
    const SurveyState& s = survey_state;
    // A negative species is refused first, so it cannot match a legend kind that has no species.
    if (sp < 0 || s.arc != 1) return 0;
    // Looks at the survey's own legend first and sv_ret second, the same order as in
    // claim_variant, so the animal seen and the claim made agree.
    if (legend_species(s.legend) == sp) return s.variant;
    if (s.sv_ret >= 0 && s.sv_ret <= 2 && legend_species(s.sv_ret) == sp) return s.sv_ret_m;
    return 0;
}

std::string legend_name_cap(int k) {
    if (k < 0 || k > 2) return "Old Tavrin";
    return legend_display_name(k, survey_legend_variant(legend_species(k)));
}

// Sets the tint but multiplies the scale, so calling it twice on one animal would grow it twice:
// 1.4 becomes 1.96. The factor b brightens or darkens the three colours and leaves the size alone.
void legend_tint_apply(Animal* a, int k, int v, float b) {
    // Tint red, green, blue and size, as 16.16 constants, by kind and variant 0, 1, 2.
    static const int looks[3][3][4] = {
        {{170394, 111411, 72090, 91750}, {36045, 34079, 36045, 91750}, {222822, 183501, 117965, 88474}},
        {{137626, 150733, 163840, 83886}, {36045, 29491, 26214, 88474}, {111411, 62259, 42598, 81920}},
        {{58982, 81920, 124518, 75366}, {18350, 17695, 19661, 75366}, {81920, 49152, 29491, 75366}}};
    if (!a || k < 0 || k > 2) return;
    const int* row = looks[k][variant_row(v)];
    // An animal without an actor or a tint still gets its size. The division turns 16.16 into a
    // factor: 170394 / 65536 is about 2.6, and 91750 / 65536 about 1.4.
    if (a->actor && a->actor->tint)
        for (int c = 0; c < 3; ++c) a->actor->tint[c] = b * ((float)row[c] / 65536.0f);
    a->scale *= (float)row[3] / 65536.0f;
}

// ---- text checks ----

const char* text_article(const std::string& word) { return !word.empty() && text_is_vowel(word[0]) ? "an " : "a "; }

// Gives "an elk" and "a bear", going by the first letter alone.
std::string text_with_article(const std::string& word) { return text_article(word) + word; }

bool text_is_ascii(const std::string& t) {
    // Read as unsigned, so bytes above 127 fail the upper bound instead of turning negative. Tabs
    // and line breaks fail too; an empty text passes.
    for (unsigned char c : t)
        if (c < 32 || c > 126) return false;
    return true;
}

// Lower case only: a capital vowel does not count, so text_article puts "a " before it.
bool text_is_vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// A word that the article must match: lower case, and so judged.
static bool judged_consonant(unsigned char c) { return !text_is_vowel((char)c) && c >= 97; }

// False when "a" stands before a vowel or "an" before a lower-case consonant. The first word is
// checked apart because the loop finds an article by the space in front of it.
bool text_article_check(const std::string& t) {
    const size_t n = t.size();
    if (n == 0) return true;
    if ((t[0] == 'a' || t[0] == 'A') && n >= 3) {
        if (t[1] == ' ' && text_is_vowel(t[2])) return false;
        if (n >= 4 && t[1] == 'n' && t[2] == ' ' && judged_consonant((unsigned char)t[3])) return false;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        // In "see a elk" the space at 3 is followed by "a", a space and "e", so the text fails.
        // The length tests below must come before the indexing they protect.
        if (t[i] != ' ' || (t[i + 1] != 'a' && t[i + 1] != 'A')) continue;
        if (i + 3 < n && t[i + 2] == ' ' && text_is_vowel(t[i + 3])) return false;
        if (i + 4 < n && t[i + 2] == 'n' && t[i + 3] == ' ' && judged_consonant((unsigned char)t[i + 4])) return false;
    }
    return true;
}

bool text_contains(const std::string& t, const std::string& part) {
    if (part.empty()) return true;
    if (part.size() > t.size()) return false;
    return t.find(part) != std::string::npos;
}

// ---- briefings ----

// A species' long name; "" for a species outside the loaded table.
static std::string long_name(int sp) {
    const char* n = species_name(sp);
    return n ? n : "";
}

// survey_hash_percent(n, b, 0) is odd.
static bool odd(int n, int b) { return survey_hash_percent(n, b, 0) % 2 != 0; }

std::string survey_event_headline(int n, int event) {
    static const char* lines[10][2] = {
        {"A bear has been through the campground, and it will be back.",
         "Something big has had the food out of every tent on the shore."},
        {"It snowed on the basin before the aspens turned.", "The snow came early this year, and it came heavy."},
        {"The snowmelt came down all at once and put the camp under water.",
         "The creek jumped its banks in the night, and the meadow is a marsh."},
        {"The road went out in the storm, and nothing reaches the store but what walks up.",
         "There is no road to the trailhead this week, only a washout and a detour sign."},
        {"A dry storm went over the ridge and started three fires before dawn.",
         "Lightning and no rain. There is a fire ban from the day you arrive."},
        {"No snow last winter, and the lake is showing its old shoreline.",
         "The creek is a trickle and the trout have gone deep."},
        {"There is a fire two valleys over, and the basin is full of its smoke.",
         "You will smell the smoke before you see the lake."},
        {"A wind came down off the ridge and put half the far shore on the ground.",
         "The far shore is a tangle of fallen lodgepole, and nobody has been round there since."},
        {"A slope let go above the Overlook, and the high route is under it.",
         "Rock came down across the high route in the thaw, and the Summit is shut."},
        {"The beetles have been through the lodgepoles, and half the forest is standing dead.",
         "The forest is red with beetle kill, and the deadwood burns like paper."}};
    // An event outside the table borrows row 6, the smoke, rather than reading past the end.
    const int e = event >= 0 && event <= 9 ? event : 6;
    // The roll is a column index, so it has to be 0 or 1.
    return lines[e][survey_hash_roll(n, 0, 2)];
}

static const char* default_place(int k) {
    switch (k) {
    case 0: return "in the forest at dusk";
    case 1: return "on the far meadow at first light";
    case 2: return "at the edge of somebody's firelight";
    default: return "under the far shore";
    }
}

// Tries the most exact source first: the trout's fixed place, then the text of legend_where, then
// a bearing from the nearest trail sign, and last the stock phrase for the kind.
std::string survey_legend_place_text(int k) {
    if (k == 3) return "under the far shore";
    const std::string where = legend_where(k);
    if (!where.empty()) return where;
    float x = 0.0f, z = 0.0f;
    bool known = false;
    const Animal* a = k == 0 ? legend_state.bear : k == 1 ? legend_state.elk : k == 2 ? legend_state.fox : nullptr;
    if (a && a->alive) {
        known = true;
        // For the elk the place comes from legend_spots, not from where the animal stands; the
        // bear and the fox use their own position.
        x = k == 1 ? legend_spots.elk_x : a->x;
        z = k == 1 ? legend_spots.elk_z : a->z;
    }
    // Under the tracks-only rule the bearing is withheld, since it would give away what the ground
    // is meant to tell.
    if (!known || survey_tracks_only()) return default_place(k);
    const Thing* sign = legend_nearest_sign(x, z);
    if (!sign || sign->id < 0 || sign->id > 3) return default_place(k);
    // The difference runs from sign to legend: a legend at x 120 and a sign at x 100 with equal z
    // pass (20, 0). The id was checked above because it indexes trail_sign_names.
    return std::string(compass_word(x - sign->x, z - sign->z)) + " of the " + trail_sign_names[sign->id] + " sign";
}

std::string survey_legend_rumour(int n, int k) {
    const std::string p = survey_legend_place_text(k);
    if (k == 3) {
        if (odd(n, 12)) return "Somebody hooked Old Tavrin " + p + " and lost the rod with it.";
        return "June swears Old Tavrin is back, " + p + ".";
    }
    // The variant comes from survey n itself, not from survey_state, so the name fits a survey
    // that has not begun.
    const std::string name = legend_variant_name(k, survey_variant_of(n));
    if (odd(n, 12)) return "Two hikers came down white as a sheet: " + name + ", " + p + ".";
    return "The talk at the trailhead is " + name + ", last seen " + p + ".";
}

// The first record that exists supplies the line: a frame on the wall of this legend's species,
// then the latest trophy, then the signed Ledger. With none of them the result is empty, and
// survey_briefing leaves it out.
std::string survey_history_line(int n, int k) {
    const HomeState& h = home_state;
    const int sp = legend_species(k);
    if (sp >= 0 && sp < HOME_SPECIES && h.wall_score[sp] > 0) {
        const int g = h.wall_score[sp];
        const std::string s = long_name(sp);
        return "Your best frame of " + text_with_article(s) + " is still the one on your wall, " +
               photo_grade_word(g) + " at " + std::to_string(g) + ". Ada thinks you can beat it.";
    }
    if (!h.trophies.empty()) {
        const HomeTrophy& t = h.trophies.back();
        if (odd(n, 13)) {
            // Without a usable day count the sentence drops the number.
            if (t.day < 1) return "After " + t.title + ", she says, this one should not frighten you.";
            return "After " + std::to_string(t.day) + " days of " + t.title +
                   ", she says, this one should not frighten you.";
        }
        return "Ada still has your report from " + t.title + " pinned above the board.";
    }
    if (h.ledger_signed) {
        if (h.ledger_day >= 1) return "Your name is still in the Ledger from day " + std::to_string(h.ledger_day) + ".";
        return "Your name is still in the Ledger.";
    }
    return "";
}

std::string survey_condition_line(int c, int r) {
    // The order must match the numbers tested by rule_is in the survey rules: entry 3 is the fire
    // ban, entry 6 the nocturnal animals. Each entry brings its own leading space and full stop,
    // so it can be appended as it is.
    static const char* rules[8] = {" And do not drink the creek - there is giardia in it.",
                                   " The trail crew has the big packs, so you are travelling light.",
                                   " And the store is shut until the road crew has been through.",
                                   " And there are no fires this year, not one.",
                                   " Nobody's compass will find the legends this time - only the ground will.",
                                   " Ada is judging frames on what the animal is doing.",
                                   " The animals have gone nocturnal.",
                                   " She is counting by ear, so listen."};
    survey_tables_init();
    const std::vector<std::string>& titles = survey_tables.condition_titles;
    std::string line = "On top of that: ";
    if (c >= 0 && c < (int)titles.size()) line += titles[c];
    line += ".";
    if (r >= 0 && r <= 7) line += rules[r];
    return line;
}

std::string survey_season_line() {
    std::string line = std::string("It is ") + cal_season_name(cal_season()) + " at " + mapdef_name() + ".";
    if (!home_state.trophies.empty()) {
        const HomeTrophy& t = home_state.trophies.back();
        // The last survey is mentioned only when its length is known, as the sentence needs a
        // number of days.
        if (t.day > 0)
            line += " The last survey up here was " + t.title + ", and it took " + std::to_string(t.day) + " days.";
    }
    return line;
}

// Sorts the map's species by spawn count and names one of the three scarcest, picked by the hash
// of n.
std::string survey_census_line(int n) {
    if (!map_current) return "";
    int kept[9], total[9];
    int count = 0;
    for (int s = 0; s < 9; ++s) {
        const int t = mapdef_spawn_count(s);
        // A species that does not spawn on this map is not scarce but absent, so it stays out.
        if (t <= 0) continue;
        // Stable insert, smallest first.
        int at = count;
        // Strictly greater, so equal counts keep species order: counts 5, 2, 5 for species 0, 1, 2
        // give 1, 0, 2.
        while (at > 0 && total[at - 1] > t) {
            kept[at] = kept[at - 1];
            total[at] = total[at - 1];
            --at;
        }
        kept[at] = s;
        total[at] = t;
        ++count;
    }
    // Also keeps the remainder below from dividing by zero.
    if (count == 0) return "";
    // With five species and a hash of 37, 37 % 3 = 1 picks the second scarcest; with two species
    // the divisor is 2.
    const int s = kept[survey_hash_percent(n, 14, 0) % (count < 3 ? count : 3)];
    const int r = mapdef_range_count(s), q = mapdef_range_pop(s);
    return "Ada's census puts the " + long_name(s) + " among the scarcest things in the basin: " + std::to_string(r) +
           (r == 1 ? " range, " : " ranges, ") + std::to_string(q) + " to each.";
}

std::string survey_nights_line() {
    const int n = home_state.nights;
    if (n < 1) return "";
    return "Your longest run of nights out is " + std::to_string(n) + "; this stretch will ask for more.";
}

std::string survey_best_frame_line(int n) {
    int choice = -1;
    for (int s = 0; s < HOME_SPECIES; ++s) {
        if (home_state.best[s] <= 0) continue;
        // The first species with a score is taken, and a later one replaces it when its own hash
        // is even. With scores for 0, 2 and 5, where 2 is even and 5 odd, the choice ends on 2.
        // Salting with 15 + s gives each species its own draw.
        if (choice < 0 || !odd(n, 15 + s)) choice = s;
    }
    if (choice < 0) return "";
    const std::string name = long_name(choice);
    const int g = home_state.best[choice];
    return "Your best frame ever of " + text_with_article(name) + " is " + photo_grade_word(g) + " at " +
           std::to_string(g) + ".";
}

std::string survey_briefing(int n) {
    if (n < 1 || n > SURVEY_LAST) return "";
    // The plans must be worked out as far as n before its row is read.
    survey_plan_upto(n);
    const SurveyPlanner& p = survey_planner;
    const int k = p.plans[n][2];
    // In a plan row, column 0 is the event, 1 the condition and 2 the legend kind; the rule is
    // kept apart in plan_rules.
    std::string text = survey_event_headline(n, p.plans[n][0]);
    text += " " + survey_legend_rumour(n, k);
    const std::string history = survey_history_line(n, k);
    // Tested so that an empty history does not leave a double space.
    if (!history.empty()) text += " " + history;
    text += " " + survey_condition_line(p.plans[n][1], p.plan_rules[n]);
    return text;
}
