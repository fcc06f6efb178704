#include "services/restart_test.h"

// No restart test yet.
void restart_test_tick(int) {}
