// Surveys: the tables of events, year conditions, legends, extra chapters and rules; the planner that
// makes each survey's plan from its number; the legends' names and looks; the briefings and the text
// checks; the chapter builder, the chapters by event and the optional chapters; what the world set-up
// resets and the survey's trip keys.
#pragma once
#include <string>
#include <vector>

struct Animal;
struct Thing;
struct Val;

constexpr int SURVEY_AXES = 4;  // 0 event, 1 year condition, 2 legend kind, 3 extra chapter
constexpr int SURVEY_AXIS_ITEMS = 16;
constexpr int SURVEY_RULES = 8;
constexpr int SURVEY_PAIRS = 32;
constexpr int SURVEY_LAST = 399;  // surveys are numbered 1..399

// ---- tables ----

// Built once by survey_tables_init and never changed; multipliers are 16.16 constants / 65536.
struct SurveyTables {
    bool built;
    int axis_count[SURVEY_AXES];
    int axis_tier[SURVEY_AXES][SURVEY_AXIS_ITEMS];
    unsigned axis_systems[SURVEY_AXES][SURVEY_AXIS_ITEMS];
    std::vector<std::string> event_titles, condition_titles;
    int event_forced[SURVEY_AXIS_ITEMS];  // the valley event forced on day 1, -1 none
    int event_forced_days[SURVEY_AXIS_ITEMS];
    float event_m_cold[SURVEY_AXIS_ITEMS], event_m_regrow[SURVEY_AXIS_ITEMS], event_m_price[SURVEY_AXIS_ITEMS],
        event_m_bite[SURVEY_AXIS_ITEMS], event_m_wary[SURVEY_AXIS_ITEMS];
    float condition_m_hunger[SURVEY_AXIS_ITEMS], condition_m_cold[SURVEY_AXIS_ITEMS],
        condition_m_regrow[SURVEY_AXIS_ITEMS], condition_m_price[SURVEY_AXIS_ITEMS],
        condition_m_bite[SURVEY_AXIS_ITEMS], condition_m_wary[SURVEY_AXIS_ITEMS];
    int extra_chapter_event[SURVEY_AXIS_ITEMS];
    std::vector<std::string> rule_titles;
    int rule_tier[SURVEY_RULES];
    unsigned rule_systems[SURVEY_RULES];
    // Pair rows in table order: weight -1 never together, +1 favoured.
    int pair_axis_a[SURVEY_PAIRS], pair_item_a[SURVEY_PAIRS], pair_axis_b[SURVEY_PAIRS], pair_item_b[SURVEY_PAIRS],
        pair_weight[SURVEY_PAIRS];
    int pair_count;
};
extern SurveyTables survey_tables;

// Builds the tables and resets the planner on the first call only.
void survey_tables_init();
void survey_axis_item_set(int k, int i, int tier, unsigned systems);
// Multipliers as 16.16 constants: cold, regrow, price, bite, wary.
void survey_event_add(int i, const char* title, int tier, unsigned systems, int forced, int forced_days, int cold,
                      int regrow, int price, int bite, int wary);
// Multipliers as 16.16 constants: hunger, cold, regrow, price, bite, wary.
void survey_condition_add(int i, const char* title, int tier, unsigned systems, int hunger, int cold, int regrow,
                          int price, int bite, int wary);
void survey_pair_add(int axis_a, int item_a, int axis_b, int item_b, int weight);
// 0 outside axes 0..3 and items 0..15.
int survey_axis_tier(int k, int i);
unsigned survey_axis_systems(int k, int i);
// The weight of the first row naming the two items either way round; 0 when none does.
int survey_pair_weight(int axis_a, int item_a, int axis_b, int item_b);

// ---- planner ----

