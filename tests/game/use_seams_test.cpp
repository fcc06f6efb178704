// The use key on the Things whose use hands over to another part of the game: the trail signs to the
// camera and the photo roll, a snare that holds an animal to the animal's release, its standing and
// its quest, and the calls heard in a world step to the story's census by ear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/camp/camp_objects.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hiker/use_dispatch.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/life/behaviour.h"
#include "game/life/senses.h"
#include "game/life/species.h"
#include "game/quests/quest_table.h"
#include "game/quests/standing.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/toast.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "render3d/models/actor.h"
#include "render3d/models/world_setup.h"
#include "support/ground.h"
#include "tests/support/tmpdir.h"
#include "trip_fixture.h"
#include "ui/bindings.h"

namespace {

// A flat dry map at height 10 at noon, the hiker at the origin facing -z, nothing in the pack.
struct UseSeams : TripTest {
    MapDef def;
    tvtest::Ground* ground = nullptr;
    tvtest::TmpDir dir{"tv-seams"};
    tvtest::EnvGuard appdata{"APPDATA", nullptr};
    void SetUp() override {
        TripTest::SetUp();
        setenv("APPDATA", dir.path.c_str(), 1);
        ground = new tvtest::Ground(4096, 0.0f, 0.0f, [](float, float) { return 10.0f; });
        def.sea = -100.0f;
        map_current = &def;
        if (ply_table.empty()) ply_init();
        model_kit_dir = "assets/kit";
        species_init();
        items_init();
        quests_init();
        quests_reset();
        photos_reset();
        for (int& c : pack_counts) c = 0;
        hiker_state.y = 10.0f;
        aim_target = AimTarget{};
        hold_use = HoldUse{nullptr, 0.0f, 0.0f, "", 0.0f};
        rep = party_rep = 0;
        story_flags = 0;
        trip_signs = 0;
        photo_save_request = -1;
    }
    void TearDown() override {
        net_role = 0;
        party_mode = 0;
        net_peer_close(0);
        thing_list.clear();
        animal_list.clear();
        delete ground;
        map_current = nullptr;
    }
    // The animal of species sp walking to the snare until the snare holds it, while the hiker waits
    // out of its sight and comes back.
    static Animal* walk_into(Thing* snare, int sp) {
        const float hx = hiker_state.x;
        hiker_state.x += 400.0f;
        Animal* a = animal_new(sp, snare->x, snare->z - 6.0f, 0, 0.0f, 0, 1.0f, 7);
        EXPECT_NE(a, nullptr);
        if (!a) return nullptr;
        a->thirst = a->hunger = 0.0f;
        a->scat_t = 1e6f;
        a->state = 3;
        a->target = snare;
        for (int i = 0; i < 400 && a->state != 5; ++i) animal_update(a, 0.05f, 0.0f);
        hiker_state.x = hx;
        animal_update(a, 0.05f, 0.0f);  // held, whoever comes near
        return a;
    }
};

TEST_F(UseSeams, SignsAndSnaresThroughTheUseKey) {
    struct Row {
        const char* what;
        int kind, id;
        int camera;    // Camera in the pack
        int roll;      // photos already on the card
        int before;    // signs photographed before
        int sp;        // species the snare holds, -1 none
        int tier;      // snare gear tier
        const char* prompt;  // after the use key
        const char* toast;  // "" no toast
        int signs;          // the photographed-signs mask after the use
        int photos;         // photos on the roll after the frame
        int flag5, rep, snares;
    };
    const Row rows[] = {
        {"sign with the camera", 6, 1, 1, 0, 0, -1, 0, "Photograph the Bells (Overlook)", "Photo: ", 2, 1, 0, 0, 0},
        {"sign photographed again", 6, 2, 1, 3, 4, -1, 0, "Photograph the Bells again (Far Shore)", "Photo: ", 4, 4, 0,
         0, 0},
        {"sign without a camera", 6, 0, 0, 0, 0, -1, 0, "Photograph the Bells (Lakeshore)", "You have no camera.", 0, 0,
         0, 0, 0},
        {"sign with a full card", 6, 3, 1, PHOTO_ROLL_MAX, 0, -1, 0, "Photograph the Bells (Summit)",
         "The camera's card is full.", 0, PHOTO_ROLL_MAX, 0, 0, 0},
        {"empty snare", 9, 0, 0, 0, 0, -1, 0, "Take the snare back", "", 0, 0, 0, 0, 1},
        {"snare holding a marmot", 9, 0, 0, 0, 0, 4, 0, "Check the snare: a marmot",
         "You tag and release the marmot.", 0, 0, 0, 3, 1},
        {"padded snare holding a deer", 9, 0, 0, 0, 0, 0, 2, "Check the snare: a mule deer",
         "You tag and release the mule deer.", 0, 0, 1, 3, 1},
        {"snare holding a red fox", 9, 0, 0, 0, 0, 3, 0, "Check the snare: a red fox",
         "You tag and release the red fox.", 0, 0, 1, 3, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        thing_list.clear();
        animal_list.clear();
        for (int& c : pack_counts) c = 0;
        photos_reset();
        photo_roll.count = r.roll;
        trip_signs = r.before;
        pack_counts[18] = r.camera;
        gear_tiers[7] = r.tier;
        rep = party_rep = 0;
        story_flags = 0;
        quest_table[2].state = 1;  // "Marmot tagging": trap and let go two small animals
        quest_table[2].progress = 0;
        toast_clear();

        Thing* t = nullptr;
        Animal* a = nullptr;
        if (r.kind == 6) {
            t = thing_new(6, "", 0.0f, -2.0f, 0.0f, 0.0f, 2.0f, r.id);
        } else {
            // Set down from the pack, as the item's action does.
            pack_counts[10] = 1;
            item_use(10);
            ASSERT_EQ(pack_counts[10], 0);
            ASSERT_FALSE(thing_list.empty());
            t = thing_list.back();
            ASSERT_EQ(t->kind, 9);
            if (r.sp >= 0) {
                a = walk_into(t, r.sp);
                ASSERT_NE(a, nullptr);
                ASSERT_EQ(a->state, 5);
                EXPECT_EQ(t->id, r.sp + 1);
                // The pack-up key leaves a snare with an animal in it where it is.
                toast_clear();
                campobj_pack_input();
                EXPECT_EQ(toast_texts(), std::vector<std::string>{"There is an animal in the snare. Check it first."});
                EXPECT_EQ(t->active, 1);
                EXPECT_EQ(pack_counts[10], 0);
            }
        }
        EXPECT_EQ(thing_prompt(t), std::string("[") + binding_text(6) + "] " + r.prompt);
        toast_clear();
        use_dispatch();
        photo_save_pending(64, 36);  // the end of the frame takes the requested photo
        const std::vector<std::string> said = toast_texts();
        if (r.toast[0]) {
            ASSERT_FALSE(said.empty());
            EXPECT_EQ(said.front().rfind(r.toast, 0), 0u) << said.front();
        } else {
            EXPECT_TRUE(said.empty());
        }
        EXPECT_EQ(trip_signs, r.signs);
        EXPECT_EQ(photo_roll.count, r.photos);
        if (r.kind == 6) {
            // Day 1's task of a photo from a trail sign is ticked in the next world step.
            first_day_checklist = 0;
            world_step(0.1f);
            EXPECT_EQ(first_day_checklist >> 6 & 1, r.signs != 0 ? 1 : 0);
        }
        EXPECT_EQ(story_flags >> 5 & 1, r.flag5);
        EXPECT_EQ(rep, r.rep);
        EXPECT_EQ(party_rep, r.rep);
        EXPECT_EQ(quest_table[2].progress, r.sp >= 0 ? 1 : 0);
        EXPECT_EQ(pack_counts[10], r.snares);
        if (r.kind == 9) {
            EXPECT_EQ(t->active, 0);
            EXPECT_EQ(t->id, 0);
        }
        if (a) {
            // Let go, it runs off.
            EXPECT_EQ(a->state, 2);
            EXPECT_EQ(snare_animal(t), nullptr);
            const float x = a->x, z = a->z;
            for (int i = 0; i < 20; ++i) animal_update(a, 0.05f, 0.0f);
            EXPECT_GT(std::hypot(a->x - x, a->z - z), 0.5f);
        }
    }
}

// A guest frees the copy of the host's animal at its snare and tells the host which one.
TEST_F(UseSeams, AGuestsReleaseIsSentToTheHost) {
    net_peer_open(0, 0x7f000001u, 4000, 1);
    party_mode = 2;
    net_role = 3;
    Thing* snare = thing_new(9, "", 0.0f, -1.5f, 0.0f, 0.0f, 2.2f, 10);
    snare->owner = 0;
    Animal* a = animal_new(4, 0.0f, -1.5f, 0, 0.0f, 0, 1.0f, 42);
    ASSERT_NE(a, nullptr);
    snare->id = 4 + 1;  // the host's catch notice
    a->state = 5;
    a->nx = snare->x;
    a->nz = snare->z;
    const size_t queued = net_peers[0].queue.size();
    use_dispatch();
    EXPECT_EQ(a->state, 2);
    EXPECT_EQ(snare->active, 0);
    std::vector<int> released;
    for (size_t i = queued; i < net_peers[0].queue.size(); ++i) {
        const NetMsg* m = net_peers[0].queue[i];
        if (m->kind == 34 && m->len == 4) released.push_back((int)net_get_u32(m->data, 0));
    }
    EXPECT_EQ(released, std::vector<int>{42});
    EXPECT_EQ(toast_texts().front(), "You tag and release the marmot.");
}

// Under the census by ear every call the hiker hears in the world step counts toward the chapter's
// "Hear N different animal calls".
TEST_F(UseSeams, CallsHeardInTheWorldStepFinishTheCensusByEar) {
    survey_tables_init();
    int n = 0;
    for (int k = 1; k <= SURVEY_LAST && !n; ++k)
        if (survey_plan_of(k).rule == 7) n = k;
    ASSERT_GT(n, 0);
    run_set(1, n);
    story_reset();
    int chapter = -1, need = 0;
    for (int c = 0; c < story_chapter_count() && chapter < 0; ++c)
        for (int i = 0; i < story_chapter_steps(c); ++i)
            if (story_state.kind[c * STORY_STEPS + i] == 22) {
                chapter = c;
                need = story_state.count[c * STORY_STEPS + i];
            }
    ASSERT_GE(chapter, 0);
    ASSERT_EQ(story_chapter_steps(chapter), 1);
    story_state.chapter = chapter;
    story_state.ch_done = 0;
    // Dawn, so the elk bugles too; each caller stands alone, far from the others.
    clock_hour = 6.0f;
    senses_life.call_timer = 0.0f;
    const int callers[] = {6, 7, 4, 1};
    std::vector<Animal*> animals;
    for (int k = 0; k < 4; ++k) {
        Animal* a = animal_new(callers[k], 600.0f * (float)(k + 1), 0.0f, 0, 0.0f, 0, 1.0f, 20 + k);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->actor, nullptr);
        a->actor->visible = 1;
        a->thirst = a->hunger = 0.0f;
        a->scat_t = 1e6f;
        animals.push_back(a);
    }
    ASSERT_LE(need, 4);
    int heard = 0;
    for (int k = 0; k < 4 && story_state.chapter == chapter; ++k) {
        // The hiker walks up to the next caller and waits.
        hiker_state.x = animals[(size_t)k]->x;
        hiker_state.z = animals[(size_t)k]->z + 20.0f;
        for (int step = 0; step < 600 && !(story_state.pl_heard >> callers[k] & 1); ++step) {
            animals[(size_t)k]->x = hiker_state.x;  // it stays within hearing
            animals[(size_t)k]->z = hiker_state.z - 20.0f;
            world_step(0.1f);
        }
        EXPECT_TRUE(story_state.pl_heard >> callers[k] & 1) << callers[k];
        ++heard;
        for (int step = 0; step < 3; ++step) world_step(0.1f);
    }
    EXPECT_EQ(heard, need);
    EXPECT_GT(story_state.chapter, chapter);
    run_set(0, 0);
    story_reset();
}

}  // namespace
