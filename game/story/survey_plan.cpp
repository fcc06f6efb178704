// The survey tables (events, year conditions, legend kinds, extra chapters, extra rules, pair rows) and
// the planner that makes the plan of every survey 1..399 from its number and the plans before it.
#include <algorithm>
#include <cstdint>

#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/maps.h"

// Fills fixed tables of story choices and derives a repeatable plan for each survey from them. A
// plan picks one item on each of four axes, in the order event, condition, legend kind, extra
// chapter, then a rule and a legend variant. survey_axis_rank orders the candidates, and
// survey_axis_take records the choice in counters that the next ranking reads. Because each plan
// depends on those counters, plans are made strictly in number order by survey_plan_upto and kept
// in survey_planner. No random source is used, so the same tables give the same plans every time.
SurveyTables survey_tables = {};
// plans[n][k] holds the item of survey n on axis k, with -1 for not chosen. The axis masks and use
// counts describe the state after the highest planned survey, so they cannot be used to redo an
// earlier one.
SurveyPlanner survey_planner = {};

// ---- tables ----

static bool axis_ok(int k, int i) { return k >= 0 && k < SURVEY_AXES && i >= 0 && i < SURVEY_AXIS_ITEMS; }

static float q16(int v) { return (float)v / 65536.0f; }

void survey_axis_item_set(int k, int i, int tier, unsigned systems) {
    if (!axis_ok(k, i)) return;
    SurveyTables& t = survey_tables;
    t.axis_tier[k][i] = tier;
    t.axis_systems[k][i] = systems;
    // The count is the highest index set plus one, which is how far survey_axis_eligible scans.
    if (t.axis_count[k] < i + 1) t.axis_count[k] = i + 1;
}

// The title is appended while every other value is stored at index i, so events must be added once
// each in the order 0, 1, 2 and so on, or titles and values drift apart.
void survey_event_add(int i, const char* title, int tier, unsigned systems, int forced, int forced_days, int cold,
                      int regrow, int price, int bite, int wary) {
    if (!axis_ok(0, i)) return;
    SurveyTables& t = survey_tables;
    survey_axis_item_set(0, i, tier, systems);
    t.event_titles.push_back(title);
    t.event_forced[i] = forced;
    t.event_forced_days[i] = forced_days;
    t.event_m_cold[i] = q16(cold);
    t.event_m_regrow[i] = q16(regrow);
    t.event_m_price[i] = q16(price);
    t.event_m_bite[i] = q16(bite);
    t.event_m_wary[i] = q16(wary);
}

// Needs the same strict order as survey_event_add, because its titles are appended too. Conditions
// have a hunger multiplier ahead of cold, which events lack, so the columns of the two tables do
// not line up.
void survey_condition_add(int i, const char* title, int tier, unsigned systems, int hunger, int cold, int regrow,
                          int price, int bite, int wary) {
    if (!axis_ok(1, i)) return;
    SurveyTables& t = survey_tables;
    survey_axis_item_set(1, i, tier, systems);
    t.condition_titles.push_back(title);
    t.condition_m_hunger[i] = q16(hunger);
    t.condition_m_cold[i] = q16(cold);
    t.condition_m_regrow[i] = q16(regrow);
    t.condition_m_price[i] = q16(price);
    t.condition_m_bite[i] = q16(bite);
    t.condition_m_wary[i] = q16(wary);
}

// Weight -1 keeps two items out of the same plan, and weight 1 adds 300 points in
// survey_axis_rank. Rows beyond SURVEY_PAIRS are dropped.
void survey_pair_add(int axis_a, int item_a, int axis_b, int item_b, int weight) {
    SurveyTables& t = survey_tables;
    if (t.pair_count >= SURVEY_PAIRS) return;
    const int r = t.pair_count++;
    t.pair_axis_a[r] = axis_a;
    t.pair_item_a[r] = item_a;
    t.pair_axis_b[r] = axis_b;
    t.pair_item_b[r] = item_b;
    t.pair_weight[r] = weight;
}

