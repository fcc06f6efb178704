// Four game pads over SDL's game controllers, in fixed slots 0..3.
#include <SDL.h>

#include "platform/input.h"
#include "platform/window.h"

static bool pad_sdl_tried = false, pad_sdl_ok = false;
static SDL_GameController* pad_slot[4] = {};

int32_t pad_stick_axis(int32_t raw, int32_t right_stick) {
    int32_t dead = right_stick ? 8689 : 7849;
    int64_t m = raw < 0 ? -(int64_t)raw : raw;
    if (m <= dead) return 0;
    int64_t v = ((m - dead) * 65536) / (32767 - dead);
    if (v > 65536) v = 65536;
    return (int32_t)(raw < 0 ? -v : v);
}

int32_t pad_trigger_255(int32_t raw) {
    if (raw <= 0) return 0;
    if (raw >= 32767) return 255;
    // Rounded, so an XInput value that SDL scaled up comes back as itself.
    return (raw * 255 + 16383) / 32767;
}

static bool pad_is_open(SDL_JoystickID id) {
    for (SDL_GameController* c : pad_slot)
        if (c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return true;
    return false;
}

// Drops pads that went away and puts new ones into free slots (their player index when free).
static void pad_slots_update() {
    int open = 0;
    for (SDL_GameController*& c : pad_slot) {
        if (c && !SDL_GameControllerGetAttached(c)) {
            SDL_GameControllerClose(c);
            c = nullptr;
        }
        open += c != nullptr;
    }
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n && open < 4; i++) {
        if (!SDL_IsGameController(i) || pad_is_open(SDL_JoystickGetDeviceInstanceID(i))) continue;
        int slot = SDL_JoystickGetDevicePlayerIndex(i);
        if (slot < 0 || slot > 3 || pad_slot[slot]) {
            slot = -1;
            for (int s = 0; s < 4 && slot < 0; s++)
                if (!pad_slot[s]) slot = s;
        }
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        pad_slot[slot] = c;
        open++;
    }
}

// SDL's buttons and their bits in the pad's button set.
static const struct {
    SDL_GameControllerButton b;
    int32_t bit;
} pad_button_map[] = {
    {SDL_CONTROLLER_BUTTON_A, PAD_A},
    {SDL_CONTROLLER_BUTTON_B, PAD_B},
    {SDL_CONTROLLER_BUTTON_X, PAD_X},
    {SDL_CONTROLLER_BUTTON_Y, PAD_Y},
    {SDL_CONTROLLER_BUTTON_BACK, PAD_BACK},
    {SDL_CONTROLLER_BUTTON_START, PAD_START},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, PAD_LSTICK},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PAD_RSTICK},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_LSHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_RSHOULDER},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_RIGHT},
};

// Buttons and triggers of each slot that went down since the last poll: a press released again
// before the poll still reads as held in that poll.
static int32_t pad_tapped[4] = {};

static int pad_slot_of(SDL_JoystickID id) {
    for (int i = 0; i < 4; i++)
        if (pad_slot[i] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_slot[i])) == id) return i;
    return -1;
}

void pad_event(const SDL_Event& e) {
    if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        const int slot = pad_slot_of(e.cbutton.which);
        if (slot < 0) return;
        for (const auto& m : pad_button_map)
            if (m.b == e.cbutton.button) pad_tapped[slot] |= 1 << m.bit;
    } else if (e.type == SDL_CONTROLLERAXISMOTION) {
        const int slot = pad_slot_of(e.caxis.which);
        if (slot < 0 || pad_trigger_255(e.caxis.value) <= 30) return;
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) pad_tapped[slot] |= 1 << PAD_LTRIGGER;
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) pad_tapped[slot] |= 1 << PAD_RTRIGGER;
    }
}

void pad_poll(PadState out[4]) {
    for (int i = 0; i < 4; i++) {
        out[i].connected = 0;
        out[i].buttons = 0;
        for (int32_t& a : out[i].axes) a = 0;
    }
    if (!pad_sdl_tried) {
        pad_sdl_tried = true;
        pad_sdl_ok = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    if (!pad_sdl_ok) return;
    // New pads are opened first, so the update gives them their state in this same poll.
    pad_slots_update();
    SDL_GameControllerUpdate();
    for (int i = 0; i < 4; i++) {
        SDL_GameController* c = pad_slot[i];
        if (!c) {
            pad_tapped[i] = 0;
            continue;
        }
        PadState& p = out[i];
        p.connected = 1;
        for (const auto& m : pad_button_map)
            if (SDL_GameControllerGetButton(c, m.b)) p.buttons |= 1 << m.bit;
        p.buttons |= pad_tapped[i];
        pad_tapped[i] = 0;
        if (pad_trigger_255(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT)) > 30)
            p.buttons |= 1 << PAD_LTRIGGER;
        if (pad_trigger_255(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) > 30)
            p.buttons |= 1 << PAD_RTRIGGER;
        // SDL's stick y already grows downward, as the snapshot wants it.
        p.axes[0] = pad_stick_axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX), 0);
        p.axes[1] = pad_stick_axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY), 0);
        p.axes[2] = pad_stick_axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX), 1);
        p.axes[3] = pad_stick_axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY), 1);
    }
}
