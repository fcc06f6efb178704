// World things: every usable object of the valley in one list, the world build that lays out the camp
// and the valley's first gatherables, and the ground tests the placing code shares.
#pragma once
#include <string>
#include <vector>

struct Actor;
struct Model;

// One usable object; what each field means beyond the first few depends on the kind.
//  1 tent            2 fire ring         3 log seat at the ring  4 firewood branch   5 huckleberry bush
//  6 trail sign      7 feed              8 lure or scent         9 snare            10 splitting stump
// 11 vendor's post  12 side-job sign    13 side-job crate       14 lost hiker       15 tarp / hide
// 16 bear box       17 far cabin        18 seat                 19 pot              20 flat stone
// 21 smoker         22 work bench       23 plant                24 bedroll          25 range water/rest
// 26 range feeding  27 droppings        28 crushed grass        29 tree proxy       30 hiker's talk spot
// 31 house          32 survey debris    33 yard thing           34 legend sign      35 pitch stash crate
// 36 dock berth     37 hitching rail    38 party crate
struct Thing {
    int kind;
    float x, y, z, yaw;
    Actor* actor;  // null without a model
    int active;
    int id;
    float reach;  // the use search accepts max(reach, 3 m)
    float timer;  // plants: the day they come back; droppings: the hour left; feed: minutes left
    int used;     // plants: the plant type; stump: split today; tree: stripped; legend sign number
    int uid;
    int n;
    float sx, sz;  // seats: the seat spot; droppings and crushed grass: sx is the animal's heading
    float syaw;    // seats: the facing while seated
    int owner;     // -1 the world, 0 placed by the local player, else the placing party member's id
    int rep;       // shared with the party
};

extern std::vector<Thing*> thing_list;
// The last uid handed out; never reset.
extern int thing_serial;

// Next ids of the gatherables; never reset, so a second world build continues them.
struct GatherableIds {
    int branch;   // from 0
    int bush;     // from 1000
    int plant;    // from 2000
    int dogbane;  // from 6000
};
extern GatherableIds gatherable_ids;

extern const char* trail_sign_names[4];

// Where the hiker starts and wakes in camp.
struct CampSpawn {
    float x, z, yaw;
};
extern CampSpawn camp_spawn;

extern Thing* pcrate_thing;
extern Thing* tree_proxy;
// 1 when deep water lies just beyond the Lakeshore sign's shore point.
extern int lakeside_flag;
// The same flag under the name the self-tests read.
extern int& shore_sign_water;

// The kinds of Thing, each with its number.
const int THING_KIND_COUNT = 38;
struct ThingKindRow {
    int kind;
    const char* what;
};
extern const ThingKindRow thing_kind_table[THING_KIND_COUNT];
bool thing_kind_known(int kind);

// Makes a Thing with its model and appends it to the list; a kind outside the table is logged.
Thing* thing_new(int kind, const char* model, float x, float z, float yaw, float sink, float reach, int id);
// The camp kit's model of a node, loaded once; a failed load is kept and never retried.
Model* camp_model(const char* name);
// The town kit's model of a node, under the same rule.
Model* town_model(const char* name);
// A kind-18 seat whose seat spot lies 0.3 m toward the look point.
Thing* thing_new_seat(const char* model, float x, float z, float yaw, float sink, float look_x, float look_z);
// The world build around the start point (start yaw in whole degrees).
void world_things_place(float a, float b, int degrees);

// Taking away and bringing back: the active flag and the Actor's visibility together.
void thing_hide(Thing* t);
void thing_show(Thing* t);
// Moves a Thing and its Actor, standing it on the ground with the sink.
void thing_move(Thing* t, float x, float z, float yaw, float sink);
// A point from a file or a peer that may stand in the world: finite and within WORLD_XZ_MAX metres of
// the origin on both axes, so the ground and grid lookups convert it to cells without overflow.
constexpr float WORLD_XZ_MAX = 100000.0f;
bool world_xz_ok(float x, float z);

// The ground at (x, z) is more than 0.9 m above the water there.
bool dry_ground(float x, float z);
float heading_point_x(float x, float yaw, float d);
float heading_point_z(float z, float yaw, float d);
// The hide is pitched and the hiker stands under it.
bool tarp_shelters_hiker();
// High, even ground clear of colliders.
bool safe_ground_ok(float x, float z, float radius);

// Lake water within reach, and drinking it.
bool water_can_drink();
void water_drink();