static void rule_add(int r, const char* title, int tier, unsigned systems) {
    SurveyTables& t = survey_tables;
    t.rule_titles.push_back(title);
    t.rule_tier[r] = tier;
    t.rule_systems[r] = systems;
}

// Does its work once; later calls return at the built flag, so any function here may call it
// first. It ends by clearing the planner, because plans are only valid for the tables they were
// made from.
void survey_tables_init() {
    SurveyTables& t = survey_tables;
    if (t.built) return;
    t = SurveyTables{};
    t.built = true;
    // Defaults for indexes without a row: -1 for no forced event or linked event, and 1.0 for
    // multipliers so that they change nothing.
    for (int i = 0; i < SURVEY_AXIS_ITEMS; ++i) {
        t.event_forced[i] = -1;
        t.extra_chapter_event[i] = -1;
        t.event_m_cold[i] = t.event_m_regrow[i] = t.event_m_price[i] = t.event_m_bite[i] = t.event_m_wary[i] = 1.0f;
        t.condition_m_hunger[i] = t.condition_m_cold[i] = t.condition_m_regrow[i] = 1.0f;
        t.condition_m_price[i] = t.condition_m_bite[i] = t.condition_m_wary[i] = 1.0f;
    }
    const int one = 65536;
    // After index and title come tier, systems mask, forced valley event (-1 for none) and its
    // days, then the multipliers for cold, regrow, price, bite and wary. Systems are bits: 20 on
    // event 2 is 16 + 4, so it shares bit 16 with condition 3, and the ranking makes that pairing
    // unlikely.
    survey_event_add(0, "The Raided Camp", 1, 1, 2, 5, one, one, one, one, one);
    survey_event_add(1, "The Early Snow", 1, 2, -1, 0, 88474, one, one, one, one);
    survey_event_add(2, "The Flooded Camp", 1, 20, 4, 6, one, 55706, one, one, one);
    survey_event_add(3, "The Washed-Out Road", 2, 8, -1, 0, one, one, 88474, one, one);
    survey_event_add(4, "The Dry Lightning", 2, 64, 3, 5, 72090, one, one, one, one);
    survey_event_add(5, "The Low Water", 2, 16, -1, 0, one, one, one, 104858, one);
    survey_event_add(6, "The Smoke Season", 3, 32, -1, 0, one, one, one, one, 88474);
    survey_event_add(7, "The Blowdown", 2, 256, -1, 0, one, one, one, one, one);
    survey_event_add(8, "The Rockfall", 3, 256, -1, 0, one, one, one, one, one);
    survey_event_add(9, "The Beetle Kill", 2, 512, -1, 0, one, one, one, one, one);

    // Here the multipliers run hunger, cold, regrow, price, bite, wary. Condition 0 raises hunger
    // to 1.15 and cuts regrowth to 0.7.
    survey_condition_add(0, "a Lean Year", 1, 1, 75366, one, 45875, one, one, one);
    survey_condition_add(1, "a Cold Year", 1, 2, one, 78643, one, one, one, one);
    survey_condition_add(2, "a Wary Valley", 1, 32, one, one, one, one, one, 85197);
    survey_condition_add(3, "Slow Water", 1, 16, one, one, one, one, 88474, one);
    survey_condition_add(4, "a Dear Store", 2, 8, one, one, one, 78643, one, one);
    survey_condition_add(5, "a Hard Winter", 2, 3, one, 85197, 52429, one, one, one);
    survey_condition_add(6, "a Hungry Year", 2, 1, 88474, one, one, one, one, one);
    survey_condition_add(7, "a Bleak Year", 3, 3, 78643, 88474, 42598, one, one, one);

    static const int extra_event[4] = {0, 1, 2, 4};
    // Legend kinds and extra chapters are all tier 1, so both axes offer all four items from the
    // start. Their systems mask is 0, so no overlap penalty touches them.
    for (int i = 0; i < 4; ++i) {
        survey_axis_item_set(2, i, 1, 0);
        survey_axis_item_set(3, i, 1, 0);
        t.extra_chapter_event[i] = extra_event[i];
    }

    // The mask bars a rule from any survey whose event or condition shares a bit with it. 66 is 64
    // + 2, so rule 3 goes neither with event 4 (64) nor with event 1 (2).
    rule_add(0, "Giardia in the Creek", 1, 16);
    rule_add(1, "Travel Light", 2, 8);
    rule_add(2, "No Store Yet", 1, 8);
    rule_add(3, "A Fire Ban", 3, 66);
    rule_add(4, "Tracks Only", 2, 32);
    rule_add(5, "Judged on Behaviour", 1, 32);
    rule_add(6, "The Night Shift", 2, 32);
    rule_add(7, "A Census by Ear", 2, 128);

    // Extra chapter 3 is linked to event 4, and this row stops the two from meeting in one survey.
    // The rows with weight 1 at the end favour a pairing instead.
    survey_pair_add(0, 4, 3, 3, -1);
    survey_pair_add(0, 5, 3, 3, -1);
    survey_pair_add(0, 5, 3, 1, -1);
    survey_pair_add(0, 3, 1, 4, -1);
    survey_pair_add(0, 0, 3, 2, -1);
    survey_pair_add(0, 2, 3, 3, -1);
    survey_pair_add(0, 4, 3, 1, 1);
    survey_pair_add(0, 4, 1, 1, 1);
    survey_pair_add(0, 6, 1, 2, 1);

    survey_plan_reset();
}

