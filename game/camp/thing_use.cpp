/*
 * Turns a Thing near the hiker into a prompt, a hold time and an effect. usable_thing picks the
 * target, thing_prompt and thing_hold_seconds describe it, and thing_use acts on it, directly or
 * through thing_use_claimed. Names, lines and effects are chosen by t->kind in separate switches,
 * so a change to one kind usually touches several of them. The meaning of id and used depends on
 * the kind: id can be a pitch, an item, a trail sign or a snared species plus one.
 */
#include "game/camp/thing_use.h"

#include <cmath>
#include <string>

#include "game/camp/animal_sign.h"
#include "game/camp/camp.h"
#include "game/camp/gatherables.h"
#include "game/camp/pitches.h"
#include "game/camp/stash.h"
#include "game/camp/stations.h"
#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/life/behaviour.h"
#include "game/life/legends.h"
#include "game/life/people.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/life/valley.h"
#include "game/quests/house.h"
#include "game/quests/quest_table.h"
#include "game/quests/quests.h"
#include "game/quests/standing.h"
#include "game/story/story.h"
#include "game/trip/sleep.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/party_play.h"
#include "party/players.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "ui/bindings.h"

// Distance is measured on the ground plane; height plays no part. A thing exactly at its reach is
// missed: with reach 5, offsets of 3 and 4 m give 5, which is not below 5.
Thing* usable_thing() {
    Thing* best = nullptr;
    float best_d = 1000.0f;
    for (Thing* t : thing_list) {
        if (!t || !t->active || t->kind == 29) continue;
        const float dx = t->x - hiker_state.x, dz = t->z - hiker_state.z;
        const float reach = t->reach > 3.0f ? t->reach : 3.0f;
        // The distance is never below either leg: things beyond reach along one axis are passed over.
        if (std::fabs(dx) >= reach || std::fabs(dz) >= reach) continue;
        const float d = std::hypot(dx, dz);
        if (d < reach && d < best_d) {
            best_d = d;
            best = t;
        }
    }
    return best;
}

// Zero means no hold, and prompt_line chooses its gather wording by that. A tree already stripped
// keeps s at 0.
float thing_hold_seconds(const Thing* t) {
    if (!t) return 0.0f;
    float s = 0.0f;
    if (t->kind == 27) s = 1.5f;
    else if (t->kind == 23) s = plant_hold_seconds(t->used);
    else if (t->kind == 29 && t->used == 0) s = q16(2.6);
    if (s < q16(0.05)) return 0.0f;
    // The axe in hand shortens every hold.
    if (held_item.kind == 13) s *= 1.0f - q16(0.14) * (float)gear_tiers[3];
    // A tree with an axe at tier 2 takes 2.6 * (1 - 0.28) = 1.872 s. The cap can only matter for
    // plants, since the fixed times are already below 4.
    return s < 4.0f ? s : 4.0f;
}

std::string thing_hold_label(const Thing* t) {
    if (t && t->kind == 23) return plant_hold_label(t->used);
    if (t && t->kind == 27) return "Reading the sign";
    if (t && t->kind == 29) return "Breaking off deadwood";
    return "Working";
}

// Kind 15 is shared: id 1 is the pitched hide, and any other id is passed to the side-job
// functions.
static bool is_hide(const Thing* t) { return t->kind == 15 && t->id == 1; }

// A kind other than 9, 24 or 16 comes out as a hide, so callers test the kind first.
std::string thing_owner_label(const Thing* t) {
    if (!t) return "";
    const char* word = t->kind == 9 ? "snare" : t->kind == 24 ? "bedroll" : t->kind == 16 ? "bear box" : "hide";
    return std::string(hiker_name_by_pid(t->owner)) + "'s " + word;
}

