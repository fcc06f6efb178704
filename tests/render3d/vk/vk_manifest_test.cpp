#include <gtest/gtest.h>

#include <string>

#include "render3d/vk/gvk.h"

TEST(VkManifest, Grammar) {
    const std::string text =
        "# comment line\n"
        "x\n"
        "B - vert - 99\n"  // before any P: skipped
        "P 1 terrain.vert terrain.frag\n"
        "B - vert - 256\n"
        "U - vert u_view 0 mat4 1 64\n"
        "U - frag u_sun 16 vec3 1 16\n"
        "T - u_height 2\n"
        "I - a_pos 0 vec3\n"
        "P 2 terrain.vert terrain.frag #define DEM;#define SMOOTH;\n"
        "B - frag - 80\n"
        "P 3 short\n"                  // three fields: skipped, variant 2 stays current
        "T - u_grass 4\n"
        "U - vert  u_shift 8 float 1 16\n"  // a double space shifts the fields
        "T - u_cr 5\r\n"
        "I - a_cr 3 vec3\r\n"
        "P 4 a.vert a.frag \n"
        "P 5 terrain.vert terrain.frag\n"
        "I - a_short\n"                // too few fields
        "Z - what 1 2\n";
    EXPECT_EQ(gvk_manifest_parse(text), 4);
    const GpuVariant* v1 = gvk_variant_find("terrain.vert", "terrain.frag", "");
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1->id, "1");  // the first of two equal lines
    EXPECT_EQ(v1->vblock, 256);
    EXPECT_EQ(v1->fblock, -1);
    EXPECT_EQ(gvk_variant_uniform(*v1, 0, "u_view"), 0);
    EXPECT_EQ(gvk_variant_uniform(*v1, 1, "u_view"), -1);
    EXPECT_EQ(gvk_variant_uniform(*v1, 1, "u_sun"), 1);
    EXPECT_EQ(v1->u_stride[0], 64);
    EXPECT_EQ(gvk_variant_texture(*v1, "u_height"), 2);
    EXPECT_EQ(v1->i_loc, std::vector<int>{0});
    EXPECT_EQ(v1->i_type, std::vector<std::string>{"vec3"});

    const GpuVariant* v2 = gvk_variant_find("terrain.vert", "terrain.frag", "#define DEM\n#define SMOOTH\n");
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v2->id, "2");
    EXPECT_EQ(v2->vblock, -1);
    EXPECT_EQ(v2->fblock, 80);
    EXPECT_EQ(gvk_variant_texture(*v2, "u_grass"), 4);
    EXPECT_EQ(gvk_variant_texture(*v2, "u_cr"), 5);  // the "\r" stays in the last field
    ASSERT_EQ(v2->i_type.size(), 1u);
    EXPECT_EQ(v2->i_type[0], "vec3\r");
    ASSERT_EQ(v2->t_name.size(), 2u);
    EXPECT_EQ(v2->t_name[1], "u_cr");
    EXPECT_EQ(v2->t_bind[1], 5);
    ASSERT_EQ(v2->u_name.size(), 1u);
    EXPECT_EQ(v2->u_name[0], "");  // the empty field is the name
    EXPECT_EQ(v2->u_stage[0], 0);
    EXPECT_EQ(v2->u_type[0], "8");

    // A trailing space gives the same empty defines as four fields.
    const GpuVariant* v4 = gvk_variant_find_raw("a.vert", "a.frag", "");
    ASSERT_NE(v4, nullptr);
    EXPECT_EQ(v4->id, "4");
    EXPECT_EQ(gvk_variant_find("a.vert", "a.frag", " "), nullptr);
    EXPECT_EQ(gvk_variant_find("nope.vert", "a.frag", ""), nullptr);

    // Every read starts afresh; a missing file gives none.
    EXPECT_EQ(gvk_manifest_read("/nonexistent/manifest.txt"), 0);
    EXPECT_TRUE(gvk_variants.empty());
    EXPECT_EQ(gvk_variant_find("terrain.vert", "terrain.frag", ""), nullptr);
}
