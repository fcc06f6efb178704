// Spots marked for the party, shown on everyone's compass for a minute, and the look told to the party.
#pragma once
#include <string>

constexpr int MARK_SLOTS = 8;

struct PartyMark {
    float x, z;
    float t;  // seconds left; shown while above 0
    int pid;  // who marked it
};
extern PartyMark mark_table[MARK_SLOTS];

// In a party: marks the own spot for everyone (kind 9) with a toast.
void mark_send();
// Records a mark in the slot with the least time left; another player's brings a toast and the click.
void mark_on_spot(int pid, float x, float z);
void mark_tick(float dt);
// "your mark" for the own player id, else "<name>'s mark".
std::string mark_label(int pid);
// In a party: the own look to every peer (kind 10).
void net_send_look();
