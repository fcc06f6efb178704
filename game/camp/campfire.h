// The campfire: one lit flag and one fuel shared by the camp's ring and a second ring, lighting and
// feeding it, its flame and light, the nearest-fire queries, the second ring, the ring tarp and the
// far cabin.
#pragma once
#include "runtime/json.h"

struct Thing;

// A party guest's add-wood request waiting for the host's answer; it lapses after 3 s of net time.
struct FireRequest {
    int pending;
    float sent;   // net clock when it was sent
    float clock;  // seconds of world steps, run by the flame tick
};
extern FireRequest fire_request;
// Seconds of flame flicker.
extern float campfire_flame_clock;

// Lights the fire or adds a log; 1 when it changed the fire here.
bool fire_tend();
// The message of a fire result code with its sparks and sound.
void fire_result_say(int code);
// The camp ring, or the second ring when it stands strictly nearer; null when neither exists.
Thing* nearest_fire();
// Metres from the hiker to nearest_fire, 1000 when none exists.
float nearest_fire_distance();
// The second fire ring (kind 2, id 1) and the tarp over the camp ring (kind 15, id 0); null until
// made, and forgotten by the camp reset.
extern Thing* ring2_thing;
// The second ring under the name the rest of the game reads (the same pointer).
extern Thing*& second_ring;
extern Thing* ring_tarp_thing;
// The ring tarp under the name the rest of the game reads (the same pointer).
extern Thing*& ring_tarp;
// The second ring: made on first call, then moved; active, shown, on the ground.
void ring2_place(float x, float z, float yaw);
// Puts the tarp up over the camp ring.
void tarp_over_ring();
// The same, under the name the story and the tests use.
inline void ring_tarp_raise() { tarp_over_ring(); }
// The far cabin and its ring become the player's, once.
void far_cabin_unlock();
void campfire_flame_tick(float dt);
// A new trip or a load: the fire out, the cabin locked, no request waiting, both rings' extras forgotten.
void campfire_reset();
// Trip keys "fire", "fuel", "fire_late", "tarp", "cabin" and, while the second ring stands, "ring_x",
// "ring_z", "ring_yaw", "ring_own".
void campfire_to_json(Val& trip);
void campfire_from_json(const Val& trip);