int survey_axis_tier(int k, int i) { return axis_ok(k, i) ? survey_tables.axis_tier[k][i] : 0; }

unsigned survey_axis_systems(int k, int i) { return axis_ok(k, i) ? survey_tables.axis_systems[k][i] : 0u; }

// Rows work in both directions: the row for event 4 and extra chapter 3 is also found when asked
// as axis 3, item 3 against axis 0, item 4. The first match wins, and 0 means the items are
// neutral.
int survey_pair_weight(int axis_a, int item_a, int axis_b, int item_b) {
    const SurveyTables& t = survey_tables;
    for (int r = 0; r < t.pair_count; ++r) {
        const bool ab = t.pair_axis_a[r] == axis_a && t.pair_item_a[r] == item_a && t.pair_axis_b[r] == axis_b &&
                        t.pair_item_b[r] == item_b;
        const bool ba = t.pair_axis_a[r] == axis_b && t.pair_item_a[r] == item_b && t.pair_axis_b[r] == axis_a &&
                        t.pair_item_b[r] == item_a;
        if (ab || ba) return t.pair_weight[r];
    }
    return 0;
}

// ---- planner ----

static bool plan_ok(int n) { return n >= 1 && n <= SURVEY_LAST; }

void survey_plan_reset() {
    SurveyPlanner& p = survey_planner;
    p.planned = 0;
    for (int n = 0; n <= SURVEY_LAST; ++n) {
        for (int k = 0; k < SURVEY_AXES; ++k) p.plans[n][k] = -1;
        p.plan_keys[n] = -1;
        p.plan_rules[n] = -1;
        p.plan_variants[n] = 0;
    }
    for (int& u : p.rule_uses) u = 0;
    for (int k = 0; k < SURVEY_AXES; ++k) {
        p.axis_left[k] = p.axis_cycle[k] = p.axis_ever[k] = 0;
        p.axis_last[k] = p.axis_prev[k] = -1;
        for (int& u : p.axis_uses[k]) u = 0;
    }
}

// Plans whatever is still lacking up to n, one survey at a time, and caps n at SURVEY_LAST.
// Numbers already planned cost nothing, so callers can ask freely.
void survey_plan_upto(int n) {
    survey_tables_init();
    const int top = std::min(n, SURVEY_LAST);
    SurveyPlanner& p = survey_planner;
    while (p.planned < top) {
        p.planned += 1;
        survey_plan_next(p.planned);
    }
}

