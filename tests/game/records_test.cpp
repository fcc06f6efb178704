// The trip's records: life-list firsts and squares, photo and fish bests, the save keys, a guest's
// sightings, and the morning summary's walking record, nights and season greetings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/life/species.h"
#include "game/quests/contracts.h"
#include "game/quests/quests.h"
#include "game/quests/records.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/net.h"
#include "party/net_role.h"
#include "runtime/json.h"

namespace {

// A copy in order, so a comparison with a full list also catches extra or repeated toasts.
std::vector<std::string> toasts() {
    return std::vector<std::string>(toast_lines.text, toast_lines.text + toast_lines.count);
}

// The records, clock, distance, roles and current map are globals. Both SetUp and TearDown reset
// them, and the map that was current before is put back, so other suites see no trace.
struct Records : ::testing::Test {
    MapDef* map_before = nullptr;
    void SetUp() override {
        map_before = map_current;
        species_init();
        contracts_init();
        records_reset();
        party_mode = net_role = 0;
        clock_day = 1;
        trip_dist = 0.0f;
        // No map is the starting state; the fish test sets one of its own.
        map_current = nullptr;
        toast_clear();
    }
    void TearDown() override {
        map_current = map_before;
        trip_dist = 0.0f;
        clock_day = 1;
        delete[] contract_slots;
        contract_slots = nullptr;
        party_mode = net_role = 0;
        records_reset();
        toast_clear();
    }
};

TEST_F(Records, LifeListFirstsAndSquares) {
    clock_day = 40;
    life_list_first_seen(0);
    EXPECT_EQ(toasts(), std::vector<std::string>{"First mule deer of the trip, in high summer."});
    // Seen again in the same season: counted, silent.
    toast_clear();
    life_list_first_seen(0);
    EXPECT_TRUE(toasts().empty());
    clock_day = 110;
    life_list_first_seen(0);
    EXPECT_EQ(toasts(), std::vector<std::string>{"mule deer, in deep winter - one more square on the list."});
    // Squares are pairs of species and season, so one deer in two seasons gives two squares but
    // one kind, while seen counts all three sightings.
    EXPECT_EQ(life_list_count(), 2);
    EXPECT_EQ(life_list_kinds_seen(), 1);
    EXPECT_EQ(records_state.seen[0], 3);
    // The later sightings leave the day and season of the first one alone.
    EXPECT_EQ(records_state.first_day[0], 40);
    EXPECT_EQ(records_state.first_season[0], 1);
    // Outside the table nothing moves; the horse has no squares in the total.
    life_list_first_seen(10);
    life_list_first_seen(-1);
    EXPECT_EQ(life_list_kinds_seen(), 1);
    // Nine species with five seasons each; the horse is the tenth kind and is left out.
    EXPECT_EQ(life_list_total(), 45);
}

TEST_F(Records, SightingsReachTheContractsOrTheHost) {
    contract_slots[0] = ContractSlot{0, 4, 3, 0, 10, 1, 0, 1};
    life_list_first_seen(4);
    EXPECT_EQ(contract_slots[0].progress, 1);

    // A connected guest queues (7, 0, species, 1) to the host and moves no local contract.
    party_mode = 2;
    net_role = 3;
    // Marks the host's slot as connected without opening a real link, so messages stay in the
    // queue to be looked at.
    net_peers[0].on = 1;
    const size_t before = net_peers[0].queue.size();
    life_list_first_seen(4);
    EXPECT_EQ(contract_slots[0].progress, 1);
    ASSERT_EQ(net_peers[0].queue.size(), before + 1);
    const NetMsg* m = net_peers[0].queue.back();
    EXPECT_EQ(m->kind, 26);
    // Four 32-bit integers; copying them out with memcpy avoids reading a byte buffer through an
    // int pointer.
    ASSERT_EQ(m->len, 16);
    int32_t v[4];
    std::memcpy(v, m->data, 16);
    EXPECT_EQ(v[0], 7);
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[2], 4);
    EXPECT_EQ(v[3], 1);
    // Nothing sends this queue, so the test frees each message and its data before clearing the
    // pointers.
    for (NetMsg* q : net_peers[0].queue) {
        delete[] q->data;
        delete q;
    }
    net_peers[0].queue.clear();
    net_peers[0].on = 0;
}

