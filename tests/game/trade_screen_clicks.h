// The vendor's trade screen driven through the recording overlay: one frame drawn, its texts kept,
// and a click on a text found by its words.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/life/valley.h"
#include "tests/ui/ui_record.h"
#include "ui/ui_record.h"

namespace tradeclicks {

struct Drawn {
    std::string text;
    int x, y, size;
    float r, g, b;
};
inline std::vector<Drawn> drawn;
inline void keep(const OverlayRecord& r) {
    if (r.kind == OVERLAY_REC_TEXT && r.text)
        drawn.push_back(Drawn{r.text, (int)r.x0, (int)r.y0, r.size, r.r, r.g, r.b});
}

// Mixed into a uirec::UiTest fixture: frame() draws the trade screen once.
struct TradeClicks : uirec::UiTest {
    int frame() {
        drawn.clear();
        begin();
        const int r = vendor_screen();
        end();
        return r;
    }
    static const Drawn* find(const std::string& t) {
        for (const Drawn& d : drawn)
            if (d.text == t) return &d;
        return nullptr;
    }
    // A click at a point; the result of the frame the button went down in.
    int click_at(int x, int y) {
        mouse(x, y);
        frame();
        mouse(x, y, true);
        const int r = frame();
        mouse(x, y);
        frame();
        return r;
    }
    // Clicks the text drawn in the frame before; false when it is not on the screen.
    bool click_text(const std::string& t) {
        frame();
        const Drawn* d = find(t);
        if (!d) return false;
        click_at(d->x + 3, d->y + d->size / 2);
        return true;
    }
};

}  // namespace tradeclicks
