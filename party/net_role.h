// Party role as the rest of the program sees it.
#pragma once
#include <string>
#include <vector>

// 0 off, 1 hosting, 2 joining, 3 guest, 4 ended with a reason.
extern int net_role;

// Receiving a departing host's valley: the trip file becomes handoff/trip.json.
void hand_over_take_valley();
// Leaving the party: the trip file is the player's own again.
void party_leave();

// 0 solo, 1 host, 2 guest.
extern int party_mode;

// Made by the first party hosted on a trip or received from its host; names the guests' own save
// files (trip key "party_key"); "" until then.
extern std::string party_key;
// A guest's own things (the player keys of the trip file) in guest/<party key>.json; a key that is
// empty or holds anything but letters, digits, '-' and '_' writes nothing.
void guest_save_write();

// One party player slot, as far as the trip reads it; slot 0 is the local hiker.
struct Player {
    int on;
    int pid;
    float rest;    // 1 on foot, 3 sitting on the ground, 4 on a seat
    int sleeping;  // turned in for the night
    float x, z;
    int tent;  // tent colour 0..7
    std::string name;
    // What that hiker's own game computes for the animals' senses.
    float noise, scent;
    int still;   // 2 seated, 1 standing still, 0 moving
    int hidden;  // in the hide
};
// 12 slots once ply_init has run; empty before.
extern std::vector<Player*> ply_table;
void ply_init();

// The shared message writer: begin, append 32-bit little-endian words, queue.
void msg_begin();
void msg_write_int(int v);
// Queues the writer's payload as a message of a kind to a peer (0 the host for a guest).
void net_queue(int peer, int kind, int reliable);
