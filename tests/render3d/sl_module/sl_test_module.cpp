// A stand-in Streamline module for the tests: it exports the Streamline entry points, answers
// with results the test scripts, and records every call with the values it was given.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "render3d/vk/vk_streamline.h"

// Callers hold tokens by pointer only; the index is what the log prints, so a test can match a
// call to its frame.
struct SlFrameToken {
    uint32_t index;
};

namespace {
// Grows by one line per recorded call until slt_reset empties it.
std::string log_text;
// Scripted results, keyed by function name or by the special keys "supported:<feature>",
// "fn:<name>" and "no-token".
std::map<std::string, int> results;
// Used as a ring by frame index, so a token stays valid until the frame 64 later reuses its slot.
SlFrameToken tokens[64];
uint32_t optimal_w = 0, optimal_h = 0;

// An unscripted name gives 0, which means success, so a test scripts only the failures it wants.
// Using find instead of the subscript operator keeps a lookup from adding entries.
int result_of(const std::string& name) {
    auto it = results.find(name);
    return it == results.end() ? 0 : it->second;
}

void line(const std::string& s) { log_text += s + "\n"; }

// %g drops trailing zeros: 0.5 is logged as "0.5", where std::to_string would give "0.500000".
std::string num(double v) {
    char b[64];
    snprintf(b, sizeof b, "%g", v);
    return b;
}

// Records the structure version and whether another structure is chained behind it.
std::string header(const SlHeader& h) {
    return " v" + std::to_string(h.version) + (h.next ? " next" : "");
}
}  // namespace

// C linkage keeps the names unmangled so they can be looked up by name, and default visibility
// exports them even if the module is built with hidden symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

// Clears the log, the scripted results and the optimal size. The tokens keep their old indices,
// which are rewritten when a slot is handed out again.
EXPORT void slt_reset() {
    log_text.clear();
    results.clear();
    optimal_w = optimal_h = 0;
}
EXPORT void slt_set(const char* name, int result) { results[name] = result; }
EXPORT void slt_optimal(uint32_t w, uint32_t h) {
    optimal_w = w;
    optimal_h = h;
}
// The pointer goes into the live string, so it must be read or copied before the next recorded
// call or reset.
EXPORT const char* slt_log() { return log_text.c_str(); }

