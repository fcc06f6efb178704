/*
 * Draws the other party members from the player table. Each frame remote_hikers_update makes sure
 * a slot's figure wears the right look, eases it toward the last reported position, picks an
 * action, poses and places it, then sets its flame and held tool from the figure's new place. The
 * torch light and the name plates read what that update left behind, so they follow the drawn
 * figures and not the raw reports. All of it shares remote_hikers, whose Person objects are made
 * once and kept, while actors come and go with the map.
 */
#include "party/remote_hikers.h"

#include <cmath>
#include <string>

#include "game/camp/pitches.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/hud/hud.h"
#include "game/hud/sound_cues.h"
#include "game/items/hand_tools.h"
#include "game/items/items.h"
#include "game/life/people.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/party_sync.h"
#include "render3d/models/actor.h"
#include "render3d/models/quat.h"
#include "render3d/models/skin.h"
#include "render3d/scene/font.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/overlay.h"
#include "ui/lang.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "party/handshake.h"

RemoteHikers remote_hikers = {};

static const float FIGURE_SNAP = 30.0f;
static const float FIGURE_POSE_RANGE = 260.0f;
static const float TORCH_REACH = 20.0f;
static const float PLATE_RANGE = 120.0f;
static const int ROD_KIND = 11;
static const float PI_HALF_TURN = 3.14159265358979f;


void remote_figures_init() {
    RemoteHikers& r = remote_hikers;
    if (r.made) return;
    r.made = 1;
    for (int s = 0; s < PLY_SLOTS; ++s) {
        r.fig[s] = person_blank_new();
        r.key[s].clear();
        r.tool[s] = nullptr;
        r.tool_kind[s] = -1;
        r.flame[s] = nullptr;
        r.flame_tried[s] = 0;
    }
    r.flame_clock = 0.0f;
}

// Pointers are only cleared, not removed, because the actors are already gone. Joints at -1 and an
// empty key force remote_figure_look to dress and bind the figure again, and the cleared
// flame_tried lets the flame be made anew.
void remote_figures_forget() {
    RemoteHikers& r = remote_hikers;
    if (!r.made) return;
    for (int s = 0; s < PLY_SLOTS; ++s) {
        Person* f = r.fig[s];
        f->actor = nullptr;
        f->sk = nullptr;
        for (int& j : f->jt) j = -1;
        f->active = false;
        r.key[s].clear();
        r.tool[s] = nullptr;
        r.tool_kind[s] = -1;
        r.flame[s] = nullptr;
        r.flame_tried[s] = 0;
    }
}

std::string look_key(const Player& p) {
    if (!p.has_look) return "none";
    std::string k;
    // The commas keep values apart: 1 then 12 gives "1,12," and 11 then 2 gives "11,2,".
    for (int v : p.look) k += std::to_string(v) + ",";
    return k;
}

// Hides without removing: the actor and its key stay, so a member who returns with the same look
// needs no new dressing.
void remote_figure_hide(int slot) {
    RemoteHikers& r = remote_hikers;
    if (!r.made || slot < 0 || slot >= PLY_SLOTS) return;
    Person* f = r.fig[slot];
    if (f->actor) f->actor->visible = 0;
    if (r.flame[slot]) r.flame[slot]->visible = 0;
    if (r.tool[slot]) r.tool[slot]->visible = 0;
    f->active = false;
}