struct SurveyPlanner {
    int planned;  // surveys 1..planned have plans
    int plans[SURVEY_LAST + 1][SURVEY_AXES];
    int plan_keys[SURVEY_LAST + 1];
    int plan_rules[SURVEY_LAST + 1];  // -1 none
    int plan_variants[SURVEY_LAST + 1];
    int rule_uses[16];
    unsigned axis_left[SURVEY_AXES];   // items of the current cycle not yet taken
    unsigned axis_cycle[SURVEY_AXES];  // items taken in the current cycle
    unsigned axis_ever[SURVEY_AXES];
    int axis_last[SURVEY_AXES], axis_prev[SURVEY_AXES];
    int axis_uses[SURVEY_AXES][SURVEY_AXIS_ITEMS];
};
extern SurveyPlanner survey_planner;

// Forgets every plan.
void survey_plan_reset();
// Plans every survey up to min(n, 399) that is not planned yet, in order.
void survey_plan_upto(int n);
// Plans survey n from the plans of 1..n-1.
void survey_plan_next(int n);
// Item of axis k for survey n (beyond 399 the plan of 399); -1 below 1.
int survey_plan_axis(int n, int k);
// The extra rule, -1 none or outside 1..399; the legend variant, 0 outside 1..399.
int survey_extra_of(int n);
int survey_variant_of(int n);
// The legend variant counted from the stored plans, without planning.
int survey_variant_count(int n);
// 1 below 3, 2 for 3..5, 3 from 6.
int survey_tier(int n);
// The seeded hash behind every survey pick, 0..99.
int survey_hash_percent(int a, int b, int c);
// survey_hash_percent(a, b + 11, 0) mod m.
int survey_hash_roll(int a, int b, int m);
int survey_key_pack(int event, int cond, int legend, int extra);
// Some survey 1..count-1 holds the key.
bool survey_key_used(int count, int key);
unsigned survey_mask_drop(unsigned mask, int bit);
unsigned survey_axis_eligible(int k, int tier);
unsigned survey_axis_open(int k, int tier);
bool survey_pair_excluded(int n, int k, int i);
// The axis's candidates for survey n, best first, into out (room for 16); their count.
int survey_axis_rank(int n, int k, int* out);
void survey_axis_take(int n, int k, int i);
int survey_extra_pick(int n);
// 60, 61, 62 by (n - 1) mod 3; -1 below 1.
int survey_token_item(int n);
// 12 for odd n, 13 for even; -1 below 1.
int survey_gear_line(int n);
const char* survey_token_name(int item);
const char* survey_token_where(int item);
// The map survey n is played on.
std::string survey_map_key(int n);

// What the chapter builders read of a plan.
struct SurveyPlan {
    int event, cond, legend, variant, extra, rule, tier;
};
// Survey n's plan; every item -1 below 1, no rule and variant 0 beyond 399.
SurveyPlan survey_plan_of(int n);

// ---- legends ----

int legend_variant_count(int k);
// The name and the look of legend k's variant v; a variant other than 1 or 2 reads 0.
const char* legend_variant_name(int k, int v);
const char* legend_variant_look(int k, int v);
// The name with a leading "the " as "The ".
std::string legend_display_name(int k, int v);
// The display name of legend k with the running survey's variant.
std::string legend_name_cap(int k);
// The running survey's variant for a legend of species sp: the plan's, else the returning legend's.
int survey_legend_variant(int sp);
// Tints a legend animal's actor to brightness b x its look and multiplies its scale by its size.
void legend_tint_apply(Animal* a, int k, int v, float b);

// ---- briefings and text checks ----

std::string survey_briefing(int n);
std::string survey_event_headline(int n, int event);
std::string survey_legend_place_text(int k);
std::string survey_legend_rumour(int n, int k);
std::string survey_history_line(int n, int k);
std::string survey_condition_line(int c, int r);
std::string survey_season_line();
std::string survey_census_line(int n);
std::string survey_nights_line();
std::string survey_best_frame_line(int n);
// "an " before a lower-case vowel, else "a ".
const char* text_article(const std::string& word);
// The word after its article, as "an elk": one part of a built text, so that a catalogue template takes
// the two together and the lookup translates the word without its article.
std::string text_with_article(const std::string& word);
bool text_is_ascii(const std::string& t);
bool text_is_vowel(char c);
// False when "a" or "an" stands before the wrong kind of lower-case word.
bool text_article_check(const std::string& t);
bool text_contains(const std::string& t, const std::string& part);

