/*
 * Turns the player's input into movement of the one shared hiker state. hiker_input gathers keys,
 * pad and mouse and hands them to hiker_move, which turns the hiker, works out a speed and then
 * moves by swimming, jumping or walking. Walking into deep water passes the hiker to the swim
 * code, and swim_update hands back to walking in the shallows. The position has to be final before
 * the pose, the actor and the orbit camera are updated, so hiker_step_end closes both the riding
 * path and the path on foot.
 */
#include "game/hiker/movement.h"

#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/world_things.h"
#include "game/hiker/cameras.h"
#include "game/hiker/hiker.h"
#include "game/hiker/pose.h"
#include "game/hiker/use_dispatch.h"
#include "game/hud/sound_cues.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/items/radial.h"
#include "game/life/valley.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/shore_field.h"
#include "game/trip/toast.h"
#include "platform/input.h"
#include "render3d/models/actor.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"
#include "ui/bindings.h"
#include "ui/settings.h"

// Counts as a held sneak key in hiker_input until a run press clears it.
int pad_sneak_toggle = 0;
// Set when the air ran out, cleared once the breath is full again: one gasp for each emptied breath.
static int breath_spent = 0;

// Yaw 0 faces -z throughout, so the facing is (-sin yaw, -cos yaw) and a heading comes from atan2
// of the negated x and z.
static const float mv_pi = 3.14159265358979f;
static const float mv_two_pi = 2.0f * mv_pi;
// A swimmer's feet below the water line, and how far below the level the ground ahead lies where
// walking turns into swimming.
static const float swim_line_drop = 19661.0f / 65536.0f;
// 1.35 m. swim_update ends swimming below 1.15 m, and this gap of 0.2 m keeps a hiker at the edge
// from flipping between the two states.
static const float swim_in_depth = 88474.0f / 65536.0f;
static const float pitch_min = -55.0f * mv_pi / 180.0f, pitch_max = 35.0f * mv_pi / 180.0f;


static float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Turns the hiker toward a heading by at most rate x dt.
static void turn_toward(float heading, float rate, float dt) {
    HikerState& h = hiker_state;
    // Wrapping the difference first keeps the turn from going the long way round where the angle
    // wraps. At rate 6 and dt 0.02 the yaw changes by at most 0.12 rad.
    h.yaw += clampf(angle_wrap(heading - h.yaw), -rate * dt, rate * dt);
}

// Later sources win: a stick pushed past its dead zone replaces the keys, and a walk script
// replaces both for forward, run and jump. Without control the inputs stay zero, yet the step is
// still made, so timers, pose and camera go on.
int hiker_input(float dt) {
    HikerState& h = hiker_state;
    float strafe = 0.0f, forward = 0.0f, look_dx = 0.0f, look_dy = 0.0f;
    int run = 0, jump = 0;
    if (h.control) {
        forward = (float)((action_down(ACT_FORWARD) ? 1 : 0) - (action_down(ACT_BACK) ? 1 : 0));
        strafe = (float)((action_down(ACT_RIGHT) ? 1 : 0) - (action_down(ACT_LEFT) ? 1 : 0));
        if (settings_run_toggle) {
            if (action_pressed(ACT_RUN)) h.run_latch = !h.run_latch;
            run = h.run_latch;
        } else {
            run = action_down(ACT_RUN) ? 1 : 0;
        }
        // In the water this is the dive key and counts while held; on land only a fresh press
        // counts, so holding it does not repeat the jump.
        jump = (h.swimming ? action_down(ACT_JUMP) : action_pressed(ACT_JUMP)) ? 1 : 0;
        h.sneaking = action_down(ACT_SNEAK) || pad_sneak_toggle ? 1 : 0;
        input_init();
        const PadState& pad = input_state.pads[0];
        if (pad.connected) {
            // The axes are fixed point with 65536 as 1.0. Readings within 0.15 of the centre are
            // dropped so that a resting stick does not override the keys.
            float lx = (float)pad.axes[0] / 65536.0f, ly = (float)pad.axes[1] / 65536.0f;
            float rx = (float)pad.axes[2] / 65536.0f, ry = (float)pad.axes[3] / 65536.0f;
            if (std::fabs(lx) > 0.15f) strafe = lx;
            if (std::fabs(ly) > 0.15f) forward = -ly;
            if (pad.buttons >> PAD_LTRIGGER & 1) run = 1;
            int a_now = pad.buttons >> PAD_A & 1, a_before = pad.buttons_before >> PAD_A & 1;
            if ((a_now && !a_before) || (a_now && h.swimming)) jump = 1;
            if (!radial_state.open) {
                // A stick gives a turning rate, hence the dt: 2.5 rad/s at full tilt. The mouse
                // below adds its own share to this.
                if (std::fabs(rx) > 0.15f) look_dx = rx * (-2.5f * dt);
                if (std::fabs(ry) > 0.15f) look_dy = ry * (-1.5f * dt);
            }
        }
        // Running beats sneaking. The pad toggle has to go too, or the next step would set
        // sneaking again.
        if (run && h.sneaking) {
            h.sneaking = 0;
            pad_sneak_toggle = 0;
        }
        h.mouse_look = mouse_button(0);
        if ((h.mouse_look || settings_look_always) && !radial_state.open) {
            // Mouse travel is a distance rather than a rate, so dt plays no part. At a sensitivity
            // of 1, 100 counts turn the camera by about 0.35 rad.
            float k = -229.0f / 65536.0f * settings_sens;
            look_dx += (float)mouse_dx() * k;
            float d = (float)mouse_dy() * k;
            if (settings_invert) d = -d;
            look_dy += d;
        }
        int notches = mouse_wheel();
        if (notches != 0 && !radial_state.open) h.cam_dist = clampf(h.cam_dist - (float)notches * 0.35f, 1.8f, 9.0f);
    }
    // The sign gives the direction, a size of 2 or more runs, and exactly 3 also jumps. Strafing
    // and looking keep the values read above.
    if (h.walk_script != 0) {
        forward = h.walk_script < 0 ? -1.0f : 1.0f;
        run = h.walk_script >= 2 || h.walk_script <= -2;
        jump = h.walk_script == 3;
    }
    return hiker_move(strafe, forward, run, jump, look_dx, look_dy, dt);
}

