/*
 * Packs looks, hiker poses and the shared world into party messages and unpacks them on the other
 * side. The words carry no tags, so each writer and its reader must keep the same order and count.
 * Readers take in the plain values first and check them before storing, because a short message
 * shows only in msg_in.over. Hiker states go into the player table by player id, while the world
 * state is applied only by a guest and ends by comparing the day with net_last_day to run the
 * new-day work.
 */
#include "party/net_state.h"

#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/gatherables.h"
#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/creator.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/toast.h"
#include "game/trip/trip_start.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_play.h"
#include "party/players.h"
#include "party/shared_stations.h"
#include "render3d/models/actor.h"
#include "render3d/scene/sun.h"
#include "ui/settings.h"

int net_last_day = -1;
int legend_fish_party = 0;
int world_state_from_welcome = 0;
// Made the first time a received state needs it, then shown and hidden again rather than rebuilt.
static Thing* tarp_copy = nullptr;

// The name, eleven look values, then the tent colour. net_read_look uses the same order as its
// indices 0 to 10, and net_skip_look counts the twelve integers, so a new field has to be added in
// all three.
void net_write_look() {
    const Look& l = current_look.look;
    msg_write_string(current_look.name);
    for (int v : {l.body, l.hair, l.top, l.bottom, l.suit, l.shoes, l.skin, l.hairc, l.topc, l.pantsc, l.shoec})
        msg_write_int(v);
    msg_write_int(current_look.tent);
}

// A value outside the range becomes 0 instead of the nearest end: with n = 5, both 7 and -2 give
// 0.
static int look_keep(int v, int n, int lowest) { return v >= lowest && v < n ? v : 0; }

// The whole block is read before the first return, so whatever follows it in the message is still
// found when the slot is refused. Slot 0 is refused too.
void net_read_look(int slot) {
    std::string name = msg_read_text(HIKER_NAME_MAX);
    if (name.empty()) name = "another hiker";
    int v[LOOK_FIELDS];
    for (int& x : v) x = msg_read_int();
    const int colour = msg_read_int();
    if (slot <= 0 || msg_in.over || !ply_on(slot)) return;
    ply_set_name(slot, name.c_str(), colour);
    Player& p = *ply_table[slot];
    // The body is settled first because the wardrobe counts that limit the clothes depend on it;
    // anything but 1 counts as 0.
    const int body = v[0] == 1 ? 1 : 0;
    p.look[0] = body;
    p.look[1] = look_keep(v[1], wardrobe_count(body, LOOK_HAIR), 0);
    p.look[2] = look_keep(v[2], wardrobe_count(body, LOOK_TOP), 0);
    p.look[3] = look_keep(v[3], wardrobe_count(body, LOOK_BOTTOM), 0);
    // The suit alone may be -1, which is kept as it is instead of falling back to 0.
    p.look[4] = v[4] == -1 ? -1 : look_keep(v[4], wardrobe_count(body, LOOK_SUIT), 0);
    p.look[5] = look_keep(v[5], wardrobe_count(body, LOOK_SHOES), 0);
    p.look[6] = look_keep(v[6], palette_skin.n, 0);
    p.look[7] = look_keep(v[7], palette_hair.n, 0);
    p.look[8] = look_keep(v[8], palette_top.n, 0);
    p.look[9] = look_keep(v[9], palette_pants.n, 0);
    p.look[10] = look_keep(v[10], palette_shoe.n, 0);
    p.has_look = 1;
}

void net_skip_look() {
    msg_read_string();
    for (int i = 0; i < 12; ++i) msg_read_int();
}

// Bits 0-1 still, 2-4 ride, 5 tarp, 6 turned in, 7 downed, 8-13 screen, 14-17 vendor + 1, 18-21
// bench + 1, 22 torch, 23-29 held kind + 1. A lit kind 14 gives (1 << 22) + (15 << 23) = 130023424
// from the last two. hiker_state_apply unpacks the same layout.
int hiker_state_flags() {
    int f = ply_still(0) & 3;
    f |= (ply_ride(0) & 7) << 2;
    f |= (tarp_shelters_hiker() ? 1 : 0) << 5;
    f |= (party_flags.turned_in ? 1 : 0) << 6;
    f |= (party_flags.downed ? 1 : 0) << 7;
    f |= (screen_id & 63) << 8;
    // The added 1 turns -1, no vendor, into 0, since the masked field cannot hold a negative;
    // vendor 2 is sent as 3.
    f |= (((screen_id == 7 ? vendor_current : -1) + 1) & 15) << 14;
    f |= ((bench_in_use_now() + 1) & 15) << 18;
    const int torch = held_item.kind == 14 && held_item.light_on;
    f |= torch << 22;
    // The held kind + 1 from bit 23 unmasked: kinds up to 64 need seven bits.
    f |= ((held_item.kind + 1) & 127) << 23;
    return f;
}

