// The menus' texts as a player reads them, in the whole game started in this process at 960 x 540:
// the title, the hiker creator, the pause menu, every settings tab and the launcher's front page,
// each text at least 11 px high and 4.5:1 against what lies behind it; the title's one highlight
// whichever button holds the focus; and the title's key hints in Turkish, each label clear of the
// next key cap. Every screen is kept as build/screen_<name>.png. The start-up holds a game slot
// (TV_GAME_SLOT) while it runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/hiker/screen_router.h"
#include "game/items/png_write.h"
#include "game/trip/dev_scenarios.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "runtime/devswitch.h"
#include "services/launcher.h"
#include "support/game_frames.h"
#include "support/sdl_events.h"
#include "support/text_contrast.h"
#include "support/tmpdir.h"
#include "ui/lang.h"
#include "ui/settings_screen.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

namespace {

void keep_png(const tvtest::Shot& s, const std::string& name) {
    mkdir(TV_BINARY_DIR, 0755);
    png_write(std::string(TV_BINARY_DIR) + "/" + name + ".png", s.rgb.data(), s.w, s.h, name);
}

// The texts of the frame drawn next and that frame with and without them.
struct Reading {
    std::vector<tvtest::TextRec> texts;
    tvtest::Shot shot, bare;
};

Reading read_game_frame(const std::string& name) {
    Reading r;
    tvtest::run_frames(3);  // past the screen's fade-in
    tvtest::text_recs.clear();
    overlay_record_hook = tvtest::keep_text_rec;
    r.shot = tvtest::game_shot_after(2, ("screen_" + name + ".ppm").c_str());
    overlay_record_hook = nullptr;
    r.texts = tvtest::text_recs;
    const int32_t cell = font_cell;
    font_cell = 0;  // glyphs of no size: the same layout, its texts left out
    r.bare = tvtest::game_shot_after(2, ("screen_" + name + "_bare.ppm").c_str());
    font_cell = cell;
    keep_png(r.shot, "screen_" + name);
    return r;
}

// The launcher's front page drawn in this process, as its own loop draws it.
Reading read_launcher_frame() {
    Reading r;
    launcher_page_set(0);
    for (int i = 0; i < 3; ++i) launcher_frame(1.0f / 30.0f);
    auto shot = [&]() {
        mkdir("build", 0755);
        std::remove("build/launcher.ppm");
        launcher.shot_frame = launcher.frames;
        launcher_frame(1.0f / 30.0f);
        launcher.shot_frame = -1;
        return tvtest::read_ppm("build/launcher.ppm");
    };
    tvtest::text_recs.clear();
    overlay_record_hook = tvtest::keep_text_rec;
    r.shot = shot();
    overlay_record_hook = nullptr;
    r.texts = tvtest::text_recs;
    const int32_t cell = font_cell;
    font_cell = 0;
    r.bare = shot();
    font_cell = cell;
    keep_png(r.shot, "screen_launcher");
    return r;
}

void expect_readable(const Reading& r, const std::string& name) {
    ASSERT_EQ(r.bare.w, 960) << name;
    ASSERT_FALSE(r.texts.empty()) << name;
    const tvtest::TextReading t = tvtest::read_texts(r.texts, r.bare, &r.shot);
    printf("%s: %d texts, smallest %d px, lowest contrast %.2f:1 (\"%s\"); %d under 11 px, %d under 4.5:1\n",
           name.c_str(), t.count, t.smallest, t.worst, t.worst_text.c_str(), t.small, t.faint);
    EXPECT_EQ(t.small + t.faint, 0) << name << ":\n" << t.bad;
}

// The title's button rows (0 Continue .. 5 Quit) that carry amber: a selected fill or the focus glow.
std::set<int> amber_rows;
void keep_amber(const OverlayRecord& q) {
    if (q.kind != OVERLAY_REC_QUAD) return;
    const float* a = ui_palette[3];
    if (std::fabs(q.r - a[0]) > 0.01f || std::fabs(q.g - a[1]) > 0.01f || std::fabs(q.b - a[2]) > 0.01f) return;
    const float s = ui_scale, x = q.x0 / s, y = (q.y0 + q.y1) * 0.5f / s;
    if (x < 100.0f || x > 580.0f || y < 370.0f || y > 380.0f + 6 * 68.0f) return;
    amber_rows.insert(std::clamp((int)((y - 380.0f + 6.0f) / 68.0f), 0, 5));
}

std::set<int> title_amber_rows() {
    amber_rows.clear();
    overlay_record_hook = keep_amber;
    tvtest::run_frames(1);
    overlay_record_hook = nullptr;
    return amber_rows;
}

struct ScreenTexts : testing::Test {
    tvtest::TmpDir home{"tvscreentexts"};
    tvtest::GameEnv env{home.path};
    tvtest::EnvGuard lang{"R3D_LANG", nullptr};
};

TEST_F(ScreenTexts, MenusReadOverTheValleyAndTheTitleHighlightsOneButton) {
    tvtest::GameTree tree("tvscreentree");
    tvtest::start_game_here();
    ASSERT_EQ(screen_id, 0);
    ASSERT_EQ(ui_screen_w(), 960);

    // The title with no trip: the focus on "New trip", drawn selected, and nothing else amber.
    tvtest::run_frames(3);
    EXPECT_EQ(title_amber_rows(), std::set<int>({1}));
    // The mouse over "Host a party": the glow there, and "New trip" no longer filled.
    SDL_SetEventFilter(tvtest::drop_real_focus, nullptr);
    const int hx = ui_px(120) + ui_px(220), hy = ui_px(380) + 2 * ui_px(68) + ui_px(28);
    tvtest::push_motion(hx, hy, 4, 4);
    tvtest::run_frames(2);
    EXPECT_EQ(ui_input.focus, 2);
    EXPECT_EQ(title_amber_rows(), std::set<int>({2}));
    tvtest::push_motion(ui_screen_w() - 20, ui_screen_h() / 2, 4, 4);
    SDL_SetEventFilter(nullptr, nullptr);
    ui_input.focus = 1;
    expect_readable(read_game_frame("title"), "title");

    // The title's key hints in Turkish: every label ends before the next key cap begins.
    lang_select("tr");
    tvtest::text_recs.clear();
    overlay_record_hook = tvtest::keep_text_rec;
    const tvtest::Shot tr = tvtest::game_shot_after(2, "screen_title_tr.ppm");
    overlay_record_hook = nullptr;
    keep_png(tr, "screen_title_tr");
    std::vector<tvtest::TextRec> row;
    for (const tvtest::TextRec& t : tvtest::text_recs)
        if (t.y >= ui_screen_h() - ui_px(74) - 2 && t.y <= ui_screen_h() - ui_px(74) + ui_px(3) + 2) row.push_back(t);
    std::sort(row.begin(), row.end(), [](const tvtest::TextRec& a, const tvtest::TextRec& b) { return a.x < b.x; });
    ASSERT_EQ(row.size(), 14u);  // seven caps, seven labels
    const int pad = text_size_floored(ui_px(20)) * 3 / 8;
    for (size_t i = 1; i + 1 < row.size(); i += 2)
        EXPECT_LT(row[i].x + row[i].w, row[i + 1].x - pad) << "\"" << row[i].text << "\" runs into \"" << row[i + 1].text << "\"";
    lang_select("en");

    // The creator, the pause menu and the settings tabs.
    ASSERT_EQ(dev_scenario_play("custom"), 1);
    ASSERT_EQ(screen_id, 8);
    expect_readable(read_game_frame("creator"), "creator");
    ASSERT_EQ(dev_scenario_play("pause"), 1);
    ASSERT_EQ(screen_id, 2);
    expect_readable(read_game_frame("pause"), "pause");
    for (int tab = 0; tab < 4; ++tab) {
        ASSERT_EQ(dev_scenario_play("settings"), 1);
        settings_tab = tab;
        expect_readable(read_game_frame("settings" + std::to_string(tab)), "settings tab " + std::to_string(tab));
    }

    // The launcher's front page.
    expect_readable(read_launcher_frame(), "launcher");
}

}  // namespace
