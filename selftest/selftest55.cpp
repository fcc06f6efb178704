// Test 55: the video options reach the renderer and survive settings.json - the frame-rate cap, the
// quality sets' shadow maps, texture filtering, level of detail, streaming, fog, anti-aliasing and
// lighting quality; the advanced options per class of graphics card with their explanations; the
// HDR calibration's defaults, limits and steps. Prints its own closing line.
#include <cstdint>
#include <cmath>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/texture.h"
#include "render3d/models/scatter.h"
#include "render3d/models/streams.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/post.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/sun.h"
#include "render3d/vk/gvk.h"
#include "render3d/vk/gvk_output.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "ui/advanced_video.h"
#include "ui/frame_pacing.h"
#include "ui/quality.h"
#include "ui/settings.h"

namespace {

// Writes the settings globals directly, pushes them with quality_apply and reads back the
// renderer's own variables to see what arrived. A save check sets a value, saves, overwrites it,
// loads and compares, so a load that does nothing shows up. A failed check clears pass and the run
// goes on, so one run can report several failures. The card checks swap the probed capabilities
// for a named class and then ask which options are open. Order matters: the kept values go back
// before the card section, and the end leaves the defaults in settings.json.
std::string d(long long v) { return std::to_string(v); }

// The probe marked done with every capability off, then a card class when one is named.
void caps_class(const char* name) {
    gpu_caps_clear();
    if (name) gpu_caps_fake(name);
}

}  // namespace

// Compares the flag and the exact wording of the note, so a text changed in the menu has to change
// in the expectations too. Returns 1 on a match, otherwise reports both sides and returns 0.
int selftest_video_check(int feature, int want_ok, const char* want_note, const char* label) {
    // The call's result is dropped and the verdict is read from the feature's table entry, so the
    // call has to come before the read.
    feature_unavailable_reason(feature);
    const FeatureAvailability& a = feature_availability[feature];
    // A null reason becomes an empty string, because building a std::string from a null pointer is
    // undefined.
    const std::string note = a.reason ? a.reason : "";
    if (a.enabled == want_ok && note == want_note) return 1;
    selftest_say(std::string("selftest55: ") + label + ": " + d(a.enabled) + " note \"" + note + "\", wanted " + d(want_ok) +
                 " note \"" + want_note + "\"");
    return 0;
}

