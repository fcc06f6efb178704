/*
 * Assembles GLSL sources from files and defines and builds programs from them. program_build logs
 * the request, puts both stages together with shader_source_build and hands them to
 * gpu_program_new. The first file load triggers the root search, and the first assembly caches the
 * three include texts; both happen once until shader_state_reset, so a root set later does not
 * refresh the includes.
 */
#include "render3d/gpu/shader.h"

#include <cstdio>
#include <cstdlib>

#include "render3d/gpu/gpu.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/pack.h"

std::string shader_root = "packages/kavel.render3d";
std::string shader_asset_root = "assets/polyhaven";
std::string shader_global_defines;

static bool root_search_done = false;
static bool includes_loaded = false;
static std::string inc_noise, inc_lighting, inc_wind;
static int program_log_on = -1;

// The roots return to their defaults as well, but shader_global_defines keeps its value.
void shader_state_reset() {
    shader_root = "packages/kavel.render3d";
    shader_asset_root = "assets/polyhaven";
    root_search_done = false;
    includes_loaded = false;
    inc_noise.clear();
    inc_lighting.clear();
    inc_wind.clear();
    program_log_on = -1;
}

std::string shader_home() {
    const char* k = getenv("KAVEL_HOME");
    if (k && *k) return k;
    const char* h = getenv("HOME");
    if (h && *h) return std::string(h) + "/.kavel";
    return "";
}

void shader_root_find() {
    if (root_search_done) return;
    // Set before looking, so a failed search is not repeated and its message prints once.
    root_search_done = true;
    if (file_exists(shader_root + "/shaders/lighting.glsl")) return;
    std::string home = shader_home();
    std::string candidate = home + "/packages/kavel.render3d";
    // Without a home folder there is no second place to look.
    if (!home.empty() && file_exists(candidate + "/shaders/lighting.glsl")) {
        shader_root = candidate;
        return;
    }
    printf("r3d: cannot find the renderer's shaders (looked in %s/shaders and %s/shaders)\n", shader_root.c_str(),
           candidate.c_str());
}

// Does not mark the search as done: if it is still to come, a root without lighting.glsl can yet
// be replaced by the one under the home folder.
void shader_roots_set(const char* renderer_root, const char* asset_root) {
    shader_root = renderer_root ? renderer_root : "";
    shader_asset_root = asset_root ? asset_root : "";
}

std::string shader_load(const char* name) {
    shader_root_find();
    std::string path = shader_root + "/shaders/" + name;
    std::string text;
    if (!file_read_all(path, &text)) {
        printf("r3d: missing shader %s\n", path.c_str());
        return "";
    }
    return text;
}

std::string shader_source_build(const char* file, const char* defines, bool fragment) {
    if (!includes_loaded) {
        includes_loaded = true;
        inc_noise = shader_load("noise.glsl");
        inc_lighting = shader_load("lighting.glsl");
        inc_wind = shader_load("wind.glsl");
    }
    // GLSL wants the version line before everything else, so the shader files must not carry their
    // own. The defines come ahead of the includes and the file so that conditionals in them can
    // see the values.
    std::string s = "#version 410 core\n";
    s += shader_global_defines;
    s += defines ? defines : "";
    s += inc_wind;
    if (fragment) {
        s += inc_noise;
        s += inc_lighting;
    }
    // Read from disk at each build, unlike the includes. A missing file adds nothing here, and the
    // failure shows when the program is built.
    s += shader_load(file);
    return s;
}

void program_log(const char* vs_name, const char* fs_name, const char* defines) {
    if (program_log_on < 0) program_log_on = r3d_dev_has("R3D_PROGRAMS_LOG") ? 1 : 0;
    if (!program_log_on) return;
    FILE* f = pack_fopen(r3d_dev_getenv("R3D_PROGRAMS_LOG"), "ab");
    if (!f) return;
    // One line per request, newlines in the defines turned into semicolons: "#define A 1\n" ends
    // the entry as "#define A 1;".
    std::string line = std::string(vs_name) + "|" + fs_name + "|";
    for (const char* p = shader_global_defines.c_str(); *p; p++) line += *p == '\n' ? ';' : *p;
    for (const char* p = defines ? defines : ""; *p; p++) line += *p == '\n' ? ';' : *p;
    line += "\n";
    fwrite(line.data(), 1, line.size(), f);
    fclose(f);
}

uint32_t program_build(const char* vs_name, const char* fs_name, const char* defines) {
    program_log(vs_name, fs_name, defines);
    std::string vs = shader_source_build(vs_name, defines, false);
    std::string fs = shader_source_build(fs_name, defines, true);
    std::string all = shader_global_defines + (defines ? defines : "");
    uint32_t id = gpu_program_new(vs.c_str(), fs.c_str(), vs_name, fs_name, all.c_str());
    if (!id) printf("r3d: program failed: %s + %s\n", vs_name, fs_name);
    return id;
}
