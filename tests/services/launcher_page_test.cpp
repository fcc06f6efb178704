// The launcher's front page through the recording overlay: the game's name as its title, and the
// subtitle kept to the buttons' column above Play, clear of the backdrop's art.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "services/launcher.h"
#include "ui/ui_record.h"

using namespace uirec;

namespace {

struct LauncherPage : UiTest {};

// The glyph cells of the title's run (size 118, palette 4), in drawing order.
std::vector<float> title_cells(const std::vector<Quad>& qs) {
    std::vector<float> u;
    for (const Quad& q : of_kind(qs, FONT))
        if (std::lround(q.y1 - q.y0) == 118 && pal(q) == 4) u.push_back(q.u0 * 1000.0f + q.v0);
    return u;
}

TEST_F(LauncherPage, TitleIsTheGamesNameAndTheSubtitleKeepsToTheColumn) {
    begin();
    launcher_page();
    const std::vector<Quad> page = quads();
    end();
    begin();
    ui_text(ui_px(120), ui_px(150), ui_px(118), "Tavrin Vero", 4, 1.0f);
    const std::vector<Quad> name = quads();
    end();
    EXPECT_EQ(title_cells(page), title_cells(name));
    ASSERT_FALSE(title_cells(page).empty());

    // Between the version line and Play (y 360), every glyph ends inside the 440 wide column.
    int glyphs = 0;
    for (const Quad& q : of_kind(page, FONT)) {
        if (q.y0 < 300.0f || q.y0 >= 360.0f) continue;
        glyphs++;
        EXPECT_LE(q.x1, 120.0f + 440.0f);
        EXPECT_LE(q.y1, 360.0f);
    }
    EXPECT_GT(glyphs, 40);
}

}  // namespace
