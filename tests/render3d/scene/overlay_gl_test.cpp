// The overlay on a GL 4.1 context under Xvfb: runs and draws, flush triggers, scissor, the HDR10
// variant, and a screen of every shape and a line of text read back from the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "font_fixture.h"
#include "render3d/gpu/gl_counting.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/texture_gl_fixture.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "runtime/files.h"
#include "runtime/kit/png_build.h"
#include "support/tmpdir.h"

namespace {

// Texture binds on unit 0, counted beside the glcount record.
int unit_active = 0;
std::vector<GLuint> unit0_binds;
void rec_active(GLenum unit) {
    unit_active = (int)(unit - GL_TEXTURE0);
    reinterpret_cast<void (*)(GLenum)>(glcount::saved[GLF_glActiveTexture])(unit);
}
void rec_bind(GLenum target, GLuint tex) {
    if (unit_active == 0 && target == GL_TEXTURE_2D) unit0_binds.push_back(tex);
    reinterpret_cast<void (*)(GLenum, GLuint)>(glcount::saved[GLF_glBindTexture])(target, tex);
}

struct Counting {
    glcount::Scope scope;
    Counting() {
        unit0_binds.clear();
        unit_active = 0;
        gl_fn[GLF_glActiveTexture] = reinterpret_cast<void*>(&rec_active);
        gl_fn[GLF_glBindTexture] = reinterpret_cast<void*>(&rec_bind);
    }
    static int draws() { return glcount::count("glDrawArrays"); }
};

class OverlayGl : public TexGl {
protected:
    tvtest::TmpDir dir{"overlay"};
    void SetUp() override {
        TexGl::SetUp();
        // Tests run in a process each under ctest; run together, each starts from no overlay.
        overlay_ready = false;
        font_tex = 0;
        shader_state_reset();
        shader_roots_set(TV_SOURCE_DIR "/packages/kavel.render3d", "assets/polyhaven");
    }
    // A font of solid 8-pixel cells, half an em wide.
    std::string solid_font() {
        std::string d = dir / "font";
        mkdir_p(d);
        file_write_atomic(d + "/font.json", fontfix::json(95));
        file_write_atomic(d + "/font.png", pngbuild::rgba(128, 48, std::vector<uint32_t>(128 * 48, 0xFFFFFFFFu)));
        return d;
    }
    static void px(int x, int y, unsigned char out[4]) {
        glReadPixels(x, 240 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
    }
    static bool is(int x, int y, int r, int g, int b) {
        unsigned char c[4];
        px(x, y, c);
        return std::abs(c[0] - r) < 8 && std::abs(c[1] - g) < 8 && std::abs(c[2] - b) < 8;
    }
};

TEST_F(OverlayGl, InitLoadsTheFontAndBeginOpens) {
    ASSERT_EQ(overlay_init(solid_font().c_str()), 1);
    EXPECT_TRUE(overlay_ready);
    EXPECT_NE(font_tex, 0);
    EXPECT_NE(overlay_white_tex, 0);
    overlay_begin();
    EXPECT_TRUE(overlay_open);
    EXPECT_EQ(overlay_v_offset, 8.0f);
    overlay_end();
    EXPECT_FALSE(overlay_open);
}

TEST_F(OverlayGl, MissingFontLeavesShapesWorking) {
    ASSERT_EQ(overlay_init((dir / "none").c_str()), 1);
    EXPECT_EQ(font_tex, 0);
    overlay_begin();
    EXPECT_EQ(text_draw(5, 5, 20, "abc", 1, 1, 1, 1), 5);
    EXPECT_EQ(overlay_quads, 0);
    overlay_rect(0, 0, 4, 4, 1, 1, 1, 1);
    EXPECT_EQ(overlay_quads, 1);
    overlay_end();
}

TEST_F(OverlayGl, TextFillsAndLinesUnderOneScissorAreOneRun) {
    ASSERT_EQ(overlay_init(solid_font().c_str()), 1);
    overlay_begin();
    Counting c;
    overlay_scissor(10, 20, 100, 50);
    text_draw(12, 22, 16, "Hi there", 1, 1, 1, 1);
    overlay_rect(0, 0, 30, 30, 1, 0, 0, 1);
    overlay_line(0, 0, 50, 40, 3, 0, 1, 0, 1);
    text_draw_shadowed(20, 40, 16, "ok", 1, 1, 1, 1);
    overlay_disc(60, 60, 10, 12, 0, 0, 1, 1);
    overlay_flush();
    EXPECT_EQ(Counting::draws(), 1);
    const glcount::Call* s = glcount::last("glScissor");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->args, (std::vector<double>{10, 240 - 20 - 50, 100, 50}));  // x, H - y - h, w, h
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));  // off after every flush
    overlay_end();
}

