#include "game/trip/toast.h"

// The queue comes with the world step.
void toast(const char*) {}