// A number above SURVEY_LAST gets the last survey's item, unlike survey_extra_of and
// survey_variant_of, which then return -1 and 0.
int survey_plan_axis(int n, int k) {
    if (n < 1 || k < 0 || k >= SURVEY_AXES) return -1;
    const int top = std::min(n, SURVEY_LAST);
    survey_plan_upto(top);
    return survey_planner.plans[top][k];
}

int survey_extra_of(int n) {
    if (n <= 0) return -1;
    survey_plan_upto(std::min(n, SURVEY_LAST));
    return n <= SURVEY_LAST ? survey_planner.plan_rules[n] : -1;
}

int survey_variant_of(int n) {
    if (n <= 0) return 0;
    survey_plan_upto(std::min(n, SURVEY_LAST));
    return n <= SURVEY_LAST ? survey_planner.plan_variants[n] : 0;
}

// Counts earlier surveys with the same legend kind, modulo 3: the first appearance gives 0, the
// second 1, the third 2, the fourth 0 again. Kind 3 always gives 0. The legend of survey n must
// already be taken.
int survey_variant_count(int n) {
    if (n < 2 || n > SURVEY_LAST) return 0;
    const SurveyPlanner& p = survey_planner;
    const int kind = p.plans[n][2];
    if (kind == 3) return 0;
    int c = 0;
    for (int m = 1; m < n; ++m)
        if (p.plans[m][2] == kind) ++c;
    return c % 3;
}

// Surveys 1 and 2 are tier 1, surveys 3 to 5 tier 2, and later ones tier 3.
int survey_tier(int n) { return n < 3 ? 1 : n > 5 ? 3 : 2; }

// A repeatable number from 0 to 99 that stands in for chance. For (2, 0, 1) the first step gives
// 15886, the second 13888, and the square plus 7 leaves 17690, so the result is 90. Changing any
// constant changes the plans, and with them the surveys that saved run keys refer to.
int survey_hash_percent(int a, int b, int c) {
    // Wide enough that no input overflows; for the small inputs used this is the 32-bit hash.
    int64_t h = ((int64_t)a * 7919 + (int64_t)b * 613 + (int64_t)c * 31 + 17) % 32749;
    h = (h * 1103 + 12345) % 32749;
    const uint32_t u = (uint32_t)(int32_t)h;
    return (int)(((u * u + 7u) % 32749u) % 100u);
}

int survey_hash_roll(int a, int b, int m) {
    if (m <= 0) return 0;
    // The offset of 11 keeps rolls with b >= 0 away from the second inputs the planner uses
    // itself, 0 to 3 for the axes and 7 for the rules.
    return survey_hash_percent(a, b + 11, 0) % m;
}

// Each field after the event has four bits, so keys are unique while condition, legend and extra
// stay between 0 and 15. Event 4, condition 1, legend 3, extra 0 gives 16384 + 256 + 48 = 16688.
int survey_key_pack(int event, int cond, int legend, int extra) {
    return event * 4096 + cond * 256 + legend * 16 + extra;
}

// Looks at surveys 1 to count - 1, so passing the survey being planned compares it only with those
// before it.
bool survey_key_used(int count, int key) {
    const int top = std::min(count, SURVEY_LAST + 1);
    for (int m = 1; m < top; ++m)
        if (survey_planner.plan_keys[m] == key) return true;
    return false;
}

// A bit of -1 leaves the mask as it is, which lets callers pass axis_last or axis_prev before
// anything has been taken.
unsigned survey_mask_drop(unsigned mask, int bit) {
    if (bit < 0 || bit >= 32) return mask;
    return mask & ~(1u << bit);
}

unsigned survey_axis_eligible(int k, int tier) {
    if (k < 0 || k >= SURVEY_AXES) return 0;
    unsigned e = 0;
    for (int i = 0; i < survey_tables.axis_count[k]; ++i)
        if (survey_tables.axis_tier[k][i] <= tier) e |= 1u << i;
    return e;
}

// Items still waiting in the current cycle, plus eligible ones that have not been taken in it. The
// second part lets in items that a higher tier unlocks midway: at survey 3, events of tier 2 are
// not in axis_left, yet they open at once.
unsigned survey_axis_open(int k, int tier) {
    if (k < 0 || k >= SURVEY_AXES) return 0;
    const SurveyPlanner& p = survey_planner;
    return survey_axis_eligible(k, tier) & (p.axis_left[k] | ~p.axis_cycle[k]);
}