bool remote_figure_look(int slot, const Player& p) {
    RemoteHikers& r = remote_hikers;
    Person* f = r.fig[slot];
    const std::string key = look_key(p);
    // The usual path each frame: an unchanged look leaves the figure where the smoothing put it.
    if (f->actor && key == r.key[slot]) return true;
    Look look;
    if (p.has_look) {
        looks_init();
        const int* v = p.look;
        look = Look{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
    } else {
        // Without a look the seed comes from the pid alone, so one member does not change clothes
        // from call to call.
        look = look_random(p.pid * 7919);
    }
    Actor* old = f->actor;
    Actor* a = look_actor(f->actor, look);
    if (!a) return false;
    f->actor = a;
    // look_actor may hand back the same actor with another skin, so the skin is compared too;
    // stale joint indices would pose the wrong skeleton.
    if (a != old || f->jt[0] < 0 || f->sk != a->skin) {
        f->sk = a->skin;
        person_rig_bind(f);
    }
    f->body = look.body;
    f->seed = (float)(p.pid * 3);
    r.key[slot] = key;
    // A newly dressed figure starts at the reported place instead of sliding in from wherever it
    // stood before.
    f->x = p.x;
    f->y = p.y;
    f->z = p.z;
    f->yaw = p.yaw;
    return true;
}

// Lays the figure down by tipping the hips about 86 degrees (-1.5 rad) and lowering them by 0.8.
// It must run after person_pose, whose joint angles it replaces, and ends with its own skin update
// so the new angles take effect. A figure with no bound joint is left alone.
void remote_down_pose(Person* f) {
    if (!f->sk) return;
    bool bound = false;
    for (int j : f->jt) bound = bound || j >= 0;
    if (!bound) return;
    person_joint_set(f, PJ_HIPS, -1.5f, 0.0f, 0.0f);
    if (f->jt[PJ_HIPS] >= 0) skin_set_joint_offset(f->sk, f->jt[PJ_HIPS], 0.0f, -0.8f, -0.3f);
    person_joint_set(f, PJ_THIGH_L, 0.0f, 0.15f, 0.0f);
    person_joint_set(f, PJ_THIGH_R, 0.0f, -0.15f, 0.0f);
    person_joint_set(f, PJ_SHIN_L, -0.2f, 0.0f, 0.0f);
    person_joint_set(f, PJ_SHIN_R, -0.1f, 0.0f, 0.0f);
    person_joint_set(f, PJ_UPPER_ARM_L, 0.2f, 0.0f, -1.1f);
    person_joint_set(f, PJ_UPPER_ARM_R, 0.2f, 0.0f, 1.1f);
    person_joint_set(f, PJ_FOREARM_L, 0.3f, 0.0f, 0.0f);
    person_joint_set(f, PJ_FOREARM_R, 0.3f, 0.0f, 0.0f);
    skin_pose_update(f->sk);
}

void remote_torch_flame(int slot, Person* f, float dt) {
    RemoteHikers& r = remote_hikers;
    if (!r.flame_tried[slot]) {
        // Set before the lookup, so a missing flame model is asked for once per map and not every
        // frame.
        r.flame_tried[slot] = 1;
        if (Model* m = camp_model("flame")) {
            Actor* a = actor_new(m);
            a->cutout = 1;
            a->emissive = 1.8f;
            a->casts = 0;
            a->visible = 0;
            r.flame[slot] = a;
        }
    }
    Actor* a = r.flame[slot];
    if (!a) return;
    if (!ply_torch(slot) || ply_down(slot)) {
        a->visible = 0;
        return;
    }
    a->visible = 1;
    r.flame_clock += dt;
    const float t = r.flame_clock;
    // The slot shifts the sine, so several torches flicker out of step; the scale stays between
    // 0.27 and 0.37.
    a->scale = 0.32f + 0.05f * std::sin((t + (float)slot) * 27.0f);
    // Cosine and minus sine of the yaw put the flame to one side of the body: at yaw 0 it sits
    // 0.32 along +x.
    actor_place(a, f->x + std::cos(f->yaw) * 0.32f, f->y + 1.45f, f->z - std::sin(f->yaw) * 0.32f, t * 0.9f);
}

static Actor* tool_actor_new(Model* m) {
    Actor* a = actor_new(m);
    a->casts = 0;
    return a;
}

void remote_held_tool(int slot, Person* f) {
    RemoteHikers& r = remote_hikers;
    // A reference into the table, so assigning a new actor below stores it for the slot.
    Actor*& a = r.tool[slot];
    const int hand = ply_hand(slot);
    if (hand < 0 || ply_down(slot) || ply_ride(slot) != 0 || ply_still(slot) == 2) {
        if (a) a->visible = 0;
        return;
    }
    if (!a) {
        Model* m = held_tool_model(hand);
        if (!m) return;
        a = tool_actor_new(m);
        r.tool_kind[slot] = hand;
    } else if (r.tool_kind[slot] != hand) {
        Model* m = held_tool_model(hand);
        if (!m) {
            // The old actor and its tool_kind are kept, so going back to the former item just
            // shows it again.
            a->visible = 0;
            return;
        }
        actor_remove(a);
        a = tool_actor_new(m);
        r.tool_kind[slot] = hand;
    }
    const float tilt = hand == ROD_KIND ? -0.9f : 0.3f;
    float q[4];
    quat_from_euler(q, tilt, f->yaw, 0.0f);
    const float x = f->x + std::cos(f->yaw) * 0.3f, y = f->y + 0.95f, z = f->z - std::sin(f->yaw) * 0.3f;
    Mat4 m;
    mat_from_trs(&m, x, y, z, q, 1.0f, 1.0f, 1.0f);
    // The matrix is filled by hand because the tool is tilted as well as turned; the position
    // fields are set to match it.
    for (int i = 0; i < 16; ++i) a->mat[i] = m.m[i];
    a->x = x;
    a->y = y;
    a->z = z;
    a->yaw = f->yaw;
    a->visible = 1;
}

void remote_hikers_update(float dt) {
    RemoteHikers& r = remote_hikers;
    if (!net_in_session()) {
        if (r.made)
            for (int s = 1; s < PLY_SLOTS; ++s)
                if (r.fig[s]->active) remote_figure_hide(s);
        return;
    }
    remote_figures_init();
    // Share of the remaining gap closed this frame: 0.16 at dt 0.016. The cap at 1 keeps a frame
    // longer than 0.1 s from overshooting the target.
    const float b = std::fmin(1.0f, 10.0f * dt);
    for (int s = 1; s < PLY_SLOTS; ++s) {
        Person* f = r.fig[s];
        // A position of exactly 0, 0 counts as none, so no figure is shown standing at the map's
        // origin.
        if (!ply_on(s) || ply_sleeping(s) || (ply_x(s) == 0.0f && ply_z(s) == 0.0f)) {
            if (f->active) remote_figure_hide(s);
            continue;
        }
        if (!remote_figure_look(s, *ply_table[(size_t)s])) continue;
        f->active = true;
        f->actor->visible = 1;
        const float px = ply_x(s), py = ply_y(s), pz = ply_z(s);
        // A gap over 30 is treated as a jump and taken at once, not glided across the map.
        if (std::hypot(px - f->x, pz - f->z) > FIGURE_SNAP) {
            f->x = px;
            f->y = py;
            f->z = pz;
        }
        const float ox = f->x, oz = f->z;
        f->x += (px - f->x) * b;
        f->y += (py - f->y) * b;
        f->z += (pz - f->z) * b;
        // The difference is wrapped before scaling, so a turn from 3.1 to -3.1 goes the short way
        // of about 0.08 and not back through 6.2.
        f->yaw += angle_wrap(ply_yaw(s) - f->yaw) * b;
        f->speed = ply_speed(s);
        f->stalk = false;
        if (ply_still(s) == 2 || ply_ride(s) != 0) {
            f->act = 6;
        } else if (f->speed > 0.2f) {
            f->act = 0;
            const int half = (int)(f->phase / PI_HALF_TURN);
            // The stride follows the distance the drawn figure moved, not the reported speed. A
            // footstep sounds each time the phase passes a multiple of pi, so about every 1.2
            // units (pi / 2.6).
            f->phase += 2.6f * std::hypot(f->x - ox, f->z - oz);
            if ((int)(f->phase / PI_HALF_TURN) != half) sound_footstep_at(f->x, f->z);
        } else {
            f->act = 1;
        }
        // Beyond this range the skeleton keeps its last pose, but the figure is still moved.
        if (std::hypot(f->x - hiker_state.x, f->z - hiker_state.z) < FIGURE_POSE_RANGE) {
            person_pose(f);
            if (ply_down(s)) remote_down_pose(f);
        }
        actor_place(f->actor, f->x, f->y, f->z, f->yaw);
        remote_torch_flame(s, f, dt);
        remote_held_tool(s, f);
    }
}

// Lends the hand light to the nearest visible remote flame within 20 units of the local hiker. The
// own light goes first, and false tells the caller that no light was set.
bool remote_torch_light() {
    const RemoteHikers& r = remote_hikers;
    if (held_item.light_on || !r.made || !net_in_session()) return false;
    const Actor* best = nullptr;
    float best_d = TORCH_REACH;
    for (int s = 1; s < PLY_SLOTS; ++s) {
        const Actor* a = r.flame[s];
        if (!a || !a->visible) continue;
        const float d = std::hypot(a->x - hiker_state.x, a->z - hiker_state.z);
        if (d < best_d) {
            best_d = d;
            best = a;
        }
    }
    if (!best) return false;
    // Flickers between 0.7 and 1.1, so the red part runs from 4.2 to 6.6.
    const float k = 0.9f + 0.2f * std::sin(r.flame_clock * 21.0f);
    hand_light_set(best->x, best->y + 0.15f, best->z, 0.0f, 0.0f, 1.0f, -2.0f, 12.0f, 6.0f * k, 3.0f * k, 0.9f * k);
    return true;
}

void party_tags_draw() {
    const RemoteHikers& r = remote_hikers;
    if (!r.made || !net_in_session()) return;
    camp_tent_colours_init();
    for (int s = 1; s < PLY_SLOTS; ++s) {
        const Person* f = r.fig[s];
        if (!f->active || !ply_on(s)) continue;
        const float d = std::hypot(f->x - hiker_state.x, f->z - hiker_state.z);
        if (d > PLATE_RANGE) continue;
        const int down = ply_down(s);
        // Plate height above the feet: low over a lying member, middling over a seated or riding
        // one, highest over one on foot.
        const float up = down ? 0.75f : f->act == 6 ? 1.35f : 2.05f;
        if (!world_to_screen(f->x, f->y + up, f->z)) continue;
        const int X = (int)hud_projected.x, Y = (int)hud_projected.y;
        // Full strength up to 30 units, 0.3 at 100 and 0.1 at the 120 limit, so plates fade before
        // they are cut.
        const float a = std::fmin(1.0f, std::fmax(0.0f, 1.3f - d / 100.0f));
        const int A = ui_px(16), F = ui_px(12);
        const std::string label = std::string(ply_name(s)) + (down ? " - down" : "");
        const char* text = translate(label.c_str());
        const int G = text_width(A, text);
        // The 22 covers 7 before the swatch, 7 between swatch and text, and 8 after the text.
        const int W = ui_px(22) + F + G;
        const int Lx = X - W / 2;
        ui_theme_button(Lx, Y - ui_px(4), W, A + ui_px(8), 13, a * 0.7f);
        const float* c = tent_colours[tent_colour_clamp(ply_tent(s))].swatch;
        overlay_rect(Lx + ui_px(7), Y + ui_px(2), F, F, c[0], c[1], c[2], a);
        const int pal = down ? 7 : 4;
        text_draw(Lx + F + ui_px(14), Y, A, text, ui_palette_r(pal), ui_palette_g(pal), ui_palette_b(pal), a);
    }
}
