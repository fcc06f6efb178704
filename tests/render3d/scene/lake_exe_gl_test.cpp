// Whole frames of the built game on the "tavrin" map, taken with the developer camera: the start
// view from the main lake's shore, and a view over the lake in which the far shore shows mirrored in
// the water. The frames are kept under the build folder for a person to look at.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/trip/maps.h"
#include "support/game_shot.h"
#include "support/relief.h"
#include "support/run_cmd.h"
#include "support/tmpdir.h"

namespace fs = std::filesystem;

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;  // rows top first
    float lum(int x, int y) const {
        const uint8_t* p = &rgb[((size_t)y * w + x) * 3];
        return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
    }
};

bool read_ppm(const std::string& path, Image* img) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxv = 0;
    if (!(f >> magic >> img->w >> img->h >> maxv) || magic != "P6" || maxv != 255) return false;
    f.get();
    img->rgb.resize((size_t)img->w * img->h * 3);
    return (bool)f.read((char*)img->rgb.data(), (std::streamsize)img->rgb.size());
}

// Runs the game in a scratch folder with the run folder's assets and returns its output.
std::string run_game(const tvtest::TmpDir& work, const std::string& env) {
    std::error_code ec;
    for (const char* d : {"assets", "packages"}) fs::create_symlink(std::string(TV_RUN_DIR) + "/" + d, work / d, ec);
    mkdir((work / "build").c_str(), 0755);
    tvtest::write_full_scale_settings(work.path);
    tvtest::CmdRun r = tvtest::run_command(
        tvtest::game_command(work.path, work.path, "R3D_DEV=1 R3D_GAME=play R3D_NOGRAIN=1 " + env, "--veloapp 2>&1"));
    EXPECT_EQ(r.rc, 0) << r.out;
    return r.out;
}

void keep(const tvtest::TmpDir& work, const char* from, const char* as) {
    std::error_code ec;
    fs::copy_file(work / from, fs::path(TV_BINARY_DIR) / as, fs::copy_options::overwrite_existing, ec);
}

double pearson(const std::vector<float>& a, const std::vector<float>& b) {
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); i++) ma += a[i], mb += b[i];
    ma /= (double)a.size(), mb /= (double)b.size();
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); i++) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return saa > 1e-9 && sbb > 1e-9 ? sab / std::sqrt(saa * sbb) : 0.0;
}

// How well the rows below a waterline at row a repeat the rows above it, mirrored: the mean, over
// distances 3..25 rows, of the correlation along x of row (a - k) with row (a + k).
double mirror_at(const Image& img, int a) {
    std::vector<float> up(img.w), down(img.w);
    double s = 0;
    int n = 0;
    for (int k = 3; k <= 25; k += 2, n++) {
        for (int x = 0; x < img.w; x++) up[x] = img.lum(x, a - k), down[x] = img.lum(x, a + k);
        s += pearson(up, down);
    }
    return s / n;
}

// The candidate waterline from..to where the image mirrors best.
int best_waterline(const Image& img, int from, int to) {
    int best = from;
    for (int a = from; a <= to; a++)
        if (mirror_at(img, a) > mirror_at(img, best)) best = a;
    return best;
}

// One run of the start view serves these checks: its frame (also the camp view's relief), and the
// renderer's probe line (R3D_DEBUG adds log lines only) with the ground height under the lake.
struct LakeExeGl : testing::Test {
    static tvtest::TmpDir* start;
    static std::string start_out;
    static void SetUpTestSuite() {
        start = new tvtest::TmpDir("tvstartview");
        // The HUD is hidden: these checks judge the ground under it.
        start_out = run_game(*start, "R3D_DEBUG=1 R3D_NOHUD=1 R3D_SHOT=3 R3D_BENCH=4");
    }
    static void TearDownTestSuite() {
        delete start;
        start = nullptr;
    }
};
tvtest::TmpDir* LakeExeGl::start = nullptr;
std::string LakeExeGl::start_out;

TEST_F(LakeExeGl, StartViewNearGroundIsGrass) {
    const tvtest::TmpDir& work = *start;
    const std::string& out = start_out;
    Image img;
    ASSERT_TRUE(read_ppm(work / "build/valley.ppm", &img)) << out;
    keep(work, "build/valley.ppm", "start_view.ppm");
    // The bottom eighth of the frame is the shore right in front of the camera, in the shade of the
    // ridge behind it at this hour: grass lit by the sky, green rather than a dark blue.
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = img.h * 7 / 8; y < img.h; y++)
        for (int x = 0; x < img.w; x++, n++) {
            const uint8_t* p = &img.rgb[((size_t)y * img.w + x) * 3];
            r += p[0], g += p[1], b += p[2];
        }
    r /= n, g /= n, b /= n;
    EXPECT_GT(g, b) << "near ground " << r << " " << g << " " << b;
    EXPECT_GT(g, 1.5 * r) << "near ground " << r << " " << g << " " << b;
    EXPECT_GT(g, 40.0) << "near ground " << r << " " << g << " " << b;
}

