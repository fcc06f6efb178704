/*
 * Holds the table of hikers in the party and answers questions about any of them by slot. Slot 0
 * is the local hiker, whose position, senses and ride are read live from the game state, while
 * slots 1 and up hold what the setters last stored for remote members. ply_init must have filled
 * the table before a remote slot is read; ply_add does so itself. Removing a member also clears
 * its pitch, vehicles and things. The party questions at the end follow party_mode, where 2 means
 * that the host runs the world.
 */
#include "party/players.h"

#include <cmath>

#include "game/camp/camp_objects.h"
#include "game/camp/pitches.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/life/valley.h"
#include "game/trip/needs.h"
#include "party/net_role.h"
#include "render3d/scene/colliders.h"
#include "party/handshake.h"
#include "party/party_play.h"
#include "ui/settings.h"

std::vector<Player*> ply_table;
int ply_near_slot = 0;
static int ply_nid_counter = 0;

// The -1 values mean no vendor, station or hand item, the same answers the readers give while the
// table is empty.
static void ply_blank(Player* p) {
    *p = Player{};
    p->vendor = -1;
    p->station = -1;
    p->hand = -1;
}

void ply_init() {
    // The records are made once and then reused, never freed here, so a Player pointer stays valid
    // when its member leaves, though it may later describe someone else.
    if (!ply_table.empty()) return;
    for (int i = 0; i < PLY_SLOTS; ++i) {
        Player* p = new Player;
        ply_blank(p);
        ply_table.push_back(p);
    }
    ply_table[0]->on = 1;
}

// The setters go through this gate, so an update for a slot that is out of range or no longer
// taken changes nothing, and slot 0 can't be overwritten from outside.
static Player* ply_remote(int slot) {
    if (slot < 1 || slot >= PLY_SLOTS || ply_table.empty() || !ply_table[slot]->on) return nullptr;
    return ply_table[slot];
}

int ply_on(int slot) {
    if (slot == 0) return 1;
    return ply_remote(slot) != nullptr;
}

int ply_find(int pid) {
    if (pid <= 0 || ply_table.empty()) return -1;
    // The search starts at 1, so the local player's own pid also gives -1 unless a remote slot
    // holds it.
    for (int i = 1; i < PLY_SLOTS; ++i)
        if (ply_table[i]->on && ply_table[i]->pid == pid) return i;
    return -1;
}

int ply_count() {
    int n = 1;
    for (size_t i = 1; i < ply_table.size(); ++i) n += ply_table[i]->on ? 1 : 0;
    return n;
}

int ply_add(int pid) {
    ply_init();
    if (pid <= 0) return -1;
    // A pid already on the table refills its own slot, so a repeated announcement never makes a
    // second hiker of one member.
    int slot = ply_find(pid);
    for (int i = 1; i < PLY_SLOTS && slot < 0; ++i)
        if (!ply_table[i]->on) slot = i;
    if (slot < 0) return -1;
    Player* p = ply_table[slot];
    // Torch and hand are carried over the blanking, which would wipe them; the other fields start
    // afresh, even when a member's own slot is refilled.
    const int torch = p->torch, hand = p->hand;
    ply_blank(p);
    p->on = 1;
    p->pid = pid;
    // Until the first pose arrives the newcomer stands at the local hiker's position, so distance
    // checks don't measure from the map's origin.
    p->x = hiker_state.x;
    p->y = hiker_state.y;
    p->z = hiker_state.z;
    p->scent = 1.0f;
    p->still = 1;
    p->rest = 1.0f;
    p->name = "another hiker";
    p->menu = 1;
    p->torch = torch;
    p->hand = hand;
    // The pid may already hold a pitch; the pitches are then rebuilt now that the table knows its
    // owner.
    if (camp_pitch_of(pid) >= 0) camp_pitches_rebuild();
    return slot;
}

void ply_remove(int slot) {
    if (slot < 1 || slot >= PLY_SLOTS || ply_table.empty() || !ply_table[slot]->on) return;
    Player* p = ply_table[slot];
    // The slot is switched off first, so ply_find and ply_count no longer see the member while its
    // belongings are cleared. The pid stays in the record for that.
    p->on = 0;
    const int pid = p->pid;
    camp_pitch_free(pid);
    vehicles_drop_owner(pid);
    things_hide_owner(pid);
}

void ply_clear() {
    // ply_remove returns early for free slots and for an empty table, so this may run before
    // ply_init.
    for (int i = 1; i < PLY_SLOTS; ++i) ply_remove(i);
}

void ply_set_pose(int slot, float x, float y, float z, float yaw, float speed, int still) {
    if (Player* p = ply_remote(slot)) {
        p->x = x;
        p->y = y;
        p->z = z;
        p->yaw = yaw;
        p->speed = speed;
        p->still = still;
    }
}

void ply_set_senses(int slot, float noise, float scent, int hidden) {
    if (Player* p = ply_remote(slot)) {
        p->noise = noise;
        p->scent = scent;
        p->hidden = hidden;
    }
}

void ply_set_rest(int slot, float rest, int ride) {
    if (Player* p = ply_remote(slot)) {
        p->rest = rest;
        p->ride = ride;
    }
}

void ply_set_name(int slot, const char* name, int colour) {
    Player* p = ply_remote(slot);
    if (!p) return;
    p->name = name ? name : "";
    // A colour outside the table falls back to 0. It has to be stored before the tint below, which
    // is given only the pitch.
    p->tent = colour >= 0 && colour < TENT_COLOURS ? colour : 0;
    const int pitch = camp_pitch_find(p->pid);
    if (pitch >= 0) camp_tent_tint(pitch);
}