TEST_F(Records, PhotoAndFishBests) {
    // The first 72 has nothing to beat and the second only equals it, so both are silent; 80 is
    // the one that brings a toast.
    for (int score : {72, 72, 80}) photo_record_check(0, score);
    EXPECT_EQ(toasts(), std::vector<std::string>{"Your best mule deer yet: 80, beating 72."});
    EXPECT_EQ(records_state.best[0], 80);

    toast_clear();
    MapDef def;
    def.fish = {"cutthroat", "brook trout"};
    def.legend = "Big Mo";
    map_current = &def;
    fish_record_check(0, 44);
    fish_record_check(0, 51);
    // The map lists two fish, so index 2 has no name there and the toast says plain trout. Index 3
    // is the legend, named by the map.
    fish_record_check(2, 30);
    fish_record_check(2, 31);  // past the map's list
    fish_record_check(3, 60);
    fish_record_check(3, 70);
    fish_record_check(4, 90);
    map_current = nullptr;
    // Without a map the legend has its default name, while the best of 70 still stands.
    fish_record_check(3, 80);
    // def is local, so the global must stop pointing at it before the test returns.
    map_current = map_before;
    EXPECT_EQ(toasts(), (std::vector<std::string>{"A record cutthroat: 51 cm, beating 44.",
                                                  "A record trout: 31 cm, beating 30.",
                                                  "A record Big Mo: 70 cm, beating 60.",
                                                  "A record Old Tavrin: 80 cm, beating 70."}));
}

TEST_F(Records, SaveKeysAndLoad) {
    records_state.first_day[2] = 12;
    records_state.mask[2] = 5;
    records_state.fish[3] = 77;
    records_state.longest = 6543.2109f;
    records_state.daystart = 12.5f;
    records_state.nights = 4;
    records_state.best_nights = 6;
    records_state.seasons = 9;
    Val trip = json_object();
    records_save(trip);
    const std::string text = json_write(trip);
    // Compares positions in the text, which fixes the order in which the keys are written.
    EXPECT_LT(text.find("\"records\""), text.find("\"rec_fish\""));
    EXPECT_LT(text.find("\"rec_fish\""), text.find("\"rec_long\""));
    EXPECT_LT(text.find("\"rec_best_nights\""), text.find("\"rec_seasons\""));
    // Ten kinds with five integers each.
    EXPECT_EQ(json_len(json_object_get(trip, "records")), 50);
    // Distances are stored in thousandths as integers, so 6543.2109 becomes 6543210, and loading
    // is compared with a tolerance.
    EXPECT_EQ(json_get_int(trip, "rec_long", 0), 6543210);
    records_reset();
    records_load(json_parse(text));
    EXPECT_EQ(records_state.first_day[2], 12);
    EXPECT_EQ(records_state.mask[2], 5);
    EXPECT_EQ(records_state.fish[3], 77);
    EXPECT_NEAR(records_state.longest, 6543.21f, 0.01f);
    EXPECT_EQ(records_state.nights, 4);
    EXPECT_EQ(records_state.best_nights, 6);
    EXPECT_EQ(records_state.seasons, 9);

    // Builds n integers in which the second of every five, the first season, is always 2 and so in
    // range; the others are not zero, so a filled kind can be told by its first day.
    auto ints = [](int n) {
        std::string s = "{\"records\":[";
        for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(i % 5 == 1 ? 2 : i + 1);
        return s + "]}";
    };
    struct Case {
        int n, filled;
    } cases[] = {{7, 1}, {50, 10}, {60, 10}, {4, 0}};
    // Only whole groups of five count: 7 integers fill one kind, 4 fill none, and 60 stop at the
    // ten kinds there are.
    for (const Case& c : cases) {
        records_load(json_parse(ints(c.n)));
        int filled = 0;
        for (int k = 0; k < 10; ++k) filled += records_state.first_day[k] != 0;
        EXPECT_EQ(filled, c.filled) << c.n;
    }
    // A trip without any of the keys: zeros.
    records_state.nights = 3;
    records_load(json_parse("{\"day\":4}"));
    EXPECT_EQ(records_state.nights, 0);
    EXPECT_EQ(records_state.first_day[0], 0);
    EXPECT_EQ(records_state.longest, 0.0f);

    // A first season out of range reads as 0, and only the five seasons' squares are kept.
    records_load(json_parse("{\"records\":[3,9,1,255,0, 4,-2,1,1,0]}"));
    EXPECT_EQ(records_state.first_season[0], 0);
    EXPECT_EQ(records_state.first_season[1], 0);
    // 255 has bits beyond the five seasons; keeping the low five leaves 31.
    EXPECT_EQ(records_state.mask[0], 31);
    // Five squares from the first kind's 31 and one from the second kind's mask of 1.
    EXPECT_EQ(life_list_count(), 6);
}

