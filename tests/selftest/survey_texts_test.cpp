/*
 * Tests the collecting of survey texts for translation at two levels: the set that drops repeats,
 * and the dump that writes a real file. The dump is judged by reading its file back, so the checks
 * hold for whatever surveys the game composes.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <set>
#include <sstream>
#include <string>

#include "game/story/story.h"
#include "runtime/dict.h"
#include "runtime/files.h"
#include "selftest/surveys.h"

namespace {

TEST(SurveyTexts, SetKeepsFirstSeenOrderWithoutEmptiesOrRepeats) {
    Dict seen = dict_new();
    std::deque<std::string> list;
    // The return value is the size of the set after the call, so an ignored text gives the same
    // number again.
    EXPECT_EQ(text_set_add(&seen, &list, "Chapter 1: Rain"), 1);
    EXPECT_EQ(text_set_add(&seen, &list, ""), 1);
    EXPECT_EQ(text_set_add(&seen, &list, "the dock"), 2);
    EXPECT_EQ(text_set_add(&seen, &list, std::string("Chapter 1: ") + "Rain"), 2);  // equal text, other storage
    // The remainder gives 150 different texts and then 50 repeats. With the two already there the
    // list has 152, and the last, at index 151, is step 149.
    for (int i = 0; i < 200; ++i) text_set_add(&seen, &list, "step " + std::to_string(i % 150));
    ASSERT_EQ(list.size(), 152u);
    EXPECT_EQ(list[0], "Chapter 1: Rain");
    EXPECT_EQ(list[1], "the dock");
    EXPECT_EQ(list[151], "step 149");
    EXPECT_EQ(dict_get(&seen, "step 0"), 1);
}

TEST(SurveyTexts, DumpWritesEachComposedTextOnceAndReturnsToTheMainStory) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char dir[] = "/tmp/tv-survey-texts-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/survey_texts.txt";
    testing::internal::CaptureStdout();
    survey_texts_dump(path);
    const std::string out = testing::internal::GetCapturedStdout();

    std::string text;
    ASSERT_TRUE(file_read_all(path, &text));
    std::istringstream lines(text);
    std::set<std::string> distinct;
    int count = 0, empty = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        if (line.empty()) ++empty;
        distinct.insert(line);
    }
    EXPECT_GT(count, 40 * 3);  // at least a title, heading and briefing per survey
    EXPECT_EQ(empty, 0);
    EXPECT_EQ((int)distinct.size(), count);
    EXPECT_TRUE(text.empty() || text.back() == '\n');
    EXPECT_NE(out.find("i18n: " + std::to_string(count) + " composed lines -> " + path + "\n"), std::string::npos) << out;
    EXPECT_NE(text.find("Survey 1"), std::string::npos);
    // The dump goes through the surveys by way of the global story state, so it must leave the
    // main story selected for whatever runs next.
    EXPECT_EQ(survey_state.arc, 0);
    EXPECT_EQ(survey_state.survey_n, 0);
    EXPECT_EQ(story_arc_id(), "ledger");
    unlink(path.c_str());
    rmdir(dir);
}

}  // namespace
