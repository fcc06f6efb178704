/*
 * Runs the tool in the hiker's hand: which one is held, how much torch, flashlight and radio have
 * left, and the model, flame and light drawn at the hand. hold_item picks the tool, the toggles
 * flip flags in held_item, and tools_tick drains tool_state by game hours and clears the flags
 * when something runs out. Draining comes before drawing within a tick, so a light that dies goes
 * dark in that same tick. The radio works from the pack and keeps running whatever the hand holds.
 */
#include "game/items/hand_tools.h"
#include "game/items/viewfinder.h"

#include <cmath>
#include <cstring>

#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/items/gear.h"
#include "game/life/fishing.h"
#include "game/life/senses.h"
#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/trip/needs.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "party/party_play.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/placement.h"
#include "render3d/scene/ibl.h"

// Only hidden when the hand empties, not removed, so that taking out the same tool again can reuse
// it.
Actor* held_item_actor = nullptr;
Actor* torch_flame_actor = nullptr;
// The torch counts game minutes, 60 for a fresh one; the flashlight and the radio hold a charge
// from 0 to 100.
ToolState tool_state = {60.0f, 100.0f, 100.0f};
// The timer is in game minutes until the next message, and the count picks the message's subject
// in radio_message.
RadioState radio_state = {0.0f, 0};
// The kind held_item_actor was built for. It can differ from held_item.kind, for example while the
// hand is empty and the actor is hidden.
static int held_actor_kind = -1;

struct HeldModelCache {
    int kind[HELD_MODEL_CACHE];
    Model* model[HELD_MODEL_CACHE];
    int count;
};
static HeldModelCache held_model_cache = {};
// Set before the load is tried, so a missing flame model is not looked for again on every tick.
static int flame_made = 0;

// These numbers index pack_counts and are the same item kinds gear_buy and gear_from_pack use.
static const int ITEM_ROD = 11, ITEM_AXE = 13, ITEM_TORCH = 14, ITEM_FLASHLIGHT = 15, ITEM_BATTERY = 16,
                 ITEM_RADIO = 17, ITEM_CAMERA = 18;

void tools_init() {
    held_model_cache.count = 0;
    tool_state.flash = 100.0f;
    tool_state.radio = 100.0f;
}

// The message count is left alone, so the radio's rotation carries on from where it was.
void tools_reset() {
    held_item.kind = -1;
    held_item.light_on = 0;
    held_item.radio_on = 0;
    tool_state.flash = 100.0f;
    tool_state.radio = 100.0f;
    tool_state.torch = 60.0f;
    radio_state.timer = 0.0f;
    if (held_item_actor) held_item_actor->visible = 0;
}

// An empty name means the kind is no hand tool; is_hand_tool and held_tool_model both rely on it,
// so a new tool needs its case here.
const char* hand_tool_node(int kind) {
    switch (kind) {
    case ITEM_ROD: return "rod";
    case ITEM_AXE: return "axe";
    case ITEM_TORCH: return "torch";
    case ITEM_FLASHLIGHT: return "flashlight";
    case ITEM_RADIO: return "radio";
    case ITEM_CAMERA: return "camera";
    default: return "";
    }
}

bool is_hand_tool(int kind) { return hand_tool_node(kind)[0] != 0; }

// A failed load is not cached and will be tried again at the next call. When the cache is full the
// model is still returned, but it is loaded anew each time.
Model* held_tool_model(int kind) {
    const char* node = hand_tool_node(kind);
    if (!node[0]) return nullptr;
    HeldModelCache& c = held_model_cache;
    for (int i = 0; i < c.count; ++i)
        if (c.kind[i] == kind) return c.model[i];
    Model* m = gltf_load("assets/kit/town", "town.gltf", node);
    if (!m) return nullptr;
    if (c.count < HELD_MODEL_CACHE) {
        c.kind[c.count] = kind;
        c.model[c.count] = m;
        c.count += 1;
    }
    return m;
}