// ---- chapter builder ----

constexpr int SURVEY_KINDS = 32;
constexpr int SURVEY_GEAR_LINES = 17;
constexpr int SURVEY_ITEMS = 65;

// One build of a survey's chapters.
struct SurveyBuild {
    int chapters;  // survey chapters added, the one being filled included
    int last_count[SURVEY_KINDS];
    int gear_asked[SURVEY_GEAR_LINES];
    int item_asked[SURVEY_ITEMS];
    unsigned once_bits;   // bit s deed s; bit 20 + s the legend photo of species s
    unsigned place_bits;  // bit s sign s; bit 4 + s first light at sign s
    int rule, event;
    bool route_open;
    std::string intro_tail;  // appended to the next chapter's intro
};
extern SurveyBuild survey_build;

// Resets the build and stores the tier.
void survey_tier_set(int tier);
int survey_scale(int n);
int survey_count_rise(int kind);
int survey_count_cap(int kind);
bool survey_kind_cumulative(int kind);
// The count to ask for, 0 to leave the step out.
int survey_step_count(int kind, int base);
std::string survey_noun_pick(int count, const std::string& singular, const std::string& plural);
bool survey_store_closed();
bool survey_route_shut(int sign);
bool survey_once(int bit);
void survey_chapter_add(const std::string& title, const std::string& intro);
void survey_step_add(int kind, int base, const std::string& verb, const std::string& noun, const std::string& plural,
                     const std::string& hint);
void survey_deed_step_add(int sub, const std::string& label, const std::string& where);
void survey_gear_step_add(int line, int tier, const std::string& label, const std::string& where);
void survey_legend_step_add(int species, const std::string& label, const std::string& where);
void survey_item_step_add(int item, int count, const std::string& label, const std::string& where);
void survey_sign_step_add(int sign, const std::string& label, const std::string& where);
void survey_dawn_step_add(int sign, const std::string& label, const std::string& where);
void survey_job_step_add(const std::string& label, const std::string& where);

// ---- chapters by event ----

void survey_event_chapter(int event);
void survey_event_end_chapter(int event);
void survey_condition_first(int cond);
void survey_condition_second(int cond);
void survey_condition_third(int cond);
void survey_rule_chapter(int rule);
void survey_legend_chapter(int kind, int variant);
void survey_extra_chapter(int extra);
void survey_long_walk_chapter();
// Adds survey n's chapters; the index of the last chapter during which its event is in force.
int survey_chapters_build(int n);
// The same from a stated plan.
int survey_chapters_build_plan(int n, const SurveyPlan& plan);

// ---- optional chapters ----

constexpr int SURVEY_OPTIONAL = 4;
constexpr int SURVEY_OPTIONAL_STEPS = 3;

// The running survey's optional chapters; step i of chapter c is slot c x 3 + i.
struct SurveyOptional {
    int optional_count;
    std::vector<std::string> titles, intros;
    int money[SURVEY_OPTIONAL], rep[SURVEY_OPTIONAL];
    int first[SURVEY_OPTIONAL];  // the chapter's first entry in labels and wheres
    int steps[SURVEY_OPTIONAL];
    int kind[SURVEY_OPTIONAL * SURVEY_OPTIONAL_STEPS], sub[SURVEY_OPTIONAL * SURVEY_OPTIONAL_STEPS],
        count[SURVEY_OPTIONAL * SURVEY_OPTIONAL_STEPS];
    std::vector<std::string> labels, wheres;
    int optional_step_total;
    int sv_opt;                       // bit c: chapter c is done
    int sv_opsteps[SURVEY_OPTIONAL];  // bit i of entry c: step i of chapter c is met
};
extern SurveyOptional survey_optional;

void survey_optional_reset();
void survey_optional_chapter_add(const std::string& title, const std::string& intro, int money, int rep);
void survey_optional_step_add(int kind, int sub, int count, const std::string& label, const std::string& where);
// Builds survey n's optional chapters with the returning legend (-1 none).
void survey_optional_build(int n, int returning);
void survey_optional_build_plan(int n, int returning, const SurveyPlan& plan);

