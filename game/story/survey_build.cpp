// The survey chapter builder: the tier that scales counts and rewards, priced chapters, counted steps
// whose counts keep rising by kind, and one-off steps that a rule, a shut route or a repeat leaves out.
#include <string>

#include "game/items/gear.h"
#include "game/story/story.h"
#include "game/story/surveys.h"

// Adds chapters and steps to the story while one shared record, survey_build, remembers what the
// plan has already asked for. survey_tier_set must run first, since it clears the record's counts
// and bits and sets the tier that survey_scale reads. survey_chapter_add then opens a chapter, and
// the step adders called after it test the repeats, rules or shut route that apply to them before
// they reach story_add_step. A step that fails a test is dropped without a word, so a chapter can
// hold fewer steps than were asked of it.
SurveyBuild survey_build = {};

// Leaves intro_tail as it is; a caller sets that for itself before the chapter concerned.
void survey_tier_set(int tier) {
    SurveyBuild& b = survey_build;
    for (int& c : b.last_count) c = 0;
    for (int& g : b.gear_asked) g = 0;
    for (int& i : b.item_asked) i = 0;
    b.gear_asked[1] = 1;  // the camera: tier 1 is never asked for
    b.chapters = 0;
    b.once_bits = 0;
    b.place_bits = 0;
    b.rule = -1;
    b.event = -1;
    b.route_open = true;
    survey_state.tier = tier;
}

int survey_scale(int n) {
    const int t = survey_state.tier;
    // Tier 2 rounds a half up, so 3 becomes 5 and 25 becomes 38. The next line turns anything
    // below 2, zero included, into 1.
    const int c = t >= 3 ? 2 * n : t == 2 ? (3 * n + 1) / 2 : n;
    return c < 2 ? 1 : c;
}

int survey_count_rise(int kind) {
    switch (kind) {
    case 0: return 6;
    case 2: return 2;
    case 6: return 3;
    case 9: return 3;
    case 12: return 10;
    case 16: return 8;
    case 21: return 150;
    default: return 1;
    }
}

int survey_count_cap(int kind) {
    switch (kind) {
    case 3: return 3;
    case 7: return 9;
    case 10: return 8;
    case 12: return 100;
    case 14: return 10;
    case 16: return 70;
    case 21: return 1500;
    case 22: return 4;
    default: return 9999;
    }
}

bool survey_kind_cumulative(int kind) {
    switch (kind) {
    case 0:
    case 2:
    case 3:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 14:
    case 16:
    case 21:
    case 22: return true;
    default: return false;
    }
}

int survey_step_count(int kind, int base) {
    if (kind < 0 || kind >= SURVEY_KINDS) return 0;
    SurveyBuild& b = survey_build;
    int c = survey_scale(base);
    const int p = b.last_count[kind];
    // Keeps a later step from being met by the earlier count: for kind 2 (rise 2) with 1 already
    // asked, a base of 1 gives 3 at tier 1.
    if (p > 0 && c < p + survey_count_rise(kind)) c = p + survey_count_rise(kind);
    const int m = survey_count_cap(kind);
    if (c > m) {
        // Kind 3 caps at 3, so the first request for 3 stands; a second would have to be 4 and
        // returns 0, which drops the step.
        if (p >= m) return 0;
        c = m;
    }
    b.last_count[kind] = c;
    return c;
}

std::string survey_noun_pick(int count, const std::string& singular, const std::string& plural) {
    return count == 1 ? singular : plural;
}

// survey_chapter_add raises chapters before the steps go in, so this holds for the steps of
// chapters 1 and 2 and ends with chapter 3.
bool survey_store_closed() { return survey_build.rule == 2 && survey_build.chapters < 3; }

bool survey_route_shut(int sign) {
    const SurveyBuild& b = survey_build;
    return !b.route_open && ((b.event == 8 && sign == 3) || (b.event == 7 && sign == 2));
}

