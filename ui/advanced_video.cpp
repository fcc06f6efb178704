/*
 * Draws the column of video option rows and decides for each whether this machine can use it. On
 * the way down, a row first has its slot in feature_availability rewritten from the probed card
 * and the current settings, is drawn from that slot, and writes the widget's answer back to its
 * setting only if the slot is enabled. A row therefore sees choices made higher up in the same
 * pass, such as the renderer. The other functions turn stored choice numbers into labels, config
 * keys and HDR values, and back.
 */
#include "ui/advanced_video.h"

#include <cmath>

#include "game/hud/sound_cues.h"
#include "render3d/gpu/gpu.h"
#include "render3d/scene/font.h"
#include "ui/lang.h"
#include "ui/settings.h"
#include "ui/settings_screen.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

FeatureAvailability feature_availability[11] = {};

// Clamps a stored choice to the ten-entry ladders: -3 reads entry 0 and 12 reads entry 9, so a bad
// setting cannot index outside the tables.
static int ladder_index(int c) { return c < 0 ? 0 : (c > 9 ? 9 : c); }
int hdr_peak_choice(int c) {
    static const int v[10] = {400, 600, 800, 1000, 1200, 1500, 2000, 2500, 3000, 4000};
    return v[ladder_index(c)];
}
int hdr_paper_choice(int c) {
    static const int v[10] = {80, 100, 120, 150, 180, 200, 250, 300, 350, 400};
    return v[ladder_index(c)];
}
// Steps of a quarter: choice 3 gives 0.75, and the clamp limits the result to 0 through 2.25.
float hdr_black_value(int c) { return 0.25f * (float)ladder_index(c); }

// Scans the whole ladder for the smallest distance. A peak of 1100 lies 100 from both 1000 and
// 1200, and the strict comparison returns choice 3, the 1000.
int hdr_choice_nearest(float value, bool is_peak) {
    int best = 0;
    float bd = 1e30f;
    for (int c = 0; c < 10; ++c) {
        float d = std::fabs(value - (float)(is_peak ? hdr_peak_choice(c) : hdr_paper_choice(c)));
        if (d < bd) {  // a tie keeps the lower choice
            bd = d;
            best = c;
        }
    }
    return best;
}

// The inverse of hdr_black_value, rounded to the nearest step: 0.6 becomes 2.4, then choice 2,
// which reads back as 0.5.
int hdr_black_choice(float level) { return ladder_index((int)std::lround(level * 4.0f)); }

std::string number_or_off(int n) { return n == 0 ? "Off" : std::to_string(n); }

// Anything but 1 counts as OpenGL, here and in renderer_key, so label and key agree for an unknown
// value.
const char* renderer_label(int v) { return v == 1 ? "Vulkan" : "OpenGL"; }
const char* renderer_key(int v) { return v == 1 ? "vulkan" : "opengl"; }
const char* dlss_mode_name(int v) {
    static const char* const n[5] = {"Off", "DLAA", "Quality", "Balanced", "Performance"};
    return v >= 0 && v <= 4 ? n[v] : "Off";
}
const char* frame_gen_name(int v) {
    static const char* const n[4] = {"Off", "2x", "3x", "4x"};
    return v >= 0 && v <= 3 ? n[v] : "Off";
}
const char* reflex_mode_name(int v) { return v == 1 ? "On" : (v == 2 ? "On + Boost" : "Off"); }

bool rt_any() { return settings_rt_shadows || settings_rt_refl || settings_rt_ao; }

void gpu_caps_clear() {
    // The defaults are paired with probed set, so the record reads as a finished probe rather than
    // one still to be made.
    gpu_caps = GpuCaps{};
    gpu_caps.probed = 1;
}

// Cards below series 50 get Off and 2x, others all four choices. A stored choice stays inside the
// count: current 3 on a 40-series card gives 4, not 2, so the row can still show it.
int frame_gen_choices(int current) {
    int n = gpu_caps.rtx < 50 ? 2 : 4;
    return n < current + 1 ? current + 1 : n;
}

// This text goes with enabled rows, so a non-empty reason does not mean that a feature is
// unavailable; test enabled instead.
static const char* const later = "Kept now; takes effect in a coming update.";
static const char* const no_rtx = "Needs an NVIDIA RTX graphics card.";
static const char* const no_rt = "Needs a graphics card with ray tracing.";

