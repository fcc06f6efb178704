// Advice cards: the table and its pictures, the conditions on small fixture states, the selection of
// the rail, the keys, the hidden cards in settings.json and the advice screen as the overlay records it.
#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "game/quests/quest_table.h"
#include "game/quests/standing.h"
#include "game/camp/camp_layout.h"
#include "game/camp/stash.h"
#include "game/camp/thing_use.h"
#include "game/hud/advice.h"
#include "game/hud/compass.h"
#include "game/hud/sound_cues.h"
#include "game/items/effects.h"
#include "game/items/gear.h"
#include "game/life/species.h"
#include "game/trip/trip_state.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "render3d/models/actor.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "party/party_hooks.h"
#include "party/players.h"
#include "services/boot_counter.h"
#include "support/tmpdir.h"
#include "tests/game/hud_fixture.h"
#include "tests/platform/sound_wav.h"
#include "ui/bindings.h"
#include "ui/settings_screen.h"

namespace {
using namespace hudtest;

// The icon keys of the generated atlas, by cell.
std::vector<std::string> generated_icon_names() {
    std::string text;
    std::vector<std::string> names;
    if (!file_read_all(std::string(TV_RUN_DIR) + "/assets/kit/ui/icons.json", &text)) return names;
    const Val root = json_parse(text);
    const Val& index = json_object_get(root, "index");
    names.assign((size_t)json_len(index), std::string());
    for (int k = 0; k < json_len(index); ++k) {
        const int cell = json_as_int(json_at(index, k));
        if (cell >= 0 && cell < (int)names.size()) names[(size_t)cell] = json_key_at(index, k);
    }
    return names;
}

// The table built again over the icon names now in the theme.
void rebuild_table() {
    for (Cond* c : advice_cards) delete c;
    advice_cards.clear();
    advice_built = 0;
    for (int& n : advice_card_no) n = -1;
    advice_cards_init();
}

// The click clip, loaded once into a slot of the held mixer.
int click_clip() {
    static tvtest::TmpDir dir("advice-click");
    static int h = 0;
    if (h) return h;
    const std::string path = dir / "click.wav";
    if (file_write_atomic(path, wavt::wav_const(4800, 48000, {0.5}))) h = sound_load(path);
    return h;
}

struct Advice : Hud {
    tvtest::TmpDir tmp{"advice"};
    tvtest::EnvGuard app{"APPDATA", tmp.path.c_str()};
    std::vector<Animal*> animals;
    std::vector<Thing*> things;
    std::vector<std::string> icon_names_before;

    void SetUp() override {
        Hud::SetUp();
        icon_names_before = ui_theme.icon_names;
        camp_ring = {};
        // A firewood in the pack and the hiker on dry ground keep "No firewood" and "Wet through" off.
        trip_wood = 1;
        pack_counts[0] = 1;
        hiker_state.y = 5.0f;
        trip_tracks = trip_signs = 0;
        for (int& c : stash_state.counts) c = 0;
        weather_state.forecast = 0;
        senses_state = {0, 0, 0.0f};
        vote_state.left = 0.0f;
        net_role = 0;
        host_settings = {1, 1};
        settings_tips = 1;
        settings_ui_sound = 1;
        safe_mode = 0;
        safe_keep = 0;
        advice_rail_count = advice_rail_pos = 0;
        advice_focus = -1;
        advice_timer = 0.0f;
        advice_hidden_clear();
        advice_cards_init();
        input_state = InputState{};
        input_polled = 0;
        keys_default();
        sound_output_hold(1);
        sound_cues.loaded = 1;
        sound_cues.click = click_clip();
        sound_stop_all();
    }
    void TearDown() override {
        animal_list.clear();
        thing_list.clear();
        for (Animal* a : animals) delete a;
        for (Thing* t : things) delete t;
        animals.clear();
        things.clear();
        sound_stop_all();
        sound_cues.loaded = 0;
        sound_cues.click = 0;
        advice_focus = -1;
        advice_hidden_clear();
        ui_theme.icon_names = icon_names_before;
        Hud::TearDown();
    }

