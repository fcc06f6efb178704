// The rowboat and the horse: the vehicle list, the dock berths and rail bays, hiring, mounting,
// getting off, driving with the swell and the horse's stamina and hay, the idle step and feeding.
#pragma once
#include <string>
#include <vector>

struct Actor;
struct Animal;

// One boat or horse.
struct Vehicle {
    int kind;  // 1 horse, 3 rowboat
    int nid;   // party id, from the world's network id counter
    Actor* actor;
    Animal* animal;  // the horse's, null for a boat
    float x, y, z, yaw;  // forward is (-sin yaw, -cos yaw)
    float speed;  // signed, m/s
    float fuel;   // the horse's stamina 0..100
    float food;   // the horse's hay 0..100
    float seat_h;
    float bob;
    int owned;
    int lights;
    int owner;  // 0 the local hiker, else a party player id
    int rider;  // -1 nobody, 0 the local hiker
};

extern std::vector<Vehicle*> vehicle_list;
extern int ride_mode;             // 0 on foot, 1 horse, 3 rowboat
extern Vehicle* vehicle_current;  // the one ridden, null when none
extern float vehicle_swell_timer;

constexpr int VEHICLE_SLOTS = 4;

void vehicles_init();
// Kind 1 a horse, 3 a rowboat; null for any other kind.
Vehicle* vehicle_new(int kind, float x, float z, float yaw);

float dock_berth_offset(int i);
float rail_bay_offset(int i);
float dock_berth_x(int i);
float dock_berth_z(int i);
float berth_post_x(int i);
float berth_post_z(int i);
float rail_bay_x(int i);
float rail_bay_z(int i);
// A rail bay for kind 1, a berth otherwise.
float slot_x(int kind, int i);
float slot_z(int kind, int i);
// The four berth posts at the dock.
void berth_posts_make();

// The first unridden vehicle of the kind within sqrt(1.2) m of slot i.
Vehicle* vehicle_at_slot(int kind, int i);
// The first slot without a vehicle of the kind, -1 when all are taken.
int slot_free(int kind);
Vehicle* vehicle_of(int owner, int kind);
// The local hiker's first vehicle of a kind (1 horse, 3 rowboat); null when it has none.
Vehicle* vehicle_mine(int kind);
bool vehicle_mine_docked(int kind);
// Makes or moves the owner's vehicle of the kind to slot i; false when it cannot.
bool vehicle_bring(int owner, int kind, int i);
// Removes every vehicle a party member owns, hiding its actor.
void vehicles_drop_owner(int pid);

std::string berth_prompt(int i);
void berth_use(int i);
std::string rail_prompt();
void rail_use();

// The unridden vehicle nearest the hiker within 3.2 m; null while riding.
Vehicle* vehicle_nearest();
// The use prompt of a vehicle in reach.
const char* vehicle_prompt(const Vehicle* v);
// Hire, refuse or mount.
void vehicle_use(Vehicle* v);
const char* vehicle_noun(const Vehicle* v);
void vehicle_mount(Vehicle* v);
// The hiker gets off the boat or the horse onto clear ground.
void vehicle_get_off();
// Off the vehicle with no spot search.
void vehicle_leave();
// Moves the ridden horse or rowed boat and the hiker on it.
void vehicle_drive(float turn, float forward, int run, float dt);
// How much the boat heads away from the island, 0..1.
float vehicle_outward(const Vehicle* v);
// Solo and host: the unridden boats bob and the unridden horses graze.
void vehicles_idle_tick(float dt);
// The use of Hay from the pack.
void horse_feed();
