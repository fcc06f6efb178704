// Test 68: the scattered trees, small stones and boulders of the current map stand on the ground,
// none with its base more than 2 cm above the lowest ground under its footprint.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render3d/models/forest.h"
#include "render3d/models/rocks.h"
#include "render3d/models/scatter.h"
#include "render3d/scene/terrain_height.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

// Checks scattered models for gaps below them. Layers are walked with a fixed stride, each sampled
// instance's base height is compared with the lowest ground under it, and the counts are summed
// per kind into a tally. The sample count rounds up because the walk starts at index 0: 100
// instances at stride 37 give (100 + 36) / 37 = 3, namely 0, 37 and 74. Null layers and strides
// below 1 count as nothing.
int selftest_layer_samples(const Layer* layer, int stride) {
    if (!layer || stride < 1 || layer->count <= 0) return 0;
    return (layer->count + stride - 1) / stride;
}

int selftest_boulder_check(const Layer* layer, float factor, int stride) {
    if (!layer || stride < 1) return 0;
    // An instance takes 8 floats, so the smaller of the two counts keeps the loop inside the
    // buffer.
    const int n = std::min(layer->count, (int)(layer->inst.size() / 8));
    int hanging = 0;
    for (int i = 0; i < n; i += stride) {
        const float* in = &layer->inst[(size_t)i * 8];
        const float x = in[0], y = in[1], z = in[2], reach = in[3] * factor;
        float ground = terrain_height_bilinear(x, z);
        // The lowest of the centre and four points a quarter turn apart is kept, so on a slope the
        // downhill side decides.
        for (int q = 0; q < 4; ++q) {
            const float a = (float)q * 1.57079633f;
            ground = std::min(ground, terrain_height_bilinear(x + sinf(a) * reach, z + cosf(a) * reach));
        }
        if (ground + 0.02f < y) ++hanging;
    }
    return hanging;
}

namespace {

struct KindTally {
    int sampled = 0, hanging = 0;
};

KindTally tally(const std::vector<Layer*>& layers, float factor, int stride) {
    KindTally t;
    for (const Layer* l : layers) {
        t.sampled += selftest_layer_samples(l, stride);
        t.hanging += selftest_boulder_check(l, factor, stride);
    }
    return t;
}

}  // namespace

int selftest68() {
    const KindTally trees = tally(tree_layers, 0.45f, 37);
    const KindTally stones = tally(stone_layers, 0.9f, 29);
    const KindTally boulders = tally(boulder_layers, 0.8f, 7);
    selftest_say("selftest68: of " + selftest_str(trees.sampled) + " trees " + selftest_str(trees.hanging) + " hang in the air, of " +
                 selftest_str(stones.sampled) + " stones " + selftest_str(stones.hanging) + ", of " + selftest_str(boulders.sampled) +
                 " boulders " + selftest_str(boulders.hanging));
    // Too few trees or stones fails the test instead of passing it on an almost bare map; boulders
    // may be absent.
    if (trees.sampled > 99 && stones.sampled > 99) return !trees.hanging && !stones.hanging && !boulders.hanging;
    selftest_say("selftest68: there is nothing here to check");
    return 0;
}