void hiker_state_write() {
    msg_write_int(net_self_pid);
    msg_write_real(hiker_state.x);
    msg_write_real(hiker_state.y);
    msg_write_real(hiker_state.z);
    msg_write_real(hiker_state.yaw);
    msg_write_real(hiker_state.speed);
    msg_write_real(ply_noise_self());
    msg_write_real(ply_scent_self());
    msg_write_real(ply_rest(0));
    msg_write_int(hiker_state_flags());
}

// A pid is also returned when nothing was applied, because it was not the required one or has no
// slot, so a result other than -1 does not prove that the table changed.
int hiker_state_apply(int required_pid) {
    const int pid = msg_read_int();
    float r[8];
    for (float& v : r) v = msg_read_real();
    const int flags = msg_read_int();
    if (msg_in.over) return -1;
    if (required_pid != 0 && pid != required_pid) return pid;
    // A state with a real that is not finite is dropped whole.
    for (float v : r)
        if (!std::isfinite(v)) return -1;
    if (!world_xz_ok(r[0], r[2])) return -1;
    const int slot = ply_find(pid);
    if (slot < 0) return pid;
    // Negative noise, scent and speed become 0 and rest is held within 1 to 4; such values are
    // corrected, while a bad position drops the state.
    const float noise = r[5] > 0.0f ? r[5] : 0.0f, scent = r[6] > 0.0f ? r[6] : 0.0f;
    const float speed = r[4] > 0.0f ? r[4] : 0.0f;
    const float rest = r[7] < 1.0f ? 1.0f : (r[7] > 4.0f ? 4.0f : r[7]);
    int ride = (flags >> 2) & 7;
    if (ride != 1 && ride != 3) ride = 0;
    ply_set_pose(slot, r[0], r[1], r[2], r[3], speed, flags & 3);
    ply_set_senses(slot, noise, scent, (flags >> 5) & 1);
    ply_set_rest(slot, rest, ride);
    Player& p = *ply_table[slot];
    p.menu = (flags >> 8) & 63;
    const int vendor = ((flags >> 14) & 15) - 1;
    // Four bits can carry -1 to 14 after the subtraction, so a sent 9 reads as 8 and falls back to
    // -1.
    p.vendor = vendor >= -1 && vendor <= 2 ? vendor : -1;
    p.sleeping = (flags >> 6) & 1;
    const int station = ((flags >> 18) & 15) - 1;
    p.station = station >= 2 && station < 6 ? station : -1;
    p.torch = (flags >> 22) & 1;
    // Seven bits can name kinds this game does not have: those read as nothing held.
    const int hand = ((flags >> 23) & 127) - 1;
    p.hand = hand >= 0 && hand < ITEM_KINDS ? hand : -1;
    const int down = (flags >> 7) & 1;
    // Only the change from up to down is announced. States arrive many times a second, and p.down
    // is stored afterwards so that the next one stays quiet.
    if (down && !p.down) {
        toast((p.name + " is down and needs a hand.").c_str());
        sound_warn();
    }
    p.down = down;
    return pid;
}

// The order here is the format: world_state_apply has to read the same values and call the section
// readers at the same places.
void world_state_write() {
    const WeatherState& w = weather_state;
    msg_write_int(clock_day);
    msg_write_real(clock_hour);
    msg_write_int(w.state);
    msg_write_int(w.next);
    msg_write_real(w.left);
    msg_write_real(w.intensity);
    msg_write_real(w.wind);
    msg_write_real(w.dir);
    msg_write_int(w.forecast);
    msg_write_bool(fire_state.lit);
    msg_write_real(fire_state.fuel);
    msg_write_bool(tarp_up);
    msg_write_int(valley_event.cur);
    msg_write_int(valley_event.left);
    msg_write_real(moon_phase);
    msg_write_int(party_rep);
    msg_write_int(settings_diff);
    msg_write_bool(cabin_unlocked);
    msg_write_bool(settings_thirst);
    party_obj_state_write();
    bench_state_write();
    party_task_state_write();
    msg_write_int(wildlife_masks.legends_party);
    msg_write_bool(legend_fish_party);
    sidejob_state_write();
    sidejob_slots_write();
}