int selftest55() {
    int pass = 1;
    auto fail = [&](const std::string& line) {
        selftest_say("selftest55: " + line);
        pass = 0;
    };

    // The frame-rate cap.
    const int cap_kept = settings_fps_cap;
    settings_fps_cap = 1;
    frame_cap_deadline = 0;
    // This wait stays outside the measurement: it sets the schedule that the two timed ones
    // follow. At 30 fps those two should take 2 x 33.3 ms, about 66,700 us.
    frame_cap_wait();
    const uint64_t c0 = clock_us();
    frame_cap_wait();
    frame_cap_wait();
    const uint64_t capped = clock_us() - c0;
    settings_fps_cap = 0;
    frame_cap_deadline = 0;
    const uint64_t u0 = clock_us();
    frame_cap_wait();
    frame_cap_wait();
    const uint64_t uncapped = clock_us() - u0;
    selftest_say("selftest55: the frame limiter held two 30 fps frames for " + d((long long)capped) +
                 " us, and off it took " + d((long long)uncapped) + " us");
    // The floor of 60,000 us sits a little under the ideal 66,700, and the ceiling of 200,000
    // leaves room for a slow scheduler.
    if (!(capped >= 60000 && capped <= 200000 && uncapped <= 5000)) fail("the frame limiter did not hold the rate");
    settings_fps_cap = cap_kept;
    frame_cap_deadline = 0;
    const int shadow_res_kept = settings_shadow_res, aniso_kept = settings_aniso;

    // The quality sets.
    settings_rscale = 0.62f;
    settings_shadow_q = settings_terrain_q = settings_veg_q = settings_grass_q = 1;
    settings_water_q = settings_gi_q = 0;
    settings_aniso = 1;
    settings_shadow_res = 0;
    settings_lod_q = 1;
    settings_light_q = 0;
    settings_fps_target = 2;
    settings_preset = 0;
    quality_apply();
    if (!(shadow_map_size == 1024 && settings_shadow_res == 0)) fail("performance shadows at " + d(shadow_map_size) + ", wanted 1024");
    settings_rscale = 1.0f;
    settings_shadow_q = settings_terrain_q = settings_veg_q = settings_grass_q = 3;
    settings_water_q = settings_gi_q = 2;
    settings_aniso = 3;
    settings_shadow_res = 2;
    settings_lod_q = 3;
    settings_light_q = 2;
    settings_fps_target = 0;
    settings_preset = 3;
    quality_apply();
    // A card may lack memory for the 4096 map. That is accepted only if the refused size was
    // recorded, a smaller size is in use and a shadow map exists; the setting itself must stay at
    // 2 either way.
    const bool refused = shadow_size_refused == 4096 && shadow_map_size < 4096 && shadow_maps != 0;
    if (!(settings_shadow_res == 2 && (shadow_map_size == 4096 || refused)))
        fail("ultra shadows at " + d(shadow_map_size) + ", wanted 4096");
    else if (refused)
        selftest_say("selftest55: ultra shadows refused for memory, kept " + d(shadow_map_size) + " with a shadow map");
    settings_aniso = 1;
    quality_apply();
    // The level is held in 16.16 fixed point, so 4x reads as 4 << 16 = 262144.
    if (tex_aniso_level != 4 << 16) fail("texture filtering 4x did not reach the renderer");
    settings_shadow_res = 2;
    settings_save();
    settings_shadow_res = 0;
    settings_load();
    if (settings_shadow_res != 2) fail("shadow resolution came back as " + d(settings_shadow_res) + ", wanted 2");

    // Level of detail: the first layer with several levels and a built first handover.
    const int lod_kept = settings_lod_q;
    for (size_t i = 0; i < layer_list.size(); ++i) {
        Layer* l = layer_list[i];
        const std::vector<float>* base = layer_base_dist(i);
        // Layers without a usable first handover are passed over; a base distance of 0 would scale
        // to 0 whatever the factor.
        if (!l || l->n_lods <= 1 || !base || base->empty() || (*base)[0] == 0.0f || l->lod_dist.empty()) continue;
        settings_lod_q = 0;
        quality_apply();
        // The vegetation reach by its setting and the Low level-of-detail factor, as the menu promises.
        static const float veg_reach[4] = {0.35f, 0.55f, 0.78f, 1.0f};
        // The clamp keeps an out-of-range setting inside the four-entry table. With vegetation
        // quality 3, f is 1.0, so a base handover of 50 should come out as 50 x 1.0 x 0.6 = 30.
        const float f = veg_reach[settings_veg_q < 0 ? 0 : settings_veg_q > 3 ? 3 : settings_veg_q];
        const auto close_to = [](float got, float want) { return std::fabs(got - want) <= 1e-4f * std::fabs(want) + 1e-4f; };
        if (!close_to(l->lod_dist[0], (*base)[0] * f * 0.6f)) fail("level of detail Low did not scale the first handover");
        // The cull distance takes the vegetation factor but not the 0.6: level of detail may
        // change where meshes swap, not where the layer ends.
        if (!close_to(l->cull, layer_base_cull(i) * f)) fail("level of detail moved the cull distance");
        break;
    }
    const float sharpen_kept = settings_sharpen, bright_kept = settings_bright;
    // 0.5 and 1.25 are exact in binary, so the == after the load needs no tolerance.
    settings_sharpen = 0.5f;
    settings_bright = 1.25f;
    settings_lod_q = 3;
    settings_save();
    settings_sharpen = settings_bright = 0.0f;
    settings_lod_q = 0;
    settings_load();
    if (!(settings_lod_q == 3 && settings_sharpen == 0.5f && settings_bright == 1.25f))
        fail("level of detail, sharpness or brightness did not round-trip");
    settings_sharpen = sharpen_kept;
    settings_bright = bright_kept;
    settings_lod_q = lod_kept;

    // Streaming, fog, anti-aliasing, lighting.
    const int stream_kept = settings_stream_q, aa_kept = settings_aa, light_kept = settings_light_q;
    const float fog_kept = settings_fog;
    settings_stream_q = 0;
    settings_fog = 1.5f;
    quality_apply();
    if (!(stream_budget_us == 1500 && fog_setting == 1.5f)) fail("streaming or fog did not reach the renderer");
    // A Vulkan device limited to one sample cannot do MSAA, so the check is left out there.
    if (!(gpu_is_vulkan() && gvk_max_samples <= 1)) {
        settings_aa = 1;
        quality_apply();
        if (post_samples != 2) fail("MSAA 2x left " + d(post_samples) + " samples");
        settings_aa = 0;
        quality_apply();
    }
    // Moving the lighting row must only mark the change: the sky light keeps its old size until
    // lighting_rebuild runs.
    const int sky_before = ibl_size;
    settings_light_q = 2;
    quality_apply();
    const bool pending = light_q_baked >= 0 && light_q_baked != settings_light_q;
    if (!(ibl_size == sky_before && pending)) fail("lighting quality baked while the row moved, or was not pending");
    if (pending) {
        lighting_rebuild();
        if (!(ibl_size == 1024 && !lighting_changed())) fail("the rebake left the sky light at " + d(ibl_size));
    }
    settings_light_q = 2;
    settings_aa = 2;
    settings_stream_q = 2;
    settings_fog = 0.75f;
    settings_save();
    settings_light_q = settings_aa = settings_stream_q = 0;
    settings_fog = 1.0f;
    settings_load();
    if (!(settings_light_q == 2 && settings_aa == 2 && settings_stream_q == 2 && settings_fog == 0.75f))
        fail("lighting, anti-aliasing, streaming or fog did not round-trip");
    settings_stream_q = stream_kept;
    settings_aa = aa_kept;
    settings_light_q = light_kept;
    settings_fog = fog_kept;
    if (renderer_at_start < 0) fail("the renderer this run started with was never recorded");
    // The rebake above left the lighting at quality 2. With the kept setting back, another rebuild
    // is needed only if the two differ.
    if (lighting_changed()) lighting_rebuild();
    settings_shadow_res = shadow_res_kept;
    settings_aniso = aniso_kept;
    quality_apply();

    // The advanced options by card class.
    const char* const later = "Kept now; takes effect in a coming update.";
    // Results are gathered with &=, which unlike && does not short-circuit, so each check runs and
    // reports.
    int cards = 1;
    caps_class(nullptr);
    settings_renderer = 1;
    settings_rt_shadows = 1;
    cards &= selftest_video_check(0, 0, "Only available on Windows.", "mac renderer");
    cards &= selftest_video_check(4, 0, "Only available on Windows.", "mac dlss");
    caps_class("none");
    cards &= selftest_video_check(1, 0, "Needs a Vulkan 1.3 graphics card and driver.", "no vulkan");
    caps_class("rtx30");
    settings_renderer = 0;
    cards &= selftest_video_check(0, 1, "Applies on the next start.", "rtx30 renderer");
    // The same card gives two answers: on OpenGL the renderer is the obstacle, and once the
    // setting is 1 the option opens.
    cards &= selftest_video_check(4, 0, "Needs the Vulkan renderer.", "rtx30 dlss on opengl");
    settings_renderer = 1;
    cards &= selftest_video_check(4, 1, "", "rtx30 dlss");
    cards &= selftest_video_check(6, 0, "Needs an RTX 40-series card or newer.", "rtx30 frame gen");
    // With the three effects off ray reconstruction is closed; switching on reflections alone is
    // enough to open it.
    settings_rt_shadows = settings_rt_refl = settings_rt_ao = 0;
    cards &= selftest_video_check(5, 0, "Turn on a ray-traced effect first.", "rtx30 rr without rt");
    settings_rt_refl = 1;
    cards &= selftest_video_check(5, 1, later, "rtx30 rr");
    if (frame_gen_choices(settings_dlss_fg) != 2) fail("rtx30 frame generation choices");
    caps_class("rtx50");
    cards &= selftest_video_check(6, 1, later, "rtx50 frame gen");
    const int choices50 = frame_gen_choices(settings_dlss_fg);
    if (choices50 != 4) fail("rtx50 has " + d(choices50) + " frame generation choices, wanted 4");
    caps_class("amd");
    cards &= selftest_video_check(3, 1, later, "amd rt");
    cards &= selftest_video_check(4, 0, "Needs an NVIDIA RTX graphics card.", "amd dlss");
    cards &= selftest_video_check(8, 0, "Needs an NVIDIA graphics card.", "amd reflex");
    if (!cards) pass = 0;
    settings_renderer = 1;
    settings_rt_shadows = 1;
    settings_rt_refl = 0;
    settings_rt_ao = 1;
    settings_dlss = 3;
    settings_dlss_rr = 1;
    settings_dlss_fg = 3;
    settings_reflex = 2;
    settings_hdr_out = 1;
    settings_mesh_grass = 1;
    settings_save();
    settings_defaults();
    if (!(settings_renderer == 0 && settings_dlss == 0)) fail("defaults did not reset the advanced settings");
    settings_load();
    if (!(settings_renderer == 1 && settings_rt_shadows == 1 && settings_rt_refl == 0 && settings_rt_ao == 1 &&
          settings_dlss == 3 && settings_dlss_rr == 1 && settings_dlss_fg == 3 && settings_reflex == 2 &&
          settings_hdr_out == 1 && settings_mesh_grass == 1))
        fail("the advanced settings did not round-trip settings.json");
    // The class is still amd and the saved index is 3, so indices 0 to 3 must exist for the row to
    // show it, which makes four choices.
    if (frame_gen_choices(settings_dlss_fg) != 4) fail("a saved 4x on an AMD card lost its choice");

    // The HDR calibration.
    settings_defaults();
    if (!(settings_hdr_peak == 1000.0f && settings_hdr_paper == 200.0f && settings_hdr_black == 0.0f))
        fail("the HDR calibration defaults are not 1000 / 200 / 0 nits");
    settings_hdr_peak = 2500.0f;
    settings_hdr_paper = 250.0f;
    settings_hdr_black = 0.75f;
    settings_save();
    settings_defaults();
    settings_load();
    if (!(settings_hdr_peak == 2500.0f && settings_hdr_paper == 250.0f && settings_hdr_black == 0.75f))
        fail("the HDR calibration did not round-trip settings.json");
    // No quality_apply has run since the load, so settings_load itself must have passed the
    // calibration on. A zero in the renderer is read as the default, 1000 or 200, which fails
    // against 2500 and 250.
    const float peak = gvk_hdr_peak == 0.0f ? 1000.0f : gvk_hdr_peak;
    const float paper = gvk_hdr_paper_white == 0.0f ? 200.0f : gvk_hdr_paper_white;
    if (!(peak == 2500.0f && paper == 250.0f)) fail("the HDR calibration did not reach the renderer");
    // Peak 50 lies under paper white 300 and is raised to 300; black 9 is cut to 5.
    gvk_hdr_set(50.0f, 300.0f, 9.0f);
    if (!(gvk_hdr_peak == 300.0f && gvk_hdr_paper_white == 300.0f && gvk_hdr_black == 5.0f))
        fail("a peak under paper white, or a black level past 5 nits, was not clamped");
    // 1100 is equally far from 1000 and 1200, so either step is a correct nearest one.
    const int step = hdr_peak_choice(hdr_choice_nearest(1100.0f, true));
    if (step != 1000 && step != 1200) fail("a saved 1100-nit peak did not land on a neighbouring step");
    if (!(hdr_black_choice(0.75f) == 3 && hdr_black_value(3) == 0.75f)) fail("the black level steps do not round-trip");

    // The defaults saved, and the next query probes the real device.
    settings_defaults();
    // Until this save, settings.json still holds the 2500-nit calibration from the check above.
    settings_save();
    gpu_caps = GpuCaps{};
    selftest_say(pass ? "SELFTEST55 OK" : "SELFTEST55 FAILED");
    return pass;
}