int hiker_step_too_steep(float k, float fx, float fz) {
    const HikerState& h = hiker_state;
    if (k - h.y > HK_STEP) return 1;
    // A rise of 0.6 x the gear's walk speed over 0.6 m means that the steepest slope allowed
    // equals that speed: a value of 1.0 would allow 45 degrees.
    if (hiker_ground_height(h.x + 0.6f * fx, h.z + 0.6f * fz) - h.y > 0.6f * gear_walk_speed()) return 1;
    return 0;
}

// Starts a swim at x, z with full breath and everything from walking, sitting or jumping cleared.
// A call while already swimming changes nothing, so it cannot refill the breath. The result is 0
// either way.
int water_enter(float x, float z) {
    HikerState& h = hiker_state;
    if (h.swimming) return 0;
    h.swimming = 1;
    h.diving = 0;
    h.dive_depth = 0.0f;
    // Seconds of air; an effect sum of 0.2 gives 54. swim_update computes its capacity with the
    // same formula, and the two must stay equal.
    h.breath = 45.0f * (1.0f + effect_sum(7));
    breath_spent = 0;
    h.swim_effort = h.swim_float = 0.0f;
    h.jumping = 0;
    h.vy = 0.0f;
    h.sitting = 0;
    h.x = x;
    h.z = z;
    // Read again for the new spot, because hiker_move took the level at the old one and the height
    // below depends on it.
    h.water_here = water_level_at(x, z);
    h.y = h.water_here - swim_line_drop;
    const int k = held_item.kind;
    if (k == 11 || k == 15 || k == 17 || k == 18) {
        toast((std::string("You stow the ") + held_item_name() + " before you swim.").c_str());
        hold_item(-1);
    }
    fishing_stop();
    sound_splash_at(x, z);
    toast("Cold. Properly cold.");
    return 0;
}

// Puts the swimmer back on the ground at the present x and z. The speed is capped at 1 so that a
// fast stroke does not carry on as a run.
void water_leave() {
    HikerState& h = hiker_state;
    if (!h.swimming) return;
    h.swimming = h.diving = 0;
    h.dive_depth = 0.0f;
    h.y = hiker_ground_height(h.x, h.z);
    if (h.speed > 1.0f) h.speed = 1.0f;
    effect_add(1, -10.0f, 10.0f, 0, "Wet through");
    toast("Out, and dripping.");
}

