// The valley's other hikers: campers, day hikers, anglers, rangers and photographers. The population
// and its top-up, spawning and placing, the campers' camps and the ground searches; the goals and the
// walking controller; the procedural poses; and what they say when spoken to.
#pragma once
#include <string>
#include <vector>

struct Actor;
struct Animal;
struct Skin;
struct Thing;

constexpr int PEOPLE_MAX = 10;
constexpr int PERSON_JOINTS = 14;

// Joint slots of the bone table, in binding order.
enum PersonJoint {
    PJ_HIPS, PJ_SPINE, PJ_CHEST, PJ_HEAD, PJ_THIGH_L, PJ_THIGH_R, PJ_SHIN_L, PJ_SHIN_R,
    PJ_FOOT_L, PJ_FOOT_R, PJ_UPPER_ARM_L, PJ_UPPER_ARM_R, PJ_FOREARM_L, PJ_FOREARM_R
};

// One of the other hikers. Records are reused; the list never holds more than 10.
struct Person {
    int kind;  // 0 camper, 1 hiker, 2 angler, 3 ranger, 4 photographer
    int nid;
    Actor* actor;
    Skin* sk;      // the actor's own skin
    Thing* thing;  // the talk spot, kind 30
    int jt[PERSON_JOINTS];  // skin node per joint slot, -1 missing
    int body;
    float x, y, z, yaw;  // walks along (-sin yaw, -cos yaw)
    float tx, tz;
    float speed;
    float phase;
    int leg;
    float out_h;
    std::string name;
    int said;  // day of the last talk, -1 never
    bool active;
    bool pose_due;  // near the party since the last drawn frame: posed when a frame is drawn
    // 0 walking, 1 standing about, 2 watching through the camera, 3 fishing, 4 busy about the camp,
    // 5 at the water's edge, 6 resting, 7 waiting still
    int act;
    float act_t;
    int next_act;
    float next_t;
    float fx, fz;  // faced while busy
    float hx, hz;  // home
    int goal;      // legend a photographer is after, -1 none
    int shot;      // legend photographed, -1 none
    float shot_h;
    bool told;
    bool called;
    Animal* subj;
    float snap_t;
    bool stalk;
    float best;
    float prog_t;
    bool via_on;
    float vx, vz;
    int detours;
    int fails;
    float stall, stall_max;
    float seed;  // 0..40
    Actor* tent;
    Actor* ring;
    float rx, rz;
    int look_seed;
    float pitch_ang;
    // The party copy.
    int sent_nid, sent_active, net_on;
    float net_t;
    float nx, ny, nz, nyaw;
    int moved;
    float lx, lz, lyaw;
    int lact;
};

extern std::vector<Person*> person_list;
extern int person_live;
extern float people_topup_hour;
extern float people_clock;
extern int people_frozen;
// The names of the last 8 people who left, oldest first.
extern std::vector<std::string> people_recent_names;
extern const char* const person_names[2][28];

// The result of the last spot search that succeeded: the standing point and, for a shore search,
// the water point.
struct PersonSpot {
    float x, z;
    float wx, wz;
};
extern PersonSpot person_spot;

void people_init();
void person_names_init();
void people_clear();
int people_target();
void people_tick(float dt);
Person* person_spawn(int kind);
// A blank record: inactive, never sent, with an inactive talk spot at the camp.
Person* person_record_new();
// The same blank record without a talk spot.
Person* person_blank_new();
void person_despawn(Person* p);
void person_rig_bind(Person* p);
void person_camp_build(Person* p, float yaw);
void person_place(Person* p);
void people_scenario_row();
float people_walking_near(float x, float z);
int people_vendor_names_count();
Person* person_by_thing(const Thing* t);
Person* person_hunting(int legend);
float person_dist_hiker(const Person* p);
float person_dist_party(const Person* p);
const char* person_kind_name(int kind);

// Ground searches; each that succeeds writes person_spot.
bool person_spot_clear(float x, float z);
bool person_spot_ok(float x, float z);
bool person_path_clear(float x0, float z0, float x1, float z1);
bool person_random_spot(float cx, float cz, float rmin, float rmax);
bool person_toward_spot(float fx, float fz, float tx, float tz, float step);
bool person_shore_find(float x, float z, float reach);

// Goals and walking.
void person_plan(Person* p);
void person_routine(Person* p);
void person_wander(Person* p);
bool person_walk_to_sign(Person* p, int id, int act, float t);
bool person_seek_animal(Person* p, float reach);
bool person_stalk_legend(Person* p);
int photographer_pick_legend();
bool legend_photo_hours(int legend);
void person_go(Person* p, float tx, float tz, int act, float t);
void person_activity(Person* p, int act, float t);
void person_walk(Person* p, float dt);
bool person_detour(Person* p, float heading);
void person_act_tick(Person* p, float dt);
void person_watch(Person* p, float dt);
// The first active trail sign with that id, or null.
Thing* trail_sign_find(int id);

// Poses.
void person_joint_set(Person* p, int slot, float ax, float ay, float az);
void person_pose(Person* p);
// Poses every shown person marked since the last drawn frame, at its state then: frames that draw
// nothing pose none.
void people_pose_drawn();

// Talk.
std::string person_prompt(const Thing* t);
void person_talk(const Thing* t);
std::string person_talk_line(Person* p);
std::string person_wildlife_line();
std::string with_article(const std::string& word);
const char* bearing_word(float bearing);
const char* legend_hours_phrase(int legend);