// Only axes already chosen for survey n can exclude anything, so the order in which the axes are
// taken decides which choice has to give way.
bool survey_pair_excluded(int n, int k, int i) {
    if (!plan_ok(n)) return false;
    for (int j = 0; j < SURVEY_AXES; ++j) {
        if (j == k) continue;
        const int x = survey_planner.plans[n][j];
        if (x >= 0 && survey_pair_weight(j, x, k, i) < 0) return true;
    }
    return false;
}

// The items of mask that no pair row excludes for survey n.
static unsigned unexcluded(int n, int k, unsigned mask) {
    for (int i = 0; i < SURVEY_AXIS_ITEMS; ++i)
        if ((mask >> i & 1) && survey_pair_excluded(n, k, i)) mask &= ~(1u << i);
    return mask;
}

// Writes the candidates of axis k to out, best first, and returns how many; out needs room for
// SURVEY_AXIS_ITEMS. For the event of survey 2, event 0 is spent, event 1 scores 90 + 1000 and
// event 2 scores 58 + 1000, so event 1 comes first.
int survey_axis_rank(int n, int k, int* out) {
    if (!plan_ok(n) || k < 0 || k >= SURVEY_AXES) return 0;
    const SurveyPlanner& p = survey_planner;
    const int tier = survey_tier(n);
    const unsigned e = survey_axis_eligible(k, tier);
    const int last = p.axis_last[k], prev = p.axis_prev[k];
    unsigned b = survey_axis_open(k, tier);
    if (!b) b = e;
    b = survey_mask_drop(b, last);
    // With four or more eligible items the one before last is avoided too. With fewer, such as the
    // three events of tier 1, that would leave too little choice.
    if (story_bit_count((int)e) >= 4) {
        const unsigned without = survey_mask_drop(b, prev);
        if (without) b = without;
    }
    b = unexcluded(n, k, b);
    // When nothing is left the limits are loosened in steps: first the cycle is ignored, then the
    // item before last may return, and finally everything eligible counts, even the last item or
    // an excluded one.
    if (!b) b = unexcluded(n, k, survey_mask_drop(survey_mask_drop(e, last), prev));
    if (!b) b = unexcluded(n, k, survey_mask_drop(e, last));
    if (!b) b = e;

    const unsigned ev = n >= 1 && p.plans[n][0] >= 0 ? survey_axis_systems(0, p.plans[n][0]) : 0u;
    // Systems the previous survey leaned on through its event and condition. Each shared bit costs
    // an event or condition 150 points, so neighbouring surveys tend to differ.
    unsigned before = 0;
    if (n >= 2) {
        if (p.plans[n - 1][0] >= 0) before |= survey_axis_systems(0, p.plans[n - 1][0]);
        if (p.plans[n - 1][1] >= 0) before |= survey_axis_systems(1, p.plans[n - 1][1]);
    }
    int score[SURVEY_AXIS_ITEMS];
    int count = 0;
    for (int i = 0; i < SURVEY_AXIS_ITEMS; ++i) {
        if (!(b >> i & 1)) continue;
        int s = survey_hash_percent(n, k, i);
        // The bonus for a never used item outweighs the hash, which stays below 100, and each
        // earlier use costs 400. The hash therefore mostly settles ties between items used equally
        // often.
        if (!(p.axis_ever[k] >> i & 1)) s += 1000;
        s -= 400 * p.axis_uses[k][i];
        for (int j = 0; j < SURVEY_AXES; ++j) {
            const int x = p.plans[n][j];
            if (j != k && x >= 0 && survey_pair_weight(j, x, k, i) == 1) s += 300;
        }
        const unsigned sys = survey_axis_systems(k, i);
        // A condition that strains the same system as this survey's event loses 500, so the event
        // must be taken before conditions are ranked.
        if (k == 1 && (sys & ev)) s -= 500;
        if (k <= 1) s -= 150 * story_bit_count((int)(sys & before));
        // Stable insert: after every placed item scoring as much or more.
        int at = count;
        while (at > 0 && score[at - 1] < s) {
            score[at] = score[at - 1];
            out[at] = out[at - 1];
            --at;
        }
        score[at] = s;
        out[at] = i;
        ++count;
    }
    return count;
}

