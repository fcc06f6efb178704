// The runtime's event listeners.
#include "runtime/kit/events.h"

// Keeps a fixed table of callbacks and hands each its own copy of a notified value. The table is
// read live, so a callback that changes it affects later slots of the same pass.
static EventFn listeners[16];
static int32_t notify_depth = 0;

int32_t event_listen(EventFn fn) {
    for (int32_t i = 0; i < 16; ++i)
        if (!listeners[i]) {
            listeners[i] = fn;
            return i;
        }
    return -1;
}

void event_unlisten(EventFn fn) {
    for (EventFn& l : listeners)
        if (l == fn) l = nullptr;
}

void event_notify(int32_t value) {
    if (notify_depth >= 32) return;
    notify_depth += 1;
    for (int32_t i = 0; i < 16; ++i) {
        if (!listeners[i]) continue;
        int32_t v = value;
        listeners[i](&v);
    }
    notify_depth -= 1;
}