// The dot product of the facing and the unit vector away from the island's centre, with negative
// values cut to 0. Straight out gives 1, 60 degrees off gives 0.5, and sideways or homeward gives
// 0. Within 1 m of the centre the direction means little, so the result is 0.
float swim_current_factor() {
    const MapDef* m = map_current;
    if (!m) return 0.0f;
    const HikerState& h = hiker_state;
    float dx = h.x - m->isle_cx, dz = h.z - m->isle_cz;
    float len = std::sqrt(dx * dx + dz * dz);
    if (len < 1.0f) return 0.0f;
    return clampf(-std::sin(h.yaw) * dx / len - std::cos(h.yaw) * dz / len, 0.0f, 1.0f);
}

// Expects hiker_move to have set yaw, speed and water_here for this step. Depth and breath come
// first, then the current's pull on the speed, then the move, and last the test for leaving the
// water.
void swim_update(float u, float v, int dive, float dt) {
    HikerState& h = hiker_state;
    if (std::fabs(u) + std::fabs(v) < 0.05f) {
        h.swim_effort = 0.0f;
        h.swim_float = std::fmin(1.0f, h.swim_float + dt / 1.5f);
    } else {
        h.swim_effort = std::fmin(1.0f, h.swim_effort + dt / 1.5f);
        h.swim_float = 0.0f;
    }
    float depth = std::fmax(water_depth_at(h.x, h.z), 0.0f);
    // Keeps the diver 0.4 m off the bed and no deeper than 6 m: water 3 m deep allows 2.6 m, water
    // 10 m deep allows 6 m.
    float limit = std::fmin(6.0f, std::fmax(depth - 0.4f, 0.0f));
    if (dive && limit > 0.2f) {
        h.diving = 1;
        h.dive_depth = std::fmin(h.dive_depth + 1.2f * dt, limit);
    } else {
        h.dive_depth = std::fmax(h.dive_depth - 1.6f * dt, 0.0f);
        if (h.dive_depth < 0.05f) h.diving = 0;
    }
    const float capacity = 45.0f * (1.0f + effect_sum(7));
    // Air is used below 0.55 m and comes back above it at 12 per second, so an empty breath of 45
    // refills in 3.75 s.
    if (h.dive_depth > 0.55f) {
        h.breath -= dt;
        if (h.breath < 0.0f) {
            h.breath = 0.0f;
            h.diving = 0;
            // This outpaces the 1.2 m/s descent, so the hiker rises by 1.8 m/s even with the dive
            // key held.
            h.dive_depth = std::fmax(h.dive_depth - 3.0f * dt, 0.0f);
            needs.energy = std::fmax(needs.energy - 20.0f * dt, 0.0f);
            // Said when the air runs out, not on every step spent surfacing.
            if (!breath_spent) toast("Out of air. You break the surface gasping.");
            breath_spent = 1;
        }
    } else {
        h.breath = std::fmin(h.breath + 12.0f * dt, capacity);
        if (h.breath >= capacity) breath_spent = 0;
    }
    const float reach = mapdef_swim_limit();
    float b = shore_current_factor(h.x, h.z, reach);
    if (b > 0.0f) {
        // Where b is 1, swimming straight out stops dead, while swimming along the shore or back
        // loses nothing.
        h.speed *= 1.0f - b * swim_current_factor();
        if (b > 0.55f && h.current_notice < 0.0f) {
            h.current_notice = 12.0f;
            toast("The current out here is stronger than you are. Turn back.");
        }
    }
    h.current_notice -= dt;
    float e = h.speed * dt;
    if (e > 0.0f) {
        float fx = -std::sin(h.yaw), fz = -std::cos(h.yaw);
        // The wanted spot goes in with a radius of 0.35 m and the body's span from the feet up;
        // the spot to take is read from collider_out. The distance moved is measured from that
        // result, so a wall shortens it.
        collider_overlap(h.x + fx * e, h.z + fz * e, 0.35f, h.y, h.y + 1.8f);
        float px = collider_out[0], pz = collider_out[1];
        h.moved = std::sqrt((px - h.x) * (px - h.x) + (pz - h.z) * (pz - h.z));
        h.x = px;
        h.z = pz;
    }
    h.y = h.water_here - swim_line_drop + 0.04f * std::sin(3.8f * h.clock) - h.dive_depth;
    if (water_depth_at(h.x, h.z) < 1.15f && h.dive_depth < 0.2f) water_leave();
}

// Negative on dry land, where the ground lies above the water level.
float water_depth_at(float x, float z) { return water_level_at(x, z) - terrain_height(x, z); }