// Records item i for survey n and updates the cycle, the use counts and the last two items. It
// does not check pair rows or eligibility; that is the ranking's job.
void survey_axis_take(int n, int k, int i) {
    if (!plan_ok(n) || !axis_ok(k, i)) return;
    SurveyPlanner& p = survey_planner;
    const int tier = survey_tier(n);
    unsigned o = survey_axis_open(k, tier);
    // Every eligible item has been used, so a new cycle starts with all of them open again, less
    // the one being taken now.
    if (!o) {
        p.axis_cycle[k] = 0;
        o = survey_axis_eligible(k, tier);
    }
    p.axis_left[k] = survey_mask_drop(o, i);
    p.axis_cycle[k] |= 1u << i;
    p.axis_ever[k] |= 1u << i;
    p.axis_uses[k][i] += 1;
    p.axis_prev[k] = p.axis_last[k];
    p.axis_last[k] = i;
    p.plans[n][k] = i;
}

// Picks the best rule for the tier that shares no system with the event or condition and was not
// used in the previous two surveys; -1 if none is left. It raises the rule's use count, so call it
// once per survey, after axes 0 and 1 are taken.
int survey_extra_pick(int n) {
    if (!plan_ok(n)) return -1;
    SurveyPlanner& p = survey_planner;
    const SurveyTables& t = survey_tables;
    const unsigned s = survey_axis_systems(0, p.plans[n][0]) | survey_axis_systems(1, p.plans[n][1]);
    const int tier = survey_tier(n);
    int best = -1, best_score = 0;
    for (int r = 0; r < SURVEY_RULES; ++r) {
        if (t.rule_tier[r] > tier || (t.rule_systems[r] & s)) continue;
        if (n >= 2 && p.plan_rules[n - 1] == r) continue;
        if (n >= 3 && p.plan_rules[n - 2] == r) continue;
        const int score = survey_hash_percent(n, 7, r) + (p.rule_uses[r] == 0 ? 1000 : 0) - 400 * p.rule_uses[r];
        // Scores can be negative after repeated use, such as 90 - 400, so the first candidate is
        // accepted whatever its score. On a tie the lower index stays.
        if (best < 0 || score > best_score) {
            best = r;
            best_score = score;
        }
    }
    if (best >= 0) p.rule_uses[best] += 1;
    return best;
}

// Legend kind l and extra chapter x may be searched for again: in the tier, not the axis's last two,
// no -1 row with the chosen event or condition, key new.
static bool pair_searchable(int n, int e, int c, int l, int x) {
    const SurveyPlanner& p = survey_planner;
    const int tier = survey_tier(n);
    if (!(survey_axis_eligible(2, tier) >> l & 1) || !(survey_axis_eligible(3, tier) >> x & 1)) return false;
    if (l == p.axis_last[2] || l == p.axis_prev[2] || x == p.axis_last[3] || x == p.axis_prev[3]) return false;
    if (survey_pair_weight(0, e, 3, x) < 0 || survey_pair_weight(1, c, 3, x) < 0) return false;
    return !survey_key_used(n, survey_key_pack(e, c, l, x));
}

