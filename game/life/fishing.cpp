/*
 * Plays fishing as a small state machine in fishing_state: idle, line out, bite and fight.
 * fishing_use is the single button and does whatever the state calls for, while fishing_tick runs
 * the clocks that bring the bite, move the marker and lose the fish. A won fight passes through
 * fish_land, and every return to idle goes through fishing_stop. The landed fish is shown on its
 * own clock, which outlives the fight. fishing_hud only reads the state, and fishing_line_update
 * needs the rod and float already placed for the frame.
 */
#include "game/life/fishing.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/particles.h"
#include "game/hud/sound_cues.h"
#include "game/items/gear.h"
#include "game/items/hand_tools.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/quests/records.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/weather.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/placement.h"
#include "render3d/models/quat.h"
#include "render3d/models/vegmesh.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/devswitch.h"
#include "services/telemetry.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "party/players.h"

// All zero means idle, with no fish on show and its model not yet tried.
FishingState fishing_state = {};
Actor* bobber_actor = nullptr;
Actor* fishing_line_actor = nullptr;

static const float PI = 3.14159265358979f;

static int rod_tier() { return gear_tiers[2]; }

// The water level of the body holding the point, else the sea; 0 without a map.
static float fishing_level_at(float x, float z) { return map_current ? water_level_at(x, z) : 0.0f; }

// x and z stay where the cast put them; only the height changes, to bob or be pulled under.
static void bobber_place(float y) {
    if (!bobber_actor) return;
    actor_place(bobber_actor, fishing_state.bobber_x, y, fishing_state.bobber_z, 0.0f);
}

static void bobber_show(int on) {
    if (bobber_actor) bobber_actor->visible = on;
}

void fishing_bobber_make() {
    if (bobber_actor) return;
    Model* m = town_model("bobber");
    // A missing model leaves the pointer null: a later call may try again, and fishing goes on
    // without a visible float or line.
    if (!m) return;
    bobber_actor = actor_new(m);
    bobber_actor->visible = 0;
    bobber_actor->casts = 0;
}

// The rod's tip in the held model's own space (the rod stands 2.1 m along its y axis).
static const float ROD_TIP_Y = 2.1f, ROD_TIP_Z = 0.003f;
// The line's least half width; farther off it widens to about a pixel on a 540-line screen, since a
// thinner one breaks into dashes.
static const float LINE_HALF_WIDTH = 0.0025f, LINE_HALF_WIDTH_PER_M = 0.0011f;
// A cast lands some 6 m out; a float farther than this from the tip belongs to a hiker moved away
// since (a teleport, a rescue), and no line is drawn to it.
static const float LINE_LONGEST = 25.0f;

// On 0 neither output is written, so the result has to be tested before the points are used.
int fishing_line_ends(Vec3* tip, Vec3* end) {
    const Actor* rod = held_item_actor;
    if (fishing_state.state == 0 || !rod || !rod->visible || held_item.kind != ITEM_FISHING_ROD || !bobber_actor ||
        !bobber_actor->visible)
        return 0;
    Mat4 m;
    // Uses the matrix the rod was last placed with, so the tip is only current once the hand has
    // been posed.
    for (int i = 0; i < 16; ++i) m.m[i] = rod->mat[i];
    mat4_transform_point(tip, &m, 0.0f, ROD_TIP_Y, ROD_TIP_Z);
    // The line ties on at the top of the float.
    const float top = bobber_actor->model ? bobber_actor->model->height * bobber_actor->scale : 0.0f;
    *end = Vec3{bobber_actor->x, bobber_actor->y + top, bobber_actor->z};
    return 1;
}