// Acts only on a change. A tarp that is up without an active copy is left alone by both branches.
static void tarp_copy_set(int up) {
    if (up && !tarp_up) {
        if (!tarp_copy) {
            tarp_copy = thing_new(15, "tarp", camp_ring.x, camp_ring.z, camp_spawn.yaw, 0.02f, 3.0f, 0);
            tarp_copy->owner = 0;
        }
        thing_show(tarp_copy);
        tarp_up = 1;
    } else if (!up && tarp_copy && tarp_copy->active) {
        thing_hide(tarp_copy);
        tarp_up = 0;
    }
}

static void world_new_day(int day) {
    first_day_checklist = 0;
    daily_tasks_roll();
    morning_summary();
    camp_day_turn();
    toast(("Day " + std::to_string(day) + ".").c_str());
}

// Plain values are collected in locals and stored only after the range checks, so they are taken
// together or not at all.
void world_state_apply() {
    const int day = msg_read_int();
    const float hour = msg_read_real();
    const int wx = msg_read_int(), wx_next = msg_read_int();
    const float wx_left = msg_read_real(), rain = msg_read_real(), wind = msg_read_real(), dir = msg_read_real();
    const int forecast = msg_read_int();
    const int fire = msg_read_bool();
    const float fuel = msg_read_real();
    const int tarp = msg_read_bool();
    const int ev = msg_read_int(), ev_left = msg_read_int();
    const float moon = msg_read_real();
    const int prep = msg_read_int(), diff = msg_read_int();
    const int cabin = msg_read_bool(), thirst = msg_read_bool();
    const int apply = party_mode == 2;
    // Each section applies itself only when its own words read whole.
    party_obj_state_read(apply && !msg_in.over);
    // The section readers are called with 0 rather than skipped, because more values follow them
    // in the message.
    bench_state_read(apply && !msg_in.over);
    party_task_state_read(apply && !msg_in.over);
    const int legends = msg_read_int(), fish = msg_read_bool();
    sidejob_state_read(apply && !msg_in.over);
    sidejob_slots_read(apply && !msg_in.over);
    if (!apply || msg_in.over) return;
    for (float v : {hour, wx_left, rain, wind, dir, fuel, moon})
        if (!std::isfinite(v)) return;
    if (wx < 0 || wx > 4 || wx_next < 0 || wx_next > 4 || ev < -1 || ev > 4 || prep < 0 || prep > 100 || hour < 0.0f ||
        hour > 24.0f || diff < 0 || diff > 3)
        return;

    // Legends are only ever added: 1 here and 4 received give 5. The fish flag likewise is set but
    // not cleared.
    wildlife_masks.legends_party |= legends;
    if (fish) legend_fish_party = 1;
    clock_day = day;
    clock_hour = hour;
    sky_set_hour(hour);
    // Compared with the old weather, so it must run before the state is overwritten; the same
    // holds for the fire line below.
    if (wx == 2 && weather_state.state != 2) toast("Rain starts to fall on the lake.");
    weather_state.state = wx;
    weather_state.next = wx_next;
    weather_state.left = wx_left;
    weather_state.intensity = rain;
    weather_state.wind = wind;
    weather_state.dir = dir;
    weather_state.forecast = forecast;
    if (fire_state.lit && !fire && !world_state_from_welcome) toast("The fire has gone out.");
    fire_state.lit = fire;
    fire_state.fuel = fuel;
    if (camp_ring.flame) camp_ring.flame->visible = fire ? 1 : 0;
    tarp_copy_set(tarp);
    valley_event.cur = ev;
    valley_event.left = ev_left;
    if (moon != moon_phase) {
        moon_phase = moon;
        sky_set_moon_phase(moon);
    }
    party_rep = prep;
    host_settings.diff = diff;
    host_settings.thirst = thirst;
    cabin_unlocked = cabin;
    // With no day known yet the received one is adopted silently. Otherwise a change, such as 4 to
    // 5, runs the new-day work once, since the next state finds 5 already stored.
    if (net_last_day == -1 || net_last_day == day) {
        net_last_day = day;
        return;
    }
    world_new_day(day);
    net_last_day = day;
}
