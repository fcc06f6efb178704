// The story: the running arc of chapters and steps, the run state that says which arc runs, the
// main story, chapter progress, the daily tasks, story wants and surveys.
#pragma once
#include <string>
#include <vector>

constexpr int STORY_CHAPTERS = 16;
constexpr int STORY_STEPS = 6;
constexpr int STORY_SLOTS = STORY_CHAPTERS * STORY_STEPS;

// The running arc, its progress and the counters the steps read.
struct StoryState {
    // Chapters in the order they were added; chapter_count rows are in use.
    std::vector<std::string> title, intro;
    int money[STORY_CHAPTERS], rep[STORY_CHAPTERS];
    int steps[STORY_CHAPTERS];  // 0..6
    int first[STORY_CHAPTERS];  // index of the chapter's first entry in label and where
    int chapter_count;
    // Step i of chapter c sits in slot c x 6 + i; its texts at first(c) + i, with no gaps.
    int kind[STORY_SLOTS], sub[STORY_SLOTS], count[STORY_SLOTS];
    std::vector<std::string> label, where;
    int step_total;
    // Progress: they survive an arc rebuild, so a loader restores the run state first.
    int chapter;    // current chapter; chapter_count once the arc is finished
    int ch_done;    // bit i: step i of the current chapter is met
    float ch_real;  // real seconds in the current chapter
    int ch_day0;    // the day the current chapter opened
    // Counters kept only for steps.
    int talked;    // bit v: vendor v was opened (0 Ada, 1 Mateo, 2 June)
    int pl_signs;  // bit s: came within 25 m of trail sign s
    int pl_dawn;   // bit s: that visit was at dawn
    int pl_heard;  // bit s: an animal of species s was heard calling
};
extern StoryState story_state;

// Once, from the game module start: the main story as the running arc.
void story_init();
// Empties the arc; the progress fields stay.
void story_arc_new();
void story_add_chapter(const std::string& title, const std::string& intro, int money, int rep);
void story_add_step(int kind, int sub, int count, const std::string& label, const std::string& where);
int story_chapter_count();
// 0 outside the arc.
int story_chapter_steps(int c);
// Unchecked: 0 <= c < chapter_count and 0 <= i < steps(c).
const std::string& story_step_label(int c, int i);
const std::string& story_step_where(int c, int i);
// Bit i (mod 32) of ch_done.
int story_step_done(int i);
// The lowest step of the current chapter whose done bit is clear, -1 when none.
int story_first_open_step();
// "Chapter N: <title>", "" outside the arc.
std::string story_chapter_heading(int c);
// "Ledger" or "Survey N"; "ledger" or "surveyN".
std::string story_arc_name();
std::string story_arc_id();
std::string story_end_phrase();
std::string story_open_step_label();
std::string story_open_step_where();
// The per-trip reset: progress, step counters, banner seconds and the daily tasks.
void story_reset();

// Which arc runs: the main story, or survey N with its plan. The values outside a survey are the
// initialisers.
struct SurveyState {
    int arc = 0;  // 1 a survey runs; anything else the main story
    int survey_n = 0;
    int event = -1;      // 0..9
    int condition = -1;  // the year condition, 0..7
    int legend = -1;     // 0 the bear, 1 the elk, 2 the fox, 3 the giant trout
    int extra = -1;      // the extra chapter, 0..3
    int rule = -1;       // the extra rule, 0..7; 3 is the fire ban, 4 Tracks Only
    int variant = 0;     // which of three named animals the legend is
    int tier = 1;        // 1..3, as last set
    int token_item = -1;
    int gear_line = -1;
    int event_until = 99;  // the last chapter during which the event is in force
    int sv_ret = -1;       // a returning legend's kind, -1 none
    int sv_ret_m = 0;      // and its variant
};
extern SurveyState survey_state;

bool survey_active();
bool survey_number_valid(int n);
// Sets the run mode (arc 1 outside 1..399 falls back to the main story) and rebuilds the arc.
void run_set(int arc, int n);
// Rebuilds the running arc's chapters from survey_state.
void run_start();

// Adds the nine chapters of the main story.
void main_story_define();
// Offers the place of the first open step to the compass and the objective guide.
void story_guide_targets();

