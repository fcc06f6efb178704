// One trip of the main story on the generated "tavrin", from day 1 to the signed ledger, every step met
// the way a player meets it: the use key on the valley's things, the world step, the camera, the
// vendors' screens and sleep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/campfire.h"
#include "game/camp/pitches.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/game_input.h"
#include "game/hiker/hiker.h"
#include "game/hiker/movement.h"
#include "game/hiker/screen_router.h"
#include "game/hiker/use_dispatch.h"
#include "game/items/gear.h"
#include "game/items/hand_tools.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/items/prices.h"
#include "game/items/recipes.h"
#include "game/life/fishing.h"
#include "game/life/legends.h"
#include "game/life/species.h"
#include "game/life/tracks.h"
#include "game/life/town.h"
#include "game/life/valley.h"
#include "game/life/vehicles.h"
#include "game/quests/quest_table.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/quests/standing.h"
#include "game/story/story.h"
#include "game/trip/game_start.h"
#include "game/trip/home.h"
#include "game/trip/needs.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "render3d/gpu/camera.h"
#include "render3d/models/actor.h"
#include "render3d/models/scatter.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/userdir.h"
#include "services/telemetry.h"
#include "tests/game/tavrin_camp_fixture.h"
#include "tests/game/trade_screen_clicks.h"
#include "tests/support/tmpdir.h"
#include "ui/settings.h"

namespace {

using tradeclicks::Drawn;
using tradeclicks::drawn;

bool built = false;

struct LedgerArc : tradeclicks::TradeClicks {
    tvtest::TmpDir dir{"tv-ledger"};
    tvtest::EnvGuard appdata{"APPDATA", nullptr};
    tvtest::EnvGuard dev{"R3D_DEV", nullptr};
    static void SetUpTestSuite() { built = tavrintest::camp_enter(); }
    static void TearDownTestSuite() { tavrintest::camp_leave(); }
    void SetUp() override {
        UiTest::SetUp();
        setenv("APPDATA", dir.path.c_str(), 1);
        trip_path_override.clear();
        home_reset();
        party_mode = 0;
        net_role = 0;
        settings_autosave_every = 0;
        telemetry_dry_run = 1;
        testing::internal::CaptureStdout();
        game_module_init();
        testing::internal::GetCapturedStdout();
        settings_autosave_every = 0;
        camera_init(16.0f / 9.0f);
        overlay_record_hook = tradeclicks::keep;
    }
    void TearDown() override {
        overlay_record_hook = nullptr;
        telemetry_dry_run = 0;
        vendor_current = -1;
        screen_id = 0;
        run_set(0, 0);
        story_reset();
    }

