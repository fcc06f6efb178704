// The overlay reads the output state the tonemap reads: the paper white and whether HDR10 is on.
#include <gtest/gtest.h>

#include "render3d/scene/overlay.h"
#include "render3d/scene/post.h"
#include "render3d/vk/gvk_output.h"

TEST(OverlayOutput, PaperWhiteAndFormatFollowTheOutput) {
    const float paper = gvk_hdr_paper_white, peak = gvk_hdr_peak, black = gvk_hdr_black;
    for (float p : {80.0f, 200.0f, 350.0f, 1000.0f}) {
        gvk_hdr_set(2000.0f, p, 0.0f);
        EXPECT_FLOAT_EQ(overlay_paper_white(), p);
        EXPECT_FLOAT_EQ(overlay_paper_white(), gvk_hdr_paper_white);
    }
    // Without HDR10 output both write the 8-bit format.
    EXPECT_EQ(gvk_hdr_active(), false);
    EXPECT_EQ(post_output_format(), gvk_backbuffer_format());
    gvk_hdr_set(peak, paper, black);
}