// Works as a toggle: asking for the kind already held puts it away, and a negative kind empties
// the hand. Holding 15 and calling with 15 therefore ends at -1.
void hold_item(int kind) {
    // Saved or sent kinds reach here unchecked: anything past the item table is refused.
    if (kind >= 0 && item_kind_check(kind) < 0) return;
    if (kind < 0) kind = -1;
    // Comes after the range check because the kind is used as an index here. A tool must be in the
    // pack to be held.
    if (kind >= 0 && pack_counts[kind] <= 0) return;
    const bool again = kind == held_item.kind;
    const int next = again ? -1 : kind;
    // Done while the camera still counts as held, so that it does not stay up once another tool or
    // none is in the hand.
    if (held_item.kind == ITEM_CAMERA && next != ITEM_CAMERA && camera_is_up()) camera_lower();
    held_item.kind = next;
    held_item.light_on = 0;
    if (held_item_actor) held_item_actor->visible = 0;
    if (next < 0) return;
    Model* m = held_tool_model(next);
    // A kind without a model stays held, but no actor is shown for it.
    if (!m) return;
    // The actor is rebuilt only for a different kind, and the old one is removed before its
    // pointer is overwritten.
    if (!held_item_actor || held_actor_kind != next) {
        if (held_item_actor) actor_remove(held_item_actor);
        held_item_actor = actor_new(m);
        held_item_actor->casts = 0;
        held_actor_kind = next;
    }
    held_item_actor->visible = 1;
    held_item_actor->cull = 0.0f;
    if (next == ITEM_CAMERA) {
        camera_raise();
        return;
    }
    // When the last torch burns out its time stays at 0, so a torch picked up later starts with a
    // full 60 minutes here.
    if (next == ITEM_TORCH && tool_state.torch <= 0.0f) tool_state.torch = 60.0f;
}

const char* held_item_name() { return held_item.kind < 0 ? "empty hands" : item_name(held_item.kind); }

// Lighting needs at least 1 unit left, while tools_tick drains down to 0, so a light already on
// can use up the last unit but not be lit again with it.
void light_toggle() {
    const int k = held_item.kind;
    if (k == ITEM_FLASHLIGHT) {
        if (tool_state.flash < 1.0f) {
            toast("The flashlight's battery is dead. Put a battery in from the pack.");
            return;
        }
        held_item.light_on = !held_item.light_on;
        return;
    }
    if (k != ITEM_TORCH) {
        toast("Hold a torch or the flashlight to use a light.");
        return;
    }
    if (tool_state.torch < 1.0f) {
        toast("The torch has burned out.");
        return;
    }
    held_item.light_on = !held_item.light_on;
    if (held_item.light_on) {
        Vec3 hand;
        hiker_hand_pos(&hand);
        particles_sparks(hand.x, hand.y + q16(0.45), hand.z, 18);
    }
}

void radio_toggle() {
    if (pack_counts[ITEM_RADIO] <= 0) {
        toast("You have no radio.");
        return;
    }
    if (tool_state.radio < 1.0f) {
        toast("The radio's battery is dead.");
        return;
    }
    if (held_item.radio_on) {
        held_item.radio_on = 0;
        toast("Radio off.");
        return;
    }
    held_item.radio_on = 1;
    toast("Ranger radio on.");
    // The first message follows after 2 game minutes; later ones are 75 apart.
    radio_state.timer = 2.0f;
}

// The battery goes to whichever carried device has less charge: 30 in the flashlight against 80 in
// the radio fills the flashlight, while equal charges fill the radio. Returns 1 only when a
// battery was used.
int battery_insert() {
    if (pack_counts[ITEM_BATTERY] <= 0) return 0;
    pack_take(ITEM_BATTERY, 1);
    const bool flash = pack_counts[ITEM_FLASHLIGHT] > 0, radio = pack_counts[ITEM_RADIO] > 0;
    if (flash && (!radio || tool_state.flash < tool_state.radio)) {
        tool_state.flash = 100.0f;
        toast("Fresh battery in the flashlight.");
        return 1;
    }
    if (radio) {
        tool_state.radio = 100.0f;
        toast("Fresh battery in the radio.");
        return 1;
    }
    // The battery was taken before looking for a device, so with none carried it goes back, within
    // the pack's limit.
    if (pack_counts[ITEM_BATTERY] < carry_capacity(ITEM_BATTERY)) pack_counts[ITEM_BATTERY] += 1;
    toast("Nothing to put a battery in.");
    return 0;
}

// Line 4 offers the overdue hiker while that side job can still be taken.
static bool overdue_hiker_offered() { return side_job_available(4); }

