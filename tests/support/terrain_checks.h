// Checks of the terrain's state shared by the terrain and world tests.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_height.h"
#include "render3d/scene/terrain_params.h"

namespace tvtest {

// The top level of the min-max pyramid bounds a sample of the height field: the pyramid is the
// field's own. Call as ASSERT_NO_FATAL_FAILURE(tvtest::expect_pyramid_bounds_field()).
inline void expect_pyramid_bounds_field() {
    ASSERT_NE(height_field, nullptr);
    ASSERT_EQ(cdlod_minmax[0][8].size(), 1u);
    float lo = 1e9f, hi = -1e9f;
    for (size_t k = 0; k < (size_t)TERRAIN_N * TERRAIN_N; k += 4099) {
        lo = std::min(lo, height_field[k]);
        hi = std::max(hi, height_field[k]);
    }
    EXPECT_LE(cdlod_minmax[0][8][0], lo);
    EXPECT_GE(cdlod_minmax[1][8][0], hi);
}

}  // namespace tvtest