TEST_F(OverlayGl, ImagesABAGiveThreeRunsAndThreeBinds) {
    ASSERT_EQ(overlay_init(solid_font().c_str()), 1);
    int a = tex_solid(255, 0, 0, 255), b = tex_solid(0, 255, 0, 255);
    overlay_begin();
    Counting c;
    overlay_image(a, 0, 0, 10, 10, 1);
    text_draw(0, 0, 10, "x", 1, 1, 1, 1);  // text keeps the run
    overlay_image(b, 10, 0, 10, 10, 1);
    overlay_image(a, 20, 0, 10, 10, 1);
    overlay_flush();
    EXPECT_EQ(Counting::draws(), 3);
    EXPECT_EQ(unit0_binds, (std::vector<GLuint>{(GLuint)a, (GLuint)b, (GLuint)a}));
    overlay_end();
}

TEST_F(OverlayGl, FullBatchAndFullRunTableFlush) {
    ASSERT_EQ(overlay_init(solid_font().c_str()), 1);
    overlay_begin();
    {
        Counting c;
        overlay_scissor(1, 2, 30, 40);
        for (int i = 0; i < 6000; i++) overlay_rect(i % 300, 0, 1, 1, 1, 1, 1, 1);
        EXPECT_EQ(Counting::draws(), 0);
        overlay_rect(0, 0, 2, 2, 1, 1, 1, 1);  // the 6001st
        ASSERT_EQ(Counting::draws(), 1);
        EXPECT_EQ(glcount::last("glDrawArrays")->args, (std::vector<double>{GL_TRIANGLES, 0, 36000}));
        EXPECT_EQ(overlay_quads, 1);
        EXPECT_EQ(overlay_scissor_rect[2], 30);  // the new batch keeps the scissor and the kind
        EXPECT_EQ(overlay_v_offset, 8.0f);
        overlay_scissor_off();
        overlay_flush();
    }
    {
        int a = tex_solid(255, 0, 0, 255), b = tex_solid(0, 0, 255, 255);
        Counting c;
        for (int i = 0; i < 513; i++) overlay_image(i % 2 ? b : a, 0, 0, 4, 4, 1);
        EXPECT_EQ(overlay_n_runs, 512);
        EXPECT_EQ(Counting::draws(), 0);
        overlay_image(b, 0, 0, 4, 4, 1);  // closing the 513th run draws everything
        EXPECT_EQ(Counting::draws(), 513);
        EXPECT_EQ(overlay_n_runs, 0);
        EXPECT_EQ(overlay_quads, 1);
        EXPECT_EQ(overlay_run_tex, b);
    }
    overlay_end();
}

