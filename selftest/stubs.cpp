// Bodies not built yet: each fails, so the suite never reads a missing test as a pass. Delete a
// line when its body gets a file of its own.
#include <cstdio>

#include "selftest/selftest.h"