int phase_crossed(float old_phase, float new_phase, float b) {
    if (new_phase < old_phase) return b < old_phase || new_phase < b;
    // The old end is left out and the new end counted, so a phase that stops exactly on b counts
    // now and not again on the next step.
    return old_phase < b && b <= new_phase;
}

static void camera_look(float look_dx, float look_dy) {
    HikerState& h = hiker_state;
    h.cam_yaw += look_dx;
    h.cam_pitch = clampf(h.cam_pitch + look_dy, pitch_min, pitch_max);
}

static int hiker_step_end(float dt) {
    HikerState& h = hiker_state;
    hiker_pose();
    if (h.actor) actor_place(h.actor, h.x, h.y, h.z, h.yaw);
    return camera_orbit_update(dt);
}

// Riding takes an early way out through vehicle_drive. Otherwise the input is turned into a world
// direction, then into yaw and speed, and one of three branches moves the hiker: swimming, in the
// air or on foot. Gait, blends and camera follow from the result.
int hiker_move(float strafe, float forward, int run, int jump, float look_dx, float look_dy, float dt) {
    HikerState& h = hiker_state;
    int run_ok = run && can_run;
    h.moved = 0.0f;
    h.clock += dt;
    h.water_here = water_level_at(h.x, h.z);
    hiker_sit_update(dt);

    if (ride_mode != 0) {
        vehicle_drive(strafe, forward, run_ok, dt);
        camera_look(look_dx, look_dy);
        // Without look input the camera drifts behind the vehicle, closing 3 percent of the gap at
        // dt 0.02. The cap at 1 stops a long step from swinging it past.
        if (look_dx == 0.0f && !settings_look_always)
            h.cam_yaw += angle_wrap(h.yaw - h.cam_yaw) * std::fmin(1.0f, 1.5f * dt);
        return hiker_step_end(dt);
    }

    if (fishing_state.state != 0 && (std::fabs(strafe) > 0.3f || std::fabs(forward) > 0.3f)) fishing_stop();
    int run_eff = h.sneaking ? 0 : run_ok;
    if (h.sitting) {
        // A jump press both stands the hiker up and still counts as a jump below. Weaker input is
        // zeroed so that a sitter does not creep.
        if (std::fabs(strafe) > 0.3f || std::fabs(forward) > 0.3f || jump) {
            h.sitting = 0;
        } else {
            strafe = forward = 0.0f;
            jump = 0;
        }
    }

    const float cy = std::cos(h.cam_yaw), sy = std::sin(h.cam_yaw);
    // Turns camera-relative input into world x and z. With the camera at yaw 0, forward 1 gives u
    // = 0 and v = -1, which is heading 0.
    float u = -sy * forward + cy * strafe;
    float v = -cy * forward - sy * strafe;
    float w = std::sqrt(u * u + v * v);
    // Forward and strafe together have length 1.41 and are cut to 1, so diagonals are no faster.
    // Shorter pad leans keep their length and walk slower.
    if (w > 1.0f) {
        u /= w;
        v /= w;
        w = 1.0f;
    }
    const int moving = w > 0.05f;

    float target = 0.0f;
    if (moving && !h.jumping) {
        float c = angle_wrap(std::atan2(-u, -v) - h.yaw);
        float e = (10.0f - 5.0f * h.run_blend) * dt;
        h.yaw += clampf(c, -e, e);
        // Slows the hiker while the wanted heading is far off: 1 when aligned, about 0.23 at 90
        // degrees, 0 when turning right round.
        float y = clampf((std::cos(c) + 0.3f) / 1.3f, 0.0f, 1.0f);
        float s = (run_eff ? h.run_speed : h.walk_speed) * gear_stride_factor() * needs_speed_factor();
        s *= sense_walk_factor();
        if (h.sneaking) s = 1.3f;
        target = w * s * y;
    } else if (!h.jumping && hold_use.thing) {
        const Thing* t = hold_use.thing;
        turn_toward(std::atan2(-(t->x - h.x), -(t->z - h.z)), 6.0f, dt);
    }
    if (h.swimming) {
        // Replaces the walking target, so the gear and needs factors do not count here. Sneaking
        // still rules out the faster stroke.
        target = w * (run_eff ? 2.4f : 1.5f);
        if (w > 0.05f) turn_toward(std::atan2(-u, -v), 4.0f, dt);
    }
    if (!h.jumping) {
        // Changes of speed in m/s per second: 4.5 in water, 9 speeding up and 12 slowing down on
        // land. In the air the speed is left alone until landing.
        float rate = h.swimming ? 4.5f : (h.speed < target ? 9.0f : 12.0f);
        h.speed += clampf(target - h.speed, -rate * dt, rate * dt);
    }

    float fx = -std::sin(h.yaw), fz = -std::cos(h.yaw);
    float dist = 0.0f;
    if (h.swimming) {
        swim_update(u, v, jump, dt);
        dist = h.speed * dt;
    } else if (h.jumping) {
        // With the take-off speed of 5, this gravity gives a peak of about 0.9 m after 0.36 s on
        // level ground.
        h.vy -= 14.0f * dt;
        h.vx += u * 4.0f * dt;
        h.vz += v * 4.0f * dt;
        collider_overlap(h.x + h.vx * dt, h.z + h.vz * dt, 0.35f, h.y, h.y + 1.8f);
        float px = collider_out[0], pz = collider_out[1];
        h.y += h.vy * dt;
        float k = hiker_standing_height(px, pz, h.y);
        h.x = px;
        h.z = pz;
        // Landing needs a downward speed; without that test, rising ground at take-off would end
        // the jump at once. The walking speed is then taken from the flight.
        if (h.y < k && h.vy < 0.0f) {
            h.y = k;
            h.jumping = 0;
            h.land_timer = 0.22f;
            h.speed = std::sqrt(h.vx * h.vx + h.vz * h.vz);
        }
        dist = h.speed * dt * 0.4f;
    } else {
        dist = h.speed * dt;
        if (dist > 0.0f) {
            collider_overlap(h.x + fx * dist, h.z + fz * dist, 0.35f, h.y, h.y + 1.8f);
            float px = collider_out[0], pz = collider_out[1];
            float k = hiker_standing_height(px, pz, h.y);
            if (hiker_step_too_steep(k, fx, fz)) {
                h.blocked_timer = 1.2f;
                h.speed = 0.0f;
                dist = 0.0f;
            } else if (k < water_level_at(px, pz) - swim_in_depth) {
                // water_enter places the hiker itself, so x, y and z are not set here.
                water_enter(px, pz);
            } else {
                h.moved = std::sqrt((px - h.x) * (px - h.x) + (pz - h.z) * (pz - h.z));
                h.x = px;
                h.z = pz;
                h.y = k;
            }
        } else {
            h.y = hiker_ground_height(h.x, h.z);
        }
        // A jump pressed on the step that went into deep water is dropped: a swimmer never leaves the water.
        if (jump && can_run && h.land_timer < 0.05f && !h.swimming) {
            // The landing timer starts at 0.22 s and must fall below 0.05, so about 0.17 s pass
            // between landing and the next jump. The walking speed carries over into the flight.
            h.jumping = 1;
            h.vy = 5.0f;
            h.jumped = 1;
            h.vx = fx * h.speed;
            h.vz = fz * h.speed;
        }
    }

    if (h.land_timer > 0.0f) h.land_timer -= dt;
    if (h.blocked_timer > 0.0f) h.blocked_timer -= dt;
    if (h.swimming) h.stroke = std::fmod(h.stroke + dt * (1.6f + 0.9f * h.speed), mv_two_pi);

    const float stride = 1.5f + 1.2f * h.run_blend;
    const float gait_before = h.gait;
    // The gait follows the distance covered rather than time, which keeps the feet in step with
    // the ground. At a stride of 1.5 m, 0.75 m is half a cycle.
    h.gait = std::fmod(h.gait + dist / stride * mv_two_pi, mv_two_pi);
    if (!h.jumping && !h.swimming && !h.sitting && h.speed > 0.4f &&
        (phase_crossed(gait_before, h.gait, 0.0f) || phase_crossed(gait_before, h.gait, mv_pi)))
        sound_footstep();
    h.move_blend = approach(h.move_blend, h.speed > 0.12f ? 1.0f : 0.0f, 5.0f * dt);
    // Starts at 3.6 m/s and is full at 6.4, so 5.0 aims for 0.5. The next step's turning rate and
    // stride use it.
    h.run_blend = approach(h.run_blend, clampf((h.speed - 3.6f) / 2.8f, 0.0f, 1.0f), 3.0f * dt);
    camera_look(look_dx, look_dy);
    if (look_dx == 0.0f && h.speed > 0.4f && !h.orbit_lock && !settings_look_always)
        h.cam_yaw += angle_wrap(h.yaw - h.cam_yaw) * std::fmin(1.0f, 1.1f * dt);
    return hiker_step_end(dt);
}