    // World steps of 0.1 s for a time, on the play screen.
    static void steps(float seconds) {
        for (int n = (int)std::lround(seconds / 0.1f); n > 0; --n) world_step(0.1f);
    }
    // The hiker walks up to (x, z) from the camp's side and stands facing it.
    static void stand_by(float x, float z, float off = 1.0f) {
        float dx = campsite.x - x, dz = campsite.z - z;
        const float d = std::hypot(dx, dz);
        if (d > 0.01f) dx /= d, dz /= d;
        else dx = 1.0f, dz = 0.0f;
        const float hx = x + dx * off, hz = z + dz * off;
        hiker_place(hx, hz, std::atan2(-(x - hx), -(z - hz)));
        hiker_state.speed = 0.0f;
    }
    // The use key with nothing aimed at: the nearest usable thing, held to the end when it is a hold.
    static void use() {
        aim_target = AimTarget{};
        use_dispatch();
        for (int n = 0; n < 100 && hold_use.thing; ++n) hold_use_progress(0.1f);
    }
    // The use key with the crosshair on a thing within its reach.
    static void use_on(Thing* t) {
        ASSERT_NE(t, nullptr);
        stand_by(t->x, t->z, t->kind == 1 ? 2.0f : 0.8f);
        aim_target = AimTarget{1, t, nullptr, nullptr, 1.0f, 1, 0.0f, 1.0f};
        use_dispatch();
        for (int n = 0; n < 100 && hold_use.thing; ++n) hold_use_progress(0.1f);
    }
    // The screens a use opens are closed again, as the back key does.
    static void back_to_play() {
        vendor_current = -1;
        screen_id = 1;
    }
    static Thing* find_thing(int kind, int id = -1) {
        for (Thing* t : thing_list)
            if (t && t->active && t->kind == kind && (id < 0 || t->id == id)) return t;
        return nullptr;
    }
    static std::vector<Thing*> things_of(int kind) {
        std::vector<Thing*> v;
        for (Thing* t : thing_list)
            if (t && t->active && t->kind == kind) v.push_back(t);
        return v;
    }
    bool click(const std::string& t) { return click_text(t); }
    // Talks to a vendor at the trailhead and turns to a page of the trade screen.
    void talk_to(int vendor, int page) {
        use_on(find_thing(11, vendor));
        ASSERT_EQ(screen_id, 7) << vendor;
        ASSERT_EQ(vendor_current, vendor);
        static const char* const tabs[4] = {"Buy", "Sell", "Gear", "Talk"};
        ASSERT_TRUE(click(tabs[page])) << tabs[page];
    }
    // Takes the tool in hand unless it is there already (the same key puts it away).
    static void hold(int kind) {
        if (held_item.kind != kind) hold_item(kind);
        ASSERT_EQ(held_item.kind, kind);
    }
    // The frame's camera at the eye, turned to a yaw and pitch (radians).
    static void look(float x, float y, float z, float yaw, float pitch) {
        camera_set(x, y, z, yaw * 57.29578f, pitch * 57.29578f);
    }
    // The hiker takes the camera out and photographs what is at (x, y, z) from d metres.
    static void photograph(float x, float y, float z, float d) {
        stand_by(x, z, d);
        hold(18);
        const float ex = hiker_state.x, ey = hiker_state.y + 1.6f, ez = hiker_state.z;
        const float fx = x - ex, fy = y - ey, fz = z - ez, n = std::sqrt(fx * fx + fy * fy + fz * fz);
        look(ex, ey, ez, std::atan2(-fx, -fz), std::asin(fy / n));
        shutter_press();
        photo_save_pending(64, 36);
    }
    static void wait_until(float hour) {
        clock_hour = hour;
        sky_set_hour(hour);
    }
    // Walks to the prints an animal left and reads them with the use key, n times.
    static void read_tracks(int n) {
        const int before = trip_tracks;
        for (int tries = 0; tries < 60 && trip_tracks < before + n; ++tries) {
            const Layer* l = nullptr;
            for (int k = 1; k <= 3 && !l; ++k)
                if (track_rings[k].layer && track_rings[k].layer->count > 0) l = track_rings[k].layer;
            if (!l) {
                steps(5.0f);  // the animals walk and leave prints
                continue;
            }
            const float* p = &l->inst[0];
            hiker_place(p[0] + 0.5f, p[2], 0.0f);
            use();
        }
    }
    // Photographs the animals of the valley until n kinds are on film.
    static void photograph_kinds(int n) {
        for (Animal* a : animal_list) {
            if (story_bit_count(wildlife_masks.shot) >= n) break;
            if (!a->alive || !a->actor || !a->actor->visible || a->legend) continue;
            if (wildlife_masks.shot >> a->sp & 1) continue;
            for (float d : {12.0f, 20.0f, 30.0f}) {
                if (wildlife_masks.shot >> a->sp & 1) break;
                photograph(a->x, a->y + 0.8f, a->z, d);
            }
        }
        EXPECT_GE(story_bit_count(wildlife_masks.shot), n);
    }
    // Huckleberries picked and left on the ground where a deer grazes, and a wait while it comes.
    static void feed_an_animal() {
        use_on(things_of(5).back());
        ASSERT_GT(pack_counts[1], 0);
        for (Animal* a : animal_list) {
            if (trip_fed) break;
            if (!a->alive || a->sp != 0 || a->legend) continue;
            stand_by(a->x, a->z, 25.0f);
            item_leave_as_feed(1);
            hiker_place(hiker_state.x + 60.0f, hiker_state.z, 0.0f);
            for (int k = 0; k < 60 && !trip_fed; ++k) steps(2.0f);
        }
    }
    // A dry spot near the camp with the lake 2.5 m ahead, the hiker standing there facing it.
    static bool to_the_shore() {
        for (float r = 10.0f; r < 600.0f; r += 5.0f)
            for (int k = 0; k < 48; ++k) {
                const float a = (float)k * 6.2831853f / 48.0f;
                const float x = campsite.x + r * std::cos(a), z = campsite.z + r * std::sin(a);
                if (terrain_height(x, z) < water_level_at(x, z) + 0.2f) continue;
                for (int y = 0; y < 16; ++y) {
                    hiker_place(x, z, (float)y * 6.2831853f / 16.0f);
                    if (fishing_water_ahead()) return true;
                }
            }
        return false;
    }
    // A cast, the bite, the strike and the reel on the green, each with the use key.
    static void fish_one() {
        aim_target = AimTarget{};
        use_dispatch();
        for (int n = 0; n < 1200 && fishing_state.state == 1; ++n) world_step(0.05f);
        if (fishing_state.state != 2) return;
        use_dispatch();
        const float w = fishing_green_width();
        for (int n = 0; n < 3000 && fishing_state.state == 3; ++n) {
            world_step(0.01f);
            const FishingState& f = fishing_state;
            if (f.state != 3) break;
            const bool ring = fishing_gentle() && f.kind != 3 && f.ring > 0.0f;
            if (ring || (f.run <= 0.0f && f.marker > f.green - w * 0.5f && f.marker < f.green + w * 0.5f))
                use_dispatch();
        }
    }
    // Into the rowboat at the dock and a few strokes out.
    static void row_the_boat() {
        Vehicle* boat = vehicle_mine(3);
        ASSERT_NE(boat, nullptr);
        stand_by(boat->x, boat->z, 1.5f);
        aim_target = AimTarget{};
        use_dispatch();
        if (ride_mode != 3) use_dispatch();  // the first use pays, the second gets in
        ASSERT_EQ(ride_mode, 3);
        for (int n = 0; n < 120; ++n) hiker_move(0.0f, 1.0f, 0, 0, 0.0f, 0.0f, 1.0f / 60.0f);
        hold(11);
    }
    // One of an item from the open vendor's Buy page.
    void buy(int kind) {
        const int have = pack_counts[kind];
        click_at(5, 5);  // an open popup closes first
        ASSERT_TRUE(click(item_name(kind))) << item_name(kind);
        ASSERT_TRUE(click("Buy $" + std::to_string(item_shop_price(kind)))) << item_name(kind) << " money " << money;
        EXPECT_EQ(pack_counts[kind], have + 1) << item_name(kind);
    }
    // Every job the three boards offer.
    void take_jobs() {
        for (int v = 0; v < 3; ++v) {
            talk_to(v, 3);
            for (int n = 0; n < 8 && click("Accept"); ++n) {
            }
            back_to_play();
        }
    }
    void hand_in_jobs() {
        for (int v = 0; v < 3; ++v) {
            talk_to(v, 3);
            for (int n = 0; n < 8 && click("Hand in"); ++n) {
            }
            back_to_play();
        }
    }
    // Wood from the branches round the camp into the pack.
    static void gather_wood(int want) {
        for (Thing* b : things_of(4)) {
            if (pack_counts[0] >= want) break;
            use_on(b);
        }
    }
    // Stays by the lit camp fire, feeding it and minding the hiker's needs, a game minute a step, until
    // done() or a day has gone by.
    template <class Done>
    static void tend_the_fire(Done done) {
        gather_wood(12);
        for (int n = 0; n < 24 * 60 && !done(); ++n) {
            if (!fire_state.lit || fire_state.fuel < 40.0f) {
                if (pack_counts[0] < 3) gather_wood(12);
                use_on(camp_ring.thing);
            }
            stand_by(camp_ring.thing->x, camp_ring.thing->z, 2.0f);
            world_step(1.0f);
            if (n % 60 == 0) tend_needs();
        }
    }
    // The rod put away and the use key to get off the boat or the horse.
    static void ashore() {
        if (fishing_state.state != 0) fishing_stop();
        if (held_item.kind >= 0) hold_item(held_item.kind);
        aim_target = AimTarget{};
        if (ride_mode != 0) use_dispatch();
        ASSERT_EQ(ride_mode, 0);
    }
    static void photograph_legend(Animal* a) {
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->actor && a->actor->visible);
        for (float d : {15.0f, 25.0f, 40.0f, 8.0f}) {
            if (wildlife_masks.legend_shot >> a->sp & 1) break;
            photograph(a->x, a->y + 0.8f, a->z, d);
        }
        EXPECT_EQ(wildlife_masks.legend_shot >> a->sp & 1, 1) << a->sp;
    }
    // A snare set down near a grazing deer, a wait out of its sight, and the use key on the full snare.
    static void snare_a_deer() {
        for (Animal* a : animal_list) {
            if (story_flags >> 5 & 1) return;
            if (!a->alive || a->sp != 0 || a->legend) continue;
            if (pack_counts[10] == 0) return;
            stand_by(a->x, a->z, 20.0f);
            item_use(10);
            Thing* snare = thing_list.back();
            if (snare->kind != 9) return;
            hiker_place(hiker_state.x + 150.0f, hiker_state.z, 0.0f);
            for (int k = 0; k < 200 && snare->id == 0; ++k) steps(1.0f);
            if (snare->id == 0) {
                use_on(snare);  // nothing came: the snare back into the pack
                continue;
            }
            use_on(snare);
        }
    }
    // The camera pointed up at the sky beside the Overlook sign.
    static void stars_from_the_overlook() {
        Thing* sign = find_thing(6, 1);
        ASSERT_NE(sign, nullptr);
        stand_by(sign->x, sign->z, 4.0f);
        hold(18);
        look(hiker_state.x, hiker_state.y + 1.6f, hiker_state.z, 0.0f, 1.0f);
        shutter_press();
        photo_save_pending(64, 36);
    }
    // The horse hired at the rail and ridden the last stretch up to the Summit sign.
    static void ride_to_the_summit() {
        ashore();
        Vehicle* horse = vehicle_mine(1);
        ASSERT_NE(horse, nullptr);
        Thing* sign = find_thing(6, 3);
        ASSERT_NE(sign, nullptr);
        for (int k = 0; k < 16 && !(story_flags >> 7 & 1); ++k) {
            if (ride_mode == 1) ashore();
            // Beside the horse with the crosshair on it: the house may be within use distance of the rail.
            stand_by(horse->x, horse->z, 1.8f);
            aim_target = AimTarget{3, nullptr, nullptr, horse, 1.8f, 1, 0.0f, 1.8f};
            use_dispatch();
            aim_target = AimTarget{3, nullptr, nullptr, horse, 1.8f, 1, 0.0f, 1.8f};
            if (ride_mode != 1) use_dispatch();  // the first use hires it, the second gets on
            ASSERT_EQ(ride_mode, 1);
            // Up the trail to within sight of the sign, then on at a walk.
            const float a = (float)k * 6.2831853f / 16.0f;
            horse->x = sign->x + 30.0f * std::cos(a);
            horse->z = sign->z + 30.0f * std::sin(a);
            horse->y = terrain_height(horse->x, horse->z);
            horse->yaw = std::atan2(-(sign->x - horse->x), -(sign->z - horse->z));
            for (int n = 0; n < 600 && !(story_flags >> 7 & 1); ++n)
                hiker_move(0.0f, 1.0f, 0, 0, 0.0f, 0.0f, 1.0f / 60.0f);
        }
    }
    // "Take it on" on a vendor's row of longer jobs, scrolling the talk page down to it.
    void take_side_job(int job) {
        talk_to(side_job_table.giver[job], 3);
        const std::string title = side_job_title(job);
        mouse(960, 600, false, 100);  // back to the top of the page
        frame();
        for (int scroll = 0; scroll < 60 && side_job_state.state[job] == 0; ++scroll) {
            frame();
            const Drawn* t = find(title);
            if (t) {
                for (const Drawn& d : drawn)
                    if (d.text == "Take it on" && std::abs(d.y - t->y) < 40) {
                        const int x = d.x + 3, y = d.y + d.size / 2;
                        click_at(x, y);
                        break;
                    }
                if (side_job_state.state[job] != 0) break;
            }
            mouse(960, 600, false, -1);  // the wheel down a notch
            frame();
        }
        EXPECT_NE(side_job_state.state[job], 0) << title;
        back_to_play();
    }
    // Four different marmots on the talus, each counted with the use key from a few metres.
    static void count_marmots() {
        for (Animal* a : animal_list) {
            if (side_job_state.state[8] != 1) return;
            if (!a->alive || a->sp != 4 || !a->actor || !a->actor->visible) continue;
            stand_by(a->x, a->z, 5.0f);
            aim_target = AimTarget{};
            use_dispatch();
        }
    }
    // A drink at the lake and something to eat when either runs low, then back where the hiker was.
    static void tend_needs() {
        const float x = hiker_state.x, z = hiker_state.z, yaw = hiker_state.yaw;
        if (needs.water < 50.0f) {
            if (fishing_state.state != 0) fishing_stop();
            if (held_item.kind >= 0) hold_item(held_item.kind);
            ASSERT_TRUE(to_the_shore());
            for (int n = 0; n < 4 && needs.water < 90.0f; ++n) {
                aim_target = AimTarget{};
                use_dispatch();
            }
            EXPECT_GE(needs.water, 50.0f);
        }
        if (needs.food < 50.0f) {
            std::vector<Thing*> bushes = things_of(5);
            if (!bushes.empty()) use_on(bushes.back());
            for (int n = 0; n < 4 && needs.food < 80.0f && pack_counts[1] > 0; ++n) item_use(1);
        }
        hiker_place(x, z, yaw);
    }
    static int chapter() { return story_state.chapter; }
    static std::string open_step() { return story_open_step_label(); }
};