// Deeds take bits 0 to 19 and legends 20 to 31, which fills the word.
bool survey_once(int bit) {
    if (bit < 0 || bit > 31) return false;
    const unsigned m = 1u << bit;
    if (survey_build.once_bits & m) return false;
    survey_build.once_bits |= m;
    return true;
}

void survey_chapter_add(const std::string& title, const std::string& intro) {
    SurveyBuild& b = survey_build;
    std::string text = intro;
    if (!b.intro_tail.empty()) {
        text += " " + b.intro_tail;
        b.intro_tail.clear();
    }
    const int k = b.chapters;
    // k counts from 0: at tier 1 the first chapter gets 30 and 3, the second 55 and 5. The last
    // figure does not grow with the tier.
    story_add_chapter(title, text, survey_scale(25 * k + 30), 2 * k + 3);
    b.chapters += 1;
}

void survey_step_add(int kind, int base, const std::string& verb, const std::string& noun, const std::string& plural,
                     const std::string& hint) {
    const SurveyBuild& b = survey_build;
    if (b.rule == 3 && kind == 10) return;
    if (b.rule == 2 && kind == 9 && b.chapters <= 2) return;
    const int c = survey_step_count(kind, base);
    if (c <= 0) return;
    std::string label = verb + " " + std::to_string(c);
    if (!noun.empty()) label += " " + survey_noun_pick(c, noun, plural);
    story_add_step(kind, 0, c, label, hint);
}

void survey_deed_step_add(int sub, const std::string& label, const std::string& where) {
    if (sub < 0 || sub > 19) return;
    if (sub == 7 && survey_route_shut(3)) return;
    if (sub == 0 && survey_build.rule == 3) return;
    if (sub >= 2 && sub <= 4 && survey_store_closed()) return;
    // Comes after the other tests, so a deed refused by a rule or a shut route keeps its bit and
    // can still be asked for later.
    if (!survey_once(sub)) return;
    story_add_step(1, sub, 1, label, where);
}

void survey_gear_step_add(int line, int tier, const std::string& label, const std::string& where) {
    if (line < 0 || line >= SURVEY_GEAR_LINES || line >= GEAR_LINES) return;
    const int vendor = gear_table.vendor[line];
    if (survey_store_closed() && (vendor == 1 || vendor == 2)) return;
    // Tier 2 after tier 1 passes; the reverse does not.
    if (survey_build.gear_asked[line] >= tier || tier > gear_table.max_tier[line]) return;
    survey_build.gear_asked[line] = tier;
    story_add_step(5, line, tier, label, where);
}

void survey_legend_step_add(int species, const std::string& label, const std::string& where) {
    if (species < 0 || species > 11) return;
    if (!survey_once(20 + species)) return;
    story_add_step(13, species, 1, label, where);
}

void survey_item_step_add(int item, int count, const std::string& label, const std::string& where) {
    if (item < 0 || item >= SURVEY_ITEMS || survey_build.item_asked[item] == 1) return;
    survey_build.item_asked[item] = 1;
    story_add_step(18, item, count, label, where);
}

void survey_sign_step_add(int sign, const std::string& label, const std::string& where) {
    if (sign < 0 || sign > 3 || survey_route_shut(sign) || (survey_build.place_bits >> sign & 1)) return;
    survey_build.place_bits |= 1u << sign;
    story_add_step(19, sign, 1, label, where);
}

void survey_dawn_step_add(int sign, const std::string& label, const std::string& where) {
    // Bits 4 to 7, apart from the plain visits in 0 to 3, so one sign can be asked for both ways.
    if (sign < 0 || sign > 3 || survey_route_shut(sign) || (survey_build.place_bits >> (4 + sign) & 1)) return;
    survey_build.place_bits |= 1u << (4 + sign);
    story_add_step(20, sign, 1, label, where);
}

void survey_job_step_add(const std::string& label, const std::string& where) { story_add_step(4, 0, 1, label, where); }