TEST_F(Records, MorningSummary) {
    // All five season bits are set, so no greeting mixes with the walking toasts.
    records_state.seasons = 31;
    struct Case {
        float dist;
        std::vector<std::string> toasts;
        float longest;
    } cases[] = {
        {6000.0f, {}, 6000.0f},
        {6000.0f + 6001.0f, {"6 km yesterday - your longest day yet."}, 6001.0f},
        {12001.0f + 7000.0f, {"7 km yesterday - your longest day yet."}, 7000.0f},
        {19001.0f + 6500.0f, {}, 7000.0f},  // long, but no record
    };
    int nights = 0;
    // dist is the trip's running total, and a day is the difference from the morning before: 12001
    // - 6000 = 6001. A day of exactly 6000 raises the record silently; the toast needs more than
    // that.
    for (const Case& c : cases) {
        toast_clear();
        trip_dist = c.dist;
        morning_summary();
        EXPECT_EQ(toasts(), c.toasts) << c.dist;
        EXPECT_EQ(records_state.longest, c.longest) << c.dist;
        EXPECT_EQ(records_state.daystart, c.dist);
        EXPECT_EQ(records_state.nights, ++nights);
    }
    EXPECT_EQ(records_state.best_nights, 4);
    // Ends the current run of nights but keeps the best run, so the next morning counts 1 while
    // the best stays 4.
    records_nights_reset();
    morning_summary();
    EXPECT_EQ(records_state.nights, 1);
    EXPECT_EQ(records_state.best_nights, 4);

    // Seasons: deep winter greeted once; early summer of the next year already greeted.
    records_state.seasons = 1;
    toast_clear();
    clock_day = 91;
    morning_summary();
    morning_summary();
    clock_day = 111;
    morning_summary();
    EXPECT_EQ(toasts(), std::vector<std::string>{"deep winter at the Bells. The road is shut. Nothing to buy at any "
                                                 "price, short days and hard cold - and it does not last for ever."});

    // A trip saved without "rec_daystart" counts all its distance on its first morning.
    records_load(json_parse("{\"rec_long\":1000}"));
    // Loading without the key cleared the greeted seasons, and they have to be set again to keep
    // greetings out of the list.
    records_state.seasons = 31;
    // The day's start loaded as 0, so the day is 7500 long; whole kilometres are shown with the
    // rest cut off, hence 7.
    trip_dist = 7500.0f;
    toast_clear();
    morning_summary();
    EXPECT_EQ(toasts(), std::vector<std::string>{"7 km yesterday - your longest day yet."});
}

}  // namespace
