// The set-ups the world and ledger self-tests begin with. They print nothing and look at no result.
#pragma once

// The main story selected and rebuilt as the running arc; the trip is not touched.
void selftest_main_story();
// The play screen with hiker control, game input and the mouse mode of play; no new trip.
void selftest_enter_play();
// The spawn placement: the hiker put at the camp's spawn spot, facing its yaw.
void selftest_spawn_place();
struct Animal;
// The first live mule deer of the animal list, or null.
Animal* selftest_first_deer();
// Lets game hours pass one game minute a world step, the hiker kept fit and a lit fire fed.
void selftest_pass_hours(float hours);
// home.json and home.bak.json deleted (as files, else as empty folders) and the home state cleared.
void selftest_clean_home();
// Test 13: a fresh trip, the tree grid, and the aim probe's verdict.
int selftest_aim_wrapper();
