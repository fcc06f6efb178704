/*
 * Draws one row of icon, label and value over a translucent palette box, skipping a negative icon;
 * the returned y, 56 design pixels down, is where the next row goes.
 */
#include "game/quests/journal_stats.h"

#include "ui/theme.h"
#include "ui/ui_frame.h"

int journal_stats_block(int x, int y, int w, int icon, const char* label, const char* value) {
    const float a = ui_fade;
    ui_box_rgba(x, y, w, ui_px(48), ui_palette_r(1), ui_palette_g(1), ui_palette_b(1), 0.4f * a);
    if (icon >= 0) ui_icon_pal(icon, x + ui_px(14), y + ui_px(10), ui_px(28), 3, a);
    ui_text(x + ui_px(56), y + ui_px(11), ui_px(22), label ? label : "", 4, a);
    ui_text_right(x + w - ui_px(18), y + ui_px(11), ui_px(22), value ? value : "", 12, a);
    return y + ui_px(56);
}
