// Ada's standing work board: one row per contract on offer, with its reward, hint and hand-in button.
#include <string>

#include "game/quests/contracts.h"
#include "render3d/scene/font.h"
#include "ui/lang.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

// Gives -1 when there is no such slot. Kind 5 has no case of its own and takes the sign icon by
// default.
int contract_icon(int slot) {
    if (!contract_slots || slot < 0 || slot >= CONTRACT_SLOTS) return -1;
    switch (contract_slots[slot].kind) {
    case 0: return ui_icon_index("paw");
    case 1: return ui_icon_index("photo");
    case 3: return ui_icon_index("fish");
    default: return ui_icon_index("sign");
    }
}

int contract_board_heading(int x, int y, int width) {
    const float a = ui_fade;
    ui_text(x, y, ui_px(22), "Standing work", 3, a);
    const std::string done = std::to_string(ct_total) + " done";
    ui_text_right(x + width - ui_px(10), y + ui_px(4), ui_px(18), done.c_str(), 5, a);
    return y + ui_px(32);
}

int contract_board_height() {
    int rows = 0;
    // Uses the same test for an empty slot as contract_board, so both agree on the rows. Each
    // takes 96, a button of 86 and a gap of 10, so three contracts need 288 at a scale of 1.
    for (int s = 0; contract_slots && s < CONTRACT_SLOTS; ++s) rows += contract_slots[s].kind >= 0;
    return rows * ui_px(96);
}

int contract_board(int x, int y, int width) {
    const float a = ui_fade;
    for (int s = 0; contract_slots && s < CONTRACT_SLOTS; ++s) {
        const ContractSlot& c = contract_slots[s];
        if (c.kind < 0) continue;
        ui_theme_button(x, y, width, ui_px(86), 1, 0.55f * a);
        ui_icon_pal(contract_icon(s), x + ui_px(16), y + ui_px(18), ui_px(48), 3, a);
        ui_text(x + ui_px(80), y + ui_px(8), ui_px(23), contract_text(s).c_str(), 4, a);
        const std::string reward = "$" + std::to_string(c.money) + "  +" + std::to_string(c.rep) + " rep";
        ui_text_right(x + width - ui_px(240), y + ui_px(10), ui_px(19), reward.c_str(), 12, a);
        // The hint starts at 80 and is width - 340 wide, so it ends 260 from the right edge, clear
        // of the button that begins at 220.
        text_draw_wrapped(x + ui_px(80), y + ui_px(38), ui_px(17), width - ui_px(340), translate(contract_hint(s).c_str()),
                          ui_palette_r(5), ui_palette_g(5), ui_palette_b(5), a);
        if (c.state == 1) {
            if (ui_button(x + width - ui_px(220), y + ui_px(20), ui_px(204), ui_px(46), "Hand it in",
                          ui_icon_index("check"), true, true))
                contract_hand_in(s);
        } else {
            ui_text_right(x + width - ui_px(20), y + ui_px(32), ui_px(21), contract_progress_text(s).c_str(), 5, a);
        }
        y += ui_px(96);
    }
    return y;
}
