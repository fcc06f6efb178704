// The survey text dump: every distinct text that surveys 1 to 40 compose at run time, one a line, for
// translators. Nothing in the program calls it; a developer names the file.
#include <cstdio>
#include <deque>
#include <string>

#include "game/story/story.h"
#include "game/story/surveys.h"
#include "runtime/dict.h"
#include "runtime/files.h"
#include "selftest/surveys.h"

int text_set_add(Dict* seen, std::deque<std::string>* list, const std::string& text) {
    if (text.empty()) return (int)list->size();
    if (dict_has(seen, text.c_str())) return (int)list->size();
    // The Dict keeps the key's pointer: a deque's strings never move as it grows.
    list->push_back(text);
    dict_put(seen, list->back().c_str(), 1);
    return (int)list->size();
}

void survey_texts_dump(const std::string& path) {
    Dict seen = dict_new();
    std::deque<std::string> list;
    for (int n = 1; n <= 40; ++n) {
        survey_state.arc = 1;
        survey_state.survey_n = n;
        run_start();
        text_set_add(&seen, &list, survey_title(n));
        text_set_add(&seen, &list, survey_heading(n));
        text_set_add(&seen, &list, survey_briefing(n));
        for (int c = 0; c < story_chapter_count(); ++c) {
            text_set_add(&seen, &list, story_chapter_heading(c));
            if ((size_t)c < story_state.intro.size()) text_set_add(&seen, &list, story_state.intro[(size_t)c]);
            for (int i = 0; i < story_chapter_steps(c); ++i) {
                text_set_add(&seen, &list, story_step_label(c, i));
                text_set_add(&seen, &list, story_step_where(c, i));
            }
        }
        for (int c = 0; c < survey_optional.optional_count && (size_t)c < survey_optional.titles.size(); ++c)
            text_set_add(&seen, &list, survey_optional.titles[(size_t)c]);
    }
    survey_state.arc = 0;
    survey_state.survey_n = 0;
    survey_state.sv_ret = -1;
    survey_state.sv_ret_m = 0;
    run_start();
    std::string text;
    for (const std::string& t : list) text += t + "\n";
    file_write_atomic(path, text);
    printf("i18n: %d composed lines -> %s\n", (int)list.size(), path.c_str());
}
