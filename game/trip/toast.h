// The toast line: the player's one-line messages, at most 4 at a time, 5 s each.
#pragma once
#include <string>

constexpr int TOAST_MAX = 4;

// Oldest first; each text is kept as it was given (English source text, translated when drawn).
struct ToastLines {
    std::string text[TOAST_MAX];
    float timer[TOAST_MAX];  // seconds left
    int count;
};
extern ToastLines toast_lines;

// Queues a line for 5 s; a fifth line pushes out the oldest.
void toast(const char* text);
// The timer step of a world step: a line leaves once its timer is below 0.
void toast_tick(float dt);
// An empty list (a new trip, a guest joining).
void toast_clear();