TEST_F(LedgerArc, DayOneToTheSignedLedger) {
    ASSERT_TRUE(built);
    trip_start_main_story();
    ASSERT_EQ(screen_id, 1);
    ASSERT_EQ(chapter(), 0);

    // ---- Arrival: wood, the fire, something to eat, a night in the tent.
    for (Thing* b : things_of(4)) {
        if (stat_wood >= 5) break;
        use_on(b);
    }
    EXPECT_GE(stat_wood, 5);
    use_on(camp_ring.thing);
    EXPECT_EQ(fire_state.lit, 1);
    use_on(things_of(5).front());
    steps(0.5f);
    wait_until(19.0f);
    use_on(camp_own_tent());
    steps(0.5f);
    EXPECT_EQ(trip_nights, 1);
    ASSERT_EQ(chapter(), 1) << open_step();

    // ---- The Trailhead: the three vendors, a job from the board, a sale, the compass.
    talk_to(2, 3);
    back_to_play();
    talk_to(1, 1);
    ASSERT_TRUE(click(std::string("Huckleberries")));
    const int berries = pack_counts[1];
    ASSERT_GT(berries, 0);
    ASSERT_TRUE(click("Sell all $" + std::to_string(item_offer_price(1) * berries)));
    EXPECT_EQ(pack_counts[1], 0);
    back_to_play();
    talk_to(0, 3);
    ASSERT_TRUE(click("Accept"));
    back_to_play();
    talk_to(1, 2);
    ASSERT_TRUE(click(gear_button_label(0, nullptr))) << gear_button_label(0, nullptr) << " money " << money;
    EXPECT_EQ(gear_tiers[0], 1);
    back_to_play();
    tend_needs();
    steps(0.5f);
    ASSERT_EQ(chapter(), 2) << open_step();

    // ---- Reading the Valley: the field guide, tracks, four kinds on film, the Bells from three signs, a feed.
    talk_to(0, 2);
    ASSERT_TRUE(click(gear_button_label(15, nullptr))) << gear_button_label(15, nullptr) << " money " << money;
    back_to_play();
    EXPECT_EQ(gear_tiers[15], 1);
    read_tracks(5);
    EXPECT_GE(trip_tracks, 5);
    photograph_kinds(4);
    for (int sign = 0; sign < 3; ++sign) {
        use_on(find_thing(6, sign));
        photo_save_pending(64, 36);
    }
    EXPECT_EQ(trip_signs & 7, 7);
    feed_an_animal();
    EXPECT_EQ(trip_fed, 1);
    tend_needs();
    steps(0.5f);
    ASSERT_EQ(chapter(), 3) << open_step();

    // ---- The Vero: a rod, five trout from the shore, the boat rowed and a fish from it.
    talk_to(2, 2);
    ASSERT_TRUE(click(gear_button_label(2, nullptr))) << gear_button_label(2, nullptr) << " money " << money;
    back_to_play();
    EXPECT_EQ(gear_tiers[2], 1);
    ASSERT_TRUE(to_the_shore());
    hold(11);
    for (int n = 0; n < 40 && trip_fish_n < 5; ++n) fish_one();
    EXPECT_GE(trip_fish_n, 5);
    row_the_boat();
    for (int n = 0; n < 20 && !(story_flags >> 4 & 1); ++n) fish_one();
    EXPECT_EQ(story_flags >> 3 & 1, 1);
    EXPECT_EQ(story_flags >> 4 & 1, 1);
    ashore();
    tend_needs();
    steps(0.5f);
    ASSERT_EQ(chapter(), 4) << open_step();

    // ---- Weather Eye: a tarp made and raised over the ring, a fire kept through the rain, three jobs
    // handed in, reputation 25.
    talk_to(1, 0);
    buy(5);  // cloth
    buy(4);  // rope
    back_to_play();
    ASSERT_TRUE(recipe_make(recipe_for_output(24)));
    stand_by(camp_ring.thing->x, camp_ring.thing->z, 2.0f);
    item_use(24);
    EXPECT_EQ(tarp_up, 1);
    take_jobs();
    photograph_kinds(story_bit_count(wildlife_masks.shot) + 1);
    read_tracks(5);
    ASSERT_TRUE(to_the_shore());
    hold(11);
    for (int n = 0; n < 20 && trip_fish_n < 9; ++n) fish_one();
    hand_in_jobs();
    EXPECT_GE(trip_qdone, 3);
    tend_the_fire([] { return weather_state.rain_h >= 1.0f; });  // under the tarp until an hour of rain
    EXPECT_GE(weather_state.rain_h, 1.0f);
    tend_needs();
    steps(0.5f);
    ASSERT_EQ(chapter(), 5) << open_step();

    // ---- Legends: the Ghost Elk at dawn, Old Bruin before eight, the Silver Fox drawn by a scent at
    // night, and a deer tagged from the padded snare.
    talk_to(0, 2);
    for (int n = 0; n < 2 && gear_tiers[7] < 2; ++n) ASSERT_TRUE(click(gear_button_label(7, nullptr))) << money;
    EXPECT_EQ(gear_tiers[7], 2);
    ASSERT_TRUE(click("Buy"));
    buy(10);  // a snare
    buy(9);   // fish scent
    back_to_play();
    wait_until(6.0f);
    steps(0.5f);
    photograph_legend(legend_state.elk);
    photograph_legend(legend_state.bear);
    wait_until(21.0f);
    steps(0.5f);
    item_use(9);
    ASSERT_NE(legend_state.fox, nullptr);
    steps(0.5f);
    photograph_legend(legend_state.fox);
    EXPECT_EQ(wildlife_masks.legend_shot & 14, 14);
    wait_until(10.0f);
    snare_a_deer();
    EXPECT_EQ(story_flags >> 5 & 1, 1);
    tend_needs();
    steps(0.5f);
    ASSERT_EQ(chapter(), 6) << open_step();

    // ---- The High Route: real boots, the Bells from the Summit sign, the stars from the Overlook, the
    // horse ridden up to the Summit sign.
    talk_to(1, 2);
    for (int n = 0; n < 2 && gear_tiers[5] < 2; ++n) ASSERT_TRUE(click(gear_button_label(5, nullptr))) << money;
    EXPECT_EQ(gear_tiers[5], 2);
    back_to_play();
    use_on(find_thing(6, 3));
    photo_save_pending(64, 36);
    EXPECT_EQ(trip_signs >> 3 & 1, 1);
    wait_until(22.5f);
    steps(2.0f);
    for (int n = 0; n < 180 && weather_state.state != 0; ++n) world_step(1.0f);  // a clear night comes
    stars_from_the_overlook();
    EXPECT_EQ(night_sky_shot, 1);
    wait_until(11.0f);
    ride_to_the_summit();
    EXPECT_EQ(story_flags >> 7 & 1, 1);
    ashore();
    tend_needs();
    steps(0.5f);
    ASSERT_EQ(chapter(), 7) << open_step();

    // ---- Old Tavrin: six side quests (the caches, the night sky, the elk at first light, the morning
    // rounds, the marmot count, a fire watch), the guide's rod, Old Tavrin from the boat, reputation 70.
    take_side_job(2);
    take_side_job(3);
    take_side_job(10);
    take_side_job(1);
    take_side_job(8);
    take_side_job(9);
    for (int id = 0; id < 3; ++id) use_on(find_thing(13, id));
    EXPECT_EQ(pack_counts[ITEM_SPINNER], 1);
    wait_until(6.0f);
    steps(0.5f);
    for (int id = 0; id < 4; ++id) use_on(find_thing(12, id));
    wait_until(13.0f);
    steps(0.5f);
    count_marmots();
    wait_until(19.5f);
    tend_the_fire([] { return side_job_state.state[9] != 1; });  // the fire watch, from eight to six
    steps(0.5f);
    for (int j : {2, 3, 10, 1, 8, 9}) EXPECT_EQ(side_job_state.state[j], 2) << side_job_title(j);
    EXPECT_GE(side_job_state.done, 6);
    talk_to(2, 2);
    for (int n = 0; n < 2 && gear_tiers[2] < 3; ++n) ASSERT_TRUE(click(gear_button_label(2, nullptr))) << money;
    EXPECT_EQ(gear_tiers[2], 3);
    back_to_play();
    row_the_boat();
    for (int n = 0; n < 30 && !trip_fish_legend; ++n) fish_one();
    EXPECT_EQ(trip_fish_legend, 1);
    ashore();
    EXPECT_GE(rep, 70);
    tend_needs();
    steps(0.5f);
    ASSERT_EQ(chapter(), 8) << open_step();

    // ---- The Ledger: Ada signs it.
    talk_to(0, 3);
    ASSERT_TRUE(click("Hand Ada the ledger"));
    back_to_play();
    steps(0.1f);
    EXPECT_EQ(chapter(), 9);
    EXPECT_EQ(home_state.ledger_signed, 1);
    EXPECT_EQ(story_open_step_label(), "The ledger is signed.");
}

}  // namespace