void fishing_line_update() {
    Vec3 a, b;
    const int out = fishing_line_ends(&a, &b);
    if (!out) {
        if (fishing_line_actor) fishing_line_actor->visible = 0;
        return;
    }
    // Made at the first line drawn; without a model this is tried again on the next call.
    if (!fishing_line_actor) {
        Model* m = veg_line_model();
        if (!m) return;
        fishing_line_actor = actor_new(m);
        fishing_line_actor->visible = 0;
        fishing_line_actor->casts = 0;
        fishing_line_actor->cull = 0.0f;
        fishing_line_actor->tint[0] = q16(0.85);
        fishing_line_actor->tint[1] = q16(0.82);
        fishing_line_actor->tint[2] = q16(0.55);
    }
    Actor* l = fishing_line_actor;
    // Read before visible is set, so the message below is printed once when the line appears and
    // not on each frame.
    const bool shown = l->visible != 0;
    l->visible = 1;
    // y runs from the tip to the float; x and z across it, each the line's half width long.
    const Vec3 d = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The lower bound also guards the divisions by len below.
    if (len < 1e-4f || len > LINE_LONGEST) {
        l->visible = 0;
        return;
    }
    const Vec3 u = {d.x / len, d.y / len, d.z / len};
    // A level vector at right angles to the line. It shrinks towards zero length as the line nears
    // the vertical, so a steep line takes the world's x axis instead.
    Vec3 x = std::fabs(u.y) < 0.9f ? Vec3{u.z, 0.0f, -u.x} : Vec3{1.0f, 0.0f, 0.0f};
    const float xl = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
    x = Vec3{x.x / xl, x.y / xl, x.z / xl};
    const Vec3 z = {u.y * x.z - u.z * x.y, u.z * x.x - u.x * x.z, u.x * x.y - u.y * x.x};
    const Vec3& eye = camera_state.position;
    const float mx = (a.x + b.x) * 0.5f - eye.x, my = (a.y + b.y) * 0.5f - eye.y, mz = (a.z + b.z) * 0.5f - eye.z;
    // Measured from the eye to the line's midpoint; the least width holds up to about 2.3 m, and
    // at 10 m the half width is 0.011 m.
    const float w = std::fmax(LINE_HALF_WIDTH, LINE_HALF_WIDTH_PER_M * std::sqrt(mx * mx + my * my + mz * mz));
    // Columns are across, along, across and origin. d goes in at full length, so one unit of the
    // model's y spans the whole way from tip to float.
    const float mat[16] = {x.x * w, x.y * w, x.z * w, 0, d.x, d.y, d.z, 0, z.x * w, z.y * w, z.z * w, 0, a.x, a.y, a.z, 1};
    for (int i = 0; i < 16; ++i) l->mat[i] = mat[i];
    l->x = a.x;
    l->y = a.y;
    l->z = a.z;
    if (!shown)
        printf("fishing: line drawn from %d %d %d to %d %d %d (cm); rod tip %d %d %d, float top %d %d %d\n",
               (int)(l->mat[12] * 100), (int)(l->mat[13] * 100), (int)(l->mat[14] * 100),
               (int)((l->mat[12] + l->mat[4]) * 100), (int)((l->mat[13] + l->mat[5]) * 100),
               (int)((l->mat[14] + l->mat[6]) * 100), (int)(a.x * 100), (int)(a.y * 100), (int)(a.z * 100),
               (int)(b.x * 100), (int)(b.y * 100), (int)(b.z * 100));
}

int fishing_water_ahead() {
    // In the boat there is water all round, so the ground is not tested.
    if (ride_mode == 3) return 1;
    const HikerState& h = hiker_state;
    // Tests a point 2.5 m in front of the hiker, which must lie under more than 0.15 m of water.
    const float x = h.x - q16(2.5) * std::sin(h.yaw), z = h.z - q16(2.5) * std::cos(h.yaw);
    return terrain_height(x, z) < fishing_level_at(x, z) - q16(0.15) ? 1 : 0;
}

int fishing_active() { return fishing_state.state != 0 ? 1 : 0; }

// Clears only the state and the float; the catch on show keeps running, and the fight's fields are
// set anew at the next strike.
void fishing_stop() {
    fishing_state.state = 0;
    bobber_show(0);
}

int fishing_gentle() { return party_difficulty() == 3 ? 1 : 0; }

