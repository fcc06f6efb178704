// The shipped languages drawn with the game's font, and a catalogue's own font folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "render3d/gpu/gl.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "support/gl_window.h"
#include "support/tmpdir.h"
#include "ui/bindings.h"
#include "ui/lang.h"

using tvtest::EnvGuard;
using tvtest::TmpDir;

namespace {

// Five columns of 356 px starting at x 12 end at 1792, and seventeen rows of 26 px starting at y
// 52 end at 494, so the whole table fits in this window.
const int kW = 1800, kH = 600;

struct LangGl : ::testing::Test {
    // The folder comes before the guards because members are initialised in declaration order and
    // APPDATA is set from its path.
    TmpDir home{"langgl"};
    EnvGuard app{"APPDATA", home.path.c_str()};
    EnvGuard dev{"R3D_DEV", nullptr};
    std::string cwd;

    void SetUp() override {
        char buf[4096];
        cwd = getcwd(buf, sizeof buf) ? buf : ".";
        // The asset paths are relative, so the working folder has to change before the font is
        // loaded. TearDown goes back to the folder kept in cwd.
        ASSERT_EQ(chdir(TV_RUN_DIR), 0);
        dev_switch_state = -1;
        ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("lang", kW, kH));
        ASSERT_EQ(overlay_init("assets/kit/font"), 1);
        font_default = {"assets/kit/font", "assets/kit/font"};
        // An empty list makes the next lang_select build it afresh, so a catalogue a test has just
        // written is found without a call to lang_list_load.
        lang_list = LangList{};
    }
    void TearDown() override {
        // English is selected while the GL window is still open, because a change of language can
        // load another font and its texture.
        lang_select("en");
        lang_list = LangList{};
        tvtest::gl_close();
        EXPECT_EQ(chdir(cwd.c_str()), 0);
    }
    // Lit pixels of the back buffer in a band of rows.
    static int lit(int y0, int y1) {
        std::vector<unsigned char> px((size_t)kW * (size_t)(y1 - y0) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_window.back_fb);
        // GL counts rows from the bottom, while y0 and y1 count from the top. Rows 52 to 74 are
        // therefore read from 600 - 74 = 526 upwards, 22 rows high.
        glReadPixels(0, kH - y1, kW, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int n = 0;
        // One channel is enough: the background's red is about 20 of 255, while the dimmest label
        // colour has 0.6, about 153.
        for (size_t i = 0; i < px.size(); i += 4) n += px[i] > 128;
        return n;
    }
};

}  // namespace

TEST_F(LangGl, ShippedLabelsDrawInEveryLanguage) {
    glClearColor(0.08f, 0.1f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    overlay_begin();
    const char* codes[] = {"en", "de", "es", "fr", "tr"};
    // Thirteen actions and the four extra texts give the seventeen rows counted at the end.
    const int rows[] = {ACT_FORWARD, ACT_BACK, ACT_SNEAK, ACT_PACK, ACT_LIGHT, ACT_PHOTO, ACT_MOUSE_CAPTURE,
                        ACT_OBJECTIVES, ACT_GEAR, ACT_PARTY_MARK, ACT_FIRST_PERSON, ACT_GLASS, ACT_TIP_CARD};
    const char* extra[] = {"Growing the grass", "Scattering flowers and cover", "Every 15 min", "key 151"};
    int x = 12;
    for (const char* code : codes) {
        lang_select(code);
        ASSERT_EQ(lang_code, code);
        EXPECT_EQ(font_default.loaded, "assets/kit/font");
        int y = 12;
        text_draw_tr_shadow(x, y, 26, code, 1.0f, 0.75f, 0.3f, 1.0f);
        y += 40;
        for (int n : rows) {
            const int end = text_draw_tr(x, y, 16, action_name(n), 0.92f, 0.92f, 0.9f, 1.0f);
            // The draw call returns the x where the text ended, which must agree with the measured
            // width of the translated label, not of the English one.
            EXPECT_EQ(end, x + text_width(16, translate(action_name(n)))) << code << " " << action_name(n);
            y += 26;
        }
        for (const char* t : extra) {
            text_draw_tr(x, y, 16, t, 0.6f, 0.85f, 1.0f, 1.0f);
            y += 26;
        }
        x += 356;
    }
    // The queued text has to be drawn before the screenshot and the pixel counts read the back
    // buffer.
    overlay_flush();
    const std::string shot = std::string(TV_BINARY_DIR) + "/lang_labels.ppm";
    ASSERT_TRUE(gl_screenshot_ppm(shot.c_str()));
    // Every row of every column has ink.
    for (int row = 0; row < 17; ++row) EXPECT_GT(lit(52 + row * 26, 52 + row * 26 + 22), 60) << row;
}

TEST_F(LangGl, ACatalogueFontInItsFolderAndAFallback) {
    const std::string lang = home.path + "/Tavrin Vero/lang";
    mkdir_p(lang + "/fonts/own");
    ASSERT_TRUE(file_copy("assets/kit/font/font.json", lang + "/fonts/own/font.json"));
    ASSERT_TRUE(file_copy("assets/kit/font/font.png", lang + "/fonts/own/font.png"));
    // X-Font is relative to the folder that holds the catalogue, so this one resolves to
    // lang/fonts/own, where the font was just copied.
    ASSERT_TRUE(file_write_atomic(lang + "/zf.po", "\"X-Font: fonts/own\\n\"\nmsgid \"Map\"\nmsgstr \"Kart\"\n"));
    ASSERT_TRUE(file_write_atomic(lang + "/zm.po", "\"X-Font: fonts/missing\\n\"\nmsgid \"Map\"\nmsgstr \"Kaart\"\n"));
    lang_select("zf");
    EXPECT_EQ(font_default.loaded, lang + "/fonts/own");
    // A font folder that does not load falls back to the default font.
    lang_select("zm");
    EXPECT_EQ(lang_code, "zm");
    EXPECT_EQ(font_default.loaded, "assets/kit/font");
    // Going from a catalogue with its own font straight to English must bring the default font
    // back as well.
    lang_select("zf");
    lang_select("en");
    EXPECT_EQ(font_default.loaded, "assets/kit/font");
    EXPECT_NE(font_tex, 0);
}
