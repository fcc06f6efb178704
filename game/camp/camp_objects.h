// Camp objects set down from the pack and packed up again: the tarp and the hide, the bear box,
// pot, flat stone and smoker, bedrolls, chairs, a second fire ring, snares, lures and feed, with the
// trip key "placed" and the objects other party members placed.
#pragma once
#include <string>

#include "runtime/json.h"

struct Thing;

struct CampObjects {
    Thing* hide;     // the pitched tarp (kind 15, id 1)
    Thing* bearbox;  // kind 16
    Thing* bedroll;  // the last bedroll placed
};
extern CampObjects camp_objects;
// The hand tarp Thing (the hide), the same pointer as camp_objects.hide.
extern Thing*& tarp_thing;

// Forgets the hide, the bear box, the last bedroll, the second ring and the ring tarp (their Things
// stay hidden in the list); a new trip, a load and every world build run it.
void campobj_forget();
void camp_object_place(int item);
// Leaves feed on the ground; the caller has taken the item.
void animal_feed(int item);
void tarp_pitch_here();
void hide_take_down();
void bearbox_place();
// Turns the bear box's collider on at the box, or parks it out of the world.
void bearbox_collider_switch(int on);
// The item a packable Thing gives back, -1 for others.
int campobj_item(const Thing* t);
bool campobj_ownable(const Thing* t);
// The nearest own packable object strictly within 2.6 m; null while swimming or riding.
Thing* campobj_nearest_packable();
// Why the Thing cannot be packed, "" when it can.
std::string campobj_pack_refusal(const Thing* t);
// "[<key>] Pack up the <item>", "" for a Thing that is not packable.
std::string campobj_pack_prompt(const Thing* t);
bool campobj_pack_up(Thing* t);
// The pack-up key.
void campobj_pack_input();
// The trip key "placed": kind, x, z and yaw (x 1000) of own snares, the hide, chairs and bedrolls.
Val campobj_to_json();
void campobj_from_json(const Val& obj);
void campobj_restore(int kind, float x, float z, float yaw);
// An object another party member placed, and hiding them all when that member leaves.
Thing* campobj_make(int owner, int kind, float x, float z, float yaw);
void things_hide_owner(int pid);