const char* fish_name(int kind) {
    if (kind >= 0 && kind <= 2) return mapdef_fish_name(kind);
    return mapdef_legend_fish();
}

// The ring fight of Gentle: every fish but the legendary trout, who keeps his marker fight and runs.
static int ring_fight() { return fishing_gentle() && fishing_state.kind != 3; }

// Gives half the window's width, as a share of the bar: 0.1 means the green covers a fifth of it.
// It depends on kind and reels, so both must be set before it is called.
float fishing_green_width() {
    const FishingState& f = fishing_state;
    const float base = gear_bite_factor();
    if (f.kind == 3) {
        const float big = rod_tier() >= 3 ? q16(1.35) : 1.0f;
        // With a rod below tier 3 the legend's window is 0.88 of base after one reel and 0.52
        // after four; a lost reel widens it again.
        const float w = base * (1.0f - q16(0.12) * (float)f.reels) * big;
        return std::fmax(w, base * q16(0.45));
    }
    // On difficulty 2 an ordinary fish narrows it by a tenth per reel, so base 0.1 becomes 0.08
    // for the third.
    if (party_difficulty() == 2) return std::fmax(base * (1.0f - q16(0.1) * (float)f.reels), base * q16(0.55));
    return base;
}

void fishing_green_pick() {
    const int d = party_difficulty();
    if (d == 0 || d == 3) {
        fishing_state.green = 0.5f;
        return;
    }
    // Keeps the whole window on the bar with 0.05 to spare: at a half width of 0.1 the centre
    // falls between 0.15 and 0.85.
    const float c = fishing_green_width() + q16(0.05);
    fishing_state.green = c + rng_float() * (1.0f - 2.0f * c);
}

static std::string use_key() { return binding_text(6); }

static void fishing_cast() {
    FishingState& f = fishing_state;
    // Refused before anything is spent, so a cast on dry land costs no bait.
    if (!fishing_water_ahead()) {
        toast("Get to the water's edge to cast.");
        return;
    }
    f.state = 1;
    // From 6 to 20 s, or 3 to 10 s with bait, before the gear and fish factors.
    float wait = 6.0f + 14.0f * rng_float();
    // Noted at the cast, since the strike decides on the legend by this field and not by the pack.
    // The spinner itself stays in the pack for now.
    f.spinner = pack_has(ITEM_SPINNER) ? 1 : 0;
    f.bait_used = 0;
    if (pack_has(ITEM_BAIT)) {
        // The bait is gone with the cast, even if the line is reeled in before a bite.
        pack_take(ITEM_BAIT, 1);
        wait *= 0.5f;
        f.bait_used = 1;
    }
    wait = wait * gear_fight_factor() * fish_bite_wait_mult();
    // The developer switch replaces the wait after the factors, so its value is the exact number
    // of seconds.
    if (dev_switch_set("R3D_BITE")) {
        wait = (float)decimal_int(dev_switch_value("R3D_BITE"));
    }
    f.timer = wait;
    const HikerState& h = hiker_state;
    f.bobber_x = h.x - 6.0f * std::sin(h.yaw);
    f.bobber_z = h.z - 6.0f * std::cos(h.yaw);
    bobber_place(fishing_level_at(f.bobber_x, f.bobber_z) + q16(0.02));
    bobber_show(1);
    if (f.spinner)
        toast("Cast, with the spinner.");
    else if (f.bait_used)
        toast("Cast, with bait.");
    else
        toast("Cast.");
}

