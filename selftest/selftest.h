// The built-in self-tests.
#pragma once

void selftest_fresh_trip(const char* key);
int selftest2();
int selftest4();
int maps_selfcheck();
int videz_selfcheck();
