#include "party/dispatch.h"

// No handler is built yet: every message is dropped.
void net_dispatch(int, int, int) {}
