// A recording overlay for the interface tests: the overlay's batch without a GPU, read back as quads
// (rectangle, colour, kind), with a small font whose glyphs are half an em wide and helpers that
// drive the frame's keyboard, mouse, typed text and pad.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "render3d/scene/font_fixture.h"
#include "platform/input.h"
#include "platform/window.h"
#include "render3d/gpu/gl.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "ui/bindings.h"
#include "ui/lists.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

namespace uirec {

enum Kind { IMAGE = 0, FONT = 1, WHITE = 2 };

struct Quad {
    float x0, y0, x1, y1;
    float r, g, b, a;
    int kind;
    int tex;  // the run's image texture
    float u0, v0, u1, v1;
};

constexpr int32_t kWhiteTex = 1, kFontTex = 2;

// Empties the batch; the overlay's white texture and the font get fake ids.
inline void reset() {
    overlay_verts.assign((size_t)OVERLAY_QUADS * OVERLAY_QUAD_FLOATS, 0.0f);
    overlay_runs.assign((size_t)OVERLAY_RUNS * 7, 0);
    overlay_white_tex = kWhiteTex;
    overlay_quads = 0;
    overlay_n_runs = 0;
    overlay_run_first = 0;
    overlay_run_tex = kWhiteTex;
    overlay_v_offset = 8.0f;
    overlay_scissor_rect[2] = 0;
}

// Drops the batch reset() made when no GPU overlay was ever made: a later test of the same process
// that fills it would otherwise flush it through a mesh that does not exist.
inline void release() {
    if (overlay_mesh) return;
    overlay_verts.clear();
    overlay_runs.clear();
    overlay_quads = 0;
    overlay_n_runs = 0;
    overlay_run_first = 0;
}

inline std::vector<Quad> quads() {
    std::vector<Quad> out;
    std::vector<int> tex((size_t)overlay_quads, overlay_run_tex);
    for (int i = 0; i < overlay_n_runs; i++) {
        const int32_t* e = &overlay_runs[(size_t)i * 7];
        for (int q = e[1]; q < e[1] + e[2] && q < overlay_quads; q++) tex[(size_t)q] = e[0];
    }
    for (int q = 0; q < overlay_quads; q++) {
        const float* v = &overlay_verts[(size_t)q * OVERLAY_QUAD_FLOATS];
        Quad d;
        d.x0 = v[0];
        d.y0 = v[1];
        d.x1 = v[16];
        d.y1 = v[17];
        d.r = v[4];
        d.g = v[5];
        d.b = v[6];
        d.a = v[7];
        float off = v[3] >= 6.0f ? 8.0f : v[3] >= 2.0f ? 4.0f : 0.0f;
        d.kind = off == 8.0f ? WHITE : off == 4.0f ? FONT : IMAGE;
        d.u0 = v[2];
        d.v0 = v[3] - off;
        d.u1 = v[18];
        d.v1 = v[19] - off;
        d.tex = tex[(size_t)q];
        out.push_back(d);
    }
    return out;
}

inline std::vector<Quad> of_kind(const std::vector<Quad>& qs, int kind) {
    std::vector<Quad> out;
    for (const Quad& q : qs)
        if (q.kind == kind) out.push_back(q);
    return out;
}

// The palette index of a quad's colour, -1 when none matches.
inline int pal(const Quad& q) {
    for (int i = 0; i < UI_PALETTE_N; i++)
        if (std::fabs(q.r - ui_palette_r(i)) < 1e-4f && std::fabs(q.g - ui_palette_g(i)) < 1e-4f &&
            std::fabs(q.b - ui_palette_b(i)) < 1e-4f)
            return i;
    return -1;
}

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
inline Rect rect(const Quad& q) {
    return Rect{(int)std::lround(q.x0), (int)std::lround(q.y0), (int)std::lround(q.x1 - q.x0),
                (int)std::lround(q.y1 - q.y0)};
}
inline std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

// A run of glyph quads drawn at one size: where the text was asked for, and how many glyphs.
struct Text {
    int x, y, size, glyphs;
    int pal;
    float a;
};
// The fixture font puts a glyph of size s at (x - 0.14 s, y + 0.1 s) with side s.
inline std::vector<Text> texts(const std::vector<Quad>& qs) {
    std::vector<Text> out;
    float pen = -1e9f;
    for (const Quad& q : qs) {
        if (q.kind != FONT) {
            pen = -1e9f;
            continue;
        }
        float s = q.y1 - q.y0;
        float x = q.x0 + 0.14f * s, y = q.y0 - 0.1f * s;
        bool same = !out.empty() && std::fabs(s - (float)out.back().size) < 0.01f && std::fabs(x - pen) < 0.6f * s + 1 &&
                    std::lround(y) == out.back().y && pal(q) == out.back().pal;
        if (same) {
            out.back().glyphs++;
        } else {
            out.push_back(Text{(int)std::lround(x), (int)std::lround(y), (int)std::lround(s), 1, pal(q), q.a});
        }
        pen = x + 0.5f * s;
    }
    return out;
}

// The UI state of a fresh run at 1920 x 1080 with the interface scale 1, the palette loaded, no
// textures and the fixture font.
class UiTest : public ::testing::Test {
protected:
    // In the destructor, which runs whatever TearDown a derived fixture has.
    ~UiTest() override { uirec::release(); }

