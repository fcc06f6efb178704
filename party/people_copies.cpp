/*
 * Keeps a guest's people in step with the host's. The host sends a reliable record (kind 40) when
 * a slot's occupant changes and frequent motion messages (kind 41) for people near a guest. The
 * first valid record makes a guest clear out its own people and set people_copies; from then on
 * people_copies_update glides the copies toward the last received motion. A list index means the
 * same person on both sides, so records must arrive before motion for that index counts. The
 * sent_nid and sent_active fields remember what was last broadcast.
 */
#include "party/people_copies.h"

#include <cmath>
#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/life/people.h"
#include "game/trip/world_step.h"
#include "party/copy_motion.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "render3d/models/actor.h"
#include "render3d/scene/terrain_height.h"

static const int PEOPLE_SLOTS = 10;
static const float PEOPLE_RANGE = 700.0f;
static const float PEOPLE_POSE_RANGE = 260.0f;
static const float PEOPLE_SILENCE = 6.0f;

static int people_copies = 0;

void person_write(int index) {
    const Person* p = person_list[(size_t)index];
    msg_begin();
    msg_write_int(index);
    msg_write_int(p->nid);
    msg_write_bool(p->active ? 1 : 0);
    msg_write_int(p->kind);
    msg_write_int(p->body);
    msg_write_int(p->look_seed);
    msg_write_real(p->seed);
    msg_write_string(p->name);
    msg_write_real(p->hx);
    msg_write_real(p->hz);
    msg_write_real(p->pitch_ang);
}

// Sends the present state to one peer without touching sent_nid or sent_active, so the broadcasts
// the other peers are due still go out.
void people_send_all(int slot) {
    if (slot < 0 || slot >= NET_PEERS) return;
    for (size_t i = 0; i < person_list.size() && i < (size_t)PEOPLE_SLOTS; ++i) {
        if (!person_list[i]) continue;
        person_write((int)i);
        net_queue(slot, 40, 1);
    }
}

void people_sync_host() {
    if (party_mode != 1 || (net_role != 1 && net_role != 3)) return;
    for (size_t i = 0; i < person_list.size() && i < (size_t)PEOPLE_SLOTS; ++i) {
        Person* p = person_list[i];
        const int active = p && p->active ? 1 : 0;
        // A record goes out only when the occupant or its active flag differs from the last
        // broadcast. The resets set sent_nid to -1, so any person with another nid is sent again
        // on the next call. Null slots are skipped, not announced as empty.
        if (!p || (p->nid == p->sent_nid && active == p->sent_active)) continue;
        p->sent_nid = p->nid;
        p->sent_active = active;
        person_write((int)i);
        net_broadcast(40, 1, -1);
    }
}

void people_mark_moved() {
    for (Person* p : person_list) {
        if (!p) continue;
        // The comparison is with the previous call, and the l-fields are overwritten straight
        // after. Call this once per tick, before people_write_nearby runs for the peers: a second
        // call in the same tick would find nothing changed and clear the flags.
        p->moved = p->x != p->lx || p->z != p->lz || p->act != p->lact || p->yaw != p->lyaw;
        p->lx = p->x;
        p->lz = p->z;
        p->lact = p->act;
        p->lyaw = p->yaw;
    }
}

static bool person_near(const Person* p, float x, float z, bool all) {
    if (!p || !p->active || !(all || p->moved)) return false;
    const float dx = p->x - x, dz = p->z - z;
    return dx * dx + dz * dz <= PEOPLE_RANGE * PEOPLE_RANGE;
}

void people_write_nearby(int slot, float x, float z, bool all) {
    const size_t n = person_list.size() < (size_t)PEOPLE_SLOTS ? person_list.size() : (size_t)PEOPLE_SLOTS;
    int count = 0;
    // The count leads the message, so the people are counted first and written in a second pass.
    // Both passes must use the same test, or the reader would run past the entries or stop short
    // of them.
    for (size_t i = 0; i < n; ++i) count += person_near(person_list[i], x, z, all) ? 1 : 0;
    if (count == 0) return;
    msg_begin();
    msg_write_int(count);
    for (size_t i = 0; i < n; ++i) {
        const Person* p = person_list[i];
        if (!person_near(p, x, z, all)) continue;
        msg_write_int((int)i);
        // The low 8 bits of the word hold the activity and bit 8 the stalk flag: activity 3 while
        // stalking is 3 | 256 = 259, which people_on_nearby splits back into 259 & 255 = 3 and
        // (259 >> 8) & 1 = 1.
        copy_motion_write(p->x, p->y, p->z, p->yaw, p->speed, (p->act & 255) | (p->stalk ? 1 : 0) << 8);
    }
    net_queue(slot, 41, 0);
}

// The person at a list index, the list grown with blank records up to it.
static Person* person_slot(int index) {
    while ((int)person_list.size() <= index) person_list.push_back(person_record_new());
    return person_list[(size_t)index];
}

static void person_hide(Person* p) {
    if (p->actor) p->actor->visible = 0;
    if (p->thing) p->thing->active = 0;
}

