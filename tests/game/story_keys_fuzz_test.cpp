// The story's trip keys: written in order, read back with the arc rebuilt first, and hostile values
// from another player's file read without a fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/life/species.h"
#include "game/story/story.h"
#include "game/trip/world_step.h"
#include "runtime/json.h"

namespace {

// Saves the story's progress to a JSON object and loads it back, then loads texts with absent,
// short, wrongly typed or out-of-range values. story_save writes the global story, survey and
// daily task state, and story_load rebuilds the arc from its keys before the progress is read.
// Since that state is global, the fixture resets it on both sides of a test and moves clock_day to
// 4 for its duration.
struct StoryKeys : testing::Test {
    void SetUp() override {
        survey_state = SurveyState{};
        story_init();
        story_reset();
        clock_day = 4;
    }
    void TearDown() override {
        survey_state = SurveyState{};
        story_init();
        story_reset();
        clock_day = 1;
    }
    static Val saved() {
        Val obj = json_object();
        story_save(obj);
        return obj;
    }
    static void load(const std::string& text) { story_load(json_parse(text)); }
};

TEST_F(StoryKeys, OrderAndRoundTrip) {
    story_state.chapter = 3;
    story_state.ch_done = 5;
    story_state.ch_real = 0.7509f;
    story_state.ch_day0 = 3;
    story_state.talked = 6;
    story_state.pl_signs = 9;
    story_state.pl_dawn = 8;
    story_state.pl_heard = 513;
    farthest_night = 412;
    // Flag 12 is not stored at its own bit: the saved number is 515, which is 512 + 2 + 1, where
    // the plain mask would be 4099. Loading has to bring it back as flag 12.
    story_flags = 1 | 2 | 1 << 12;
    daily_task_flags.kind[0] = 4, daily_task_flags.sub[0] = 0, daily_task_flags.target[0] = 2000;
    daily_task_flags.kind[1] = 1, daily_task_flags.sub[1] = 3, daily_task_flags.target[1] = 1;
    daily_task_flags.kind[2] = 6, daily_task_flags.sub[2] = 0, daily_task_flags.target[2] = 3;
    daily_task_flags.done = 2;
    daily_task_flags.dist0 = 1234.5678f;
    daily_task_flags.sold = 2;
    daily_task_flags.visited = 1;
    berries_picked = 1;
    daily_photo_mask = 8;
    const Val obj = saved();
    const std::vector<std::string> keys = {
        "chapter", "ch_done", "sflags", "talked", "ch_real", "ch_day0", "pl_signs", "pl_dawn", "pl_far", "pl_heard",
        "arc", "survey_n", "sv_ret", "sv_opt", "sv_ret_m", "sv_opsteps", "dailies", "dl_done", "dl_base",
        "dl_fish0", "dl_dist0", "dl_track0", "dl_sold", "dl_berries", "dl_visited", "dl_photo"};
    // Compares the order as well as the names, so a key added or moved in story_save needs the
    // same change here.
    EXPECT_EQ(obj.keys, keys);
    EXPECT_EQ(json_get_int(obj, "chapter", -1), 3);
    EXPECT_EQ(json_get_int(obj, "ch_done", -1), 5);
    EXPECT_EQ(json_get_int(obj, "sflags", -1), 515);
    // Saved in whole thousandths with the rest cut off: 0.7509 becomes 750 and comes back as 0.75.
    // The distance does the same, 1234.5678 to 1234567.
    EXPECT_EQ(json_get_int(obj, "ch_real", -1), 750);
    EXPECT_EQ(json_get_int(obj, "dl_dist0", -1), 1234567);
    // Three numbers for each slot, in the order kind, sub, target, joined into one flat array.
    EXPECT_EQ(json_write(json_object_get(obj, "dailies")), "[4,0,2000,1,3,1,6,0,3]");

    // Wipes the progress first, so the chapter and done bits checked below must come from the
    // object.
    story_reset();
    story_load(obj);
    EXPECT_EQ(story_chapter_count(), 9);
    EXPECT_EQ(story_state.chapter, 3);
    EXPECT_EQ(story_state.ch_done, 5);
    // Done bits 5 are steps 0 and 2, so step 1 of chapter 3 is open.
    EXPECT_EQ(story_open_step_label(), "Catch 5 trout");
    EXPECT_EQ(story_state.ch_real, 0.75f);
    EXPECT_EQ(story_state.ch_day0, 3);
    EXPECT_EQ(story_state.talked, 6);
    EXPECT_EQ(story_state.pl_signs, 9);
    EXPECT_EQ(story_state.pl_dawn, 8);
    EXPECT_EQ(story_state.pl_heard, 513);
    EXPECT_EQ(farthest_night, 412);
    EXPECT_EQ(story_flag(0), 1);
    EXPECT_EQ(story_flag(1), 1);
    EXPECT_EQ(story_flag(12), 1);
    EXPECT_EQ(story_flag(8), 0);
    EXPECT_EQ(daily_task_flags.kind[1], 1);
    EXPECT_EQ(daily_task_flags.sub[1], 3);
    EXPECT_EQ(daily_task_flags.target[0], 2000);
    EXPECT_EQ(daily_task_flags.done, 2);
    EXPECT_EQ(daily_task_flags.bonus, 0);
    EXPECT_EQ(daily_task_flags.dist0, 1234.567f);
    EXPECT_EQ(daily_task_flags.sold, 2);
    EXPECT_EQ(daily_task_flags.visited, 1);
    EXPECT_EQ(berries_picked, 1);
    EXPECT_EQ(daily_photo_mask, 8);
    EXPECT_EQ(story_banner.left, 0.0f);
}

TEST_F(StoryKeys, LoadsOfOddFiles) {
    struct Case {
        const char* what;
        const char* text;
        int arc, survey_n, chapter, kinds[3], subs[3];
    };
    // The dailies are read in threes. Six entries fill two slots and leave the third at -1, the
    // empty kind. A kind of 99 or -5 empties its slot, while a sub of 500 or -3 becomes 0 and the
    // task stays. Survey 400 falls back to the main story and takes its sv_ret with it.
    const Case cases[] = {
        {"no keys: a fresh main story", "{}", 0, 0, 0, {-1, -1, -1}, {0, 0, 0}},
        {"six dailies entries", "{\"dailies\":[0,0,5,3,0,2]}", 0, 0, 0, {0, 3, -1}, {0, 0, 0}},
        {"a kind and a species outside the tables", "{\"dailies\":[99,42,1,1,500,1]}", 0, 0, 0, {-1, 1, -1},
         {0, 0, 0}},
        {"negative entries", "{\"dailies\":[-5,-1,-9,7,-3,1,2,9,4]}", 0, 0, 0, {-1, 7, 2}, {0, 0, 9}},
        {"dailies not an array", "{\"dailies\":{\"a\":1}}", 0, 0, 0, {-1, -1, -1}, {0, 0, 0}},
        {"a chapter below 0", "{\"chapter\":-7}", 0, 0, 0, {-1, -1, -1}, {0, 0, 0}},
        {"a survey", "{\"arc\":1,\"survey_n\":5,\"chapter\":2}", 1, 5, 2, {-1, -1, -1}, {0, 0, 0}},
        {"a survey number past the last", "{\"arc\":1,\"survey_n\":400,\"sv_ret\":2}", 0, 0, 0, {-1, -1, -1},
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Leftovers from an earlier trip: a load without these keys must overwrite them with the
        // defaults.
        story_state.chapter = 6;
        daily_task_flags.kind[0] = 3;
        load(c.text);
        EXPECT_EQ(survey_state.arc, c.arc) << c.what;
        EXPECT_EQ(survey_state.survey_n, c.survey_n) << c.what;
        EXPECT_EQ(story_state.chapter, c.chapter) << c.what;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(daily_task_flags.kind[i], c.kinds[i]) << c.what << " slot " << i;
            // The sub is checked just for slots in use.
            if (c.kinds[i] >= 0) {
                EXPECT_EQ(daily_task_flags.sub[i], c.subs[i]) << c.what << " slot " << i;
            }
            // Every text reads within its tables.
            EXPECT_FALSE(daily_task_text(i).empty()) << c.what;
        }
        if (c.arc == 0) {
            EXPECT_EQ(survey_state.sv_ret, -1) << c.what;
        }
    }
    // Species 500 was replaced by 0, and the text names the animal at that index.
    load("{\"dailies\":[99,42,1,1,500,1]}");
    EXPECT_EQ(daily_task_text(1), "Take a photo of a mule deer");
    EXPECT_EQ(survey_state.token_item, -1);
    // Moves from the main story, where the token item is -1, to a survey: the load itself must set
    // the fields that depend on the survey number.
    load("{\"arc\":1,\"survey_n\":5}");
    EXPECT_EQ(survey_state.token_item, 61);
    EXPECT_EQ(survey_state.tier, 2);
    EXPECT_EQ(story_arc_id(), "survey5");
}

}  // namespace