EXPORT int slInit(const SlPreferences* p, uint64_t sdk) {
    std::string f;
    for (uint32_t i = 0; i < p->feature_count; ++i) f += (i ? "," : "") + std::to_string(p->features[i]);
    std::string path;
    // The path arrives as 16-bit units and only the low byte of each is kept, which leaves ASCII
    // unchanged. A null path is logged as empty.
    for (const uint16_t* c = p->log_path; c && *c; ++c) path += (char)(*c & 0xff);
    line("slInit" + header(p->h) + " flags=" + std::to_string(p->flags) + " features=" + f + " sdk=" +
         std::to_string(sdk) + " engine=" + std::to_string(p->engine) + ":" + p->engine_version +
         " app=" + std::to_string(p->application_id) + " api=" + std::to_string(p->render_api) +
         " console=" + std::to_string(p->show_console) + " log=" + std::to_string(p->log_level) + " path=" + path +
         " plugins=" + std::to_string(p->plugin_path_count) + (p->alloc_cb || p->release_cb || p->log_cb ? " callbacks" : ""));
    // The call is already in the log here, so a scripted failure still shows up there.
    return result_of("slInit");
}
EXPORT int slShutdown() {
    line("slShutdown");
    return 0;
}
// The result is scripted per feature: the key "supported:3" answers for feature 3 alone.
EXPORT int slIsFeatureSupported(uint32_t feature, const SlAdapterInfo* a) {
    line("slIsFeatureSupported " + std::to_string(feature) + (a->vk_physical_device ? " device" : " none"));
    return result_of("supported:" + std::to_string(feature));
}
EXPORT int slGetNewFrameToken(SlFrameToken** t, const uint32_t* index) {
    line("slGetNewFrameToken " + std::to_string(index ? *index : 0));
    int r = result_of("slGetNewFrameToken");
    // On a scripted failure the caller's token pointer is left untouched.
    if (r != 0) return r;
    // Any nonzero "no-token" entry produces the odd case of a successful return with a null token.
    if (result_of("no-token")) {
        *t = nullptr;
        return 0;
    }
    // Frame 70 lands in slot 70 % 64 = 6, the slot frame 6 used. A null index counts as frame 0.
    SlFrameToken* tok = &tokens[(index ? *index : 0) % 64];
    tok->index = index ? *index : 0;
    *t = tok;
    return 0;
}
EXPORT int slReflexSetOptions(const SlReflexOptions* o) {
    line("slReflexSetOptions" + header(o->h) + " mode=" + std::to_string(o->mode) +
         " limit=" + std::to_string(o->frame_limit_us) + " markers=" + std::to_string(o->use_markers));
    return result_of("slReflexSetOptions");
}
EXPORT int slReflexSleep(const SlFrameToken* t) {
    line("slReflexSleep " + std::to_string(t->index));
    return 0;
}
EXPORT int slPCLSetMarker(uint32_t marker, const SlFrameToken* t) {
    line("slPCLSetMarker " + std::to_string(marker) + " " + std::to_string(t->index));
    return 0;
}
EXPORT int slDLSSGetOptimalSettings(const SlDLSSOptions* o, SlDLSSOptimalSettings* s) {
    line("slDLSSGetOptimalSettings mode=" + std::to_string(o->mode) + " out=" + std::to_string(o->output_width) + "x" +
         std::to_string(o->output_height));
    // The sizes are written even when the scripted result is an error, so a caller has to look at
    // the result and not at the sizes alone. Without slt_optimal both are 0.
    s->render_width = optimal_w;
    s->render_height = optimal_h;
    return result_of("slDLSSGetOptimalSettings");
}
EXPORT int slDLSSSetOptions(const SlViewportHandle* v, const SlDLSSOptions* o) {
    line("slDLSSSetOptions" + header(o->h) + " viewport=" + std::to_string(v->value) + " mode=" + std::to_string(o->mode) +
         " out=" + std::to_string(o->output_width) + "x" + std::to_string(o->output_height) +
         " preset=" + std::to_string(o->presets[0]) + "," + std::to_string(o->presets[5]) + " sharp=" + num(o->sharpness) +
         " exposure=" + num(o->pre_exposure) + "," + num(o->exposure_scale) + " hdr=" + std::to_string(o->colour_hdr) +
         " auto=" + std::to_string(o->auto_exposure) + " alpha=" + std::to_string(o->alpha_upscaling));
    return result_of("slDLSSSetOptions");
}
EXPORT int slGetFeatureFunction(uint32_t feature, const char* name, void** out) {
    line("slGetFeatureFunction " + std::to_string(feature) + " " + name);
    // A nonzero "fn:<name>" entry makes a single function look absent, with the output pointer
    // left as it was.
    if (result_of(std::string("fn:") + name) != 0) return 1;
    // These five functions are handed out by name here, which is why their definitions come before
    // this one.
    static const struct {
        const char* name;
        void* fn;
    } table[] = {{"slReflexSetOptions", (void*)&slReflexSetOptions},
                 {"slReflexSleep", (void*)&slReflexSleep},
                 {"slPCLSetMarker", (void*)&slPCLSetMarker},
                 {"slDLSSGetOptimalSettings", (void*)&slDLSSGetOptimalSettings},
                 {"slDLSSSetOptions", (void*)&slDLSSSetOptions}};
    for (const auto& e : table)
        if (strcmp(e.name, name) == 0) {
            *out = e.fn;
            return 0;
        }
    // An unknown name fails in the same way as a hidden one: result 1 and no pointer written.
    return 1;
}
EXPORT int slSetConstants(const SlConstants* c, const SlFrameToken* t, const SlViewportHandle*) {
    // A null token is logged as 0, the same as a token for frame 0.
    line("slSetConstants" + header(c->h) + " token=" + std::to_string(t ? t->index : 0) + " reset=" +
         std::to_string(c->reset) + " jitter=" + num(c->jitter_offset[0]) + "," + num(c->jitter_offset[1]) +
         " sep=" + num(c->min_separation));
    return 0;
}
EXPORT int slSetTagForFrame(const SlFrameToken*, const SlViewportHandle*, const SlResourceTag* tags, uint32_t n,
                            VkCommandBuffer) {
    // All tags of a call share one line, each as type:extent[2]xextent[3]/lifecycle, for example "
    // 1:640x360/0".
    std::string s = "slSetTagForFrame n=" + std::to_string(n);
    for (uint32_t i = 0; i < n; ++i)
        s += " " + std::to_string(tags[i].type) + ":" + std::to_string(tags[i].extent[2]) + "x" +
             std::to_string(tags[i].extent[3]) + "/" + std::to_string(tags[i].lifecycle);
    line(s);
    return 0;
}
EXPORT int slEvaluateFeature(uint32_t feature, const SlFrameToken* t, const SlHeader* const* inputs, uint32_t n,
                             VkCommandBuffer) {
    // The test of n comes first, so inputs[0] is not read when the list has no entries.
    line("slEvaluateFeature " + std::to_string(feature) + " token=" + std::to_string(t ? t->index : 0) + " inputs=" +
         std::to_string(n) + (n && inputs[0] ? "" : " empty"));
    return result_of("slEvaluateFeature");
}
