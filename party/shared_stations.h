// The camp's cooking stations in a party: who works at a station, a guest's puts and takes through
// the host, and the stations' section of the world state.
#pragma once

// "pot", "flat stone", "smoker", and "work bench" for every other number.
const char* bench_station_name(int station);
// Host: a guest's station request (kind 24). Guest: the host's answer (kind 25).
void bench_on_request(int slot);
void bench_on_answer();
// The station at which the local hiker has the craft screen open, -1 none; forgotten on any other
// screen than the pack screen.
int bench_in_use_now();
