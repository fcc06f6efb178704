// A trip started on the second map from the title, as a player with two surveys behind them starts it:
// "New trip", the creator's "Start the trip", then the new map's world built under its loading screen
// with its steps, each drawn with readable text, and the first frames of play there with the new map's
// ground and their texts drawn as glyphs, never as solid blocks. On both renderers, at 960 x 540.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/hiker/screen_router.h"
#include "game/items/png_write.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/trip_start.h"
#include "render3d/gpu/gpu.h"
#include "render3d/scene/overlay.h"
#include "support/game_frames.h"
#include "support/sdl_events.h"
#include "support/text_contrast.h"
#include "ui/loading.h"

namespace {

// The loading bar's fill quads as the loading screen draws them: left edge, top and width.
struct Fill {
    float x, y, w;
};
std::vector<Fill> fills;

void keep_texts_and_fills(const OverlayRecord& r) {
    tvtest::keep_text_rec(r);
    if (r.kind == OVERLAY_REC_QUAD && std::fabs(r.r - 0.9f) < 0.01f && std::fabs(r.g - 0.63f) < 0.01f &&
        std::fabs(r.b - 0.24f) < 0.01f && r.a == 1.0f)
        fills.push_back({r.x0, r.y0, r.x1 - r.x0});
}

const tvtest::TextRec* find_text(const std::string& t) {
    for (const tvtest::TextRec& r : tvtest::text_recs)
        if (r.text == t) return &r;
    return nullptr;
}

// Clicks the middle of a text the game draws, through the window's own events, and runs the frame
// that takes the click with record kept: the texts and the loading bar drawn while it ran.
void click_text(const char* t) {
    tvtest::text_recs.clear();
    overlay_record_hook = tvtest::keep_text_rec;
    tvtest::run_frames(1);
    overlay_record_hook = nullptr;
    const tvtest::TextRec* r = find_text(t);
    ASSERT_NE(r, nullptr) << "no \"" << t << "\" on screen " << screen_id;
    tvtest::push_motion(r->x + r->w / 2, r->y + r->size / 2, 3, 3);
    tvtest::run_frames(1);
    tvtest::text_recs.clear();
    fills.clear();
    overlay_record_hook = keep_texts_and_fills;
    tvtest::push_button(true, SDL_BUTTON_LEFT);
    tvtest::push_button(false, SDL_BUTTON_LEFT);
    tvtest::run_frames(1);
    overlay_record_hook = nullptr;
}

// The share of a text's box within tol (summed over the channels, 0..765) of the text's colour: for
// glyphs a part of it, for a solid block all of it.
float near_colour_share(const tvtest::Shot& s, const tvtest::TextRec& t, int tol) {
    const int c[3] = {(int)std::lround(t.r * 255.0f), (int)std::lround(t.g * 255.0f), (int)std::lround(t.b * 255.0f)};
    int n = 0, own = 0;
    for (int y = std::max(0, t.y); y < std::min(s.h, t.y + t.size); ++y)
        for (int x = std::max(0, t.x); x < std::min(s.w, t.x + t.w); ++x) {
            const uint8_t* p = s.at(x, y);
            own += std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]) < tol;
            ++n;
        }
    return n ? (float)own / (float)n : 0.0f;
}

// The texts of the shot in solid blocks: those of a readable size whose box is mostly their colour.
std::string blocks_in(const tvtest::Shot& s) {
    std::string out;
    for (const tvtest::TextRec& t : tvtest::text_recs) {
        if (t.size < 12 || t.w < 2 * t.size || t.x < 0 || t.y < 0 || t.x + t.w > s.w || t.y + t.size > s.h) continue;
        const float share = near_colour_share(s, t, 60);
        if (share > 0.7f) out += "\"" + t.text + "\" " + std::to_string(share) + "\n";
    }
    return out;
}

void keep_png(const tvtest::Shot& s, const std::string& name) {
    png_write(std::string(TV_BINARY_DIR) + "/" + name + ".png", s.rgb.data(), s.w, s.h, name);
}

struct MapStartGl : testing::Test {
    tvtest::GameTree tree{"tvmapstart-tree"};  // its shots are its own
    tvtest::TmpDir home{"tvmapstart"};
    tvtest::GameEnv env{home.path};
    tvtest::EnvGuard shot{"R3D_LOADSHOT", "1"};  // the new map's second step, "Planting the trees"
    tvtest::EnvGuard icd{"VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json"};

