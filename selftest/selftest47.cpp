// Test 47: the HUD's bottom-left stack at five windows and three interface sizes, laid out with 8
// effect chips (two rows), the rest line and 5 status pills, against the window's margins.
#include <string>

#include "game/hud/hud.h"
#include "render3d/gpu/gl.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "ui/ui_frame.h"

int selftest47() {
    static const int screens[5][2] = {{1920, 1080}, {1440, 1080}, {1280, 720}, {1024, 768}, {800, 1000}};
    const int kept_w = gl_window.width, kept_h = gl_window.height;
    const float kept_scale = ui_scale;
    int ok = 1;
    std::string failures;
    for (const auto& s : screens) {
        for (int k = 0; k < 3; ++k) {
            gl_window.width = s[0];
            gl_window.height = s[1];
            ui_scale = hud_fit_scale((float)s[1] / 1080.0f * (0.8f + 0.25f * (float)k));
            const int top = hud_stack_layout(8, 1, 5);
            // The game's rows: hud_row_effects the chip rows, hud_row_rest the rest line, hud_row_chips the pills.
            const int margin = ui_px(24) > s[1] / 40 ? ui_px(24) : s[1] / 40;
            const int chips_end = hud_row_effects + 2 * ui_px(44) - ui_px(6);
            const int pills_end = hud_row_chips + ui_px(34);
            const int need = ui_px(1700);
            if (chips_end <= hud_row_rest && top >= margin && pills_end <= s[1] - margin + 1 && need <= s[0] + 1)
                continue;
            ok = 0;
            failures += std::to_string(s[0]) + "x" + std::to_string(s[1]) + "@" + std::to_string(k) + " top " +
                        std::to_string(top) + " chips to " + std::to_string(chips_end) + " pills to " +
                        std::to_string(pills_end) + " need " + std::to_string(need) + "; ";
        }
    }
    gl_window.width = kept_w;
    gl_window.height = kept_h;
    ui_scale = kept_scale;
    selftest_say("selftest47: the HUD's bottom-left stack at 5 screens x 3 interface sizes, 8 chips, 5 pills, resting - "
                 "on screen " + std::to_string(ok) + " " + failures);
    return ok;
}