// ---- life cycle ----

// "survey:N"; the main story banks under "ledger".
std::string survey_run_key(int n);
// "The Raided Camp" for 1; an event an earlier survey had adds " in " and the year condition; "" outside 1..399.
std::string survey_title(int n);
// "Survey N: <title>".
std::string survey_heading(int n);
bool survey_has_trophy(int n);
// 2 gold when every optional chapter is done, 1 silver for at least half, else 0 bronze (0 without any).
int survey_grade_of(int done, int n);
const char* survey_grade_word(int g);
// The running survey's grade from its optional chapters.
int survey_grade();
// The first survey without a trophy, at most 399; 0 before the ledger is signed.
int survey_first_open();
// The survey to offer now, 0 none.
int survey_next_number();
// The returning legend of survey n from the home's offers.
void survey_return_set(int n);
// The fixed arc of survey 1.
void survey1_chapters();
// Forces the plan event's valley event at the start of a survey trip.
void survey_start_event(int n);
// Survey n as a fresh trip: its way back, the arc and number, a new run, its map and the trip's start.
void survey_trip_open(int n);
// Starts survey n after a finished arc; false when refused.
bool survey_begin(int n);
// The running survey is done: its trophy, the toast and the summary screen.
void survey_complete();

// ---- rules in play ----

// The survey whose blocked-route debris has been laid, -1 when none; reset by every map switch.
extern int survey_debris_laid;

// Neutral outside a survey: factors 1.0.
bool survey_event_running();
float survey_hunger_factor();
float survey_cold_factor();
float survey_regrow_factor();
float survey_price_factor();
float survey_bite_factor();
float survey_wariness_factor();
// 0 with the water filter or at Gentle; 1.0 under "Giardia in the Creek"; else 0.125.
float survey_water_illness_chance();
float survey_carry_factor();
bool survey_vendor_closed(int vendor);
// "<vendor name> is not open until the road crew has been through - chapter 3 of this survey."
std::string survey_vendor_closed_text(int vendor);
bool survey_fire_banned();
bool survey_judged_on_behaviour();
float survey_call_wait_factor();
bool survey_gear_line_hidden(int line);
int survey_firewood_yield(int n);
// The valley event the plan's extra chapter leans on, -1 outside a survey.
int survey_valley_event();
// The trail sign the running event shuts, -1 none.
int survey_blocked_sign();
float survey_ground_distance(float x1, float z1, float x2, float z2);
float survey_block_radius(int n, const Thing& sign);
bool survey_route_blocked(float x, float z);
// Puts the hiker back at the last free spot out of the closed zone.
void survey_route_guard(float dt);
// Lays the logs around the shut sign once per survey and map, and shows them while the route is shut.
void survey_block_debris();
// The route guard's state: last free spot, whether one was recorded, the toast cooldown.
struct SurveyGuard {
    float x, z;
    bool has_free;
    float cooldown;
};
extern SurveyGuard survey_guard;

// ---- optional progress, trip keys, targets, summary, playtest ----

// Route guard and debris, legend claims, then the open optional chapters.
void survey_optional_progress(float dt);
// The journal's panel of optional chapters at (x, y) in width w; the y below it.
int survey_optional_panel(int x, int y, int w);
// int(80 s) + optional_count x int(154 s); 0 outside a survey.
int survey_optional_panel_h();
// The survey keys of the trip file; a load rebuilds the arc, then restores the optional progress.
void survey_save(Val& obj);
void survey_load(const Val& obj);
// The compass targets of one survey step.
void survey_step_targets(int kind, int sub);
void survey_sign_target(int n, int icon);
void survey_guide_first_step();
// Screen 14 with the cursor shown.
void survey_summary_open();
// Draws the summary; 1 when "Back to the valley" was activated this frame.
int survey_summary_screen();
// Resumes or starts playtest survey n.
bool playtest_start(int n);