// Under the overlay's blend a quad of no alpha changes nothing on screen: it is neither uploaded nor
// drawn, and a run of only such quads binds nothing. Under another blend every quad is drawn.
TEST_F(OverlayGl, QuadsOfNoAlphaAreLeftOutUnderTheOverlaysBlend) {
    ASSERT_EQ(overlay_init(solid_font().c_str()), 1);
    int a = tex_solid(0, 255, 255, 255), b = tex_solid(255, 0, 255, 255);
    struct Case {
        bool blend;
        std::vector<std::vector<double>> draws;  // glDrawArrays: mode, first vertex, vertices
        int uploaded_quads;
        int red_at_60;  // the red of the pixel under the unseen rect
    };
    const Case cases[] = {
        {true, {{GL_TRIANGLES, 0, 12}, {GL_TRIANGLES, 12, 6}}, 3, 0},
        {false, {{GL_TRIANGLES, 0, 24}, {GL_TRIANGLES, 24, 6}, {GL_TRIANGLES, 30, 6}}, 6, 255},
    };
    for (const Case& c : cases) {
        gpu_clear_color(0, 0, 0, 65536);
        gpu_clear(16384);
        overlay_begin();
        if (!c.blend) gpu_blend(0);
        Counting counting;
        overlay_image(a, 0, 0, 20, 20, 1);
        overlay_rect(50, 50, 20, 20, 1, 0, 0, 0);  // no alpha
        text_draw(100, 100, 16, "x", 1, 1, 1, 0);   // no alpha
        overlay_rect(30, 0, 10, 10, 0, 1, 0, 1);
        overlay_image(b, 200, 0, 20, 20, 0);  // a run of no alpha
        overlay_image(a, 200, 40, 20, 20, 1);
        overlay_flush();
        std::vector<std::vector<double>> draws;
        for (const glcount::Call& k : glcount::calls)
            if (k.name == "glDrawArrays") draws.push_back(k.args);
        EXPECT_EQ(draws, c.draws) << c.blend;
        const glcount::Call* up = glcount::last("glBufferData");
        ASSERT_NE(up, nullptr);
        EXPECT_EQ(up->args[1], (double)c.uploaded_quads * OVERLAY_QUAD_FLOATS * 4) << c.blend;
        EXPECT_EQ(std::count(unit0_binds.begin(), unit0_binds.end(), (GLuint)b), c.blend ? 0 : 1) << c.blend;
        unsigned char under[4];
        px(60, 60, under);
        EXPECT_EQ(under[0], c.red_at_60) << c.blend;
        EXPECT_TRUE(is(10, 10, 0, 255, 255)) << c.blend;
        EXPECT_TRUE(is(35, 5, 0, 255, 0)) << c.blend;
        EXPECT_TRUE(is(210, 50, 0, 255, 255)) << c.blend;
        overlay_end();
    }
}

// A run without glyphs or without images draws with a program that leaves that sample out; a run
// with both, or a quad whose v crosses from one kind to the next, keeps the full program. Each case
// still draws its colours.
TEST_F(OverlayGl, RunsWithoutAKindDrawWithoutItsSample) {
    ASSERT_EQ(overlay_init(solid_font().c_str()), 1);
    const int cyan = tex_solid(0, 255, 255, 255);
    struct Case {
        const char* what;
        void (*draw)(int tex);
        bool full;
    };
    const Case cases[] = {
        {"an image", [](int tex) { overlay_image(tex, 0, 0, 40, 40, 1); }, false},
        {"fills and text",
         [](int) {
             overlay_rect(0, 0, 40, 40, 0, 1, 1, 1);
             text_draw(60, 0, 16, "x", 1, 1, 1, 1);
         },
         false},
        {"an image and text",
         [](int tex) {
             overlay_image(tex, 0, 0, 40, 40, 1);
             text_draw(60, 0, 16, "x", 1, 1, 1, 1);
         },
         true},
        {"v across the kinds",
         [](int tex) {
             overlay_texture(tex);
             overlay_quad(0, 0, 40, 40, 0, 0, 1, 7, 1, 1, 1, 1);
             overlay_rect(0, 0, 40, 40, 0, 1, 1, 1);
         },
         true},
    };
    for (const Case& c : cases) {
        gpu_clear_color(0, 0, 0, 65536);
        gpu_clear(16384);
        overlay_begin();
        GLint before = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &before);
        Counting counting;
        c.draw(cyan);
        overlay_flush();
        GLint used = before;
        int draws = 0;
        for (const glcount::Call& k : glcount::calls) {
            if (k.name == "glUseProgram") used = (GLint)k.args[0];
            if (k.name != "glDrawArrays") continue;
            draws++;
            EXPECT_EQ(used == (GLint)overlay_prog, c.full) << c.what;
        }
        EXPECT_EQ(draws, 1) << c.what;
        EXPECT_TRUE(is(20, 20, 0, 255, 255)) << c.what;
        overlay_end();
    }
}