static void fishing_strike() {
    FishingState& f = fishing_state;
    f.state = 3;
    f.reels = 0;
    f.marker = 0.0f;
    f.marker_dir = 1.0f;
    f.timer = 12.0f;
    f.green = 0.5f;
    f.ring = 0.0f;
    // One draw settles both questions. On the shore with a spinner and no gear bonus, below 0.2 is
    // the legend, 0.2 to 0.45 kind 0, up to 0.75 kind 1 and the rest kind 2; the legend's share
    // comes out of kind 0 first.
    const float r = rng_float();
    const float chance = (ride_mode == 3 ? q16(0.35) : q16(0.2)) + gear_big_fish_chance();
    if (f.spinner && r < chance)
        f.kind = 3;
    else
        f.kind = r < q16(0.45) ? 0 : r < q16(0.75) ? 1 : 2;
    // The gear's chance also adds length: 0.25 gives 15 cm more.
    f.length = rng_range0(28, 48) + (int)(gear_big_fish_chance() * 60.0f);
    f.reels_needed = 3;
    f.run = 0.0f;
    f.runs_left = 0;
    f.next_run = 0.0f;
    // Overrides the ordinary length, reel count and clock, then returns early, so the legend
    // starts with the green in the middle and gets no ring on Gentle.
    if (f.kind == 3) {
        f.length = rng_range0(70, 95);
        f.reels_needed = 5;
        f.runs_left = 2;
        f.next_run = 3.0f + 3.0f * rng_float();
        f.timer = 30.0f;
        toast("OLD TAVRIN. Five to land him - and when he runs, let him.");
        sound_chime();
        return;
    }
    // Runs after kind and reels are set, because the window's width is worked out from them.
    fishing_green_pick();
    const std::string key = use_key();
    if (fishing_gentle()) {
        // One press in time lands the fish; the ring's 2 s run out well before the 12 s clock
        // matters.
        f.reels_needed = 1;
        f.ring = 2.0f;
        toast(("Hooked! Press " + key + " before the ring closes.").c_str());
    } else {
        toast(("Hooked! Press " + key + " as the marker crosses the green.").c_str());
    }
}

static void fishing_reel() {
    FishingState& f = fishing_state;
    if (ring_fight()) {
        if (f.ring > 0.0f) {
            fish_land();
        } else {
            toast("It threw the hook.");
            fishing_stop();
        }
        return;
    }
    // Tested before the window, so a press during a run costs a reel even on the green, but does
    // not lose the fish.
    if (f.run > 0.0f) {
        if (f.reels > 0) f.reels -= 1;
        toast("You checked him mid-run and lost line. Let him go next time.");
        return;
    }
    // Taken before reels goes up, so the press is judged by the window the player saw.
    const float w = fishing_green_width();
    if (f.marker > f.green - w && f.marker < f.green + w) {
        f.reels += 1;
        // Needs the new reel count, as the next window may be narrower.
        fishing_green_pick();
        if (f.reels >= f.reels_needed) {
            fish_land();
        } else {
            toast(("Good. " + std::to_string(f.reels) + " of " + std::to_string(f.reels_needed) + ".").c_str());
        }
        return;
    }
    // A miss costs the legend's fight one reel. With none to lose he gets away, as an ordinary
    // fish does on its first miss.
    if (f.kind == 3 && f.reels > 0) {
        f.reels -= 1;
        toast("He turned and took line back. Wait for the green.");
        return;
    }
    toast("It threw the hook.");
    fishing_stop();
}

// The same button casts, reels in early, strikes or reels, depending on the state.
void fishing_use() {
    switch (fishing_state.state) {
    case 0: fishing_cast(); break;
    case 1:
        fishing_stop();
        toast("Reeled in.");
        break;
    case 2: fishing_strike(); break;
    case 3: fishing_reel(); break;
    default: fishing_stop(); break;
    }
}