void radio_message() {
    const int ev = valley_event.cur;
    // The random number is drawn only while an event from 0 to 4 is current. One result in three
    // announces it and returns before the count rises, so the rotation below loses no turn.
    if (ev >= 0 && ev <= 4 && rng_next(0) % 3 == 0) {
        toast((std::string("Radio: ") + valley_event_announcement(ev)).c_str());
        return;
    }
    radio_state.count += 1;
    std::string line;
    // The count has already gone up, so the first message is case 1 and every fifth one lands in
    // default, the weather.
    switch (radio_state.count % 5) {
    case 1: {
        const std::string w = radio_wildlife_line();
        line = w.empty() ? "Radio: quiet on the trails today." : "Radio: " + w;
        break;
    }
    case 2: line = "Radio: the ranger station buys wildlife photographs. Legendary sightings pay well."; break;
    case 3: line = std::string("Radio: ") + quest_radio_reminder(); break;
    case 4:
        if (overdue_hiker_offered()) line = "Radio: a hiker is overdue on the ridge. Ada is asking for help at the board.";
        else line = "Radio: " + story_open_step_label() + " - that's the ledger's next line.";
        break;
    default:
        line = std::string("Radio: ") + weather_forecast_text() + ".";
        if (weather_state.next == 0) line += std::string(" Tonight: ") + moon_phase_name() + ".";
        break;
    }
    toast(line.c_str());
}

// Steps through the HUD's quick slots from the held tool and takes the slot through the HUD.
void hand_item_cycle(int direction) {
    hud_quick_slots_build();
    const int n = hud_quick_slot_count;
    if (n == 0) return;
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (hud_quick_slots[i] == held_item.kind) at = i;
    const int step = direction > 0 ? 1 : -1;
    // If the held kind is in no slot, stepping forward starts at the first slot and stepping back
    // at the last. With 4 slots, going forward from slot 3 gives 4, which wraps to 0.
    int target = at >= 0 ? at + step : (step < 0 ? n - 1 : 0);
    if (target < 0) target = n - 1;
    if (target >= n) target = 0;
    hud_quick_slot_select(target);
}

// The held model: at the hand, turned by the hiker's yaw and tilted about its own x axis.
static void held_model_place(const Vec3& hand) {
    Actor* a = held_item_actor;
    const float tilt = held_item.kind == ITEM_ROD ? -q16(0.9) : q16(0.3);
    Mat4 r, x, m;
    mat4_rotate_y(&r, hiker_state.yaw);
    mat4_rotate_x(&x, tilt);
    // The tilt is applied first and the yaw second, so the tool leans along the hiker's facing.
    // The hand's position is then written straight into the matrix's translation.
    mat4_mul(&m, &r, &x);
    m.m[12] = hand.x;
    m.m[13] = hand.y;
    m.m[14] = hand.z;
    std::memcpy(a->mat, m.m, sizeof m.m);
    a->x = hand.x;
    a->y = hand.y;
    a->z = hand.z;
    a->yaw = hiker_state.yaw;
}

static void flame_make() {
    flame_made = 1;
    Model* m = gltf_load("assets/kit/camp", "camp.gltf", "flame");
    if (!m) return;
    Actor* f = actor_new(m);
    f->cutout = 1;
    f->emissive = q16(1.8);
    f->casts = 0;
    f->visible = 0;
    torch_flame_actor = f;
}

// There is one hand light, given to the first that claims it: the torch, the flashlight, then
// remote_torch_light. If none does, it is set to no colour far below the ground, so the last light
// does not linger.
static void hand_light_update(const Vec3& hand, float t) {
    const bool lit = held_item.light_on && held_item_actor;
    if (lit && held_item.kind == ITEM_TORCH) {
        // Flicker: the strength swings by 0.2 either side of 0.9 and scales all three colours
        // alike, so the hue stays the same.
        const float k = q16(0.9) + q16(0.2) * std::sin(21.0f * t);
        hand_light_set(hand.x, hand.y + q16(0.55), hand.z, 0.0f, 0.0f, 1.0f, -2.0f, 12.0f, 6.0f * k, 3.0f * k,
                       q16(0.9) * k);
        return;
    }
    if (lit && held_item.kind == ITEM_FLASHLIGHT) {
        const float s = gear_tiers[8] >= 3 ? 9.0f : 14.0f;
        // The beam follows the camera's view, not the hiker's yaw.
        const Vec3& f = camera_state.forward;
        hand_light_set(hand.x, hand.y + q16(0.2), hand.z, f.x, f.y, f.z, gear_beam_cone(), 30.0f, s, q16(0.93) * s,
                       q16(0.8) * s);
        return;
    }
    if (remote_torch_light()) return;
    hand_light_set(0.0f, -1000.0f, 0.0f, 0.0f, 0.0f, 1.0f, -2.0f, 12.0f, 0.0f, 0.0f, 0.0f);
}