// Kinds without a name of their own read "That", and so do signs and vendors whose id lies outside
// their table, which keeps those lookups in range.
std::string thing_display_name(const Thing* t) {
    if (!t) return "";
    switch (t->kind) {
    case 1: return camp_is_own_pitch_thing(t) ? "Your tent" : std::string(camp_pitch_name(t->id)) + "'s tent";
    case 2: return "The campfire";
    case 3: case 18: return "A seat";
    case 4: return "Firewood";
    case 5: return "Huckleberries";
    case 6: return t->id >= 0 && t->id < 4 ? std::string("The ") + trail_sign_names[t->id] + " sign" : "That";
    case 7: case 8: return item_name(t->id);
    case 9: case 16: case 24:
        if (t->owner > 0) return thing_owner_label(t);
        return t->kind == 9 ? "A snare" : t->kind == 16 ? "The bear box" : "The bedroll";
    case 10: return "The stump";
    case 11: return t->id >= 0 && t->id < (int)vendor_names.size() ? vendor_names[(size_t)t->id] : "That";
    case 17: return "The far cabin";
    case 19: return "The pot";
    case 20: return "The flat stone";
    case 21: return "The smoker";
    case 22: return "The work bench";
    case 23: return item_name(plant_item(t->used));
    case 27: return "Droppings";
    case 28: return "Crushed grass";
    case 29: return "The tree";
    case 31: return "Your house";
    case 32: return "The way is closed";
    case 33: return yard_thing_name(t);
    case 34: return "Sign of something big";
    case 35: return camp_is_own_pitch_thing(t) ? "Your stash" : std::string(camp_pitch_name(t->id)) + "'s stash";
    case 36: return "A berth";
    case 37: return "The hitching rail";
    case 38: return "The party crate";
    case 15: return is_hide(t) && t->owner > 0 ? thing_owner_label(t) : "That";
    default: return "That";
    }
}

// The result is an index into pack_counts. Pickups carry the item number in id, while plants map
// theirs from used.
int thing_yield_item(const Thing* t) {
    if (!t) return -1;
    switch (t->kind) {
    case 4: case 29: return 0;
    case 5: return 1;
    case 7: case 8: return t->id;
    case 23: return plant_item(t->used);
    default: return -1;
    }
}

bool thing_yield_full(const Thing* t) {
    const int item = thing_yield_item(t);
    if (item < 0) return false;
    // An item number past the table counts as full, which keeps it out of the lookup below.
    if (item >= ITEM_KINDS) return true;
    return pack_counts[item] >= carry_capacity(item);
}

// The window is lopsided: with the hiker at 10, heights from 8.8 to 10.5 pass. water_reachable
// applies it to the water surface too.
bool thing_height_ok(float y) {
    const float d = y - hiker_state.y;
    return d >= q16(-1.2) && d <= q16(0.5);
}

// The own tent colour's name, as the other tents' lines give it.
static const char* own_colour_name() { return tent_colour_name(current_look.tent); }

// Table of use lines; a line beginning with "]" is shown after the use key.
static std::string prompt_line(const Thing* t) {
    // trip_wood is a copy of pack_counts[0], which stump_use and deadwood_take refresh after
    // adding wood.
    const std::string W = std::to_string(trip_wood);
    switch (t->kind) {
    case 1:
        if (camp_is_own_pitch_thing(t)) return "] Sleep in your tent";
        return std::string(camp_pitch_name(t->id)) + "'s tent - yours is the " + own_colour_name() + " one";
    case 2:
        return fire_state.lit ? "] Add wood to the fire (" + W + " left)" : "] Light the campfire (3 wood, have " + W + ")";
    case 3: case 18: return hiker_state.sitting ? "] Stand up" : "] Sit and rest";
    case 4: return "] Pick up firewood";
    case 5: return "] Eat huckleberries";
    case 6: {
        if (t->id < 0 || t->id > 3) return "";
        // Bit id of trip_signs marks a sign as photographed: with trip_signs at 5, signs 0 and 2
        // say "again".
        const bool again = (trip_signs >> t->id) & 1;
        return std::string(again ? "] Photograph the Bells again (" : "] Photograph the Bells (") + trail_sign_names[t->id] + ")";
    }
    case 7: case 8: return std::string("] Pick up the ") + item_name(t->id);
    case 9:
        // For a snare, id 0 is empty and a higher value is the species plus one, so id 4 names
        // species 3.
        if (t->id == 0) return "] Take the snare back";
        return std::string("] Check the snare: a ") + species_name(t->id - 1);
    case 10:
        if (t->used == 1) return "The stump: split for today";
        if (held_item.kind != 13) return "The stump: needs an axe in hand";
        return "] Split logs on the stump";
    case 15:
        if (is_hide(t)) return "] Take the hide down";
        return side_job_thing_prompt(t);
    case 16: {
        const std::string n = std::to_string(bear_box_fish);
        if (pack_counts[2] > 0 || pack_counts[3] > 0) return "] Store the fish in the bear box (" + n + " inside)";
        if (bear_box_fish <= 0) return "The bear box: empty";
        return "] Take the fish out of the bear box (" + n + " inside)";
    }
    case 17:
        if (!cabin_unlocked) return "The far cabin - locked. Ada keeps the key until the ledger is signed.";
        // The night window crosses midnight, hence the "or": 22.0 and 3.0 pass, 12.0 does not.
        if (clock_hour > q16(18.5) || clock_hour < 5.0f) return "] Sleep at the far cabin";
        return "The far cabin - yours to use";
    case 19: case 20: case 21: case 22: return station_prompt(t);
    case 23: {
        const char* item = item_name(plant_item(t->used));
        return std::string(thing_hold_seconds(t) > 0.0f ? "] Hold to gather " : "] Gather ") + item;
    }
    case 24: return "] Sleep in the bedroll";
    case 27: return "] Hold to read the droppings";
    case 28: return "] Crushed grass - something lay up here";
    case 29: return t->used == 1 ? "This one is stripped - nothing dead left on it" : "] Hold to break off deadwood";
    case 31: return "] Go into your house";
    case 32: return "Closed until the crew has been through";
    case 33: return yard_thing_name(t);
    case 34: return "] Read the sign - something big";
    case 35:
        if (!camp_is_own_pitch_thing(t)) return std::string(camp_pitch_name(t->id)) + "'s stash";
        return "] Open your stash (" + std::to_string(stash_total()) + "/" + std::to_string(stash_capacity()) + ")";
    case 38: return "] Open the party crate (" + std::to_string(pcrate_total()) + "/200)";
    case 11:
        if (t->id < 0 || t->id >= (int)vendor_names.size()) return "";
        return "] Talk to " + vendor_names[(size_t)t->id];
    case 12: case 13: case 14: case 25: case 26: return side_job_thing_prompt(t);
    case 30: return person_prompt(t);
    case 36: return berth_prompt(t->id);
    case 37: return rail_prompt();
    default: return "";
    }
}

