// The lines the early warm-up keeps in the cache folder: what is written reads back the same, and a
// line damaged anywhere is refused rather than drawn with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render3d/vk/gvk.h"

namespace {

GvkWarmEntry sample_entry() {
    GvkWarmEntry e;
    e.rank = 1;
    e.variant = "42";
    e.layout = "0:0:3:5126:32:0:0:0;2:0:2:5126:32:24:0:0;5:1:4:5121:4:0:1:1;";
    const int32_t st[14] = {1, 1, 0x0203, 1, 0x0302, 0x0303, 1, 0x0405, 1, 0, 1, -1082130432, 1065353216, 0};
    for (int i = 0; i < 14; i++) e.state[i] = st[i];
    e.ncol = 2;
    e.color_gl = 0x881A;
    e.depth_gl = 0x8CAC;
    e.samples = 4;
    e.tex = {{1, 0x8CAC, 1, 1, 0, 1, "9729/9729/33071/33071/515/0/0"},
             {0, 0x8C43, 0, 1, 1, 1, "9987/9729/10497/10497/0/1082130432/-1090519040"}};
    return e;
}

}  // namespace

TEST(VkWarm, AnEntryReadsBackAsWritten) {
    const GvkWarmEntry e = sample_entry();
    const std::string line = gvk_warm_line(e);
    GvkWarmEntry r;
    ASSERT_TRUE(gvk_warm_parse(line, &r)) << line;
    EXPECT_EQ(r.rank, e.rank);
    EXPECT_EQ(r.variant, e.variant);
    EXPECT_EQ(r.layout, e.layout);
    for (int i = 0; i < 14; i++) EXPECT_EQ(r.state[i], e.state[i]) << i;
    EXPECT_EQ(r.ncol, 2);
    EXPECT_EQ(r.color_gl, e.color_gl);
    EXPECT_EQ(r.depth_gl, e.depth_gl);
    EXPECT_EQ(r.samples, 4);
    ASSERT_EQ(r.tex.size(), 2u);
    EXPECT_EQ(r.tex[1].gl_format, 0x8C43u);
    EXPECT_EQ(r.tex[1].pot_w, 0);
    EXPECT_EQ(r.tex[1].mipped, 1);
    EXPECT_EQ(r.tex[1].sampler, e.tex[1].sampler);
    EXPECT_EQ(gvk_warm_line(r), line);

    // A draw without vertex buffers, targets of depth only and no textures.
    GvkWarmEntry bare = sample_entry();
    bare.layout = "none";
    bare.ncol = 0;
    bare.color_gl = 0;
    bare.samples = 1;
    bare.tex.clear();
    ASSERT_TRUE(gvk_warm_parse(gvk_warm_line(bare), &r));
    EXPECT_EQ(r.layout, "none");
    EXPECT_TRUE(r.tex.empty());
}

TEST(VkWarm, DamagedLinesAreRefused) {
    const std::string good = gvk_warm_line(sample_entry());
    // Each case replaces one field (tab-separated, counted from 0) of the good line.
    struct Case {
        int field;
        const char* text;
    };
    const Case cases[] = {
        {0, "-1"},                                 // a negative rank
        {0, "4096"},                               // a rank past any program
        {0, "17x"},                                // not a number
        {0, "99999999999"},                        // out of range
        {1, ""},                                   // no variant
        {2, "0:0:3:5126:32:0:0:0"},                // layout without its closing ';'
        {2, "0:0:5:5126:32:0:0:0;"},               // five components
        {2, "8:0:3:5126:32:0:0:0;"},               // slot 8
        {2, "0:0:3:5126:32:0:0:0;0:0:2:5126:32:12:0:0;"},  // one slot twice
        {2, "0:0:3:5126:65535:0:0:0;"},            // a stride reading past the stand-in buffer
        {2, "0:0:3:5126:32:0:0;"},                 // seven numbers
        {2, "0:0:3:5126:32:0:2:0;"},               // normalised 2
        {3, "1,1,515,1,770,771,1,1029,1,0,1,0,0"},  // 13 state fields
        {4, "3,34842,36012,1"},                    // three colour targets
        {4, "1,0,36012,1"},                        // a colour target without a format
        {4, "1,34842,36012,3"},                    // three samples
        {4, "1,34842,36012"},                      // three numbers
        {5, "1,36012,1,1,0,1"},                    // a texture without its sampler
        {5, "1,36012,1,1,0,8,9729/9729/33071/33071/515/0/0"},  // eight samples
        {5, "2,36012,1,1,0,1,9729/9729/33071/33071/515/0/0"},  // array 2
        {5, "1,-5,1,1,0,1,9729/9729/33071/33071/515/0/0"},     // a negative format
        {5, "1,36012,1,1,0,1,"},                   // an empty sampler
    };
    std::vector<std::string> fields;
    for (size_t at = 0;;) {
        size_t end = good.find('\t', at);
        fields.push_back(good.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    ASSERT_EQ(fields.size(), 6u);
    for (const Case& c : cases) {
        std::vector<std::string> f = fields;
        f[(size_t)c.field] = c.text;
        std::string line = f[0];
        for (size_t i = 1; i < f.size(); i++) line += "\t" + f[i];
        GvkWarmEntry r;
        EXPECT_FALSE(gvk_warm_parse(line, &r)) << "field " << c.field << ": " << c.text;
    }
    GvkWarmEntry r;
    EXPECT_FALSE(gvk_warm_parse(good + "\textra", &r));
    EXPECT_FALSE(gvk_warm_parse(good.substr(0, good.rfind('\t')), &r));
    EXPECT_FALSE(gvk_warm_parse("", &r));
    std::string many = fields[5];
    while (std::count(many.begin(), many.end(), ';') < 32) many += ";" + fields[5];
    EXPECT_FALSE(gvk_warm_parse(good.substr(0, good.rfind('\t') + 1) + many, &r));
}
