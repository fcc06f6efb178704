// The HUD tests' fixture: a window and the theme palette without any asset, a measuring font under a
// fake texture, the game state the pieces read set to a calm start, and every overlay call recorded.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/camp/camp.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/hiker/use_dispatch.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/items/radial.h"
#include "game/life/valley.h"
#include "game/hiker/screen_router.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/needs.h"
#include "game/trip/valley_events.h"
#include "game/trip/world_step.h"
#include "game/trip/toast.h"
#include "game/trip/weather.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl.h"
#include "render3d/scene/font.h"
#include "render3d/scene/font_fixture.h"
#include "render3d/scene/overlay.h"
#include "ui/settings.h"
#include "game/items/photo_roll.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

namespace hudtest {

// Runs in step with rec_texts: entry i of both belongs to the same overlay call, in call order, so
// the two are filled and cleared together.
inline std::vector<OverlayRecord> recs;
inline std::vector<std::string> rec_texts;

// The characters are copied into rec_texts because the record holds only a pointer, whose buffer
// the caller may reuse before a test looks. A null text is stored as an empty string, which keeps
// the indexes of both lists equal.
inline void record(const OverlayRecord& r) {
    recs.push_back(r);
    rec_texts.push_back(r.text ? r.text : "");
}

// Compares red, green and blue with the palette entry as it stands now, each within 0.0001 to
// absorb float rounding. Alpha is left out, so a faded piece still matches its colour.
inline bool is_pal(const OverlayRecord& r, int pal) {
    return std::fabs(r.r - ui_palette_r(pal)) < 1e-4f && std::fabs(r.g - ui_palette_g(pal)) < 1e-4f &&
           std::fabs(r.b - ui_palette_b(pal)) < 1e-4f;
}

// The state lives in globals that SetUp overwrites before each test. TearDown puts back only the
// hook and the font texture, so a derived fixture that overrides SetUp has to call this one first
// and make its own changes after it.
struct Hud : ::testing::Test {
    void SetUp() override {
        static const int32_t pal[UI_PALETTE_N][3] = {
            {3604, 4588, 4915},    {7209, 8847, 9175},    {23593, 26214, 24904}, {62915, 43254, 13107},
            {62915, 60948, 56361}, {43254, 43909, 40632}, {32768, 56361, 29491}, {62259, 20972, 17039},
            {32768, 49807, 65536}, {64225, 32768, 11796}, {29491, 53740, 26214}, {58982, 47186, 18350},
            {64225, 55050, 27525}, {1311, 1638, 1966},
        };
        for (int i = 0; i < UI_PALETTE_N; ++i) ui_palette_set(i, pal[i][0], pal[i][1], pal[i][2]);
        // A measuring font (glyphs half an em wide) under a fake texture: no GPU is drawn to.
        font_tables_load(fontfix::json(95), 2);
        window(1920, 1080, 1.0f);
        needs = {100.0f, 100.0f, 100.0f, 100.0f};
        collapse_countdown = {0.0f, 0};
        hiker_state = {};
        effects_clear();
        // Taken by reference, so the zero reaches the array and not a copy.
        for (int& c : pack_counts) c = 0;
        for (int& t : gear_tiers) t = 0;
        held_item = {-1, 0, 0};
        jacket_worn = 0;
        tool_state = {60.0f, 100.0f, 100.0f};
        photo_roll.count = 0;
        fire_state = {0, 0.0f};
        tarp_up = 0;
        toast_clear();
        hold_use.thing = nullptr;
        hold_use.held = hold_use.need = hold_use.refusal_t = 0.0f;
        aim_target = {};
        thing_list.clear();
        ride_mode = 0;
        radial_state.open = 0;
        party_mode = 0;
        settings_thirst = settings_hints = settings_crosshair = settings_look_always = 1;
        hud_needs_alpha = 1.0f;
        hud_calm_time = 0.0f;
        hud_gauge_values = nullptr;
        gear_tiers[0] = 0;
        clock_day = 1;
        clock_hour = 8.0f;
        weather_state.state = 0;
        weather_state.wind = 0.5f;
        weather_state.dir = 0.0f;
        valley_event.cur = -1;
        money = 0;
        rep = 0;
        animal_list.clear();
        camera_state.yaw = 0.0f;
        screen_id = 1;
        settings_stalk_bar = settings_compass_top = 1;
        hud_wind = HudWind{0.0f, 0.0f, "", 0, 0, 0.0f};
        story_banner = {"", 0.0f};
        recs.clear();
        rec_texts.clear();
        // Hooked up last, after both lists are emptied, so a test starts with no records from the
        // setup.
        overlay_record_hook = record;
    }
    void TearDown() override {
        // Unhooked so that overlay calls of later tests outside this fixture don't add to the
        // lists.
        overlay_record_hook = nullptr;
        font_tex = 0;
    }

    // A window and the HUD scale of the "hud" setting, fitted.
    static void window(int w, int h, float hud) {
        gl_window.width = w;
        gl_window.height = h;
        settings_hud = hud;
        ui_scale = hud_fit_scale((float)h / 1080.0f * hud);
    }
    // Indexes from an earlier find_text are void after this.
    void clear() {
        recs.clear();
        rec_texts.clear();
    }
    // Matches the whole string, not a part of it, and returns the first hit in call order as an
    // index into recs, or -1 when none matches.
    int find_text(const std::string& t) const {
        for (size_t i = 0; i < rec_texts.size(); ++i)
            if (recs[i].kind == OVERLAY_REC_TEXT && rec_texts[i] == t) return (int)i;
        return -1;
    }
    // Returns copies in call order; their positions are not indexes into recs.
    std::vector<OverlayRecord> of_kind(int kind) const {
        std::vector<OverlayRecord> out;
        for (const OverlayRecord& r : recs)
            if (r.kind == kind) out.push_back(r);
        return out;
    }
};

}  // namespace hudtest