// The day's three tasks and what their progress counts from.
struct DailyTaskFlags {
    int kind[3];    // 0..7, -1 when no tasks are rolled
    int sub[3];     // the species of a photo task, else 0
    int target[3];  // the amount to reach
    int done;       // bit i: slot i completed and paid
    int bonus;      // the all-three bonus was paid
    int visited;    // the trailhead was visited since the roll
    int base;       // firewood gathered at the roll
    int fish0;      // fish landed at the roll
    float dist0;    // metres walked at the roll
    int track0;     // tracks read at the roll
    int sold;       // things sold to vendors since the roll
};
extern DailyTaskFlags daily_task_flags;
// No tasks: every kind -1, nothing done.
void daily_tasks_clear();
bool daily_kind_valid(int k);
// Draws today's tasks from the day number.
void daily_tasks_roll();
// Checks and pays the slots, then the all-three bonus; nothing on day 1.
void daily_tasks();
int daily_task_progress(int i);
// The dollars slot i pays at the current reputation.
int daily_task_reward(int i);
std::string daily_task_text(int i);

// What a step of kind, sub and count measures (the local hiker's counters).
int objective_met(int kind, int sub, int count);
int story_step_met(int c, int i);
// Story flag 0..12; 0 for any other.
int story_flag(int sub);
// Flags 0..8 in bits 0..8 and flag 12 in bit 9, and back.
int story_sflags();
void story_sflags_set(int v);
// The figure a kind shows, -1 for kinds without one; the number it runs to.
int story_step_tally(int kind, int sub);
int story_step_goal(int kind, int sub, int count);
// "tally/goal", "" for one-off steps and kinds without a tally.
std::string story_step_count_text(int c, int i);
// The party's "n/size in the party", else the count text.
std::string story_step_progress_text(int c, int i);
std::string story_open_step_progress();
// How a party combines a kind: own 0, any 1, sum 2, union 3, max 4, every 5.
int story_step_share_mode(int kind);
int story_step_share_value(int kind, int sub, int count);
int story_step_party_met(int kind, int sub, int count, int combined, int hikers, int meeting);
int story_step_party_tally(int kind, int sub, int combined);
// Notes the trail signs within 25 m, at dawn too between 05:00 and 08:00.
void story_sign_visits();
// Species 0..9 heard calling.
void story_heard_mark(int sp);
int story_bit_count(int mask);
int story_legends_on_film();

// Advances the chapter clock, reports newly met steps, closes a finished chapter and ends the arc.
void chapter_progress(float dt);
// chapter_progress(0), then the daily tasks.
void story_recheck();
// Appends chapter c's row to chapter-times.csv and prints how long it took.
void chapter_times_log(int c);
// Whole tenths of minutes, truncated, as "12.5".
std::string chapter_minutes_text(float seconds);

struct Val;
// The story's trip keys, the survey keys among them; a load rebuilds the arc before the progress.
void story_save(Val& obj);
void story_load(const Val& obj);

// The farthest distance from the campsite at which the hiker slept, whole metres.
extern int farthest_night;
// The sub-kind of the first open step found by the last story_want_count, -1 none.
extern int story_want_sub;

// The largest count among the open steps of kind k (0 none).
int story_want_count(int k);
bool story_wants_flag(int s);
bool story_wants_kind(int k);

// One-off story flags: bit n is flag n (0 the fire was lit, 1 something was eaten, 5 a larger
// animal tagged, ... 12 the survey report handed in).
extern int story_flags;
// Huckleberry picks counted for the daily tasks.
extern int berries_picked;
// In a survey, a chance to turn up the survey's token item (0 firewood, 1 a track of the species, 2
// drinking at the lake); true when one was found and packed.
bool survey_token_chance(int action, int sub);
// The species photographed for the day's tasks, and the night-sky photo flag.
extern int daily_photo_mask;
extern int night_sky_shot;

struct Animal;
// The running survey keeps the animal out of sight.
bool survey_day_hidden(const Animal* a);
// The timed line under the compass: its text and the real seconds left.
struct StoryBanner {
    std::string text;
    float left;
};
extern StoryBanner story_banner;
// A survey runs with the extra rule "Tracks Only".
bool survey_tracks_only();