// The first answer wins: a full pack, then another member's ownership, then a claim holder, then
// the kind's own line. A thing whose yield does not fit therefore never shows its use line.
std::string thing_prompt(const Thing* t) {
    if (!t) return "";
    if (thing_yield_full(t)) return thing_display_name(t) + " - no room in the pack";
    if ((t->kind == 9 || t->kind == 16 || t->kind == 24 || is_hide(t)) && t->owner > 0) return thing_owner_label(t);
    const char* holder = claim_holder_text(t);
    if (holder && holder[0]) return holder;
    std::string line = prompt_line(t);
    // The leading bracket closes the key's name: if the key text is E, "] Pick up firewood"
    // becomes "[E] Pick up firewood". Lines without it are plain information and stay as they are.
    if (!line.empty() && line[0] == ']') line = "[" + std::string(binding_text(6)) + line;
    return line;
}

bool thing_needs_claim(const Thing* t) {
    if (!t) return false;
    switch (t->kind) {
    case 4: case 5: case 10: case 23: return t->owner == -1;
    case 13: case 14: case 29: return true;
    default: return false;
    }
}

// A refused request ends here, before thing_use. The need for a claim is worked out once,
// beforehand, because using can alter the thing, and a granted request has to be matched by one
// claim_done.
void thing_use_claimed(Thing* t) {
    if (!t) return;
    const bool claim = thing_needs_claim(t);
    if (claim && !claim_request(t)) return;
    thing_use(t);
    if (claim) claim_done();
}

// One of an item back into the pack when it fits, without a word.
static void pack_back(int kind) { pack_add(kind, 1); }

// One use moves fish one way only. Fish of kind 2 or 3 in the pack go in first; the box gives some
// back only when the pack has neither. Both kinds merge into one count and come out as kind 2.
static void bear_box_use() {
    if (pack_counts[2] > 0 || pack_counts[3] > 0) {
        bear_box_fish += pack_counts[2] + pack_counts[3];
        pack_counts[2] = pack_counts[3] = 0;
        sound_pickup();
        toast((std::to_string(bear_box_fish) + " fish in the box, safe from the bear.").c_str());
        return;
    }
    if (bear_box_fish <= 0) return;
    const int room = inv_room(2);
    // What does not fit stays behind: 5 in the box with room for 3 leaves 2.
    const int n = bear_box_fish < room ? bear_box_fish : room;
    pack_add(2, n);
    bear_box_fish -= n;
    sound_pickup();
    toast(("Took " + std::to_string(n) + " fish from the box.").c_str());
}