void fish_land() {
    FishingState& f = fishing_state;
    const int boat = ride_mode == 3;
    // The count, the records and the contract come before the pack is looked at, so a fish that
    // finds no room still counts.
    trip_fish_n += 1;
    telemetry_fish_caught(f.kind, f.length);
    if (f.length > trip_fish_big) trip_fish_big = f.length;
    fish_record_check(f.kind, f.length);
    contract_event_trout();
    const std::string len = std::to_string(f.length);
    if (f.kind == 3) {
        trip_fish_legend = 1;
        // The spinner survives only when he is landed from the boat with a rod of tier 3 or more.
        if (boat && rod_tier() >= 3) {
            toast(("OLD TAVRIN. " + len + " cm of trout, and the guide's rod kept the spinner.").c_str());
        } else {
            // Asked again because the spinner was last checked at the cast.
            if (pack_has(ITEM_SPINNER)) pack_take(ITEM_SPINNER, 1);
            toast(("OLD TAVRIN. " + len + " cm of trout. The spinner is gone with the fight.").c_str());
        }
        quest_progress(6, 0, 1);
        standing_add(5);
    } else {
        toast((std::string("A ") + fish_name(f.kind) + ", " + len + " cm.").c_str());
    }
    if (carry_capacity(ITEM_TROUT_RAW) > pack_counts[ITEM_TROUT_RAW])
        pack_add(ITEM_TROUT_RAW, 1);
    else
        toast("No room in the pack; it went back in the lake.");
    // Goes up for the legend as well, on top of his own quest step above.
    quest_progress(4, 0, 1);
    if (boat) story_flags |= 1 << 4;
    sound_pickup();
    const float wy = fishing_level_at(f.bobber_x, f.bobber_z);
    particles_splash(f.bobber_x, wy, f.bobber_z, 30, 1.0f + q16(0.012) * (float)f.length);
    sound_splash_at(f.bobber_x, f.bobber_z);
    // The length is copied so that a quick new strike cannot resize the fish still held up.
    f.show_time = 3.0f;
    f.show_length = f.length;
    fishing_stop();
}

void fish_show_tick(float dt) {
    FishingState& f = fishing_state;
    // The model is asked for once; fish_tried stops a missing one from being looked up on each
    // tick.
    if (!f.fish && !f.fish_tried) {
        f.fish_tried = 1;
        Model* m = town_model("fish");
        if (m) {
            f.fish = actor_new(m);
            f.fish->visible = 0;
            f.fish->casts = 0;
            f.fish->cull = 0.0f;
        }
    }
    if (!f.fish) {
        // Without a model the time is dropped at once, so nothing is left pending.
        f.show_time = 0.0f;
        return;
    }
    if (f.show_time <= 0.0f) {
        f.fish->visible = 0;
        return;
    }
    f.show_time -= dt;
    if (f.show_time <= 0.0f) {
        f.show_time = 0.0f;
        f.fish->visible = 0;
        return;
    }
    // Comes after the countdown, so time spent on another screen still uses up the 3 s.
    if (screen_id != 1) {
        f.fish->visible = 0;
        return;
    }
    // Seconds since the landing, rising from 0 to 3.
    const float a = 3.0f - f.show_time;
    Vec3 hand;
    hiker_hand_pos(&hand);
    // Raised over the first half second: 0.19 m after 0.25 s, then held at 0.38 m.
    const float lift = q16(0.38) * std::fmin(std::fmax(a / 0.5f, 0.0f), 1.0f);
    float qy[4], qx[4], q[4];
    // Turns at 1.9 rad a second, a little under one full turn in the 3 s, while the pitch below
    // makes the fish wriggle.
    quat_axis_angle(qy, 0.0f, 1.0f, 0.0f, hiker_state.yaw + q16(1.9) * a);
    quat_axis_angle(qx, 1.0f, 0.0f, 0.0f, q16(0.25) + q16(0.22) * std::sin(11.0f * a));
    quat_mul(q, qy, qx);
    // A 34 cm fish is drawn at scale 1 and an 85 cm one at 2.5; the limits are 0.45 and 3.
    const float s = std::fmin(std::fmax((float)f.show_length / 34.0f, q16(0.45)), 3.0f);
    Mat4 m;
    mat_from_trs(&m, hand.x, hand.y + lift, hand.z, q, s, s, s);
    for (int i = 0; i < 16; ++i) f.fish->mat[i] = m.m[i];
    f.fish->x = hand.x;
    f.fish->y = hand.y + lift;
    f.fish->z = hand.z;
    f.fish->scale = s;
    f.fish->visible = 1;
    // About four drips a second, whatever the frame rate.
    if (rng_float1() < 4.0f * dt) particles_splash(hand.x, hand.y + lift, hand.z, 1, q16(0.1));
}

