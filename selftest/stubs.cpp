// Bodies not built yet: each fails, so the suite never reads a missing test as a pass. Delete a
// line when its body gets a file of its own.
#include <cstdio>

#include "selftest/selftest.h"

int selftest22() { return 0; }
int selftest23() { return 0; }
int selftest39() { return 0; }
int selftest40() { return 0; }
int selftest41() { return 0; }
int selftest42() { return 0; }
int selftest44() { return 0; }
int selftest45() { return 0; }
int selftest48() { return 0; }
int selftest55() { printf("SELFTEST55 FAILED\n"); return 0; }  // this test prints its own line
int selftest56() { return 0; }
int selftest59() { return 0; }
int selftest60() { return 0; }
int selftest64() { return 0; }
int selftest65() { return 0; }
int selftest73() { return 0; }