    Animal* animal(int sp, float x, float z, float alert) {
        Animal* a = new Animal{};
        a->sp = sp;
        a->x = x;
        a->z = z;
        a->alive = 1;
        a->alert = alert;
        animals.push_back(a);
        animal_list.push_back(a);
        return a;
    }
    Thing* thing(int kind, float x, float z, int id, int owner) {
        Thing* t = new Thing{};
        t->kind = kind;
        t->x = x;
        t->z = z;
        t->id = id;
        t->owner = owner;
        t->active = 1;
        things.push_back(t);
        thing_list.push_back(t);
        return t;
    }
    // The cards that hold now, in number order.
    static std::vector<int> holding() {
        std::vector<int> out;
        for (int n = 0; n < ADVICE_TABLE_N; ++n)
            if (advice_condition(n)) out.push_back(n);
        return out;
    }
    static std::vector<int> rail() { return std::vector<int>(advice_rail, advice_rail + advice_rail_count); }
    // The "tips" scenario's needs.
    static void tips_state() { needs = {40.0f, 55.0f, 32.0f, 12.0f}; }
    static void select_now() {
        advice_timer = 0.0f;
        advice_select(0.0f);
    }
    // A key down for one frame, then up again, with the advice keys looked at in between.
    static void press(int code) {
        key_inject_down(code);
        input_poll();
        advice_key_cycle();
        key_inject_up(code);
        input_poll();
    }
    // Whether the click played since the last call.
    static bool clicked() {
        const bool on = sound_cues.click && sound_playing(sound_cues.click);
        sound_stop_all();
        return on;
    }
};

TEST_F(Advice, TableOfSixtyFourCardsInTheirNumberOrder) {
    ui_theme.icon_names = generated_icon_names();
    ASSERT_FALSE(ui_theme.icon_names.empty()) << "run the asset generator";
    rebuild_table();
    ASSERT_EQ(advice_cards.size(), 64u);
    int sev[4] = {};
    for (int n = 0; n < 64; ++n) {
        EXPECT_EQ(advice_card_no[n], n);
        ++sev[advice_cards[n]->sev];
    }
    EXPECT_EQ(sev[3], 6);
    EXPECT_EQ(sev[2], 11);
    EXPECT_EQ(sev[1], 15);
    EXPECT_EQ(sev[0], 32);

    // A second build changes nothing.
    const std::vector<Cond*> before = advice_cards;
    advice_cards_init();
    EXPECT_EQ(advice_cards, before);
    for (int n = 0; n < 64; ++n) EXPECT_EQ(advice_card_no[n], n);

    // Every symbol and every step picture is in the generated atlases.
    for (int n = 0; n < 64; ++n) {
        const Cond& c = *advice_cards[n];
        SCOPED_TRACE(n);
        EXPECT_GE(c.icon, 0);
        EXPECT_FALSE(advice_icon_missing(c.icon));
        EXPECT_TRUE(c.item >= -1 && c.item < 65);
        for (int p : {c.i1, c.i2, c.i3}) EXPECT_FALSE(advice_icon_missing(p)) << p;
        for (const char* s : {c.line, c.title, c.s1, c.s2, c.s3, c.later}) EXPECT_TRUE(s && *s);
    }

    // Cards as the table gives them.
    struct Row {
        int n, sev, item;
        const char* icon;
        const char* line;
        const char* title;
    } const rows[] = {
        {0, 1, 21, "bottle", "Thirsty - drink", "Water"},
        {18, 1, 15, "flashlight", "The flashlight is flat", "Batteries"},
        {22, 1, -1, "fire", "No fire at camp", "The fire"},
        {37, 3, -1, "paw", "A bear, close", "Bears"},
        {56, 2, -1, "waterfull", "Swimming - it costs you fast", "Swimming"},
        {63, 0, -1, "pack", "A teammate is within arm's reach", "Giving"},
    };
    for (const Row& r : rows) {
        const Cond& c = *advice_cards[r.n];
        EXPECT_EQ(c.sev, r.sev) << r.n;
        EXPECT_EQ(c.item, r.item) << r.n;
        EXPECT_EQ(c.icon, ui_icon_index(r.icon)) << r.n;
        EXPECT_STREQ(c.line, r.line);
        EXPECT_STREQ(c.title, r.title);
    }
    const Cond& water = *advice_cards[0];
    EXPECT_STREQ(water.s3, "Boil it in the pot to be safe");
    EXPECT_EQ(water.i1, ui_icon_index("waterfull"));
    EXPECT_EQ(water.i2, 1021);
    EXPECT_EQ(water.i3, 1058);
    EXPECT_STREQ(advice_cards[23]->later,
                 "A fire banked before you sleep is a warm morning; it burns down about three wood a night.");
    EXPECT_EQ(advice_cards[61]->i2, ui_icon_index("info"));

    EXPECT_EQ(advice_item_icon(58), 1058);
    EXPECT_FALSE(advice_icon_missing(1064));
    EXPECT_TRUE(advice_icon_missing(1065));
    EXPECT_TRUE(advice_icon_missing(-1));
    EXPECT_TRUE(advice_icon_missing(ui_icon_count()));
    EXPECT_FALSE(advice_icon_missing(ui_icon_count() - 1));
}

TEST_F(Advice, AnAtlasWithoutWaterfullBlanksExactlyItsPictures) {
    std::vector<std::string> names = generated_icon_names();
    ASSERT_FALSE(names.empty()) << "run the asset generator";
    for (std::string& s : names)
        if (s == "waterfull") s = "not-waterfull";
    ui_theme.icon_names = names;
    rebuild_table();
    std::set<int> blank;
    for (int n = 0; n < 64; ++n) {
        const Cond& c = *advice_cards[n];
        if (c.icon == -1 || c.i1 == -1 || c.i2 == -1 || c.i3 == -1) blank.insert(n);
        EXPECT_TRUE(*c.line && *c.title && *c.s1 && *c.later);
    }
    EXPECT_EQ(blank, (std::set<int>{0, 1, 5, 14, 56, 57, 58, 59}));
    EXPECT_EQ(advice_cards[56]->icon, -1);
    EXPECT_EQ(advice_cards[0]->i1, -1);
    EXPECT_EQ(advice_cards[0]->i3, 1058);

    // With no atlas at all every icon cell is missing; the item pictures stay.
    ui_theme.icon_names.clear();
    rebuild_table();
    EXPECT_EQ(advice_cards[22]->icon, -1);
    EXPECT_TRUE(advice_icon_missing(0));
    EXPECT_FALSE(advice_icon_missing(1000));
    ui_theme.icon_names = generated_icon_names();
    rebuild_table();
}

TEST_F(Advice, ConditionsOnFixtureStates) {
    struct Case {
        const char* name;
        int pot;  // a cooking pot in the pack, which keeps card 59 off
        std::function<void(Advice&)> set;
        std::vector<int> hold, not_hold;
    };
    const Case cases[] = {
        {"water 15", 1, [](Advice&) { needs.water = 15.0f; }, {0}, {1}},
        {"water 14.9", 1, [](Advice&) { needs.water = 14.9f; }, {1}, {0}},
        {"water 40", 0, [](Advice&) { needs.water = 40.0f; }, {59}, {0, 1}},
        {"thirst off", 0, [](Advice&) { settings_thirst = 0; needs.water = 10.0f; }, {}, {0, 1, 59}},
        {"a guest with the host's thirst off", 0,
         [](Advice&) {
             party_mode = 2;
             host_settings.thirst = 0;
             needs.water = 10.0f;
         },
         {},
         {1, 59}},
        {"a guest with the host's thirst on", 0,
         [](Advice&) {
             party_mode = 2;
             settings_thirst = 0;
             needs.water = 10.0f;
         },
         {1},
         {}},
        {"food, warmth and energy at their edges", 1,
         [](Advice&) { needs = {20.0f, 19.9f, 15.0f, 100.0f}; },
         {4, 7, 2},
         {5, 6, 3}},
        {"an animal exactly 90 m away", 1, [](Advice& t) { t.animal(0, 90.0f, 0.0f, 70.0f); }, {38}, {37}},
        {"an animal just past 90 m", 1, [](Advice& t) { t.animal(0, 0.0f, 90.5f, 70.0f); }, {}, {38}},
        {"a bear 40 m away", 1, [](Advice& t) { t.animal(2, 0.0f, 40.0f, 0.0f); }, {}, {37}},
        {"a bear 39 m away", 1, [](Advice& t) { t.animal(2, 39.0f, 0.0f, 0.0f); }, {37}, {}},
        {"a dead bear close", 1, [](Advice& t) { t.animal(2, 5.0f, 0.0f, 90.0f)->alive = 0; }, {}, {37, 38}},
        {"another member's snare holds an animal", 1, [](Advice& t) { t.thing(9, 1.0f, 1.0f, 3, 4); }, {}, {44}},
        {"the own snare holds an animal", 1, [](Advice& t) { t.thing(9, 1.0f, 1.0f, 3, 0); }, {44}, {}},
        {"an empty snare", 1, [](Advice& t) { t.thing(9, 1.0f, 1.0f, 0, 0); }, {}, {44}},
        {"the fire lit with 29 minutes of fuel", 1, [](Advice&) { fire_state = {1, 29.0f}; }, {23}, {22}},
        {"the fire lit with 31 minutes of fuel", 1, [](Advice&) { fire_state = {1, 31.0f}; }, {}, {23}},
        {"raw trout at a lit fire", 1, [](Advice&) { fire_state = {1, 100.0f}; pack_counts[2] = 1; }, {29}, {26}},
        {"raw trout at night", 1, [](Advice&) { clock_hour = 22.0f; pack_counts[2] = 1; }, {26, 28, 35}, {29}},
        {"a tool in the pack, empty hands", 1, [](Advice&) { pack_counts[13] = 1; }, {11}, {13}},
        {"kinds 12 and 16 are no tools", 1, [](Advice&) { pack_counts[12] = pack_counts[16] = 1; }, {}, {11}},
        {"day 2 without axe, rod or compass", 1, [](Advice&) { clock_day = 2; }, {13, 14, 40, 53}, {21}},
        {"rain forecast on a clear day with a tarp", 1,
         [](Advice&) {
             weather_state.forecast = 2;
             pack_counts[24] = 1;
         },
         {25, 30},
         {31}},
        {"a trail sign 29 m away", 1, [](Advice& t) { t.thing(6, 29.0f, 0.0f, 1, -1); }, {54}, {}},
        {"a photographed trail sign", 1, [](Advice& t) { t.thing(6, 5.0f, 0.0f, 1, -1); trip_signs = 2; }, {}, {54}},
        {"a downed teammate in a party", 1,
         [](Advice&) {
             net_role = 1;
             ply_init();
             Player* p = ply_table[1];
             p->on = 1;
             p->pid = 2;
             p->down = 1;
             p->x = 2.0f;
         },
         {61, 63},
         {62}},
        {"an open vote outside a party", 1, [](Advice&) { vote_state.left = 10.0f; }, {}, {62}},
        {"on the pause screen", 0, [](Advice&) { screen_id = 2; needs.water = 5.0f; }, {}, {1, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        pack_counts[42] = c.pot;
        c.set(*this);
        for (int n : c.hold) EXPECT_TRUE(advice_condition(n)) << "card " << n;
        for (int n : c.not_hold) EXPECT_FALSE(advice_condition(n)) << "card " << n;
        for (Player* p : ply_table) p->on = 0;
    }

    // The quest board: a taken quest at its count is ready to hand in; a quest not taken is on the
    // board once the meter that gates it reaches its threshold, from day 2.
    TearDown();
    SetUp();
    quests_init();
    for (int i = 0; i < QUEST_COUNT; ++i) quest_table[i].state = 2;
    EXPECT_FALSE(advice_condition(47));
    quest_table[3].state = 1;
    quest_table[3].progress = quest_table[3].count - 1;
    EXPECT_FALSE(advice_condition(47));
    quest_table[3].progress = quest_table[3].count;
    EXPECT_TRUE(advice_condition(47));
    clock_day = 2;
    QuestSlot& q = quest_table[10];
    ASSERT_EQ(q.party, 1);
    q.state = 0;
    rep = 100;
    party_rep = q.rep_needed - 1;
    EXPECT_FALSE(advice_condition(48));
    party_rep = q.rep_needed;
    EXPECT_TRUE(advice_condition(48));
    clock_day = 1;
    EXPECT_FALSE(advice_condition(48));
    rep = party_rep = 0;
    delete[] quest_table;
    quest_table = nullptr;

    // Cards 51 and 58 never hold, nor numbers that are no card's.
    screen_id = 1;
    needs = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int n : {51, 58, 64, 127, -1}) EXPECT_FALSE(advice_condition(n)) << n;
    // Before the table exists no condition holds.
    for (int& k : advice_card_no) k = -1;
    EXPECT_FALSE(advice_condition(1));
    rebuild_table();
    EXPECT_TRUE(advice_condition(1));
}

TEST_F(Advice, SelectionFillsTheRailByUrgencyThenNumber) {
    tips_state();
    advice_select(1.0f);
    advice_select(1.0f);
    EXPECT_EQ(rail(), (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(advice_condition(59)) << "a severity-0 card that holds finds no room";

    // Two severity-3 and two severity-2 cards.
    needs = {100.0f, 10.0f, 10.0f, 10.0f};
    effect_add(8, -5.0f, 60.0f, 0, "The runs");
    select_now();
    EXPECT_EQ(rail(), (std::vector<int>{1, 3, 7}));
    EXPECT_TRUE(advice_condition(8));

    // A hidden card never reaches the rail.
    advice_hidden_set(3, 1);
    select_now();
    EXPECT_EQ(rail(), (std::vector<int>{1, 7, 8}));
}

TEST_F(Advice, SelectionRunsOncePerSecondOfFrameTime) {
    tips_state();
    advice_select(0.05f);
    ASSERT_EQ(rail(), (std::vector<int>{1, 2, 4}));
    needs.food = 100.0f;
    int frames = 0;
    while (rail() == std::vector<int>{1, 2, 4} && frames < 40) {
        advice_select(0.05f);
        ++frames;
    }
    EXPECT_GE(frames, 20);
    EXPECT_LE(frames, 21);
    EXPECT_EQ(rail(), (std::vector<int>{1, 4, 59}));

    needs.warmth = 100.0f;
    advice_select(0.05f);
    EXPECT_EQ(rail(), (std::vector<int>{1, 4, 59}));
    advice_timer = 0.0f;
    advice_select(0.05f);
    EXPECT_EQ(rail(), (std::vector<int>{1, 59}));

    // Off the playing screen nothing holds.
    screen_id = 9;
    select_now();
    EXPECT_EQ(advice_rail_count, 0);
}

// The evening's dusk card is gone on the first HUD frame of the morning: a night on the bedroll
// moves the clock by hours, and a rail chosen before it says nothing of the new hour.
TEST_F(Advice, AMorningAfterTheBedrollShowsNoDuskCard) {
    clock_day = 1;
    clock_hour = 19.0f;
    Thing* bedroll = thing(24, 0.0f, 0.0f, 0, -1);
    // The morning's new day may fill the gear table the other cases keep empty.
    const GearTable gear_kept = gear_table;
    auto frame = [&] {
        world_step(0.05f);
        ui_dt = 0.05f;
        clear();
        hud_draw();
    };
    auto on_rail = [] {
        for (int k : rail())
            if (k == 34) return true;
        return false;
    };
    for (int i = 0; i < 25; ++i) frame();
    ASSERT_TRUE(on_rail());
    EXPECT_GE(find_text("It will be dark soon"), 0);

    // Half a second into the rail's second, the night passes.
    for (int i = 0; i < 10; ++i) frame();
    thing_use(bedroll);
    ASSERT_EQ(clock_day, 2);
    ASSERT_LT(clock_hour, 7.0f);
    for (int i = 0; i < 20; ++i) {
        frame();
        EXPECT_FALSE(on_rail()) << "frame " << i << " after waking at " << clock_hour;
        EXPECT_LT(find_text("It will be dark soon"), 0) << "frame " << i;
    }
    gear_table = gear_kept;
}

TEST_F(Advice, TheFocusFollowsItsCardOrIsDropped) {
    tips_state();
    select_now();
    ASSERT_EQ(rail(), (std::vector<int>{1, 2, 4}));

    // The focused card moves the highlight to its place.
    advice_focus = 4;
    select_now();
    EXPECT_EQ(advice_rail_pos, 2);
    EXPECT_EQ(advice_focus, 4);

    // Pushed off the rail by three more urgent cards it stays focused, the highlight where it was.
    needs = {40.0f, 10.0f, 10.0f, 10.0f};
    select_now();
    EXPECT_EQ(rail(), (std::vector<int>{1, 3, 7}));
    EXPECT_EQ(advice_focus, 4);
    EXPECT_EQ(advice_rail_pos, 2);

    // Once its condition fails the focus goes.
    needs.warmth = 100.0f;
    select_now();
    EXPECT_EQ(advice_focus, -1);

    // A hidden focused card is dropped too.
    tips_state();
    select_now();
    advice_focus = 2;
    advice_hidden_set(2, 1);
    select_now();
    EXPECT_EQ(advice_focus, -1);
    advice_hidden_clear();

    // A rail shrinking to two moves the highlight from position 2 to 0.
    tips_state();
    select_now();
    advice_rail_pos = 2;
    needs.water = 100.0f;
    select_now();
    EXPECT_EQ(rail(), (std::vector<int>{2, 4}));
    EXPECT_EQ(advice_rail_pos, 0);
}

TEST_F(Advice, KeysStepOpenAndClose) {
    ASSERT_GT(sound_cues.click, 0);
    tips_state();
    select_now();
    ASSERT_EQ(rail(), (std::vector<int>{1, 2, 4}));
    advice_rail_pos = 1;
    press(key_bindings.primary[ACT_TIP_CARD]);
    EXPECT_EQ(advice_focus, 2);
    EXPECT_TRUE(clicked());
    press(KEY_RIGHT);
    EXPECT_EQ(advice_focus, 4);
    EXPECT_EQ(advice_rail_pos, 2);
    EXPECT_TRUE(clicked());
    press(KEY_RIGHT);
    EXPECT_EQ(advice_focus, 1);
    EXPECT_EQ(advice_rail_pos, 0);
    press(KEY_LEFT);
    EXPECT_EQ(advice_focus, 4);
    clicked();
    press(key_bindings.primary[ACT_TIP_CARD]);
    EXPECT_EQ(advice_focus, -1);
    EXPECT_TRUE(clicked());

    // Under two cards stepping does nothing.
    advice_rail_count = 1;
    advice_rail_pos = 0;
    advice_focus = advice_rail[0];
    press(KEY_RIGHT);
    EXPECT_EQ(advice_focus, 1);
    EXPECT_FALSE(clicked());

    // H on an empty rail: nothing, and no click.
    advice_focus = -1;
    advice_rail_count = 0;
    press(key_bindings.primary[ACT_TIP_CARD]);
    EXPECT_EQ(advice_focus, -1);
    EXPECT_FALSE(clicked());

    // With "tips" off there is no rail, yet H opens the selected card.
    settings_tips = 0;
    select_now();
    clear();
    advice_hud_cards(hud_top_margin());
    EXPECT_TRUE(recs.empty());
    advice_rail_pos = 1;
    press(key_bindings.primary[ACT_TIP_CARD]);
    EXPECT_EQ(advice_focus, 2);
}

TEST_F(Advice, EnterHidesTheCardInSettingsJson) {
    needs.water = 30.0f;
    select_now();
    ASSERT_EQ(advice_rail[0], 0);
    press(key_bindings.primary[ACT_TIP_CARD]);
    ASSERT_EQ(advice_focus, 0);
    clicked();
    press(KEY_ENTER);
    EXPECT_EQ(advice_focus, -1);
    EXPECT_TRUE(advice_hidden_get(0));
    EXPECT_EQ(advice_timer, 0.0f);
    EXPECT_TRUE(clicked());
    ASSERT_EQ(toast_lines.count, 1);
    EXPECT_EQ(toast_lines.text[0], "Hidden: Water. Settings, Game brings the hidden tips back.");
    const std::string disk = file_read_text(settings_path());
    const size_t tips = disk.find("\"tips\":1,"), off = disk.find("\"tips_off\":[0],"), lang = disk.find("\"lang\":");
    ASSERT_NE(off, std::string::npos) << disk;
    EXPECT_LT(tips, off);
    EXPECT_LT(off, lang);
    EXPECT_EQ(tips + std::string("\"tips\":1,").size(), off);
    advice_select(0.05f);
    EXPECT_TRUE(advice_condition(0));
    for (int n : rail()) EXPECT_NE(n, 0);

    // In safe mode the file is left alone unless the safe settings were kept.
    advice_hidden_clear();
    file_delete(settings_path());
    safe_mode = 1;
    select_now();
    advice_focus = 0;
    advice_hide_current();
    EXPECT_TRUE(advice_hidden_get(0));
    EXPECT_FALSE(file_exists(settings_path()));
    safe_mode = 0;

    // A settings write that fails says the card is hidden only for now.
    advice_hidden_clear();
    ASSERT_TRUE(mkdir_p(settings_path() + ".tmp"));
    toast_clear();
    advice_focus = 0;
    advice_hide_current();
    EXPECT_TRUE(advice_hidden_get(0));
    ASSERT_EQ(toast_lines.count, 1);
    EXPECT_EQ(toast_lines.text[0], "Hidden for now: Water. The settings could not be saved, so it shows again next time.");
    EXPECT_FALSE(file_exists(settings_path()));
    file_delete(settings_path() + ".tmp");

    // The flags read back: the array sets only card numbers 0..127.
    settings_load_from(json_parse("{\"tips_off\":[5,200,-1,5,127,128,\"7\",9.0]}"));
    for (int n = 0; n < ADVICE_FLAGS; ++n) EXPECT_EQ(advice_hidden_get(n), n == 5 || n == 127 || n == 9) << n;
    EXPECT_EQ(advice_hidden_count(), 3);
    EXPECT_FALSE(advice_hidden_get(200));
    advice_hidden_set(300, 1);
    EXPECT_EQ(advice_hidden_count(), 3);
    EXPECT_EQ(json_write(advice_hidden_to_json()), "[5,9,127]");
    advice_hidden_from_json(json_parse("[]"));
    EXPECT_EQ(advice_hidden_count(), 0);
}

TEST_F(Advice, TheRailStandsAboveTheRadarDisc) {
    const int m = hud_top_margin();
    tips_state();
    select_now();
    // No radar disc: the rail keeps 210 above the bottom margin.
    EXPECT_EQ(advice_rail_bottom(), 1080 - m - 210);
    gear_tiers[0] = 3;
    EXPECT_EQ(advice_rail_bottom(), compass_disc_top() - 10);
    clear();
    advice_hud_cards(m);
    // Three boxes of 32 with gaps of 6, the last one ending 6 above the bottom line, each right-aligned.
    std::vector<OverlayRecord> lines;
    for (size_t i = 0; i < recs.size(); ++i)
        if (recs[i].kind == OVERLAY_REC_TEXT && rec_texts[i] != "H") lines.push_back(recs[i]);
    ASSERT_EQ(lines.size(), 3u);
    const int bottom = advice_rail_bottom();
    for (int i = 0; i < 3; ++i) EXPECT_EQ((int)lines[i].y0, bottom - (3 - i) * 38 + 7) << i;
    EXPECT_EQ(find_text("You must drink now") >= 0, true);
    // The highlighted card carries the key chip at the right margin.
    const int k = find_text("H");
    ASSERT_GE(k, 0);
    EXPECT_EQ((int)recs[k].y0, bottom - 3 * 38 + 6 + 17 * 13 / 20 - 17 * 55 / 100);
    EXPECT_EQ((int)recs[k].x0, 1920 - m - text_width(17, "H") - 20 + 17 * 3 / 8);
    // The severity stripe of the first card is red.
    bool red = false;
    for (const OverlayRecord& r : of_kind(OVERLAY_REC_QUAD))
        red |= is_pal(r, 7) && (int)(r.x1 - r.x0) == 3 && std::fabs(r.a - 0.92f) < 1e-4f;
    EXPECT_TRUE(red);

    // Off screen 1 no rail is drawn.
    screen_id = 9;
    clear();
    advice_hud_cards(m);
    EXPECT_TRUE(recs.empty());
}

// Four toasts, two of them long, under a full rail: at the small window sizes, with and without the
// radar disc that lowers the rail, no toast box meets a card, and each toast's text is drawn whole.
TEST_F(Advice, LongToastsKeepClearOfTheRail) {
    const char* const lines[4] = {
        "The Trailhead: Behind the camp the trail climbs to the store, the ranger's board and June's dock. "
        "Introduce yourself.",
        "In the night something tore into the pack. The fish are gone. Mateo sells a bear box.",
        "You stow the Fishing rod before you swim.",
        "Hidden: Water. Settings, Game brings the hidden tips back.",
    };
    struct Case {
        int w, h, compass;
    };
    const Case cases[] = {{960, 540, 0}, {960, 540, 3}, {1280, 720, 0}, {1280, 720, 3}};
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h) + " compass " + std::to_string(c.compass);
        window(c.w, c.h, 1.0f);
        gear_tiers[0] = c.compass;
        tips_state();
        select_now();
        toast_clear();
        for (const char* t : lines) toast(t);
        std::vector<std::string> cut;
        ui_fit_log = &cut;
        clear();
        ui_dt = 0.0f;
        hud_draw();
        ui_fit_log = nullptr;
        std::vector<HudRect> cards, toasts;
        for (int i = 0; i < hud_layout_count; ++i) {
            if (hud_layout[i].piece == HUD_PIECE_ADVICE) cards.push_back(hud_layout[i]);
            if (hud_layout[i].piece == HUD_PIECE_TOAST) toasts.push_back(hud_layout[i]);
        }
        ASSERT_EQ(cards.size(), 3u) << at;
        ASSERT_EQ(toasts.size(), 4u) << at;
        for (const HudRect& t : toasts) {
            EXPECT_GE(t.x, 0) << at;
            EXPECT_LE(t.x + t.w, c.w) << at;
            for (const HudRect& k : cards)
                EXPECT_FALSE(t.x < k.x + k.w && k.x < t.x + t.w && t.y < k.y + k.h && k.y < t.y + t.h)
                    << at << ": toast " << t.x << "," << t.y << " " << t.w << "x" << t.h << " meets card " << k.x << ","
                    << k.y << " " << k.w << "x" << k.h;
        }
        for (const char* t : lines) {
            EXPECT_GE(find_text(t), 0) << at << ": " << t;
            for (const std::string& s : cut) EXPECT_NE(s, t) << at << ": cut";
        }
    }
    toast_clear();
}

TEST_F(Advice, TheAdviceScreenAndItsFooter) {
    const std::string key = binding_text(ACT_TIP_CARD);
    tips_state();
    select_now();
    advice_rail_pos = 1;
    advice_focus = 2;
    clear();
    advice_screen();
    EXPECT_GE(find_text("Food"), 0);
    EXPECT_GE(find_text("Hungry - eat something"), 0);
    EXPECT_GE(find_text(advice_cards[2]->s1), 0);
    EXPECT_GE(find_text("Enter"), 0);
    EXPECT_GE(find_text("I know this - do not show it again"), 0);
    for (const char* n : {"1", "2", "3"}) EXPECT_GE(find_text(n), 0) << n;
    EXPECT_GE(find_text("2 of 3   left and right for the others   " + key + " closes this"), 0);

    // One card: the closing key alone.
    advice_rail_count = 1;
    advice_rail_pos = 0;
    advice_focus = 1;
    clear();
    advice_screen();
    EXPECT_GE(find_text("Water, now"), 0);
    EXPECT_GE(find_text(key + " closes this"), 0);

    // A step picture past the item sheet still draws its number and text.
    clear();
    advice_card_draw(100, 100, 200, 2, "A step", 1065);
    EXPECT_GE(find_text("2"), 0);
    EXPECT_GE(find_text("A step"), 0);

    // No card open: nothing.
    advice_focus = -1;
    clear();
    advice_screen();
    EXPECT_TRUE(recs.empty());
}

TEST_F(Advice, TheGamePageShowsTheHiddenCardsButton) {
    advice_hidden_set(3, 1);
    advice_hidden_set(17, 1);
    settings_tab = 3;
    ui_input = UiInput{};
    clear();
    settings_screen_draw();
    const int k = find_text("Show the 2 hidden tips again");
    ASSERT_GE(k, 0);

    // A click on the button brings them back and asks for a fresh selection.
    ui_input = UiInput{};
    ui_input.mouse_x = (int)recs[k].x0 + 2;
    ui_input.mouse_y = (int)recs[k].y0 + 2;
    ui_input.moved = ui_input.click = true;
    ui_input.focus = -1;
    advice_timer = 0.6f;
    sound_stop_all();
    clear();
    settings_screen_draw();
    EXPECT_EQ(advice_hidden_count(), 0);
    EXPECT_EQ(advice_timer, 0.0f);
    EXPECT_TRUE(clicked());
    ui_input = UiInput{};
    clear();
    settings_screen_draw();
    EXPECT_LT(find_text("Show the 2 hidden tips again"), 0);
}

}  // namespace