void fishing_tick(float dt) {
    // Runs ahead of the idle test, since landing a fish has already set the state to 0.
    fish_show_tick(dt);
    FishingState& f = fishing_state;
    if (f.state == 0) return;
    // Putting the rod away, jumping or taking any ride but the boat ends the fishing without a
    // message; bait already used is not returned.
    if (held_item.kind != ITEM_FISHING_ROD || hiker_state.jumping || (ride_mode != 0 && ride_mode != 3)) {
        fishing_stop();
        return;
    }
    // One clock serves the three active states, so each change of state has to load it afresh.
    f.timer -= dt;
    const float level = fishing_level_at(f.bobber_x, f.bobber_z);
    switch (f.state) {
    case 1:
        bobber_place(level + q16(0.02) + q16(0.03) * std::sin(2.0f * hiker_state.clock));
        if (f.timer < 0.0f) {
            f.state = 2;
            // The time allowed for the strike; fishing_use has to be called within these 1.6 s.
            f.timer = q16(1.6);
            toast("A bite! Strike!");
            particles_splash(f.bobber_x, level, f.bobber_z, 16, q16(0.8));
            sound_splash_at(f.bobber_x, f.bobber_z);
        }
        break;
    case 2:
        // Held 0.12 m under the surface as the sign of a bite.
        bobber_place(level - q16(0.12));
        if (f.timer < 0.0f) {
            toast("Too slow. It's gone.");
            fishing_stop();
        }
        break;
    case 3: {
        // Bar lengths per second: an ordinary fish takes about 1.1 s from end to end.
        float speed = q16(0.9);
        if (f.kind == 3) {
            // Quicker with each reel, from 1.3 at the start to 2.18 with four in.
            speed = q16(1.3) + q16(0.22) * (float)f.reels;
            if (f.run > 0.0f) {
                f.run -= dt;
                speed = q16(4.2);
                if (f.run <= 0.0f) {
                    f.run = 0.0f;
                    toast("He's tiring. Back on the reel.");
                }
            } else if (f.runs_left > 0) {
                // Counts only between runs, so the 4 to 8 s set below are measured from the end of
                // the current run.
                f.next_run -= dt;
                if (f.next_run <= 0.0f) {
                    f.runs_left -= 1;
                    f.run = q16(2.2);
                    f.next_run = 4.0f + 4.0f * rng_float();
                    toast("HE RUNS. Hands off the reel.");
                    sound_chime();
                }
            }
        }
        // The break skips the marker and the slack line, so on Gentle the ring alone decides an
        // ordinary fish.
        if (ring_fight()) {
            f.ring -= dt;
            if (f.ring <= 0.0f) {
                toast("It threw the hook.");
                fishing_stop();
            }
            break;
        }
        f.marker += speed * f.marker_dir * dt;
        // Set back on the end before turning, so a long step cannot leave the marker off the bar.
        if (f.marker > 1.0f) {
            f.marker = 1.0f;
            f.marker_dir = -1.0f;
        } else if (f.marker < 0.0f) {
            f.marker = 0.0f;
            f.marker_dir = 1.0f;
        }
        // The clock keeps going during runs, so waiting one out uses up some of the legend's 30 s.
        if (f.timer < 0.0f) {
            toast("The line went slack.");
            fishing_stop();
        }
        break;
    }
    default: fishing_stop(); break;
    }
}

// Cuts position and size down to whole pixels.
static void pal_box(float x, float y, float w, float h, int pal, float a) {
    overlay_rect((int)x, (int)y, (int)w, (int)h, ui_palette_r(pal), ui_palette_g(pal), ui_palette_b(pal), a);
}