int ply_riding(int kind) {
    if (ply_ride(0) == kind) return 1;
    for (size_t i = 1; i < ply_table.size(); ++i)
        if (ply_table[i]->on && ply_table[i]->ride == kind) return 1;
    return 0;
}

// Returns the squared distance and leaves the winner in ply_near_slot, which the next call
// overwrites. An offset of 3 and 4 gives 25 here and 5 from ply_near_dist. On a tie the lower slot
// stays, so the local hiker wins over a remote one equally near.
float ply_near(float x, float z) {
    float dx = hiker_state.x - x, dz = hiker_state.z - z;
    float best = dx * dx + dz * dz;
    ply_near_slot = 0;
    for (size_t i = 1; i < ply_table.size(); ++i) {
        const Player* p = ply_table[i];
        if (!p->on) continue;
        dx = p->x - x;
        dz = p->z - z;
        const float d = dx * dx + dz * dz;
        if (d < best) {
            best = d;
            ply_near_slot = (int)i;
        }
    }
    return best;
}

float ply_near_dist(float x, float z) { return std::sqrt(ply_near(x, z)); }

float ply_dist(int slot, float x, float z) {
    const float dx = ply_x(slot) - x, dz = ply_z(slot) - z;
    return std::sqrt(dx * dx + dz * dz);
}

// Slot 0 isn't searched, so the local player's pid gets the fallback name. The pointer reaches
// into the stored name and lasts only until that name changes.
const char* hiker_name_by_pid(int pid) {
    for (size_t i = 1; i < ply_table.size(); ++i) {
        const Player* p = ply_table[i];
        if (p->on && p->pid == pid) return p->name.c_str();
    }
    return "another hiker";
}

// Remote readers take the caller's 1..11 as given.
static const Player& ply_at(int slot) { return *ply_table[slot]; }

// These readers need the table only for remote slots and check neither the range nor whether the
// slot is taken; a slot just vacated still gives its last values.
float ply_x(int slot) { return slot == 0 ? hiker_state.x : ply_at(slot).x; }
float ply_y(int slot) { return slot == 0 ? hiker_state.y : ply_at(slot).y; }
float ply_z(int slot) { return slot == 0 ? hiker_state.z : ply_at(slot).z; }
float ply_yaw(int slot) { return slot == 0 ? hiker_state.yaw : ply_at(slot).yaw; }
float ply_speed(int slot) { return slot == 0 ? hiker_state.speed : ply_at(slot).speed; }
float ply_noise(int slot) { return slot == 0 ? ply_noise_self() : ply_at(slot).noise; }
float ply_scent(int slot) { return slot == 0 ? ply_scent_self() : ply_at(slot).scent; }
// Three grades: 2 sitting, 1 standing or slower than 0.15, 0 moving.
int ply_still(int slot) {
    if (slot != 0) return ply_at(slot).still;
    if (hiker_state.sitting) return 2;
    return hiker_state.speed < 0.15f ? 1 : 0;
}
float ply_rest(int slot) {
    if (slot != 0) return ply_at(slot).rest;
    if (!hiker_state.sitting) return 1.0f;
    return (float)rest_rate_mult();
}
int ply_ride(int slot) {
    if (slot != 0) return ply_at(slot).ride;
    // A vehicle counts only while ride_mode is set, so merely having a current one gives 0.
    return vehicle_current && ride_mode != 0 ? vehicle_current->kind : 0;
}
int ply_hidden(int slot) { return slot == 0 ? (int)tarp_shelters_hiker() : ply_at(slot).hidden; }
// From here on slot 0 is read from the table as well, hence the fallbacks for a table not yet
// filled.
const char* ply_name(int slot) { return ply_table.empty() ? "another hiker" : ply_at(slot).name.c_str(); }
int ply_tent(int slot) { return ply_table.empty() ? 0 : ply_at(slot).tent; }
int ply_menu(int slot) { return ply_table.empty() ? 0 : ply_at(slot).menu; }
int ply_vendor(int slot) { return ply_table.empty() ? -1 : ply_at(slot).vendor; }
int ply_sleeping(int slot) { return ply_table.empty() ? 0 : ply_at(slot).sleeping; }
int ply_down(int slot) { return ply_table.empty() ? 0 : ply_at(slot).down; }
int ply_station(int slot) { return ply_table.empty() ? -1 : ply_at(slot).station; }
int ply_torch(int slot) { return ply_table.empty() ? 0 : ply_at(slot).torch; }
int ply_hand(int slot) { return ply_table.empty() ? -1 : ply_at(slot).hand; }

int party_active() { return party_mode != 0; }
int party_runs_world() { return party_mode != 2; }
int party_has_others() { return ply_count() > 1; }
// A guest plays by the host's difficulty, and below by its thirst setting, so its own settings
// have no effect during the party.
int party_difficulty() { return party_mode == 2 ? host_settings.diff : settings_diff; }
int party_guest() { return !party_runs_world() && net_in_session(); }
int party_thirst_on() { return party_mode == 2 ? host_settings.thirst : settings_thirst; }

// The first number given out is 1, and clearing the party doesn't restart the count, so numbers
// from an earlier party aren't handed out again.
int net_nid_next() { return ++ply_nid_counter; }

// Both 0 and negative owners count as unowned; a null thing gives false, not true.
int thing_unowned(const Thing* t) { return t && t->owner <= 0; }
const char* thing_owner_name(const Thing* t) { return t ? hiker_name_by_pid(t->owner) : "another hiker"; }