TEST_F(OverlayGl, EmptyFlushAndHdrScale) {
    ASSERT_EQ(overlay_init(solid_font().c_str()), 1);
    overlay_begin();
    Counting c;
    overlay_flush();
    EXPECT_TRUE(glcount::calls.empty());
    overlay_rect(0, 0, 2, 2, 1, 1, 1, 1);
    overlay_hdr_nits(0);
    overlay_hdr_nits(overlay_paper_white());
    overlay_hdr_reset();
    EXPECT_EQ(Counting::draws(), 0);  // the scale stayed 1.0
    overlay_hdr_nits(400);
    EXPECT_EQ(Counting::draws(), 1);
    EXPECT_FLOAT_EQ(overlay_hdr_scale, 2.0f);
    overlay_end();
}

TEST_F(OverlayGl, ShadowOffsetsAndGlyphQuads) {
    ASSERT_EQ(overlay_init(solid_font().c_str()), 1);
    overlay_begin();
    for (int size : {17, 18}) {
        overlay_quads = 0;
        text_draw_shadowed(10, 20, size, "A", 1, 1, 1, 1);
        ASSERT_EQ(overlay_quads, 2);
        float dx = overlay_verts[0] - overlay_verts[OVERLAY_QUAD_FLOATS];
        EXPECT_FLOAT_EQ(dx, size == 17 ? 1.0f : 2.0f) << size;
        EXPECT_FLOAT_EQ(overlay_verts[7], 45875.0f / 65536.0f);  // shadow alpha 0.7 a
        EXPECT_GE(overlay_verts[3], 4.0f);  // font kind
    }
    // Size 16 with an em of 8: the 8-pixel cell is 16 pixels, pen - 0.14 em, bottom 0.3 em below the baseline.
    overlay_quads = 0;
    EXPECT_EQ(text_draw(10, 20, 16, "A ", 1, 1, 1, 1), 26);
    ASSERT_EQ(overlay_quads, 1);  // the space draws nothing
    float pad = (9175.0f / 65536.0f) * 16, base = 20 + 16 * (52429.0f / 65536.0f) + (19661.0f / 65536.0f) * 16;
    EXPECT_NEAR(overlay_verts[0], 10 - pad, 1e-4);
    EXPECT_NEAR(overlay_verts[1], base - 16, 1e-4);
    EXPECT_NEAR(overlay_verts[16], 10 - pad + 16, 1e-4);  // vertex 2: (x1, y1)
    EXPECT_NEAR(overlay_verts[17], base, 1e-4);
    int g = font_glyph_index('A');
    EXPECT_NEAR(overlay_verts[2], (float)(g % 16) / 16, 1e-6);
    EXPECT_NEAR(overlay_verts[3], (float)(g / 16) / 6 + 4, 1e-6);
    overlay_end();
}

TEST_F(OverlayGl, ShapesAsQuads) {
    ASSERT_EQ(overlay_init(solid_font().c_str()), 1);
    overlay_begin();
    overlay_line(5, 5, 5, 5, 4, 1, 1, 1, 1);  // zero length: one degenerate, finite quad
    ASSERT_EQ(overlay_quads, 1);
    for (int i = 0; i < OVERLAY_QUAD_FLOATS; i++) EXPECT_TRUE(std::isfinite(overlay_verts[(size_t)i])) << i;
    overlay_disc(10, 10, 5, 0, 1, 1, 1, 1);
    overlay_arc(10, 10, 5, 1, 0, 1, -3, 1, 1, 1, 1);
    EXPECT_EQ(overlay_quads, 1);  // no segments, nothing drawn
    overlay_disc(10, 10, 5, 6, 1, 1, 1, 1);
    EXPECT_EQ(overlay_quads, 7);

    int tex = tex_solid(9, 9, 9, 255);
    overlay_quads = 0;
    overlay_nine_slice(tex, 32, 8, 100, 50, 60, 40, 10, 1, 1, 1, 1);
    ASSERT_EQ(overlay_quads, 9);
    const float* q4 = &overlay_verts[(size_t)4 * OVERLAY_QUAD_FLOATS];  // the centre cell
    EXPECT_FLOAT_EQ(q4[0], 110);
    EXPECT_FLOAT_EQ(q4[1], 60);
    EXPECT_FLOAT_EQ(q4[2], 0.25f);
    EXPECT_FLOAT_EQ(q4[3], 0.25f);  // image kind: no v offset
    EXPECT_FLOAT_EQ(q4[16], 150);
    EXPECT_FLOAT_EQ(q4[17], 80);
    EXPECT_FLOAT_EQ(q4[18], 0.75f);

    overlay_quads = 0;
    overlay_rect_outline(0, 0, 10, 8, 2, 1, 1, 1, 1);  // top, bottom, left, right
    ASSERT_EQ(overlay_quads, 4);
    const float want[4][4] = {{0, 0, 10, 2}, {0, 6, 10, 8}, {0, 0, 2, 8}, {8, 0, 10, 8}};
    for (int k = 0; k < 4; k++) {
        const float* q = &overlay_verts[(size_t)k * OVERLAY_QUAD_FLOATS];
        EXPECT_EQ((std::vector<float>{q[0], q[1], q[16], q[17]}), (std::vector<float>(want[k], want[k] + 4))) << k;
        EXPECT_GE(q[3], 8.0f);  // white kind
    }
    overlay_quads = 0;
    overlay_end();
}

