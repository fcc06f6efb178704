// The self-test runner: the gate, the fixed order of the bodies, the verdict chain and the clean-up;
// and the standalone run of one body.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/camp/campfire.h"
#include "game/camp/camp_objects.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/trip/maps.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "selftest/selftest.h"
#include "selftest/world.h"
#include "services/telemetry.h"

// Set before the map and test-root checks, so a run that stops at either still counts and a later
// call does nothing.
int selftest_ran = 0;

using SelftestBody = int (*)();

// selftest2 .. selftest73 by number; test 1 is the runner's own code and test 13 the aim wrapper.
static SelftestBody selftest_body(int n) {
    // Indexed by test number, so the null slots at 0, 1 and 13 must stay or every later test
    // shifts.
    static const SelftestBody bodies[74] = {
        nullptr,    nullptr,    selftest2,  selftest3,  selftest4,  selftest5,  selftest6,  selftest7,
        selftest8,  selftest9,  selftest10, selftest11, selftest12, nullptr,    selftest14, selftest15,
        selftest16, selftest17, selftest18, selftest19, selftest20, selftest21, selftest22, selftest23,
        selftest24, selftest25, selftest26, selftest27, selftest28, selftest29, selftest30, selftest31,
        selftest32, selftest33, selftest34, selftest35, selftest36, selftest37, selftest38, selftest39,
        selftest40, selftest41, selftest42, selftest43, selftest44, selftest45, selftest46, selftest47,
        selftest48, selftest49, selftest50, selftest51, selftest52, selftest53, selftest54, selftest55,
        selftest56, selftest57, selftest58, selftest59, selftest60, selftest61, selftest62, selftest63,
        selftest64, selftest65, selftest66, selftest67, selftest68, selftest69, selftest70, selftest71,
        selftest72, selftest73,
    };
    // SELFTEST_SAVE (74) and SELFTEST_MAPS (75) lie past the table and give nullptr; selftest_call
    // handles both before it looks here.
    return n >= 0 && n < 74 ? bodies[n] : nullptr;
}

static std::string verdict_text(const char* head, int ok) { return std::string(head) + (ok ? " OK" : " FAILED"); }

static std::string test_line(int n, int ok) {
    if (n == 1) return verdict_text("SELFTEST", ok);
    return verdict_text(("SELFTEST" + std::to_string(n)).c_str(), ok);
}

// Must be called in ascending order with one chain, because later lines read what earlier ones
// stored. Any non-zero result counts as a pass.
std::string selftest_verdict_step(SelftestChain* chain, int n, int result) {
    const int own = result != 0;
    if (n == 1) {
        chain->flag = own;
        return test_line(1, own);
    }
    // The flag only falls here: if test 5 fails and 6 passes, the lines for 5 to 43 all say
    // FAILED. A FAILED line is therefore not proof that its own test failed; the first one is.
    if (n >= 2 && n <= 43) {
        if (!own) chain->flag = 0;
        return test_line(n, chain->flag);
    }
    // Test 44 reads the flag but leaves it alone; its combined verdict goes to ok44, which test 45
    // needs as well as its own pass.
    if (n == 44) {
        chain->ok44 = own && chain->flag;
        return test_line(44, chain->ok44);
    }
    if (n == 45) return test_line(45, own && chain->ok44);
    if (n == 55) return "";
    // Test 73 starts a second chain: if it fails, SAVE says FAILED even when its own result is 1,
    // and MAPS follows through save_ok. Tests 46 to 72 touch neither chain.
    if (n == 73) {
        chain->ok73 = own;
        return test_line(73, own);
    }
    if (n >= 46 && n <= 72) return test_line(n, own);
    if (n == SELFTEST_SAVE) {
        chain->save_ok = own && chain->ok73;
        return verdict_text("SAVE", chain->save_ok);
    }
    if (n == SELFTEST_MAPS) return verdict_text("MAPS", own && chain->save_ok);
    return "";
}