// Checks run from the general to the particular (platform, Vulkan, chosen renderer, card feature),
// and the first failure supplies the reason. The slot is recomputed on each call, because settings
// can change between two rows.
void feature_unavailable_reason(int f) {
    gpu_caps_probe();
    if (f < 0 || f > 10) return;
    FeatureAvailability& a = feature_availability[f];
    // Starts as unavailable with no reason; feature 7 has no case below and stays this way once
    // the general checks pass.
    a = {0, ""};
    const GpuCaps& c = gpu_caps;
    if (!c.platform) {
        a.reason = "Only available on Windows.";
        return;
    }
    if (!c.vulkan || !c.floor) {
        a.reason = "Needs a Vulkan 1.3 graphics card and driver.";
        return;
    }
    // The renderer row itself is exempt. Otherwise OpenGL would dim the very row that switches to
    // Vulkan.
    if (f != 0 && settings_renderer != 1) {
        a.reason = "Needs the Vulkan renderer.";
        return;
    }
    switch (f) {
    case 0: a = {1, "Applies on the next start."}; break;
    case 1:
    case 2:
    case 3: a = c.rt ? FeatureAvailability{1, later} : FeatureAvailability{0, no_rt}; break;
    case 4: a = c.rtx > 0 ? FeatureAvailability{1, ""} : FeatureAvailability{0, no_rtx}; break;
    // The card is checked before the effects, so the player is not told to turn on an effect that
    // this card cannot run.
    case 5:
        if (c.rtx <= 0) a.reason = no_rtx;
        else if (!c.rt) a.reason = no_rt;
        else if (rt_any()) a = {1, later};
        else a.reason = "Turn on a ray-traced effect first.";
        break;
    case 6:
        if (c.rtx >= 40) a = {1, later};
        else if (c.rtx > 0) a.reason = "Needs an RTX 40-series card or newer.";
        else a.reason = no_rtx;
        break;
    case 8: a = c.reflex ? FeatureAvailability{1, ""} : FeatureAvailability{0, "Needs an NVIDIA graphics card."}; break;
    case 9: a = c.hdr ? FeatureAvailability{1, ""} : FeatureAvailability{0, "Needs an HDR display and driver."}; break;
    case 10: a = c.mesh ? FeatureAvailability{1, later} : FeatureAvailability{0, "Needs a graphics card with mesh shaders."}; break;
    default: break;
    }
}

static int toggle_row(int x, int y, int w, int h, const char* label, int* key, int f) {
    feature_unavailable_reason(f);
    const FeatureAvailability& a = feature_availability[f];
    int v = ui_toggle_described(x, y, w, h, label, *key, a.enabled != 0, a.reason);
    // A dimmed row leaves the stored choice alone, so it is back in force when the feature becomes
    // available again.
    if (a.enabled) *key = v;
    return y + ui_px(64);
}

static int cycle_row(int x, int y, int w, int h, const char* label, int* key, int count, const char* text, int f) {
    feature_unavailable_reason(f);
    const FeatureAvailability& a = feature_availability[f];
    int v = ui_option_row_described(x, y, w, h, label, *key, count, text, a.enabled != 0, a.reason);
    if (a.enabled) *key = v;
    return y + ui_px(64);
}

int advanced_video_rows(int x, int y, int w, int h) {
    gpu_caps_probe();
    const float* dim = ui_palette[5];
    if (!gpu_caps.name.empty()) {
        std::string t = "Graphics card: " + gpu_caps.name;
        y = text_draw_wrapped(x + ui_px(6), y, ui_px(19), w - ui_px(12), translate(t.c_str()), dim[0], dim[1], dim[2],
                              1.0f) + ui_px(8);
    }
    y = cycle_row(x, y, w, h, "Renderer", &settings_renderer, 2, renderer_label(settings_renderer), 0);
    y = toggle_row(x, y, w, h, "Ray-traced shadows", &settings_rt_shadows, 1);
    y = toggle_row(x, y, w, h, "Ray-traced lake reflections", &settings_rt_refl, 2);
    y = toggle_row(x, y, w, h, "Ray-traced ambient occlusion", &settings_rt_ao, 3);
    y = cycle_row(x, y, w, h, "NVIDIA DLSS", &settings_dlss, 5, dlss_mode_name(settings_dlss), 4);
    y = toggle_row(x, y, w, h, "DLSS Ray Reconstruction", &settings_dlss_rr, 5);
    y = cycle_row(x, y, w, h, "DLSS Frame Generation", &settings_dlss_fg, frame_gen_choices(settings_dlss_fg),
                  frame_gen_name(settings_dlss_fg), 6);
    y = cycle_row(x, y, w, h, "NVIDIA Reflex", &settings_reflex, 3, reflex_mode_name(settings_reflex), 8);
    y = toggle_row(x, y, w, h, "HDR output", &settings_hdr_out, 9);
    // Calibration needs HDR output on; a dimmed row says why it cannot open.
    feature_unavailable_reason(9);
    const FeatureAvailability& hdr = feature_availability[9];
    // The hardware reason comes first, then the missing switch, then the values, such as "Peak
    // 1000 nits, paper white 200 nits". The casts drop any fraction.
    std::string sub = !hdr.enabled ? hdr.reason
                      : !settings_hdr_out
                          ? "Turn on HDR output first."
                          : "Peak " + std::to_string((int)settings_hdr_peak) + " nits, paper white " +
                                std::to_string((int)settings_hdr_paper) + " nits";
    const bool can_calibrate = hdr.enabled && settings_hdr_out;
    // The row call stands first in the condition so that it is drawn even when calibration is
    // impossible; can_calibrate then decides whether its result counts.
    if (ui_list_row(x, y, w, h, -1, "Calibrate HDR", sub.c_str(), can_calibrate ? ">" : "", false) && can_calibrate) {
        hdr_calibration_open();
        sound_click();
    }
    y += ui_px(64);
    y = toggle_row(x, y, w, h, "Mesh-shader grass", &settings_mesh_grass, 10);
    y += ui_px(6);
    y = text_draw_wrapped(x + ui_px(6), y, ui_px(19), w - ui_px(12),
                          translate("These are the Windows game's features, and each needs the graphics card to "
                                    "match: ray tracing for the ray-traced effects, an NVIDIA RTX card for DLSS, the "
                                    "RTX 40 series for frame generation and the RTX 50 series for 3x and 4x. A dimmed "
                                    "row says what this computer is missing."),
                          dim[0], dim[1], dim[2], 1.0f);
    return y;
}
