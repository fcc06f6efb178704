// Test 54: the two hiker bodies load and carry every wardrobe piece; a look puts the right model on
// the hiker and shows the right pieces; a look survives its saved keys; "Surprise me" keeps the name
// and the body; the seeded looks of the valley's people are varied and mixed.
#include <string>
#include <vector>

#include "game/hiker/creator.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "runtime/json.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

// The hiker's Actor wears the model of that body, compared field by field.
int actor_wears(const Model* m) {
    const Actor* a = hiker_state.actor;
    return a && a->model && m && model_same(a->model, m);
}

// The Surprise-me rolls of one body: the flag drops when the body, the name or the hair index leaves
// its bounds; a roll counts as a change when hair, top, skin or shoe colour moved.
void surprise_rolls(int body, const std::string& name, Look* prev, int* flag, int* changed) {
    current_look.look.body = body;
    for (int i = 0; i < 12; ++i) {
        look_randomize();
        const Look& l = current_look.look;
        if (l.body != body || current_look.name != name || l.hair < 0 || l.hair >= wardrobe_count(body, LOOK_HAIR))
            *flag = 0;
        if (l.hair != prev->hair || l.top != prev->top || l.skin != prev->skin || l.shoec != prev->shoec) ++*changed;
        *prev = l;
    }
}

}  // namespace

int selftest54() {
    looks_init();
    Model* male = look_model(0);
    Model* female = look_model(1);
    selftest_say("selftest54: the models - male " + selftest_str(male ? 1 : 0) + ", female " + selftest_str(female ? 1 : 0));
    if (!male || !female) return 0;

    int pieces = 0, missing = 0;
    for (int body = 0; body < 2; ++body) {
        for (int type = LOOK_HAIR; type <= LOOK_SHOES; ++type) {
            for (int i = 0; i < wardrobe_count(body, type); ++i) {
                ++pieces;
                const std::string name = look_part_name(body, type, i);
                if (!look_part_check(look_model(body), name)) {
                    selftest_say("selftest54: missing " + name);
                    ++missing;
                }
            }
        }
    }
    selftest_say("selftest54: " + selftest_str(pieces) + " wardrobe pieces named by the game, " + selftest_str(missing) +
                 " missing from the models");

    Look& l = current_look.look;
    const Look kept = l;
    const int kept_tent = current_look.tent;

    l.body = 1;
    l.hair = 4;
    l.suit = 0;
    l.shoes = 3;
    look_apply();
    const int woman = look_shown_check() == 1 && actor_wears(female);
    int shown = 0, hidden = 0;
    const Actor* a = hiker_state.actor;
    if (a && a->model) {
        for (size_t p = 0; p < a->model->prims.size(); ++p) {
            if (a->hide && a->hide[p]) ++hidden;
            else ++shown;
        }
    }

    l.body = 0;
    l.hair = 5;
    l.suit = -1;
    l.top = 4;
    l.bottom = 9;
    l.shoes = 7;
    l.shoec = 3;
    look_apply();
    const int man = look_shown_check() == 1 && actor_wears(male);
    selftest_say("selftest54: a woman in a sundress " + selftest_str(woman) + " (" + selftest_str(shown) + " parts shown, " + selftest_str(hidden) +
                 " hidden); a man in a hoodie and rain trousers " + selftest_str(man));

    Val saved = json_object();
    look_to_json(&saved);
    l.body = 1;
    l.hair = l.top = l.bottom = l.shoes = l.shoec = 0;
    look_from_json(saved);
    const int same = l.body == 0 && l.hair == 5 && l.suit == -1 && l.top == 4 && l.bottom == 9 && l.shoes == 7 &&
                     l.shoec == 3;
    selftest_say("selftest54: the look survives a save " + selftest_str(same));

    const std::string name = current_look.name;
    int kept_flag = 1, changed = 0;
    l.body = 0;
    Look prev = l;
    surprise_rolls(0, name, &prev, &kept_flag, &changed);
    surprise_rolls(1, name, &prev, &kept_flag, &changed);
    selftest_say("selftest54: Surprise me kept the name and the body " + selftest_str(kept_flag) + ", and changed the rest " +
                 selftest_str(changed) + " of 24 rolls");
    current_look.name = name;

    int women = 0;
    std::vector<int> keys_a, keys_b;
    for (int i = 0; i < 400; ++i) {
        const Look r = look_random(7 * i + 1);
        if (r.body == 1) ++women;
        const int ka = r.body * 110000 + r.hair * 11000 + (r.suit + 1) * 1000 + r.top * 100 + r.bottom * 10 + r.shoes;
        const int kb = r.skin * 1600 + r.hairc * 320 + r.topc * 40 + r.pantsc * 5 + r.shoec;
        bool seen = false;
        for (size_t j = 0; j < keys_a.size() && !seen; ++j) seen = keys_a[j] == ka && keys_b[j] == kb;
        if (!seen) {
            keys_a.push_back(ka);
            keys_b.push_back(kb);
        }
    }
    const int distinct = (int)keys_a.size();
    selftest_say("selftest54: 400 people in the valley - " + selftest_str(women) + " women, " + selftest_str(distinct) + " different looks");

    // The whole look back, the colours and the tent's colour of the last roll too.
    l = kept;
    current_look.tent = kept_tent;
    look_apply();

    return missing == 0 && woman && shown >= 1 && hidden >= 1 && man && same && kept_flag && changed >= 16 &&
           distinct >= 360 && women >= 120 && women <= 280;
}
