// The top of the HUD: the top line with the day, clock, weather and season and the standing chips,
// and the timed banner under the compass.
#include <string>

#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/needs.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/players.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "ui/lang.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

const char* hud_weather_word(int state, float hour) {
    switch (state) {
    case 1: return "overcast";
    case 2: return "rain";
    case 3: return "storm";
    case 4: return "snow";
    default: break;
    }
    if (hour > 20.0f || hour < 6.0f) return moon_phase_name();
    if (hour > 18.0f) return "evening";
    if (hour < 7.5f) return "dawn";
    return "clear";
}

const char* hud_season_word(int day) {
    int k = (day - 1) / 10 % 12;
    if (k < 0) k += 12;
    static const char* const words[12] = {"early summer", "early summer", "high summer", "high summer",
                                          "high summer",  "the turn",     "the turn",    "first snow",
                                          "first snow",   "deep winter",  "deep winter", "early summer"};
    return words[k];
}

void hud_top_line(int m) {
    ui_theme_button(m, m, ui_px(300), ui_px(78), 13, 0.5f);
    const int ws = weather_state.state;
    int icon = weather_icon(ws);
    if (ws == 0 && (clock_hour > 20.0f || clock_hour < 6.0f)) icon = ui_icon_index("moon");
    ui_icon_pal(icon, m + ui_px(12), m + ui_px(13), ui_px(52), 4, 1.0f);
    const std::string day = std::string(translate("Day ")) + std::to_string(clock_day);
    text_draw(m + ui_px(76), m + ui_px(8), ui_px(30), day.c_str(), ui_palette_r(4), ui_palette_g(4), ui_palette_b(4),
              1.0f);
    ui_text_right(m + ui_px(300) - ui_px(14), m + ui_px(12), ui_px(24), clock_text().c_str(), 12, 1.0f);

    std::string line;
    int pal = 5;
    if (valley_event.cur >= 0) {
        line = valley_event_text();
        pal = 3;
    } else {
        line = std::string(translate(hud_weather_word(ws, clock_hour))) + "  -  " +
               translate(hud_season_word(clock_day));
    }
    // The parts are translated already; the fitted text passes the whole through once more.
    ui_text_fit(m + ui_px(76), m + ui_px(48), ui_px(16), ui_px(300) - ui_px(90), line.c_str(), pal, 1.0f, false);

    const int cy = m + ui_px(78) + ui_px(10);
    int x = m;
    const std::string cash = "$" + std::to_string(money);
    x = ui_icon_chip(x, cy, ui_px(34), ui_icon_index("coin"), cash.c_str(), 12, 1.0f) + ui_px(8);
    const std::string own = std::string(translate("rep ")) + std::to_string(rep);
    x = ui_icon_chip(x, cy, ui_px(34), ui_icon_index("star"), own.c_str(), 8, 1.0f) + ui_px(8);
    if (ply_count() > 1) {
        const std::string party = std::string(translate("party ")) + std::to_string(party_rep);
        ui_icon_chip(x, cy, ui_px(34), ui_icon_index("heart"), party.c_str(), 8, 1.0f);
    }

    if (ride_mode != 0 && vehicle_current) {
        std::string label;
        const char* key = "horse";
        if (ride_mode == 1) {
            label = std::string(translate("stamina ")) + std::to_string((int)vehicle_current->fuel) + "%  " +
                    translate("hay ") + std::to_string((int)vehicle_current->food) + "%";
        } else if (ride_mode == 3) {
            key = "boat";
            label = "rowing; E at a shore";
        }
        ui_icon_chip(m, cy + ui_px(44), ui_px(34), ui_icon_index(key), label.c_str(), 4, 1.0f);
    }
}

void hud_banner() {
    const float t = story_banner.left;
    if (!(t > 0.0f)) return;
    float a = 2.0f * t;
    a = a > 1.0f ? 1.0f : a;
    const int W = ui_screen_w(), m = hud_top_margin();
    const char* text = story_banner.text.c_str();
    int d = text_width(ui_px(24), translate(text)) + ui_px(84);
    const int cap = W - ui_px(40) - 2 * m;
    if (d > cap) d = cap;
    const int x = W / 2 - d / 2, y = hud_below_compass_y;
    ui_theme_button(x, y, d, ui_px(50), 13, 0.8f * a);
    overlay_rect(x + ui_px(16), y, d - ui_px(32), ui_px(3), ui_palette_r(3), ui_palette_g(3), ui_palette_b(3), a);
    ui_icon_pal(ui_icon_index("star"), x + ui_px(16), y + ui_px(10), ui_px(30), 12, a);
    ui_text_fit(x + ui_px(58), y + ui_px(13), ui_px(24), d - ui_px(72), text, 4, a, false);
}

// Not drawn yet.
void hud_tracker(int, bool, float) {}
void people_tags_draw() {}
