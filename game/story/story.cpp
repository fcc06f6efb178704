// The running arc: chapters of at most six steps, their adders and readers, and the per-trip reset.
#include "game/story/story.h"

#include <cstdio>

// Stores the running arc and answers questions about it. story_arc_new empties it, then
// story_add_chapter and story_add_step fill it in order, a step going to the latest chapter.
// Numbers sit in fixed slots of six per chapter, while the texts are packed without gaps and found
// through first. Progress is kept apart from the arc: story_reset clears it and leaves the
// chapters alone, and a rebuild of the arc leaves the progress alone.
StoryState story_state = {};
DailyTaskFlags daily_task_flags = {{-1, -1, -1}, {0, 0, 0}, {0, 0, 0}, 0, 0, 0, 0, 0, 0.0f, 0, 0};
int story_flags = 0;
int berries_picked = 0;
int farthest_night = 0;
int daily_photo_mask = 0;
int night_sky_shot = 0;
int story_want_sub = -1;
StoryBanner story_banner = {"", 0.0f};

void story_init() {
    StoryState& s = story_state;
    for (int c = 0; c < STORY_CHAPTERS; ++c) s.money[c] = s.rep[c] = s.steps[c] = s.first[c] = 0;
    for (int i = 0; i < STORY_SLOTS; ++i) s.kind[i] = s.sub[i] = s.count[i] = 0;
    run_set(0, 0);
}

// The number arrays keep their old values; chapter_count hides them until story_add_chapter and
// story_add_step overwrite them.
void story_arc_new() {
    StoryState& s = story_state;
    s.title.clear();
    s.intro.clear();
    s.label.clear();
    s.where.clear();
    s.chapter_count = 0;
    s.step_total = 0;
}

void story_add_chapter(const std::string& title, const std::string& intro, int money, int rep) {
    StoryState& s = story_state;
    if (s.chapter_count >= STORY_CHAPTERS) {
        std::printf("story: arc full at %d chapters, '%s' dropped\n", STORY_CHAPTERS, title.c_str());
        std::fflush(stdout);
        return;
    }
    const int c = s.chapter_count++;
    s.title.push_back(title);
    s.intro.push_back(intro);
    s.money[c] = money;
    s.rep[c] = rep;
    s.steps[c] = 0;
    // The new chapter's texts start after those of the earlier ones: after chapters of 5 and 4
    // steps, first is 9.
    s.first[c] = s.step_total;
}

void story_add_step(int kind, int sub, int count, const std::string& label, const std::string& where) {
    StoryState& s = story_state;
    if (s.chapter_count <= 0) return;
    const int c = s.chapter_count - 1;
    // Returning before anything is stored keeps the texts and step counts in line, which the
    // packed lookup relies on.
    if (s.steps[c] >= STORY_STEPS) {
        std::printf("story: '%s' already has %d steps, '%s' dropped\n", s.title[c].c_str(), STORY_STEPS,
                    label.c_str());
        std::fflush(stdout);
        return;
    }
    // Chapter index 2 with two steps stored puts the third in slot 2 x 6 + 2 = 14.
    const int slot = c * STORY_STEPS + s.steps[c];
    s.kind[slot] = kind;
    s.sub[slot] = sub;
    s.count[slot] = count;
    s.label.push_back(label);
    s.where.push_back(where);
    s.steps[c] += 1;
    s.step_total += 1;
}

int story_chapter_count() { return story_state.chapter_count; }

int story_chapter_steps(int c) {
    if (c < 0 || c >= story_state.chapter_count) return 0;
    return story_state.steps[c];
}

const std::string& story_step_label(int c, int i) { return story_state.label[story_state.first[c] + i]; }
const std::string& story_step_where(int c, int i) { return story_state.where[story_state.first[c] + i]; }

int story_step_done(int i) { return (int)(((unsigned)story_state.ch_done >> ((unsigned)i & 31u)) & 1u); }

// Outside the arc story_chapter_steps gives 0, so a finished arc ends in -1.
int story_first_open_step() {
    const int c = story_state.chapter;
    const int n = story_chapter_steps(c);
    for (int i = 0; i < n; ++i)
        if (!story_step_done(i)) return i;
    return -1;
}

std::string story_chapter_heading(int c) {
    if (c < 0 || c >= story_state.chapter_count) return "";
    return "Chapter " + std::to_string(c + 1) + ": " + story_state.title[c];
}

std::string story_arc_name() {
    return survey_active() ? "Survey " + std::to_string(survey_state.survey_n) : "Ledger";
}

std::string story_arc_id() { return survey_active() ? "survey" + std::to_string(survey_state.survey_n) : "ledger"; }

std::string story_end_phrase() {
    const StoryState& s = story_state;
    if (s.chapter >= s.chapter_count) return survey_active() ? "the survey is done" : "the ledger is signed";
    // With 9 chapters and index 6 current, two remain after it.
    const int r = s.chapter_count - s.chapter - 1;
    if (r == 0) return "the last one";
    if (r == 1) return "one more after this";
    return std::to_string(r) + " more after this";
}

std::string story_open_step_label() {
    const StoryState& s = story_state;
    if (s.chapter < 0) return "";
    // Tested before the open step is looked up, since a finished arc also gives -1 there and would
    // show nothing.
    if (s.chapter >= s.chapter_count)
        return survey_active() ? "Survey complete. The trophy is yours." : "The ledger is signed.";
    const int i = story_first_open_step();
    return i < 0 ? "" : story_step_label(s.chapter, i);
}

std::string story_open_step_where() {
    const int i = story_first_open_step();
    return i < 0 ? "" : story_step_where(story_state.chapter, i);
}

void story_reset() {
    StoryState& s = story_state;
    s.chapter = 0;
    s.ch_done = 0;
    s.ch_real = 0.0f;
    s.ch_day0 = 1;
    s.talked = s.pl_signs = s.pl_dawn = s.pl_heard = 0;
    story_flags = 0;
    farthest_night = 0;
    story_want_sub = -1;
    // Only the seconds are cleared; the banner text stays.
    story_banner.left = 0.0f;
    night_sky_shot = 0;
    daily_tasks_clear();
}