// Must run once per survey and in number order, because every take changes the counters that later
// rankings read; survey_plan_upto sees to that.
void survey_plan_next(int n) {
    if (!plan_ok(n)) return;
    survey_tables_init();
    SurveyPlanner& p = survey_planner;
    if (n == 1) {
        // Survey 1 is fixed to match survey1_chapters. Its choices still go through
        // survey_axis_take, so later surveys treat them as used.
        survey_axis_take(1, 0, 0);
        survey_axis_take(1, 1, 0);
        survey_axis_take(1, 2, 0);
        survey_axis_take(1, 3, 2);
        p.plan_keys[1] = survey_key_pack(0, 0, 0, 2);
        p.plan_rules[1] = -1;
        p.plan_variants[1] = 0;
        return;
    }
    int list[SURVEY_AXIS_ITEMS];
    survey_axis_rank(n, 0, list);
    survey_axis_take(n, 0, list[0]);
    survey_axis_rank(n, 1, list);
    survey_axis_take(n, 1, list[0]);
    const int e = p.plans[n][0], c = p.plans[n][1];

    int legends[SURVEY_AXIS_ITEMS], extras[SURVEY_AXIS_ITEMS];
    // Both lists are ranked before either item is taken, so the legend and the extra chapter do
    // not affect each other's order.
    const int nl = survey_axis_rank(n, 2, legends);
    const int nx = survey_axis_rank(n, 3, extras);
    int l = -1, x = -1;
    // The best legend is tried with every extra chapter before the next legend gets a turn, so a
    // repeated combination costs the extra chapter its rank first.
    for (int a = 0; a < nl && l < 0; ++a)
        for (int b = 0; b < nx; ++b)
            if (!survey_key_used(n, survey_key_pack(e, c, legends[a], extras[b]))) {
                l = legends[a];
                x = extras[b];
                break;
            }
    // If every ranked pair has been used with this event and condition, all sixteen pairs are
    // tried without regard to the cycle.
    for (int a = 0; a < 4 && l < 0; ++a)
        for (int b = 0; b < 4; ++b)
            if (pair_searchable(n, e, c, a, b)) {
                l = a;
                x = b;
                break;
            }
    // As a last resort the top ranked pair is used, even though its key repeats an earlier survey.
    if (l < 0) {
        l = legends[0];
        x = extras[0];
    }
    survey_axis_take(n, 2, l);
    survey_axis_take(n, 3, x);
    p.plan_keys[n] = survey_key_pack(e, c, l, x);
    p.plan_rules[n] = survey_extra_pick(n);
    // Comes after the legend has been taken, since survey_variant_count reads it from this plan.
    p.plan_variants[n] = survey_variant_count(n);
}

// Cycles through three items: survey 1 gives 60, survey 2 gives 61, survey 3 gives 62, survey 4
// gives 60 again.
int survey_token_item(int n) { return n <= 0 ? -1 : 60 + (n - 1) % 3; }

int survey_gear_line(int n) { return n <= 0 ? -1 : n % 2 != 0 ? 12 : 13; }

const char* survey_token_name(int item) {
    switch (item) {
    case 60: return "morels";
    case 61: return "shed antlers";
    default: return "zoza agates";
    }
}

const char* survey_token_where(int item) {
    switch (item) {
    case 60: return "under the deadfall when you gather firewood";
    case 61: return "where elk and deer walk: read their tracks";
    default: return "at the lake's edge when you drink from it";
    }
}

// Surveys 1 and 2 stay on "tavrin"; later ones walk through map_list from index 1 and wrap round.
// With four maps survey 3 gets index 1, survey 5 index 3 and survey 6 index 0.
std::string survey_map_key(int n) {
    if (n <= 2 || map_list.empty()) return "tavrin";
    const MapDef* m = map_list[(size_t)((n - 2) % (int)map_list.size())];
    return m ? m->key : "tavrin";
}

// Gathers the stored choices into one value, planning up to n if needed. Below 1 it returns -1 for
// the choices, variant 0 and tier 1 without touching the planner.
SurveyPlan survey_plan_of(int n) {
    SurveyPlan p = {-1, -1, -1, 0, -1, -1, survey_tier(n)};
    if (n < 1) return p;
    p.event = survey_plan_axis(n, 0);
    p.cond = survey_plan_axis(n, 1);
    p.legend = survey_plan_axis(n, 2);
    p.extra = survey_plan_axis(n, 3);
    p.rule = survey_extra_of(n);
    p.variant = survey_variant_of(n);
    return p;
}
