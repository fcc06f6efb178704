// The game's numbered actions and their key bindings.
//
// Codes: 0 nothing (secondary slots only); 1..255 a key of the input layer's code space, coded by
// its place on the keyboard; 200, 201 and 202 are always the left, right and middle mouse button.
#pragma once
#include <string>

enum : int {
    ACT_FORWARD = 0,
    ACT_BACK = 1,
    ACT_LEFT = 2,
    ACT_RIGHT = 3,
    ACT_JUMP = 4,
    ACT_RUN = 5,
    ACT_USE = 6,
    ACT_SIT = 7,
    ACT_SNEAK = 8,
    ACT_TOOL_WHEEL = 9,
    ACT_PACK = 10,
    ACT_MAP = 11,
    ACT_JOURNAL = 12,
    ACT_LIGHT = 13,
    ACT_RADIO = 14,
    ACT_PHOTO = 15,
    ACT_TRACKING = 16,
    ACT_MARK_MAP = 17,
    ACT_MOUSE_CAPTURE = 18,
    ACT_OBJECTIVES = 19,
    ACT_GEAR = 20,
    ACT_PACK_UP = 21,
    ACT_TALK = 22,
    ACT_PARTY_MARK = 23,
    ACT_VOTE_YES = 24,
    ACT_VOTE_NO = 25,
    ACT_FIRST_PERSON = 26,
    ACT_GLASS = 27,
    ACT_TIP_CARD = 28,
    ACTION_COUNT = 29,
};

enum : int { KEY_CODE_MOUSE_LEFT = 200, KEY_CODE_MOUSE_RIGHT = 201, KEY_CODE_MOUSE_MIDDLE = 202 };

// The two binding tables, indexed by action number; made by keys_default on first use.
struct KeyBindings {
    int made;
    int primary[ACTION_COUNT];    // 1..255, never 0
    int secondary[ACTION_COUNT];  // 0, a key code or a mouse code
};
extern KeyBindings key_bindings;

// Mouse buttons held at this frame's sample and at the previous one (bit 0 left, 1 right, 2 middle).
struct ActionMouseSets {
    int now, before;
};
extern ActionMouseSets action_mouse_sets;

// Both tables back to the defaults.
void keys_default();
int key_default_primary(int n);
int key_default_secondary(int n);
int key_is_mouse(int code);
// The English row label of action n ("" beyond the last).
const char* action_name(int n);

// Once a frame, before any action is asked.
void action_mouse_sample();
// Mouse button bit (0 left, 1 right, 2 middle) went down between the last two samples.
int action_mouse_pressed(int bit);
int key_code_down(int code);
int key_code_pressed(int code);

// Whether action n is held, or went down this frame.
int action_down(int n);
int action_pressed(int n);

// A primary key already held by another action swaps with n's old one.
void key_rebind_primary(int n, int code);
// A secondary code is taken away from every other action first; 0 clears the slot.
void key_rebind_secondary(int n, int code);

std::string key_name(int code);
// The key hint shown for action n; the text stays valid until the next call for the same n.
const char* binding_text(int n);
// Forward, Left, Back and Right run together ("WASD" with the defaults on a US layout).
std::string move_keys_text();
