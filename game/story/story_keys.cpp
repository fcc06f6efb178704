// The story's trip keys: the place in the arc, the step counters and the day's tasks. The arc itself
// is rebuilt from the run state on load.
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "runtime/json.h"

static void put(Val& o, const char* key, int v) { json_object_set(o, key, json_int(v)); }

void story_save(Val& obj) {
    const StoryState& s = story_state;
    const DailyTaskFlags& d = daily_task_flags;
    put(obj, "chapter", s.chapter);
    put(obj, "ch_done", s.ch_done);
    put(obj, "sflags", story_sflags());
    put(obj, "talked", s.talked);
    json_object_set(obj, "ch_real", json_from_float(s.ch_real));
    put(obj, "ch_day0", s.ch_day0);
    put(obj, "pl_signs", s.pl_signs);
    put(obj, "pl_dawn", s.pl_dawn);
    put(obj, "pl_far", farthest_night);
    put(obj, "pl_heard", s.pl_heard);
    survey_save(obj);
    Val dailies = json_array();
    for (int i = 0; i < 3; ++i) {
        json_array_push(dailies, json_int(d.kind[i]));
        json_array_push(dailies, json_int(d.sub[i]));
        json_array_push(dailies, json_int(d.target[i]));
    }
    json_object_set(obj, "dailies", std::move(dailies));
    put(obj, "dl_done", d.done);
    put(obj, "dl_base", d.base);
    put(obj, "dl_fish0", d.fish0);
    json_object_set(obj, "dl_dist0", json_from_float(d.dist0));
    put(obj, "dl_track0", d.track0);
    put(obj, "dl_sold", d.sold);
    put(obj, "dl_berries", berries_picked);
    json_object_set(obj, "dl_visited", json_bool(d.visited));
    put(obj, "dl_photo", daily_photo_mask);
}

void story_load(const Val& obj) {
    StoryState& s = story_state;
    DailyTaskFlags& d = daily_task_flags;
    s.chapter = 0;
    s.ch_done = 0;
    s.ch_real = 0.0f;
    story_sflags_set(0);
    s.talked = 0;
    story_banner.left = 0.0f;
    s.ch_day0 = 1;
    s.pl_signs = s.pl_dawn = s.pl_heard = 0;
    farthest_night = 0;
    daily_tasks_clear();
    survey_load(obj);
    // A chapter below 0 counts as the first one; past the end the arc is finished.
    s.chapter = json_get_int(obj, "chapter", 0);
    if (s.chapter < 0) s.chapter = 0;
    s.ch_done = json_get_int(obj, "ch_done", 0);
    story_sflags_set(json_get_int(obj, "sflags", 0));
    s.talked = json_get_int(obj, "talked", 0);
    s.ch_real = json_get_float(obj, "ch_real", 0.0f);
    s.ch_day0 = json_get_int(obj, "ch_day0", 1);
    s.pl_signs = json_get_int(obj, "pl_signs", 0);
    s.pl_dawn = json_get_int(obj, "pl_dawn", 0);
    farthest_night = json_get_int(obj, "pl_far", 0);
    s.pl_heard = json_get_int(obj, "pl_heard", 0);
    if (json_object_has(obj, "dailies")) {
        const Val& a = json_object_get(obj, "dailies");
        const int n = json_tag(a) == JSON_ARR ? json_len(a) : 0;
        for (int m = 0; m < 3; ++m) {
            if (n <= 3 * m + 2) continue;
            // Another player's file arrives at a hand-over: a kind outside the table is no task, and a
            // species outside the table the first one.
            const int kind = json_as_int(json_at(a, 3 * m));
            const int sub = json_as_int(json_at(a, 3 * m + 1));
            d.kind[m] = daily_kind_valid(kind) ? kind : -1;
            d.sub[m] = sub >= 0 && sub <= 9 ? sub : 0;
            d.target[m] = json_as_int(json_at(a, 3 * m + 2));
        }
    }
    d.done = json_get_int(obj, "dl_done", 0);
    // The all-three bonus of a day whose tasks were all done before the save is paid already.
    d.bonus = d.done == 7 ? 1 : 0;
    d.base = json_get_int(obj, "dl_base", 0);
    d.fish0 = json_get_int(obj, "dl_fish0", 0);
    d.dist0 = json_get_float(obj, "dl_dist0", 0.0f);
    d.track0 = json_get_int(obj, "dl_track0", 0);
    d.sold = json_get_int(obj, "dl_sold", 0);
    berries_picked = json_get_int(obj, "dl_berries", 0);
    d.visited = json_get_bool(obj, "dl_visited", 0);
    daily_photo_mask = json_get_int(obj, "dl_photo", 0);
}
