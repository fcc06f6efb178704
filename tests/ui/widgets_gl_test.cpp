// A screen of every widget drawn with the generated theme on a GL 4.1 context under Xvfb, over the
// title backdrop: a settings panel and a pack panel with tiles, a popup, a tooltip and key hints.
// The frame is written to build/ui_widgets.ppm and checked where its pieces must show.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/input.h"
#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "support/game_shot.h"
#include "support/gl_window.h"
#include "ui/bindings.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

namespace {

// Draws two panels of widgets over a backdrop image in a real GL context, saves the result as a
// picture and samples its pixels. The test loads the font, theme and key bindings, then runs
// draw_screen for 24 frames, each inside an overlay batch and a UI frame. One Screen value lives
// through all the frames: widgets read their values from it and hand back the ones to store, and
// the drawing code notes in it where the probed pieces landed. The checks use those spots after
// the loop, so a layout change moves the probes with the widgets.
const int W = 1600, H = 900;

// Layout numbers are not window pixels until they pass through here: the pack panel ends at 1000 +
// 860 = 1860 units, beyond the 1600-pixel window if taken as they stand.
int P(int n) { return ui_px(n); }

struct Screen {
    int backdrop = 0;
    int subtitles = 1, shadows = 2, upscaler = 1, days = 7, tent = 2, tab = 0, selected = 3;
    float brightness = 1.0f;
    std::string name = "Sam";
    // Where the checks look, in window pixels.
    int accent_x = 0, accent_y = 0, panel_x = 0, panel_y = 0, icon_x = 0, icon_y = 0, tile_x = 0, tile_y = 0;
    int title_x = 0, title_y = 0, title_w = 0;
};

// Lays the rows out downwards with ry as the cursor: each step adds the row's own height and the
// gap, so a row added without its step would overlap the next.
void draw_settings(Screen& s) {
    int x = P(60), y = P(60), w = P(900), h = P(960);
    ui_panel_faded(x, y, w, h);
    s.accent_x = x + w / 2;
    s.accent_y = y + 1;
    // The test compares this spot with the plain panel colour, so no row or footer text may reach
    // it.
    s.panel_x = x + P(40);
    s.panel_y = y + h - P(120);
    int ix = x + P(36), iw = w - P(72);
    s.title_x = ix + P(48);
    s.title_y = y + P(30);
    s.title_w = P(200);
    int ry = ui_panel_title(ix, y + P(30), iw, ui_icon_index("menu"), "Settings", "Video");
    const char* tabs[4] = {"Video", "Audio", "Controls", "Game"};
    const int icons[4] = {ui_icon_index("eye"), ui_icon_index("radio"), ui_icon_index("arrow"), ui_icon_index("quest")};
    s.tab = ui_tabs(ix, ry, iw, P(50), tabs, 4, icons, s.tab);
    ry += P(50) + P(16);
    int rh = P(56), gap = P(8);
    s.subtitles = ui_toggle(ix, ry, iw, rh, "Subtitles", s.subtitles);
    ry += rh + gap;
    ui_toggle_described(ix, ry, iw, P(64), "Ray-traced shadows", 0, false, "Needs a Vulkan 1.3 device");
    ry += P(64) + gap;
    // The flag is shared UI state, so it is set for this slider alone and cleared before the next
    // widget.
    ui_input.percent = true;
    s.brightness = ui_slider(ix, ry, iw, rh, "Brightness", s.brightness, 0.6f, 1.4f);
    ui_input.percent = false;
    ry += rh + gap;
    const char* levels[4] = {"Off", "Low", "High", "Ultra"};
    // The name is looked up before the call returns the new choice, so s.shadows must already lie
    // within 0 to 3.
    s.shadows = ui_option_row(ix, ry, iw, rh, "Shadows", s.shadows, 4, levels[s.shadows]);
    ry += rh + gap;
    s.upscaler = ui_option_row_described(ix, ry, iw, P(64), "Upscaler", s.upscaler, 3, "Balanced", true,
                                         "Sharper frames for the same cost");
    ry += P(64) + gap;
    s.name = ui_text_field(ix, ry, iw, rh, "Hiker name", s.name, 22);
    ry += rh + gap;
    ui_key_binding(ix, ry, iw, rh, "Forward", 0);
    ry += rh + gap;
    ui_key_binding(ix, ry, iw, rh, "Use", 6);
    ry += rh + gap;
    ui_row_label(ix, ry, iw, rh, false, "Autosave every (minutes)");
    // Right-aligned in the row, 18 units from its edge; 4 units are left free above and below.
    s.days = ui_number_stepper(ix + iw - P(18) - P(260), ry + P(4), P(260), rh - P(8), s.days, 1, 30);
    ry += rh + gap + P(6);
    // Three floats a colour, so the 15 values must stay in step with the count of 5 passed below.
    const float colours[15] = {0, 0, 0, 0.85f, 0.42f, 0.16f, 0.25f, 0.55f, 0.32f, 0.22f, 0.42f, 0.72f, 0.78f, 0.2f, 0.2f};
    s.tent = ui_swatch_row(ix, ry, "Tent colour", s.tent, 5, colours, true);
    ui_panel_footer2(x, y, w, h, "Esc to go back without saving", "Reset", "Apply", true);
}

// Fills its panel downwards as draw_settings does. The popup comes last, since it is anchored to a
// tile position that the loop has to record first.
void draw_pack(Screen& s) {
    int x = P(1000), y = P(60), w = P(860), h = P(960);
    ui_panel_faded(x, y, w, h);
    int ix = x + P(36), iw = w - P(72);
    int ry = ui_panel_title(ix, y + P(30), iw, ui_icon_index("pack"), "Pack", "");
    // These chips are laid from the right: the call returns the edge where the coin chip must end.
    int chip_right = ui_standing_chips(ix + iw, y + P(28), P(38), ui_fade);
    ui_icon_chip_right(chip_right, y + P(28), P(38), ui_icon_index("coin"), "$ 148", 11, ui_fade);

    // The pack's tiles in a scrolled list of its own.
    const int size = P(124), cols = 5, count = 18;
    // Room for two rows of tiles, while 18 tiles in 5 columns need four, so the list has something
    // to scroll.
    int list_h = ui_tile_height(size) * 2 + P(12) + P(40);
    int off = ui_scroll_list(0, ix, ry, iw, list_h, ui_grid_height(count, size, cols));
    const int kinds[count] = {0, 1, 2, 13, 14, 15, 17, 18, 19, 30, 31, 45, 46, 49, 54, 59, 61, 62};
    const char* names[count] = {"Firewood", "Huckleberries", "Trout (raw)", "Axe", "Torch", "Flashlight",
                                "Radio", "Camera", "Down jacket", "Wild strawberries", "Chanterelles", "Bedroll",
                                "Camp chair", "Mushroom stew", "Yarrow tea", "Fire ring", "Shed antler",
                                "Vero agate"};
    const char* badges[count] = {"x8", "x14", "x2", "", "x3", "62%", "", "", "", "x6", "full", "", "", "x2", "", "", "", "x3"};
    // Shares the width left by the tiles among the gaps between them. In unscaled units: 788 - 12
    // - 5 * 124 = 156, and 156 / 4 gives gaps of 39.
    int gap_x = (iw - P(12) - cols * size) / (cols - 1);
    int at[count][2];
    for (int i = 0; i < count; i++) {
        int tx = ix + (i % cols) * (size + gap_x), ty = ui_grid_y(ry, size, i, cols) - off;
        at[i][0] = tx;
        at[i][1] = ty;
        if (ui_item_tile(tx, ty, size, kinds[i], badges[i], names[i], names[i], "", i == s.selected, i == 8))
            s.selected = i;
        // Entry 3 is the axe, in the first row since 3 / 5 is 0; the test samples around the
        // middle of its tile.
        if (i == 3) {
            s.tile_x = tx + size / 2;
            s.tile_y = ty + size / 2;
        }
    }
    ui_scroll_end();
    ry += list_h + P(20);

    ui_list_row(ix, ry, iw, P(70), ui_icon_index("fire"), "Fire watch", "Mateo - keep the ring lit till dawn", "$45",
                false);
    ry += P(78);
    ui_list_row(ix, ry, iw, P(70), ui_icon_index("bird"), "Birdwatch", "Ada - five species by the lake", "$45", true);
    ry += P(86);

    ui_text(ix, ry, P(20), "Torch", 5, ui_fade);
    ui_progress_bar(ix + P(110), ry, iw - P(110) - P(230), P(24), 0.64f, 9, ui_fade);
    ui_pips(ix + iw - P(200), ry + P(4), P(16), 3, 5);
    ry += P(40);
    // Each chip returns where it ends, and the next starts 8 units further on, so longer labels
    // push the later chips along.
    int cx = ui_icon_chip(ix, ry, P(38), ui_icon_index("radio"), "radio on", 8, ui_fade);
    cx = ui_icon_chip(cx + P(8), ry, P(38), ui_icon_index("torch"), "lit", 12, ui_fade);
    ui_icon_chip(cx + P(8), ry, P(38), ui_icon_index("sneak"), "sneaking", 8, ui_fade);
    ry += P(56);

    int bw = ui_columns_width(iw - P(3 * 64 + 36), 3);
    ui_button_primary(ix, ry, bw, P(56), "Craft", ui_icon_index("upgrade"), true);
    ui_button(ix + bw + P(12), ry, bw, P(56), "Drop", ui_icon_index("cross"), true, false);
    ui_button(ix + 2 * (bw + P(12)), ry, bw, P(56), "Sell", ui_icon_index("coin"), false, false);
    int bx = ix + iw - 3 * P(64) - 2 * P(6);
    // The test looks 12 units either way from here, which is units 20 to 44 of the 56-unit button.
    s.icon_x = bx + P(32);
    s.icon_y = ry + P(4) + P(32);
    ui_icon_button(bx, ry + P(4), P(56), ui_icon_index("photo"), "Photos", true);
    ui_icon_button(bx + P(70), ry + P(4), P(56), ui_icon_index("map"), "Map", true);
    ui_icon_button(bx + P(140), ry + P(4), P(56), ui_icon_index("book"), "Journal", true);
    ui_panel_footer(x, y, w, h, "Click a tile for what it can do", "Close");

    // The action menu of the selected tile, with the focus on its first button.
    ui_popup_place(at[s.selected][0], at[s.selected][1], size, ui_tile_height(size), P(220), P(140), x, w);
    ui_popup_begin(P(220), P(140));
    int px = ui_input.popup_x + P(12), py = ui_input.popup_y + P(14);
    ui_button(px, py, P(196), P(52), "Chop wood", ui_icon_index("axe"), true, false);
    ui_button(px, py + P(60), P(196), P(52), "Drop", ui_icon_index("cross"), true, false);
    ui_popup_end();
    // Set directly after the widgets have run, so the tooltip text does not depend on what the
    // mouse rests on.
    ui_input.tip_title = "Axe";
    ui_input.tip_line = "Fells deadwood and splits logs for the fire.";
}

void draw_screen(Screen& s) {
    overlay_image(s.backdrop, 0, 0, W, H, 1.0f);
    ui_gradient(0, 0, W * 2 / 3, H, 13, 0.7f, false);
    draw_settings(s);
    draw_pack(s);
    // Uses binding 6, the same one as the "Use" row in the settings panel, so the hint follows the
    // bindings; they must be filled before the first frame.
    ui_key_hint(W / 2 - P(260), H - P(40), P(20), key_name(key_bindings.primary[6]).c_str(), "Use");
    ui_key_hint(W / 2, H - P(40), P(20), "Tab", "Next");
    ui_key_hint(W / 2 + P(260), H - P(40), P(20), "Esc", "Back");
}

// The tolerance is inclusive and applies to each channel by itself. The bytes widen to int before
// the subtraction, so a negative difference does not wrap.
bool near(const uint8_t* p, int r, int g, int b, int tol) {
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
}

TEST(WidgetsGl, ScreenOfEveryWidget) {
    ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("Tavrin Vero widgets", W, H));
    ASSERT_EQ(gl_window.width, W);
    // The font is mipmapped with the anisotropy of the 3D textures, which llvmpipe filters slowly;
    // its filtering is not what this screen is about.
    tex_aniso_level = 1 << 16;
    ASSERT_EQ(overlay_init("assets/kit/font"), 1);
    ASSERT_NE(font_tex, 0) << "run from the run folder, after the asset generator";
    // No assertion may stand between here and the end of the capture: its early return would leave
    // stdout captured.
    testing::internal::CaptureStdout();
    ui_theme_load();
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("flat fallback"), std::string::npos) << log;
    ASSERT_NE(ui_theme.icons, 0);
    ASSERT_NE(ui_theme.items, 0);
    keys_default();

    Screen s;
    s.backdrop = tex_from_png("assets/app/backdrop.png", false);
    ASSERT_NE(s.backdrop, 0);
    ui_screen_reset(3);
    for (int frame = 0; frame < 24; frame++) {
        // The mouse rests on the popup's first button from the second frame on.
        input_state.mouse_x = frame ? ui_input.popup_x + P(60) : 0;
        // Takes the popup position left by the frame before, so frame 0 has none to use. The
        // offset (60, 40) falls within the first button, which spans 12 to 208 across and 14 to 66
        // down.
        input_state.mouse_y = frame ? ui_input.popup_y + P(40) : 0;
        gpu_clear_color(0, 0, 0, 65536);
        gpu_clear(16384);
        // The UI frame nests inside the overlay batch, so whatever ui_frame_end still draws gets
        // into the batch before it closes.
        overlay_begin();
        ui_frame_begin(1.0f / 60.0f);
        draw_screen(s);
        ui_frame_end();
        overlay_end();
    }
    std::string path = std::string(TV_BINARY_DIR) + "/ui_widgets.ppm";
    ASSERT_TRUE(gl_screenshot_ppm(path.c_str()));
    tvtest::Shot shot = tvtest::read_ppm(path);
    // The probes are window positions, so a picture of another size must stop the test before they
    // are used as indices.
    ASSERT_EQ(shot.w, W);
    ASSERT_EQ(shot.h, H);

    auto px = [&](int x, int y) { return shot.at(x, y); };
    // Turns channel c of palette entry i into a byte value, so the expected colours follow the
    // loaded theme; 0.5 becomes 128.
    auto pal255 = [](int i, int c) { return (int)std::lround((c == 0   ? ui_palette_r(i)
                                                               : c == 1 ? ui_palette_g(i)
                                                                        : ui_palette_b(i)) *
                                                              255.0f); };
    EXPECT_TRUE(near(px(s.accent_x, s.accent_y), pal255(3, 0), pal255(3, 1), pal255(3, 2), 30)) << "the amber accent bar";
    EXPECT_TRUE(near(px(s.panel_x, s.panel_y), pal255(0, 0), pal255(0, 1), pal255(0, 2), 12)) << "the panel's body";
    // The title's letters: bright texels inside the title's box.
    int bright = 0;
    // Both red and green must be high, since red alone would also count strong reds and oranges.
    for (int y = s.title_y; y < s.title_y + P(34); y++)
        for (int x = s.title_x; x < s.title_x + s.title_w; x++) bright += px(x, y)[0] > 200 && px(x, y)[1] > 200;
    EXPECT_GT(bright, 100) << "the title is drawn";
    // The photo icon: light texels near the icon button's middle.
    int light = 0;
    for (int y = s.icon_y - P(12); y < s.icon_y + P(12); y++)
        for (int x = s.icon_x - P(12); x < s.icon_x + P(12); x++) light += px(x, y)[0] > 180;
    EXPECT_GT(light, 40) << "the icon atlas is drawn";
    // The axe's tile shows its picture: grey steel and brown handle on the dark tile.
    int coloured = 0;
    // Covers units 22 to 102 of the 124-unit tile, which keeps its border out of the count.
    for (int y = s.tile_y - P(40); y < s.tile_y + P(40); y++)
        for (int x = s.tile_x - P(40); x < s.tile_x + P(40); x++) {
            const uint8_t* p = px(x, y);
            coloured += p[0] > 90 || p[1] > 90;
        }
    EXPECT_GT(coloured, 200) << "the item sheet is drawn";
}

}  // namespace
