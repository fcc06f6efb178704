// The built-in self-test suite: the runner, the shared fresh-trip set-up and every test body.
// Each body takes no arguments and returns non-zero for pass, 0 for fail.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Thing;
struct Actor;
struct Val;

// A number as decimal text, for the verdict lines.
inline std::string selftest_str(long long v) { return std::to_string(v); }

// 1 once the gate has passed in this process; never cleared.
extern int selftest_ran;

// Runs the suite once per process when R3D_SELFTEST (or R3D_SELFTEST_ONLY) is honoured.
void selftest_run();
// A new trip on the named map under the main story, on the play screen. Switching to the map that
// is already current rebuilds nothing.
void selftest_fresh_trip(const char* map_key);
// The first step of a kind in the running arc as chapter x 256 + step (both from 0); -1 when none.
int selftest_find_step(int kind);
// The hiker 1.5 m along +x from the nearest fire ring, facing as at the trip's start, then the camp
// object of an item kind set out from the pack there.
void selftest_place_by_ring(int item);

// The verdict chain. Ids 1..73 are the tests, then the trip-file test and the map checks.
constexpr int SELFTEST_SAVE = 74;
constexpr int SELFTEST_MAPS = 75;
struct SelftestChain {
    int flag = 0;     // the running pass flag of tests 1 to 45
    int ok44 = 0;     // test 44's line said OK
    int ok73 = 0;     // test 73 passed
    int save_ok = 0;  // the SAVE line said OK
};
// The line after test id returned result ("" when the runner prints none), the chain carried on.
std::string selftest_verdict_step(SelftestChain* chain, int id, int result);
// Every body's result of a whole run: test[N] for N 1..73 (test[0] unused).
struct SelftestResults {
    int test[74];
    int save;
    int maps;
};
// The verdict lines of a whole run, in order.
std::vector<std::string> selftest_verdicts(const SelftestResults& r);
// A standalone run: the id R3D_SELFTEST_ONLY names ("1".."73", "SAVE", "MAPS"; 0 for none), and its
// one line from its own result only ("" for 55, which prints its own).
int selftest_only_id(const char* which);
std::string selftest_only_verdict(int id, int result);

// Test 1, a first day (the runner's own code).
int selftest_first_day();

int selftest2();
int selftest3();
int selftest4();
int selftest5();
int selftest6();
int selftest7();
int selftest8();
int selftest9();
int selftest10();
int selftest11();
int selftest12();
int selftest14();
int selftest15();
int selftest16();
int selftest17();
int selftest18();
int selftest19();
int selftest20();
// The second half of test 20, called by it alone.
int selftest20_part2();
int selftest21();
int selftest22();
// The 0-based day-of-year index of the first day in season 0..4; 0 when none.
int selftest_season_first_day(int season);
int selftest23();
int selftest24();
int selftest25();
// Test 25's probes. A pose snapshot: the skin's n_joints x 16 bone values as 32-bit patterns; how many
// differ from a snapshot, bit for bit; whether node is one of the skin's joints. File size through
// the pack (-1 when it cannot be opened); whether two files both yield n bytes and they are equal.
struct Skin;
std::vector<uint32_t> selftest_pose_snapshot(const Skin* skin);
int selftest_pose_diff(const Skin* skin, const std::vector<uint32_t>& snapshot);
int selftest_skin_has_joint(const Skin* skin, int node);
long long selftest_file_size(const std::string& path);
int selftest_files_equal(const std::string& a, const std::string& b, int n);
int selftest26();
int selftest27();
int selftest28();
int selftest29();
int selftest30();
int selftest31();
int selftest32();
int selftest33();
int selftest34();
int selftest35();
int selftest36();
int selftest37();
int selftest38();
int selftest39();
int selftest40();
int selftest41();
int selftest42();
int selftest43();
// Test 43's walk from 6 m shoreward of the current map's dock point out onto its deck; 1 when it
// ends standing on the deck. The hiker is put back where it stood.
int selftest_dock_walk(const std::string& name);
int selftest44();
// The yard pieces standing now: active things of kind 33 or 18 with ids 1000..1007.
int selftest_count_furniture();
int selftest45();
int selftest46();
int selftest47();
int selftest48();
int selftest49();
int selftest50();
int selftest51();
int selftest52();
int selftest53();
int selftest54();
int selftest55();
// Asks for a feature's availability and compares it with the wanted answer; prints a line when it differs.
int selftest_video_check(int feature, int want_ok, const char* want_note, const char* label);
int selftest56();
int selftest57();
// Test 57's check of the trip file's sections: every key of a that b also holds, each printed; their
// number.
int selftest_trip_key_owners(const Val& a, const Val& b);
int selftest58();
int selftest59();
int selftest60();
int selftest61();
// Test 61's count: active Things of a kind that this hiker placed (owner 0).
int selftest_count_things(int kind);
// The blue word (float bits) of a tent's first tinted "camp_fly" primitive; -1 when there is none.
int selftest_fly_tint(const Actor* a);
int selftest62();
int selftest63();
int selftest64();
int selftest65();
int selftest66();
int selftest67();
// Test 67's helpers: the hiker on clear, gentle ground near the camp (0 when none, the hiker not
// moved); the ground's rise per metre at a point; a Thing's name in its lines.
int selftest_slope_probe();
float selftest_ground_slope(float x, float z);
std::string selftest_thing_label(const Thing* t);
int selftest68();
// Test 68's probes: how many sampled instances of a scatter layer (every stride-th) have their base
// more than 2 cm above the lowest ground under a footprint of scale x factor; how many it samples.
struct Layer;
int selftest_boulder_check(const Layer* layer, float factor, int stride);
int selftest_layer_samples(const Layer* layer, int stride);
int selftest69();
// Test 69's budget runs: the gait of one game hour (1 running, 2 sitting, 3 walking two hours and
// sitting the third), and the hours full bars last under a gait (999 never within 72): water
// returned, food left in selftest_food_hours.
void selftest_gait_set(int gait, int hour);
int selftest_needs_hours(int gait);
extern int selftest_food_hours;
int selftest70();
int selftest71();
int selftest72();
int selftest73();
int trip_selftest();
int maps_selfcheck();
int videz_selfcheck();