// The start run is also the valley's camp view: it must show the ground's relief.
TEST_F(LakeExeGl, CampViewShowsTheGroundsRelief) {
    const tvtest::Shot s = tvtest::read_ppm(*start / "build/valley.ppm");
    ASSERT_GT(s.w, 0) << start_out;
    keep(*start, "build/valley.ppm", "valley_camp.ppm");
    const tvtest::Relief rel = tvtest::shot_relief(s);
    printf("camp: mean %.1f spread %.1f relief %.2f\n", rel.mean, rel.spread, rel.step);
    EXPECT_GT(rel.spread, 25.0);
    EXPECT_GT(rel.step, 2.0);
    EXPECT_LT(rel.mean, 235.0) << "washed out";
}

TEST_F(LakeExeGl, FarShoreShowsMirroredInTheLake) {
    maps_register();
    const MapDef* m = mapdef_find("tavrin");
    ASSERT_NE(m, nullptr);
    const int lake = m->reflect_body;
    ASSERT_GT(lake, 0) << "the main lake reflects, not the sea";
    const float level = mapdef_body_level(m, lake);

    // The ground height under the lake's middle, from the game's own probe line.
    size_t at = start_out.find("zoza centre h ");
    ASSERT_NE(at, std::string::npos) << start_out;
    long long bed16 = 0;
    ASSERT_EQ(sscanf(start_out.c_str() + at, "zoza centre h %lld", &bed16), 1);
    const float bed = (float)bed16 / 65536.0f;
    const float cx = 832.0f, cz = -264.0f;  // the probe's point
    ASSERT_LT(bed, level);
    float qx = (cx - mapdef_body_cx(m, lake)) / mapdef_body_ex(m, lake);
    float qz = (cz - mapdef_body_cz(m, lake)) / mapdef_body_ez(m, lake);
    ASSERT_LT(qx * qx + qz * qz, 0.25f) << "the probe point lies well inside the lake";

    // About 5 m above the water, looking 3 degrees down towards the lit western shore.
    const int above_bed = (int)std::ceil(level - bed + 4.5f);
    char cam[200];
    snprintf(cam, sizeof cam,
             "R3D_FLY=1 R3D_CAM_X=%d R3D_CAM_Z=%d R3D_CAM_H=%d R3D_CAM_YAW=124 R3D_CAM_PITCH=-3 R3D_SHOT=3 "
             "R3D_BENCH=4",
             (int)cx, (int)cz, above_bed);
    tvtest::TmpDir work("tvlake"), plain("tvlakeplain");
    const std::string out = run_game(work, std::string(cam) + " R3D_DUMP_REFL=1");
    Image img;
    ASSERT_TRUE(read_ppm(work / "build/valley.ppm", &img)) << out;
    keep(work, "build/valley.ppm", "lake_reflection.ppm");
    keep(work, "build/dbg_refl.ppm", "lake_reflection_target.ppm");
    int rw = 0, rh = 0;
    Image refl;
    ASSERT_TRUE(read_ppm(work / "build/dbg_refl.ppm", &refl)) << "the reflection pass ran\n" << out;
    rw = refl.w, rh = refl.h;
    EXPECT_EQ(rw, img.w / 2);
    EXPECT_EQ(rh, img.h / 2);

    // The same view without the reflection: the water then shows only a sky tint.
    std::string out_plain = run_game(plain, std::string(cam) + " R3D_NOREFL=1");
    Image flat;
    ASSERT_TRUE(read_ppm(plain / "build/valley.ppm", &flat)) << out_plain;
    keep(plain, "build/valley.ppm", "lake_no_reflection.ppm");

    // The horizon stands 3 degrees above the middle (vertical field of view 42 degrees); the far
    // shore's waterline lies a little below it.
    const float pi = 3.14159265f;
    int horizon = (int)(img.h * 0.5f - std::tan(3.0f * pi / 180.0f) / std::tan(21.0f * pi / 180.0f) * img.h * 0.5f);
    // The plain view is compared at the same waterline: deep in the water its ripple rows repeat
    // each other whatever the shore does. The wave normals break the mirror up, so it is no perfect
    // copy of the shore.
    const int line = best_waterline(img, horizon + 2, horizon + 40);
    double with = mirror_at(img, line);
    double without = mirror_at(flat, line);
    EXPECT_GT(with, 0.3) << "waterline " << line << " without " << without;
    EXPECT_GT(with, without + 0.12) << "waterline " << line << " with " << with << " without " << without;
}

}  // namespace