// An undrawn frame lays the overlay out as a drawn one does: the same records for the hook (texts and
// shapes) and the same text ends, but no quads and no draws.
std::vector<OverlayRecord> undrawn_recs;
void undrawn_keep(const OverlayRecord& r) { undrawn_recs.push_back(r); }

TEST_F(OverlayGl, UndrawnFrameRecordsTheSameAndBuildsNoQuads) {
    ASSERT_EQ(overlay_init(solid_font().c_str()), 1);
    const int tex = tex_solid(9, 9, 9, 255);
    std::vector<int> ends;
    auto screen = [&] {
        overlay_begin();
        overlay_rect(4, 4, 30, 10, 1, 0, 0, 1);
        overlay_nine_slice(tex, 32, 8, 100, 50, 60, 40, 10, 1, 1, 1, 1);
        overlay_disc(40, 40, 6, 8, 0, 1, 0, 1);
        overlay_arc(60, 40, 8, 2, 0.0f, 2.0f, 12, 0, 0, 1, 1);
        overlay_line(0, 100, 80, 120, 3, 1, 1, 1, 1);
        ends.push_back(text_draw(10, 150, 16, "Wake at the camp", 1, 1, 1, 1));
        ends.push_back(text_draw_shadowed(10, 180, 22, "Sleep", 1, 1, 1, 1));
        text_draw_wrapped(10, 200, 12, 40, "a line that wraps twice over", 1, 1, 1, 1);
    };
    auto same = [](const OverlayRecord& a, const OverlayRecord& b) {
        return a.kind == b.kind && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.size == b.size &&
               a.segments == b.segments && a.tex == b.tex && std::string(a.text ? a.text : "") == (b.text ? b.text : "");
    };
    overlay_record_hook = undrawn_keep;
    undrawn_recs.clear();
    screen();
    EXPECT_GT(overlay_quads, 40);
    overlay_end();
    const std::vector<OverlayRecord> drawn = undrawn_recs;
    const std::vector<int> drawn_ends = ends;

    undrawn_recs.clear();
    ends.clear();
    overlay_no_gpu = true;
    {
        Counting c;
        screen();
        EXPECT_EQ(overlay_quads, 0);
        overlay_end();
        EXPECT_EQ(Counting::draws(), 0);
    }
    overlay_no_gpu = false;
    overlay_record_hook = nullptr;
    EXPECT_EQ(ends, drawn_ends);
    ASSERT_EQ(undrawn_recs.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_TRUE(same(undrawn_recs[i], drawn[i])) << i;
}

TEST_F(OverlayGl, Hdr10VariantBuilds) {
    std::string head = "#version 410 core\n#define HDR10\n";
    std::string vs = head + shader_load("overlay.vert"), fs = head + shader_load("overlay.frag");
    EXPECT_NE(gpu_program_new(vs.c_str(), fs.c_str(), "overlay.vert", "overlay.frag", "#define HDR10\n"), 0u);
}

TEST_F(OverlayGl, ScreenOfShapesAndText) {
    std::string font_dir = std::string(TV_RUN_DIR) + "/assets/kit/font";
    ASSERT_TRUE(file_exists(font_dir + "/font.json")) << "the asset generator writes " << font_dir;
    ASSERT_EQ(overlay_init(font_dir.c_str()), 1);
    ASSERT_NE(font_tex, 0);
    int cyan = tex_solid(0, 255, 255, 255), magenta = tex_solid(255, 0, 255, 255), grey = tex_solid(128, 128, 128, 255);
    gpu_clear_color(0, 0, 0, 65536);
    gpu_clear(16384);
    overlay_begin();
    overlay_rect(10, 10, 40, 20, 1, 0, 0, 1);
    overlay_rect_outline(60, 10, 40, 30, 3, 0, 1, 0, 1);
    overlay_line(10, 50, 100, 50, 4, 0, 0, 1, 1);
    overlay_disc(150, 40, 15, 24, 1, 1, 1, 1);
    overlay_arc(220, 40, 20, 3, 0, 2 * (float)M_PI, 32, 1, 1, 0, 1);
    overlay_image(cyan, 270, 10, 30, 30, 1);
    overlay_image_rotated(magenta, 40, 100, 20, 20, (float)M_PI / 4, 0, 0, 1, 1, 1, 1, 1, 1);
    overlay_nine_slice(grey, 2, 1, 80, 80, 60, 40, 8, 1, 1, 1, 1);
    overlay_scissor(50, 200, 100, 20);
    overlay_rect(0, 190, 320, 50, 0.5f, 0, 1, 1);
    overlay_scissor_off();
    const char* line = "Hej \xD0\x92\xD0\xB5\xD1\x80\xD0\xB0 \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xC4\x9F\xC5\x9F";
    const int tx = 20, ty = 150, size = 24;
    int w = text_width(size, line);
    EXPECT_EQ(text_draw(tx, ty, size, line, 1, 1, 1, 1), tx + w);
    overlay_end();

    EXPECT_TRUE(is(30, 20, 255, 0, 0));
    EXPECT_TRUE(is(61, 11, 0, 255, 0));
    EXPECT_TRUE(is(80, 25, 0, 0, 0));  // inside the outline
    EXPECT_TRUE(is(50, 50, 0, 0, 255));
    EXPECT_TRUE(is(50, 56, 0, 0, 0));
    EXPECT_TRUE(is(150, 40, 255, 255, 255));
    EXPECT_TRUE(is(150, 58, 0, 0, 0));
    EXPECT_TRUE(is(240, 40, 255, 255, 0));  // the ring at angle 0
    EXPECT_TRUE(is(220, 40, 0, 0, 0));
    EXPECT_TRUE(is(285, 25, 0, 255, 255));
    EXPECT_TRUE(is(40, 100, 255, 0, 255));
    EXPECT_TRUE(is(52, 100, 255, 0, 255));  // a diamond: the tip lies 14 pixels out
    EXPECT_TRUE(is(48, 92, 0, 0, 0));       // the unturned corner stays empty
    EXPECT_TRUE(is(110, 100, 128, 128, 128));
    EXPECT_TRUE(is(100, 210, 128, 0, 255));  // inside the scissor
    EXPECT_TRUE(is(30, 210, 0, 0, 0));
    EXPECT_TRUE(is(100, 195, 0, 0, 0));
    EXPECT_TRUE(is(100, 225, 0, 0, 0));

    // Text pixels lie in the measured box (glyph tops reach 0.2 size above y, tails 0.3 below the
    // baseline), in each third of its width, and nowhere else in the band.
    std::vector<unsigned char> band((size_t)320 * 60 * 4);
    glReadPixels(0, 240 - 195, 320, 60, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
    int inside[3] = {0, 0, 0}, outside = 0;
    for (int y = 135; y < 195; y++)
        for (int x = 0; x < 320; x++) {
            const unsigned char* p = &band[((size_t)(194 - y) * 320 + x) * 4];
            if (p[0] < 40) continue;
            bool in = x >= tx - 2 && x <= tx + w + 2 && y >= ty - size / 5 - 1 && y <= ty + size * 11 / 10 + 1;
            if (!in) outside++;
            else if (x >= tx && x < tx + w) inside[std::min(2, (x - tx) * 3 / w)]++;
        }
    EXPECT_EQ(outside, 0);
    for (int k = 0; k < 3; k++) EXPECT_GT(inside[k], 20) << k;
}

}  // namespace
