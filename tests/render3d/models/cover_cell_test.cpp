// The ground-cover cell generator: repeatable cells, one class a patch, and no cover on water, high
// ground, the corridors or the camp.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "cover_fixture.h"
#include "render3d/models/placement.h"

namespace {

// The 11 m patch a placed instance belongs to, through the same warp the generator applies.
std::pair<int, int> patch_of(const float* p) {
    // The second axis reads the noise 71 m further along x, so the two offsets differ. Rounding is
    // by floorf because a plain cast goes toward zero: warped -5 and 5 would both give patch 0,
    // where floorf gives -1 and 0.
    const float wx = p[0] + 9 * noise_fbm(p[0], p[2], 3277), wz = p[2] + 9 * noise_fbm(p[0] + 71, p[2], 3277);
    return {(int)floorf(wx / 11), (int)floorf(wz / 11)};
}

TEST(CoverCell, SameCellSameInstancesWhateverCameBefore) {
    CoverGround ground([](float x, float z) { return 100 + 0.02f * x + 0.01f * z; });
    // A cell can come out empty, so this looks along x for the first one that grows something in
    // both bands; if none of the 40 does, the assertion below stops the test.
    int cx = 0;
    while (cx < 40 && (cover_cell(4, cx, -2, 0).empty() || cover_cell(4, cx, -2, 1).empty())) cx++;
    const std::vector<float> a = cover_cell(4, cx, -2, 0);
    ASSERT_FALSE(a.empty());
    // Another kind and another band are generated in between, so any state carried from call to
    // call would change the repeated cell.
    cover_cell(21, 7, 7, 2);
    cover_cell(4, cx, -2, 1);
    EXPECT_EQ(cover_cell(4, cx, -2, 0), a);
    // Another band draws other points over the same patches.
    const std::vector<float> b = cover_cell(4, cx, -2, 1);
    EXPECT_NE(b, a);
    std::set<std::pair<int, int>> pa, pb;
    for (size_t i = 0; i < a.size(); i += 8) pa.insert(patch_of(&a[i]));
    for (size_t i = 0; i < b.size(); i += 8) pb.insert(patch_of(&b[i]));
    // Patch indices are already in warped space, so they are scaled back without warping again;
    // the added 5 lands near the middle of the 11 m patch, clear of its edges.
    for (const auto& p : pb) EXPECT_EQ(cover_patch_class(p.first * 11.0f + 5, p.second * 11.0f + 5), 12);
    // Kinds that are not ground cover grow nothing.
    for (int kind : {0, 5, 19, 32}) EXPECT_TRUE(cover_cell(kind, cx, -2, 0).empty()) << kind;
}

TEST(CoverCell, EveryPatchGrowsOneKindOnly) {
    CoverGround ground([](float, float) { return 100.0f; });
    // Slots 0 to 11 hold the patches of kinds 20 to 31, and slot 12 those of kind 4.
    std::set<std::pair<int, int>> taken[13];
    int placed = 0;
    for (int k = 0; k < 13; k++) {
        const int kind = k == 12 ? 4 : 20 + k;
        for (int cz = -3; cz < 3; cz++)
            for (int cx = -3; cx < 3; cx++) {
                const std::vector<float> v = cover_cell(kind, cx, cz, 0);
                // An instance is eight floats, so every eighth index starts a new one.
                for (size_t i = 0; i < v.size(); i += 8) taken[k].insert(patch_of(&v[i]));
                placed += (int)v.size() / 8;
            }
        EXPECT_FALSE(taken[k].empty()) << "kind " << kind;
    }
    for (int a = 0; a < 13; a++)
        for (int b = a + 1; b < 13; b++)
            for (const auto& p : taken[a]) EXPECT_EQ(taken[b].count(p), 0u) << a << " and " << b << " share a patch";
    EXPECT_GT(placed, 1000);
}

TEST(CoverCell, InstancesSitOnDryOpenGroundAwayFromTheCamp) {
    struct Case {
        const char* what;
        float (*height)(float, float);
        float ring_x, ring_z;  // camp ring; NAN for none
    };
    // The slopes cross the height limits checked below: the shore reaches 1.4 m at x = 14, the
    // summit 600 m at x = 100. The camp case is flat, so height excludes nothing there.
    const Case cases[] = {
        {"shore", [](float x, float) { return 0.1f * x; }, NAN, NAN},
        {"summit", [](float x, float) { return 500 + x; }, NAN, NAN},
        {"camp", [](float, float) { return 100.0f; }, 40, 40},
    };
    for (const Case& c : cases) {
        CoverGround ground(c.height);
        if (!std::isnan(c.ring_x)) {
            camp_ring.has_camp = 1;
            camp_ring.x = c.ring_x;
            camp_ring.z = c.ring_z;
        }
        int n = 0, near_camp = 0;
        for (int kind = 20; kind <= 31; kind++)
            for (int cz = -2; cz < 3; cz++)
                for (int cx = -2; cx < 5; cx++) {
                    const std::vector<float> v = cover_cell(kind, cx, cz, 0);
                    for (size_t i = 0; i < v.size(); i += 8) {
                        const float* p = &v[i];
                        const float h = terrain_height_bilinear(p[0], p[2]);
                        n++;
                        // Instances are sunk 3 cm into the ground.
                        EXPECT_NEAR(p[1], h - 0.03f, 1e-4f) << c.what;
                        EXPECT_GE(h, 1.4f - 1e-4f) << c.what;
                        EXPECT_LE(h, 600.0f) << c.what;
                        EXPECT_GE(corridor_distance(p[0], p[2]), 0.8f) << c.what;
                        EXPECT_TRUE(p[3] >= 1.0f && p[3] < 1.6f) << p[3];
                        EXPECT_TRUE(p[7] >= 0.6f && p[7] < 1.0f) << p[7];
                        EXPECT_TRUE(p[6] >= 0.0f && p[6] < 1.0f) << p[6];
                        // The pair lies on the unit circle, as the cosine and sine of one angle
                        // do.
                        EXPECT_NEAR(p[4] * p[4] + p[5] * p[5], 1.0f, 1e-5f);
                        if (camp_ring.has_camp) {
                            const float d = hypotf(p[0] - c.ring_x, p[2] - c.ring_z);
                            EXPECT_GE(d, 10.0f) << c.what;
                            if (d < 13) near_camp++;
                        }
                    }
                }
        // The checks above run only per instance, so a case that grew nothing would otherwise
        // pass.
        EXPECT_GT(n, 0) << c.what;
        if (camp_ring.has_camp) {
            EXPECT_GT(near_camp, 0) << "the chance fades in between 10 and 13 m";
        }
    }
}

}  // namespace