void fishing_hud() {
    const FishingState& f = fishing_state;
    if (f.state < 1 || f.state > 3) return;
    const int W = ui_screen_w(), H = ui_screen_h();
    const int y0 = ui_px(130) + H / 2;
    const std::string key = use_key();
    const int fish_icon = ui_icon_index("fish");
    if (f.state == 1) {
        // The pieces are translated separately so that the bound key's name can stand between
        // them.
        const std::string t = std::string(translate("waiting for a bite...  (")) + key + " " + translate("to reel in") + ")";
        ui_text_centred(W / 2, y0, ui_px(20), t.c_str(), 4, q16(0.9));
        return;
    }
    if (f.state == 2) {
        const std::string t = std::string(translate("BITE!  press ")) + key;
        ui_text_centred(W / 2, y0, ui_px(30), t.c_str(), 12, 1.0f);
        return;
    }
    if (ring_fight()) {
        const float cx = (float)W / 2.0f, cy = (float)(y0 + ui_px(10)), r = (float)ui_px(52);
        overlay_arc(cx, cy, r, (float)ui_px(5), 0.0f, 2.0f * PI, 40, 0.0f, 0.0f, 0.0f, q16(0.55));
        // The 2 is the ring time given at the strike; change the two together or the arc no longer
        // starts full.
        const float frac = std::fmin(std::fmax(f.ring / 2.0f, 0.0f), 1.0f);
        // Changes colour when 0.7 s are left.
        const int pal = frac >= q16(0.35) ? 6 : 9;
        overlay_arc(cx, cy, r, (float)ui_px(5), -PI / 2.0f, 2.0f * PI * frac, 40, ui_palette_r(pal), ui_palette_g(pal),
                    ui_palette_b(pal), 1.0f);
        const int is = ui_px(40);
        if (fish_icon >= 0) ui_icon_pal(fish_icon, (int)cx - is / 2, (int)cy - is / 2, is, pal, 1.0f);
        const std::string t = std::string(translate("press ")) + key;
        ui_text_centred(W / 2, y0 + ui_px(10) + ui_px(52) + ui_px(12), ui_px(24), t.c_str(), 4, 1.0f);
        return;
    }
    const float bw = (float)ui_px(500), L = (float)W / 2.0f - (float)ui_px(250), y = (float)y0;
    pal_box(L - (float)ui_px(10), y - (float)ui_px(48), (float)ui_px(520), (float)ui_px(102), 13, q16(0.6));
    pal_box(L, y, bw, (float)ui_px(30), 13, q16(0.9));
    // The same half width fishing_reel tests against, so the green drawn is the green that counts.
    const float w = fishing_green_width();
    const float g0 = L + bw * (f.green - w), g1 = L + bw * (f.green + w);
    pal_box(g0, y, g1 - g0, (float)ui_px(30), 6, q16(0.85));
    pal_box(L + bw * f.marker - (float)ui_px(5), y - (float)ui_px(8), (float)ui_px(10), (float)ui_px(46), 4, 1.0f);
    if (fish_icon >= 0) ui_icon_pal(fish_icon, (int)L, (int)y - ui_px(40), ui_px(30), 8, 1.0f);
    const std::string name = std::string(translate(fish_name(f.kind))) + translate(" on the line");
    ui_text((int)L + ui_px(38), (int)y - ui_px(36), ui_px(22), name.c_str(), 4, 1.0f);
    const int n = f.reels_needed;
    for (int m = 0; m < n; ++m) {
        // Laid out back from the bar's right end: three marks start 66, 44 and 22 px before it,
        // and those already reeled in take the other colour.
        const float px = L + bw + (float)ui_px(22 * m) - (float)ui_px(22 * n);
        pal_box(px, y - (float)ui_px(30), (float)ui_px(16), (float)ui_px(10), m < f.reels ? 6 : 2, 1.0f);
    }
    if (f.run > 0.0f)
        ui_text_centred(W / 2, y0 + ui_px(30) + ui_px(14), ui_px(28), translate("HE RUNS - hands off the reel"), 7, 1.0f);
}
