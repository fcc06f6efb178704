/*
 * Reduces the world to one 32-bit number made from the map id, sampled terrain heights, trees,
 * camp, dock and contested things, so machines that agree on these get the same one. Each value is
 * mixed into the result so far, so the order of the steps matters as much as the values.
 */
#include "party/fingerprint.h"

#include <cstdio>
#include <string>

#include "game/camp/camp_layout.h"
#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/life/valley.h"
#include "game/trip/maps.h"
#include "party/net.h"
#include "party/party_play.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/devswitch.h"

static const uint32_t fnv_basis = 2166136261u;

// An FNV-1a step that takes 32 bits at once instead of the usual byte; the product wraps modulo
// 2^32.
uint32_t fnv1a_step(uint32_t h, uint32_t v) { return (h ^ v) * 16777619u; }

// Cuts toward zero, so 0.7 and -0.7 both give 0.
static int fp_trunc(float v) { return (int)v; }

// Samples a grid with 180 between points that meets camp_ring at index 6: row 0 lies at -1080, row
// 11 at +900. Heights count in hundredths, so 12.346 gives 1234.
static int fp_height(int r, int c) {
    const float z = camp_ring.z + (-1080.0f + 180.0f * (float)r);
    const float x = camp_ring.x + (-1080.0f + 180.0f * (float)c);
    return fp_trunc(terrain_height(x, z) * 100.0f);
}

uint32_t world_fingerprint() {
    uint32_t h = fnv_basis;
    for (unsigned char c : map_current_id) h = fnv1a_step(h, c);
    h = fnv1a_step(h, (uint32_t)NET_TABLE_FP);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) h = fnv1a_step(h, (uint32_t)fp_height(r, c));
    const int n = tree_table.count;
    h = fnv1a_step(h, (uint32_t)n);
    for (int i = 0; i < n; ++i) {
        h = fnv1a_step(h, (uint32_t)fp_trunc(tree_table.x[(size_t)i] * 10.0f));
        h = fnv1a_step(h, (uint32_t)fp_trunc(tree_table.z[(size_t)i] * 10.0f));
    }
    h = fnv1a_step(h, (uint32_t)fp_trunc(camp_ring.x * 10.0f));
    h = fnv1a_step(h, (uint32_t)fp_trunc(camp_ring.z * 10.0f));
    h = fnv1a_step(h, (uint32_t)fp_trunc(dock_deck.x * 10.0f));
    h = fnv1a_step(h, (uint32_t)fp_trunc(dock_deck.z * 10.0f));
    // Must come before the list is read here and in the log, which does not build it.
    claim_list_build();
    h = fnv1a_step(h, (uint32_t)claim_list.size());
    for (const Thing* t : claim_list) h = fnv1a_step(h, (uint32_t)t->kind);
    if (dev_switch_set("R3D_NET_FPDEBUG")) world_fingerprint_log();
    return h;
}

void world_fingerprint_log() {
    // Kept as separate sums, so two differing logs show which part of the world disagrees.
    uint32_t H = 17, T = 17, C = 17;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) H = fnv1a_step(H, (uint32_t)fp_height(r, c));
    const int n = tree_table.count;
    for (int i = 0; i < n; ++i) {
        T = fnv1a_step(T, (uint32_t)fp_trunc(tree_table.x[(size_t)i] * 10.0f));
        T = fnv1a_step(T, (uint32_t)fp_trunc(tree_table.z[(size_t)i] * 10.0f));
    }
    for (const Thing* t : claim_list) C = fnv1a_step(C, (uint32_t)t->kind);
    printf("fp: heights %d; trees %d %d; camp %d,%d; dock %d,%d; contested %d %d; map %s\n", (int)H, n, (int)T,
           fp_trunc(camp_ring.x * 10.0f), fp_trunc(camp_ring.z * 10.0f), fp_trunc(dock_deck.x * 10.0f),
           fp_trunc(dock_deck.z * 10.0f), (int)claim_list.size(), (int)C, map_current_id.c_str());
    fflush(stdout);
}
