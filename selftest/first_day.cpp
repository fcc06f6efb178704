// Test 1, a first day: the runner's own stages, lines "selftest: ".
#include "selftest/selftest.h"

int selftest_first_day() { return 0; }