void person_on_state() {
    const int index = msg_read_int();
    const int nid = msg_read_int();
    const int active = msg_read_bool();
    const int kind = msg_read_int();
    const int body = msg_read_int();
    const int look_seed = msg_read_int();
    const float seed = msg_read_real();
    const std::string name = msg_read_text(MSG_STRING_MAX);
    const float hx = msg_read_real(), hz = msg_read_real(), pitch = msg_read_real();
    // The index picks a slot and the kind the person's tables: anything outside them is dropped.
    if (msg_in.over || index < 0 || index >= PEOPLE_SLOTS || kind < 0 || kind > 4) return;
    if (!std::isfinite(seed) || !world_xz_ok(hx, hz) || !std::isfinite(pitch)) return;
    // Done once per party, at the first record that passes the checks: the guest's own people go,
    // so that the list indices are free to stand for the host's people.
    if (!people_copies) {
        people_copies = 1;
        for (Person* p : person_list)
            if (p && p->active) person_despawn(p);
    }
    Person* p = person_slot(index);
    if (!active) {
        if (p->active) person_despawn(p);
        return;
    }
    // A repeat of the occupant already shown is ignored; going on would throw the copy back to its
    // camp at hx, hz and hide it until motion arrived again.
    if (p->active && p->nid == nid) return;
    const Look look = look_random(look_seed);
    Actor* old = p->actor;
    Actor* a = look_actor(p->actor, look);
    if (!a) return;
    p->actor = a;
    // The rig belongs to one skin, so it is bound again when the actor was replaced, when no joint
    // was bound yet, or when the skin changed.
    if (a != old || p->jt[0] < 0 || p->sk != a->skin) {
        p->sk = a->skin;
        person_rig_bind(p);
    }
    p->nid = nid;
    p->kind = kind;
    p->body = body;
    p->look_seed = look_seed;
    p->seed = seed;
    p->name = name;
    p->hx = hx;
    p->hz = hz;
    p->x = hx;
    p->z = hz;
    p->y = terrain_height(hx, hz);
    p->act = 1;
    p->speed = 0.0f;
    p->stalk = false;
    p->said = -1;
    person_camp_build(p, pitch);
    p->active = true;
    // With net_on at 0 people_copies_update keeps the person hidden, so the copy isn't shown
    // standing at its camp before its real position is known.
    p->net_on = 0;
    a->visible = 0;
    if (p->thing) {
        p->thing->active = 1;
        p->thing->x = p->x;
        p->thing->y = p->y;
        p->thing->z = p->z;
    }
}

void people_on_nearby() {
    const int n = msg_read_int();
    if (msg_in.over || n < 1 || n > PEOPLE_SLOTS) return;
    const float now = net_clock;
    for (int k = 0; k < n; ++k) {
        const int index = msg_read_int();
        const CopyMotion m = copy_motion_read();
        const int word = m.word;
        // A bad index gives up the rest of the message, while an inactive person or a bad motion
        // costs only its own entry: its fields have been read by then, so the next entry still
        // lines up.
        if (msg_in.over || index < 0 || index >= (int)person_list.size()) return;
        Person* p = person_list[(size_t)index];
        if (!p || !p->active) continue;
        if (copy_motion_bad(m)) continue;
        copy_motion_take(p, m, now);
        p->act = word & 255;
        p->stalk = ((word >> 8) & 1) != 0;
    }
}

void people_copies_update(float dt) {
    if (!people_copies) return;
    people_clock += dt;
    if (people_clock > 100000.0f) people_clock = 0.0f;
    // The glide share grows with the frame time and stops at 1: a 0.016 s frame gives 0.128, and
    // 0.125 s or longer gives the full 1.
    const float b = std::fmin(1.0f, 8.0f * dt);
    for (Person* p : person_list) {
        if (!p || !p->active) continue;
        // Hidden rather than despawned: a person the host stops mentioning for over 6 seconds, for
        // instance one out of range, can reappear with the next motion message.
        if (!p->net_on || net_clock - p->net_t > PEOPLE_SILENCE || !p->actor) {
            person_hide(p);
            continue;
        }
        p->actor->visible = 1;
        if (p->thing) p->thing->active = 1;
        const float ox = p->x, oz = p->z;
        copy_glide(p, b);
        // The phase follows the ground covered in this frame's glide, so the steps match the
        // visible movement and not the speed the host reported.
        if (p->act == 0) p->phase += 2.6f * std::hypot(p->x - ox, p->z - oz);
        const float dx = p->x - hiker_state.x, dz = p->z - hiker_state.z;
        if (dx * dx + dz * dz < PEOPLE_POSE_RANGE * PEOPLE_POSE_RANGE) p->pose_due = true;
        actor_place(p->actor, p->x, p->y, p->z, p->yaw);
        if (p->thing) {
            p->thing->x = p->x;
            p->thing->y = p->y;
            p->thing->z = p->z;
        }
    }
}

void people_sync_reset() {
    if (people_copies) {
        people_copies = 0;
        for (Person* p : person_list)
            if (p && p->active) person_despawn(p);
        people_topup_hour = clock_hour + 5.0f;
    }
    for (Person* p : person_list)
        if (p) p->sent_nid = -1;
}

// Unlike people_sync_reset this despawns no one, so the caller must replace the people itself.
void people_copies_forget() {
    people_copies = 0;
    for (Person* p : person_list)
        if (p) p->sent_nid = -1;
}

// Kinds 40 and 41 count as handled on the host too, where they are dropped unread: a guest can't
// change the host's people.
bool people_on_message(int, int kind, bool host) {
    switch (kind) {
    case 40: if (!host) person_on_state(); return true;
    case 41: if (!host) people_on_nearby(); return true;
    default: return false;
    }
}