    void SetUp() override {
        gl_window.width = 1920;
        gl_window.height = 1080;
        settings_hud = 1.0f;
        settings_ui_sound = 0;
        ui_input = UiInput{};
        ui_scale = 1.0f;
        ui_clock = 0.0f;
        ui_dt = 0.0f;
        ui_fade = 1.0f;
        ui_pulse = 0.5f;
        ui_glow_rect = {};
        pad_menu = {};
        pad_in_use = false;
        ui_scroll = UiScroll{};
        ui_theme = UiTheme{};
        key_bindings = KeyBindings{};
        input_init();
        std::memset(input_state.keys_now, 0, sizeof input_state.keys_now);
        std::memset(input_state.keys_before, 0, sizeof input_state.keys_before);
        input_state.mouse_x = input_state.mouse_y = 5000;
        input_state.mouse_buttons = 0;
        input_state.wheel = 0;
        input_state.pads[0] = PadState{};
        window_state.typed_n = 0;
        palette_load();
        font_tables_load(fontfix::json(95), kFontTex);
        reset();
    }

    // The palette of the theme, without any asset.
    static void palette_load() {
        static const int32_t p[UI_PALETTE_N][3] = {
            {3604, 4588, 4915},    {7209, 8847, 9175},    {23593, 26214, 24904}, {62915, 43254, 13107},
            {62915, 60948, 56361}, {43254, 43909, 40632}, {32768, 56361, 29491}, {62259, 20972, 17039},
            {32768, 49807, 65536}, {64225, 32768, 11796}, {29491, 53740, 26214}, {58982, 47186, 18350},
            {64225, 55050, 27525}, {1311, 1638, 1966},
        };
        for (int i = 0; i < UI_PALETTE_N; i++) ui_palette_set(i, p[i][0], p[i][1], p[i][2]);
    }

    static void key_set(uint32_t* set, int code, bool on) {
        if (on) set[code / 32] |= 1u << (code % 32);
        else set[code / 32] &= ~(1u << (code % 32));
    }
    // Keys held this frame (pressed when they were not held the frame before).
    void hold(int code) { key_set(input_state.keys_now, code, true); }
    void release(int code) { key_set(input_state.keys_now, code, false); }
    void mouse(int x, int y, bool down = false, int wheel = 0) {
        input_state.mouse_x = x;
        input_state.mouse_y = y;
        input_state.mouse_buttons = down ? 1 : 0;
        input_state.wheel = wheel;
    }
    void type(const char* utf8) {
        std::u16string u;
        for (size_t i = 0; utf8[i];) {
            int32_t len;
            int32_t cp = text_decode_char(utf8, (int32_t)i, (int32_t)strlen(utf8), &len);
            u.push_back((char16_t)cp);
            i += (size_t)len;
        }
        window_state.typed_n = (int32_t)u.size();
        for (size_t i = 0; i < u.size(); i++) window_state.typed[i] = (uint16_t)u[i];
    }
    // Begins a frame: the keys held at the last frame become the previous set.
    void begin(float dt = 1.0f / 60.0f) {
        reset();
        ui_frame_begin(dt);
    }
    // Ends a frame and moves the key sets on, releasing every key.
    void end() {
        ui_frame_end();
        std::memcpy(input_state.keys_before, input_state.keys_now, sizeof input_state.keys_now);
        std::memset(input_state.keys_now, 0, sizeof input_state.keys_now);
        input_state.wheel = 0;
    }
};

}  // namespace uirec
