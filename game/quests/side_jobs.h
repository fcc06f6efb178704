// Side jobs: the vendors' eleven longer jobs with their offers, taking and completing a job, and the
// things a job lays in the valley from its seed (the meadow spot, the rounds markers, the cache crates
// and the lost hiker's figure).
#pragma once
#include <string>
#include <vector>

#include "game/quests/quests.h"

struct Actor;
struct Animal;
struct Skin;
struct Thing;
struct Val;

// The job table, one column per field, built once by side_jobs_init; the live state is side_job_state.
struct SideJobTable {
    int giver[SIDE_JOB_SLOTS];  // 0 Ada, 1 Mateo, 2 June
    int icon[SIDE_JOB_SLOTS];   // icon cell, -1 draws nothing
    int rep_need[SIDE_JOB_SLOTS];
    int stage[SIDE_JOB_SLOTS];  // lowest chapter index of the running arc
    int money[SIDE_JOB_SLOTS];
    int rep[SIDE_JOB_SLOTS];
    int party[SIDE_JOB_SLOTS];
    std::vector<std::string> title, line, goal;
};
extern SideJobTable side_job_table;

// Null while no side job has a lost hiker; survives a map switch.
extern Actor* lost_hiker_actor;

// The seeds of the solo and the party jobs' objects (0 while the party's is unknown), and the player
// id the lost hiker follows (0 the local hiker).
extern int sp_seed, sp_party_seed, sp_leader;

struct SideSpot {
    float x, z;
};
// The meadow spot, seconds held still on it, the deer called there and the deer's walking target.
extern SideSpot side_spot;
extern float side_still;
extern Animal* side_deer;
extern Thing* side_spot_target;
// The rounds markers and the cache crates of the latest setup; the trail sign each cache is measured from.
extern std::vector<Thing*> side_markers;
extern std::vector<Thing*> side_crates;
extern int side_cache_signs[3];

// The lost hiker: its own skin, its use point, where it stands and its walk phase. The actor is
// lost_hiker_actor and the walked-last-step flag sidejob_figure_walking.
struct SideHiker {
    Skin* skin;
    Thing* thing;
    float x, z;
    float phase;
};
extern SideHiker side_hiker;

// Water samples taken (points and count), the marmots counted (animal-list indexes, -1 free) and the
// fire watch's last whole hour.
struct SideSamples {
    float x[3], z[3];
    int n;
};
extern SideSamples side_samples;
extern int side_marmots[4];
extern int side_watch_hour;

void side_jobs_init();
void side_job_def(int index, int giver, const char* icon, int rep_need, int stage, int money, int rep,
                  const char* title, const char* line, const char* goal);
void side_jobs_party_flags();
// Every state and progress 0, none done, and the objects forgotten.
void side_jobs_reset();
bool side_job_available(int job);
// The title, with " (party)" for a party job; "" outside the table.
std::string side_job_title(int job);
bool side_job_taken(int job);
bool side_jobs_any_started();

void side_job_take(int job);

void side_job_seed_pick(int job);
void side_job_setup(int job);
void side_job_cleanup(int job);
void side_jobs_objects_reset();
// A kind-12 sign tinted (r, g, b) when its model loaded.
Thing* side_job_sign(float x, float z, float r, float g, float b);
void side_job_objects_hide(int job);
// The next value of the side jobs' random lane, 0..0.9999.
float side_job_rand();
float side_job_hiker_dist(float x, float z);
// The lost hiker's walk toward its leader while Lost on the ridge is under way.
void sidejob_figure_update(float dt);

// The rules: no alarmed wild animal within 100 m; the rounds' and the marmots' hour windows (strictly
// inside); the bird or marmot near enough to note (none, -1); the use key when nothing else took it
// (true when it acted) and its prompt; the Night sky and Bear country completions.
bool side_job_calm();
bool rounds_window_open();
int rounds_logged();
float marmot_window_start();
float marmot_window_end();
bool marmot_window_open();
Animal* side_job_bird_near();
int side_job_marmot_near();
bool side_job_use();
void side_job_night_sky_check();
void side_job_bear_check();

// The tracker line of a job ("" outside the table; side_job_tracker is the same), the compass points
// of the taken jobs, and the HUD panel of at most two jobs under way or ready (the y below it).
std::string side_job_tracker_text(int job);
std::string side_job_tracker(int job);
void side_job_markers();

// The vendor's rows of longer jobs under way, ready or on offer (the y below them) and their height.
int side_jobs_talk_list(int x, int y, int width, int vendor);
int side_jobs_talk_list_height(int vendor);

// The trip keys "side", "side_done" and, through the samples' pair, "sp_seed", "sp_water_n" and
// "sp_water"; a load resets every job first and lays the objects of the jobs under way again.
void side_jobs_save(Val& trip);
void side_jobs_load(const Val& trip);
void side_jobs_samples_save(Val& trip);
void side_jobs_samples_load(const Val& trip);

// The journal's list of the vendors' jobs at (x, y); the y below it.
int side_jobs_journal_list(int x, int y, int width);
