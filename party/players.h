// The party's player table: slot 0 is the local hiker, slots 1..11 the other party members.
#pragma once
#include <string>
#include <vector>

#include "party/net.h"

struct Thing;

constexpr int PLY_SLOTS = 12;
constexpr int LOOK_FIELDS = 11;

struct Player {
    int on;
    int pid;  // host 1, guests 2 and up; 0 in slot 0
    float x, y, z;
    float yaw;
    float speed;
    float noise;  // loudness to wildlife, 1.0 walking
    float scent;  // smell to wildlife, 1.0 plain
    int still;    // 0 moving, 1 standing still, 2 sitting
    float rest;   // 1 on foot, 3 sitting on the ground, 4 on a seat
    int ride;     // vehicle kind ridden, 0 none
    int hidden;   // under the pitched tarp
    int air;
    std::string name;
    int tent;  // tent colour 0..7
    int look[LOOK_FIELDS];
    int has_look;
    int menu;    // screen id the member is on
    int vendor;  // -1 none
    int sleeping;
    int down;
    int station;  // -1 none
    int torch;
    int hand;  // item kind in the hand, -1 empty
};

// 12 slots once ply_init has run; empty before. Never freed.
extern std::vector<Player*> ply_table;
extern int ply_near_slot;

void ply_init();
int ply_on(int slot);
int ply_find(int pid);
// Hikers in the party, the local one included; 1 when there is no table.
int ply_count();
int ply_add(int pid);
void ply_remove(int slot);
void ply_clear();
void ply_set_pose(int slot, float x, float y, float z, float yaw, float speed, int still);
void ply_set_senses(int slot, float noise, float scent, int hidden);
void ply_set_rest(int slot, float rest, int ride);
void ply_set_name(int slot, const char* name, int colour);
int ply_riding(int kind);
// Squared horizontal distance to the nearest hiker, the local one included; its slot goes to
// ply_near_slot, ties keeping the lower slot.
float ply_near(float x, float z);
float ply_near_dist(float x, float z);
float ply_dist(int slot, float x, float z);
// The display name of a party member; "another hiker" when no slot in use holds the id.
const char* hiker_name_by_pid(int pid);

// Field readers: a remote slot's field, or for slot 0 the local hiker's own value.
float ply_x(int slot);
float ply_y(int slot);
float ply_z(int slot);
float ply_yaw(int slot);
float ply_speed(int slot);
float ply_noise(int slot);
float ply_scent(int slot);
int ply_still(int slot);
float ply_rest(int slot);
int ply_ride(int slot);
int ply_hidden(int slot);
const char* ply_name(int slot);
int ply_tent(int slot);
int ply_menu(int slot);
int ply_vendor(int slot);
int ply_sleeping(int slot);
int ply_down(int slot);
int ply_station(int slot);
int ply_torch(int slot);
int ply_hand(int slot);

int party_active();
int party_runs_world();
int party_has_others();
int party_difficulty();
int party_thirst_on();
// A guest of a live party: the host runs the world and answers its requests.
int party_guest();
// The shared network-id counter: 1, 2, 3, ...
int net_nid_next();
int thing_unowned(const Thing* t);
const char* thing_owner_name(const Thing* t);

// Shared with the camp layout.
constexpr float camp_tent_radius = 9.0f;
constexpr float camp_radius = 14.0f;
constexpr float tent_reach = 2.6f;
