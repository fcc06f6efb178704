// The host hands its valley to a guest: the trip file travels in 900-byte chunks, the heir opens it
// as its own copy and hosts, the other guests join the heir and the old host goes to the title.
#pragma once
#include <string>
#include <vector>

constexpr int HAND_OVER_CHUNK = 900;
// Far above any trip file (7.3 MB); a larger count is refused before any list is made.
constexpr int HAND_OVER_CHUNKS_MAX = 8192;

extern int hand_over_pending;
// The heir's received chunks and the count they were made for (0 none).
extern std::vector<std::string> hand_over_chunks;
extern int hand_over_count;

// The heir's copy of the host's trip: handoff/trip.json in the user data folder.
std::string hand_over_path();
// 1 when the chunks and the new-host notices were queued, 0 when refused.
int party_hand_over(int pid);
// 1 when the last hand-over was refused because the trip could not be saved.
extern int hand_over_unsaved;
// Queues the text to the peer as chunks of kind 43 (index, count, up to 900 bytes); the count.
int hand_over_send_chunks(int slot, const std::string& text);
void party_hand_over_done();
void hand_over_on_chunk();
void party_on_host_gone();
void hand_over_take_valley(int limit);
// Frees the party slot of peer i's player and closes the peer.
void net_peer_drop(int i);
