// Event listeners of the runtime: up to 16 callbacks, each called with a pointer to the event value.
#pragma once
#include <cstdint>

typedef void (*EventFn)(int32_t* value);

// The slot 0..15, or -1 when the table is full.
int32_t event_listen(EventFn fn);
void event_unlisten(EventFn fn);
// Calls every listener in table order; notifications nest at most 32 deep (deeper ones are skipped).
void event_notify(int32_t value);