// The snared animal is tagged and let go; the snare itself comes back either way.
static void snare_release(const Thing* t) {
    Animal* a = snare_animal(t);
    // Without an animal, standing, quest and story get no credit, but thing_use still packs the
    // snare.
    if (!a) return;
    const int sp = a->sp;
    animal_release(a);
    toast((std::string("You tag and release the ") + animal_name(a) + ".").c_str());
    standing_add(3);
    quest_progress(2, sp, 1);
    // The story's step asks for a fox or a deer: the red fox counts though it is a small animal.
    if (sp >= 0 && sp < SPECIES_COUNT && (species_table.size_class[sp] > 0 || sp == 3)) story_flags |= 1 << 5;
    sound_chime();
}

// used allows one split until something sets it back to 0. Both refusals are silent here because
// prompt_line has already given the reason.
static void stump_use(Thing* t) {
    if (t->used != 0 || held_item.kind != 13) return;
    t->used = 1;
    pack_add(0, 3);
    stat_wood += 3;
    trip_wood = pack_counts[0];
    sound_pickup();
    toast("Three logs split. Good wood.");
}

// The ownership test covers the same four kinds as thing_prompt; the two have to stay alike, or
// the line shown and the effect would disagree. Kinds without a case, such as 32 and 33, do
// nothing.
void thing_use(Thing* t) {
    if (!t) return;
    // An object another party member placed can only be looked at.
    if ((t->kind == 9 || t->kind == 16 || t->kind == 24 || is_hide(t)) && t->owner > 0) {
        toast((std::string("That belongs to ") + hiker_name_by_pid(t->owner) + ".").c_str());
        return;
    }
    switch (t->kind) {
    case 1:
        if (camp_is_own_pitch_thing(t)) {
            sleep_now();
        } else {
            toast((std::string("That is ") + camp_pitch_name(t->id) + "'s tent. Yours is the " + own_colour_name() +
                   " one.")
                      .c_str());
        }
        return;
    case 2: fire_tend(); return;
    case 3: case 18:
        if (hiker_state.sitting) hiker_stand_up();
        else hiker_sit_at(t->sx, t->sz, t->syaw);
        return;
    case 4:
        // The branch is hidden only while the pack holds 11 wood or less; at 12 it stays. The
        // count is read before firewood_gather, which may change it.
        if (pack_counts[0] <= 11) thing_pick_hide(t);
        firewood_gather();
        return;
    case 5:
        thing_pick_hide(t);
        berries_pick();
        return;
    case 6:
        if (t->id >= 0 && t->id < 4) camera_check(t->id);
        return;
    case 7: case 8:
        thing_hide(t);
        // id is read after thing_hide, which therefore has to leave it alone.
        pack_back(t->id);
        return;
    case 9:
        // The catch is released while id still records it; clearing id afterwards leaves the snare
        // empty. With id 0 there is nothing to release and the snare is simply packed.
        if (t->id > 0) snare_release(t);
        t->id = 0;
        thing_hide(t);
        pack_back(10);
        return;
    case 10: stump_use(t); return;
    case 15:
        if (is_hide(t)) {
            thing_hide(t);
            // Cleared together with hiding the thing, so the flag and the world agree.
            hide_pitched = 0;
            pack_back(24);
            toast("The hide is back in the pack.");
            sound_pickup();
        } else {
            side_job_thing_use(t);
        }
        return;
    case 16: bear_box_use(); return;
    case 17:
        if (cabin_unlocked) sleep_now();
        return;
    case 19: case 20: case 21: case 22: station_take(t); return;
    case 23: plant_gather(t); return;
    case 24: sleep_now(); return;
    case 29: deadwood_take(t); return;
    case 35:
        if (camp_is_own_pitch_thing(t)) stash_open();
        else toast((std::string("That is ") + camp_pitch_name(t->id) + "'s stash.").c_str());
        return;
    case 38: pcrate_open(); return;
    case 12: case 13: case 14: case 25: case 26: side_job_thing_use(t); return;
    case 27: animal_sign_read(t); return;
    case 28: crushed_grass_read(t); return;
    case 30: person_talk(t); return;
    case 34: legend_pin(t); return;
    case 11: vendor_open(t->id); return;
    case 31: house_open(); return;
    case 36: berth_use(t->id); return;
    case 37: rail_use(); return;
    default: return;
    }
}

