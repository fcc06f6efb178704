// The world fingerprint: one number over the map, the ground round the camp, the trees, the camp and
// dock points and the contested gatherables, so that host and guest know they stand in one valley.
#pragma once
#include <cstdint>

uint32_t fnv1a_step(uint32_t h, uint32_t v);
uint32_t world_fingerprint();
void world_fingerprint_log();