void tools_tick(float hours) {
    ToolState& s = tool_state;
    // 1. The torch burns while lit in the hand.
    if (held_item.light_on && held_item.kind == ITEM_TORCH) {
        s.torch -= 60.0f * hours;
        if (s.torch <= 0.0f) {
            s.torch = 0.0f;
            held_item.light_on = 0;
            // The burnt torch leaves the pack. If others remain, the next one is in the hand with
            // 60 minutes but unlit; otherwise the hand is emptied.
            if (pack_counts[ITEM_TORCH] > 0) pack_take(ITEM_TORCH, 1);
            toast("The torch burned out.");
            if (pack_counts[ITEM_TORCH] <= 0) hold_item(-1);
            else s.torch = 60.0f;
        }
    }
    // 2. The flashlight drains its battery.
    if (held_item.light_on && held_item.kind == ITEM_FLASHLIGHT) {
        s.flash -= hours * gear_battery_drain();
        if (s.flash <= 0.0f) {
            s.flash = 0.0f;
            held_item.light_on = 0;
            toast("The flashlight died.");
        }
    }
    // 3. The radio.
    if (held_item.radio_on) {
        // A full charge of 100 lasts 20 game hours.
        s.radio -= 5.0f * hours;
        if (s.radio <= 0.0f) {
            s.radio = 0.0f;
            held_item.radio_on = 0;
            toast("The radio's battery died.");
        }
        radio_state.timer -= 60.0f * hours;
        if (radio_state.timer <= 0.0f) {
            // The timer is set, not added to, so a long tick yields a single message: 3 hours take
            // off 180 minutes but send one.
            radio_state.timer = 75.0f;
            radio_message();
        }
    }
    // 4..6. The model, the flame and the light follow the hand.
    Vec3 hand;
    hiker_hand_pos(&hand);
    const float t = hiker_state.clock;
    if (held_item_actor && held_item_actor->visible) held_model_place(hand);
    fishing_line_update();
    if (!flame_made) flame_make();
    // The pointer stays null if the flame model could not be loaded; the torch then still gives
    // light, only without a visible flame.
    if (Actor* f = torch_flame_actor) {
        f->visible = held_item.light_on && held_item.kind == ITEM_TORCH;
        if (f->visible) {
            f->scale = q16(0.32) + q16(0.05) * std::sin(27.0f * t);
            actor_place(f, hand.x, hand.y + q16(0.42), hand.z, q16(0.9) * t);
        }
    }
    hand_light_update(hand, t);
}

// Saves the charges only, not which tool is held or whether a light or the radio is on.
void tools_to_json(Val& obj) {
    json_object_set(obj, "flash", json_from_float(tool_state.flash));
    json_object_set(obj, "radio", json_from_float(tool_state.radio));
    json_object_set(obj, "torch", json_from_float(tool_state.torch));
}

// The finite test comes first because a NaN would pass both comparisons. Negative and non-finite
// values become 0 and large ones the limit: for a limit of 100, -3 gives 0 and 250 gives 100.
static float clamp_read(const Val& obj, const char* key, float def, float hi) {
    float v = json_get_float(obj, key, def);
    if (!std::isfinite(v) || v < 0.0f) v = 0.0f;
    return v > hi ? hi : v;
}

// The defaults are full values, so a trip that lacks these keys starts with fresh charges and a
// fresh torch.
void tools_from_json(const Val& obj) {
    tool_state.flash = clamp_read(obj, "flash", 100.0f, 100.0f);
    tool_state.radio = clamp_read(obj, "radio", 100.0f, 100.0f);
    tool_state.torch = clamp_read(obj, "torch", 60.0f, 60.0f);
}