// Replays stored results through the same chain as a live run, without calling a body. Ids 74 and
// 75 are picked out first because r.test ends at index 73.
std::vector<std::string> selftest_verdicts(const SelftestResults& r) {
    std::vector<std::string> lines;
    SelftestChain chain;
    for (int n = 1; n <= SELFTEST_MAPS; ++n) {
        const int result = n == SELFTEST_SAVE ? r.save : n == SELFTEST_MAPS ? r.maps : r.test[n];
        std::string line = selftest_verdict_step(&chain, n, result);
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// Which standalone run a value names: 1..73, SELFTEST_SAVE, SELFTEST_MAPS; 0 for none.
int selftest_only_id(const char* which) {
    if (!which) return 0;
    if (strcmp(which, "SAVE") == 0) return SELFTEST_SAVE;
    if (strcmp(which, "MAPS") == 0) return SELFTEST_MAPS;
    // The length limit keeps atoi to two digits. "07" names test 7, while "0", "00" and "74" name
    // none, so the trip-file test is reached only as "SAVE".
    if (!*which || strlen(which) > 2) return 0;
    for (const char* p = which; *p; ++p)
        if (*p < '0' || *p > '9') return 0;
    const int n = atoi(which);
    return n >= 1 && n <= 73 ? n : 0;
}

// Takes no chain, so test 44 run alone says OK on its own pass, whatever tests 1 to 43 would have
// given.
std::string selftest_only_verdict(int id, int result) {
    const int own = result != 0;
    if (id == SELFTEST_SAVE) return verdict_text("SAVE", own);
    if (id == SELFTEST_MAPS) return verdict_text("MAPS", own);
    if (id < 1 || id > 73 || id == 55) return "";
    return test_line(id, own);
}

static void verdict_print(const std::string& line) {
    if (!line.empty()) printf("%s\n", line.c_str());
}

// Telemetry never sends while the suite runs; test 65's restore clears the dry mode, so it is set again.
static void telemetry_quiet() { telemetry_dry_run = 1; }

// Ids outside the table, or with an empty slot, give 0 and so count as failed.
static int selftest_call(int n) {
    if (n == 1) return selftest_first_day();
    if (n == 13) return selftest_aim_wrapper();
    if (n == SELFTEST_SAVE) return trip_selftest();
    if (n == SELFTEST_MAPS) return maps_selfcheck();
    const SelftestBody body = selftest_body(n);
    const int result = body ? body() : 0;
    if (n == 65) telemetry_quiet();
    return result;
}

// Without a fire ring it returns early: the hiker stays put and nothing is set out.
void selftest_place_by_ring(int item) {
    const Thing* ring = nearest_fire();
    if (!ring) return;
    hiker_place(ring->x + 1.5f, ring->z, camp_spawn.yaw);
    camp_object_place(item);
}

// The world a body expects when it runs alone, beyond the fresh trip.
static void selftest_only_fixture(int id) {
    switch (id) {
        case 18:  // the deer the tests before flush by the camp settles there, not in its far range
            if (Animal* a = selftest_first_deer()) {
                a->home_x = camp_spawn.x;
                a->home_z = camp_spawn.z;
            }
            break;
        case 62:  // the pot an earlier test sets out in the suite
            // The pack gets one more first, since the object is set out from the pack.
            pack_counts[42] += 1;
            selftest_place_by_ring(42);
            break;
        default:
            break;
    }
}

// Reached only after bodies have run; the early returns in selftest_run and selftest_run_only
// leave the trip files alone.
static void selftest_clean_up() {
    file_delete(trip_path());
    file_delete(trip_bak_path());
}

static void selftest_run_only(const char* which) {
    const int id = selftest_only_id(which);
    if (!id) {
        printf("selftest: R3D_SELFTEST_ONLY='%s' names no test (1 to 73, SAVE or MAPS)\n", which);
        return;
    }
    // Test 1 checks the hiker's looks on the menu before its own set-up.
    if (id != 1) selftest_fresh_trip("tavrin");
    selftest_only_fixture(id);
    // The body runs to its end before its line is printed, so anything it prints itself comes
    // first.
    verdict_print(selftest_only_verdict(id, selftest_call(id)));
    selftest_clean_up();
}

// Control passes the once-only check, the switches, the map check and the test root before a body
// runs; each refusal returns without touching the world.
void selftest_run() {
    if (selftest_ran) return;
    // When both switches are set, R3D_SELFTEST_ONLY wins and the whole suite does not run.
    const int only = dev_switch_set("R3D_SELFTEST_ONLY");
    if (!only && !dev_switch_set("R3D_SELFTEST")) return;
    selftest_ran = 1;
    // With no current map the key is empty, which fails the size test below and skips the run.
    const std::string key = map_current ? map_current->key : std::string();
    // The size is compared first, so memcmp never reads past a shorter key.
    if (key.size() != 6 || memcmp(key.data(), "tavrin", 6) != 0) {
        printf("SELFTEST SKIPPED: booted on '%s'; the self-tests run on Tavrin Vero\n", key.c_str());
        return;
    }
    if (test_root.empty()) {
        printf("SELFTEST FAILED: no test root (%s)\n", test_root_error.empty() ? "not made" : test_root_error.c_str());
        return;
    }
    telemetry_quiet();
    if (only) {
        selftest_run_only(dev_switch_value("R3D_SELFTEST_ONLY"));
        return;
    }
    SelftestChain chain;
    // One chain spans the whole loop. Test 55 is still called, though its step returns an empty
    // line that verdict_print drops.
    for (int n = 1; n <= SELFTEST_MAPS; ++n) verdict_print(selftest_verdict_step(&chain, n, selftest_call(n)));
    selftest_clean_up();
}