    void start_on_second_map(int renderer, const char* tag) {
        tvtest::write_lowest_settings(home.path);
        const std::string file = home.path + "/Tavrin Vero/settings.json";
        std::string text;
        {
            std::ifstream in(file);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::ofstream(file) << "{\"renderer\":" << renderer << "," << text.substr(1);
        tvtest::start_game_here();
        ASSERT_EQ(gpu_backend, renderer == 1 ? 2 : 1);
        ASSERT_EQ(screen_id, 0);
        ASSERT_EQ(map_current_id, "tavrin");
        SDL_SetEventFilter(tvtest::drop_real_focus, nullptr);

        // The ledger signed and two surveys won: the next trip is the third survey, on the second map.
        home_state.ledger_signed = 1;
        home_trophy_add("survey:1", "The Raided Camp", 0);
        home_trophy_add("survey:2", "The Long Winter", 1);
        ASSERT_EQ(trip_survey_map(trip_next_survey()), "videz");
        click_text("New trip");
        ASSERT_EQ(screen_id, 8);
        click_text("Start the trip");
        SDL_SetEventFilter(nullptr, nullptr);
        ASSERT_EQ(map_current_id, "videz");
        ASSERT_EQ(screen_id, 1);

        // Its loading screen, step by step, the bar a fifth longer at each.
        EXPECT_EQ(loading_titles, std::vector<std::string>({"Shaping the terrain", "Planting the trees",
                                                            "Scattering flowers and cover", "Placing the rocks",
                                                            "Building the camp"}));
        ASSERT_EQ(fills.size(), 5u) << "steps 2 to 5 and \"Getting ready\" fill the bar";
        for (size_t i = 0; i < fills.size(); ++i)
            EXPECT_NEAR(fills[i].w, fills.back().w * (float)(i + 1) / 5.0f, 2.0f) << "fill " << i;

        // The frame of its second step as the window got it: the step's text in glyphs over the dark
        // band (pixels nearer its colour than the band's, 326 away: a part of its box), and a fifth of
        // the bar filled.
        const tvtest::Shot step = tvtest::read_ppm("build/loading.ppm");
        ASSERT_EQ(step.w, 960) << "the loading screen drew no frame of its second step";
        keep_png(step, std::string("map_start_loading_") + tag);
        const tvtest::TextRec* t = find_text("Planting the trees");
        ASSERT_NE(t, nullptr);
        const float share = near_colour_share(step, *t, 326);
        printf("%s: \"Planting the trees\" covers %.2f of its box\n", tag, share);
        EXPECT_GT(share, 0.05f) << "the step's text is missing";
        EXPECT_LT(share, 0.6f) << "the step's text is a solid block";
        const int bar_y = (int)fills[0].y + 1;
        int orange = 0;
        for (int x = (int)fills[0].x; x < (int)(fills[0].x + fills[0].w); ++x) {
            const uint8_t* p = step.at(x, bar_y);
            orange += p[0] > 180 && p[1] > 120 && p[1] < 200 && p[2] < 110;
        }
        EXPECT_GT(orange, (int)(fills[0].w * 0.9f)) << "the bar's fill at its second step";

        // The first frames of play on the new map: every text in glyphs.
        tvtest::text_recs.clear();
        overlay_record_hook = tvtest::keep_text_rec;
        const tvtest::Shot play = tvtest::game_shot_after(2, (std::string("map_start_play_") + tag + ".ppm").c_str());
        overlay_record_hook = nullptr;
        ASSERT_EQ(play.w, 960);
        keep_png(play, std::string("map_start_play_") + tag);
        EXPECT_GT(tvtest::text_recs.size(), 10u);
        EXPECT_EQ(blocks_in(play), "");
        // The new map's ground: the meadow in front of the hiker is grass, not the lake's surface drawn
        // where the old map's ground was taken away.
        int green = 0, all = 0;
        for (int y = 290; y < 420; ++y)
            for (int x = 450; x < 700; ++x, ++all) {
                const uint8_t* p = play.at(x, y);
                green += p[1] > p[0] + 10 && p[1] > p[2] + 10;
            }
        EXPECT_GT(green, all / 2) << "the meadow before the camp is not drawn";
    }
};

TEST_F(MapStartGl, OpenGl) { start_on_second_map(0, "gl"); }

TEST_F(MapStartGl, Vulkan) { start_on_second_map(1, "vulkan"); }

}  // namespace
