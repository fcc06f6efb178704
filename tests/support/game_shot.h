// Runs of the built game in a scratch tree, and its screenshots read back.
#pragma once
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "support/run_cmd.h"
#include "support/tmpdir.h"

namespace tvtest {

struct Shot {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;  // rows top first
    const uint8_t* at(int x, int y) const { return &rgb[((size_t)y * w + x) * 3]; }
};

// A binary PPM ("P6", 8 bits) as the game's screenshot writes it; w 0 when it is missing or cut short.
inline Shot read_ppm(const std::string& path) {
    Shot s;
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxv = 0;
    f >> magic >> s.w >> s.h >> maxv;
    f.get();
    if (!f || magic != "P6" || s.w <= 0 || s.h <= 0 || maxv != 255) return Shot{};
    s.rgb.resize((size_t)s.w * s.h * 3);
    f.read(reinterpret_cast<char*>(s.rgb.data()), (std::streamsize)s.rgb.size());
    if (!f) return Shot{};
    return s;
}

// A settings file in home's user folder that renders the scene at full scale with dynamic resolution
// off, so a run's frames keep their size whatever the machine's speed, and with the quality choices
// that leave the renderer's own distances, grass, shadows, reflection, lighting and (aniso 3) 16x
// texture filtering as they start. aniso 0: trilinear filtering, which the software renderer draws
// in a fraction of the time, for shots of things in the valley rather than of the ground's detail.
inline void write_full_scale_settings(const std::string& home, int aniso = 3) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::path(home) / "Tavrin Vero";
    fs::create_directories(dir, ec);
    std::ofstream(dir / "settings.json")
        << "{\"preset\":4,\"rscale\":1000,\"fps_target\":0,\"shadow_q\":3,\"terrain_q\":3,\"veg_q\":3,"
           "\"grass_q\":3,\"water_q\":2,\"gi_q\":2,\"aniso\":"
        << aniso << ",\"shadow_res\":1,\"lod_q\":2,\"light_q\":1,\"aa\":0,\"stream_q\":1}\n";
}

// For shots of the interface: the scene behind it with the lowest preset's distances, no shadows,
// reflection, light shafts or bounce light, drawn at half scale with plain trilinear filtering
// (anisotropic filtering costs the software renderer several times the rest of the ground's shading),
// so a run's frames cost a fraction of the full scene; the interface is drawn sharp and frames keep
// their size.
inline void write_interface_shot_settings(const std::string& home) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::path(home) / "Tavrin Vero";
    fs::create_directories(dir, ec);
    std::ofstream(dir / "settings.json")
        << "{\"preset\":4,\"rscale\":500,\"aniso\":0,\"fps_target\":0,\"shadow_q\":0,\"terrain_q\":1,\"veg_q\":1,"
           "\"grass_q\":1,\"water_q\":0,\"gi_q\":0,\"shadow_res\":0,\"lod_q\":1,\"light_q\":1,\"aa\":0,\"vol\":0,"
           "\"win\":3}\n";
}

// For runs whose frames are checked for running, not for their looks: the lowest preset's quality
// (a file's "preset" alone keeps the default of every key it leaves out) at half scale, with plain
// trilinear filtering, in the smallest window.
inline void write_lowest_settings(const std::string& home) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::path(home) / "Tavrin Vero";
    fs::create_directories(dir, ec);
    std::ofstream(dir / "settings.json")
        << "{\"preset\":0,\"rscale\":500,\"fps_target\":0,\"shadow_q\":1,\"terrain_q\":1,\"veg_q\":1,"
           "\"grass_q\":1,\"water_q\":0,\"gi_q\":0,\"aniso\":0,\"shadow_res\":0,\"lod_q\":1,\"light_q\":0}\n";
}

// Takes one of the game slots that support/game_slot.sh hands out, for a game started in this
// process, and holds it until the process ends: a whole game holds gigabytes under the software
// renderer, and ctest runs many tests side by side.
inline void hold_game_slot() {
    static int held = -1;
    if (held >= 0) return;
    int n = 0;
    if (const char* s = getenv("TV_GAME_SLOTS"); s && *s) n = atoi(s);
    if (n < 1) {
        std::ifstream mem("/proc/meminfo");
        std::string key;
        long kb = 0;
        while (mem >> key >> kb)
            if (key == "MemTotal:") break;
        n = (int)(kb / 4194304);
    }
    if (n < 1) n = 1;
    const char* tmp = getenv("TMPDIR");
    const std::string dir = tmp && *tmp ? tmp : "/tmp";
    for (;;) {
        for (int i = 0; i < n; ++i) {
            // Close-on-exec: a game this test starts must not inherit the lock and keep it.
            const int fd = open((dir + "/tv-game-slot-" + std::to_string(i)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0) continue;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                held = fd;
                return;
            }
            close(fd);
        }
        usleep(200000);
    }
}

// as_is: the home's settings.json is left as the test wrote it.
// full: the full-scale settings; scene: the same with trilinear filtering.
enum class ShotScene { full, scene, interface, as_is };

#ifdef TV_GAME_EXE
// The shell command that starts the built game in the folder dir (none: the caller's) with its user
// folders (APPDATA and HOME) in home, holding a game slot: env before the game's command line, args
// (with any redirection) after it.
inline std::string game_command(const std::string& dir, const std::string& home, const std::string& env,
                                const std::string& args) {
    return (dir.empty() ? std::string() : "cd '" + dir + "' && ") + "env APPDATA='" + home + "' HOME='" + home + "' " +
           env + " '" TV_GAME_SLOT "' '" TV_GAME_EXE "' " + args;
}

// Runs the built game in tree, with the run folder's assets and packages linked in, a build folder for
// its screenshots (tree / "build/valley.ppm") and a home folder of its own. env comes before the
// game's command line, args after it; the output is both streams.
// scene: ShotScene::scene for shots of things in the valley, ShotScene::full for those of the ground's
// own look, ShotScene::interface for shots of a screen or the HUD, whose scene needs no full scale.
// settings_more: further "key":value pairs for the settings file, e.g. "\"renderer\":1"; they go
// first, so that they take the place of the scene's own values of the same keys.
inline CmdRun run_game_in(const TmpDir& tree, const std::string& env, const std::string& args = "--play",
                          ShotScene scene = ShotScene::scene, const std::string& settings_more = "") {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* d : {"packages", "assets"}) fs::create_symlink(fs::path(TV_RUN_DIR) / d, tree / d, ec);
    fs::create_directories(tree / "build", ec);
    fs::create_directories(tree / "home", ec);
    const std::string home = tree / "home";
    if (scene == ShotScene::interface) write_interface_shot_settings(home);
    else if (scene == ShotScene::full) write_full_scale_settings(home);
    else if (scene == ShotScene::scene) write_full_scale_settings(home, 0);
    if (!settings_more.empty()) {
        const fs::path file = fs::path(home) / "Tavrin Vero" / "settings.json";
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The settings reader takes the first of two equal keys.
        const size_t open = text.find('{');
        if (open != std::string::npos) {
            const bool empty = text.find_first_not_of(" \n", open + 1) == text.find('}', open);
            std::ofstream(file) << text.substr(0, open + 1) << settings_more << (empty ? "" : ",")
                                << text.substr(open + 1);
        }
    }
    return run_command(game_command(tree.path, home, env, args + " 2>&1"));
}
#endif

}  // namespace tvtest
