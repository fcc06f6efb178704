// The ground from the built game, one start-up per backend, kept under the build folder as
// ground_<backend>_<view>.ppm: the start view across the lake, its far slope (the upper quarter), the
// same with the trees in their level colours, the lake from the dock, a cast from the shore, the
// arrival at the lake's trail sign and the town.
// - The start view shows no specks: pixels whose luminance differs from all eight neighbours by more
//   than 0.25 were 169 (OpenGL) and 168 (Vulkan) before the far cards, tree cards and sub-pixel specks
//   were seen to; they must stay under a tenth of that.
// - The far slope's trees cover at least the share of its ground that the map's forest layer marks as
//   forest (before: 1.5 % of the slope against 13 %), and stand on it: no gap of more than a pixel
//   between a trunk's lowest pixel and the ground at its foot.
// - The far forest reads as green, on the far slope and mirrored in the lake, in the start view and from
//   the dock: before, its trees were blue-black there (about 24, 36, 49 on the slope and 27, 37, 50 in
//   the mirror at the start view), lit as if every branch faced away from the sky.
// - The cast through the use key puts out a line drawn from the held rod's tip to the float on the
//   water ahead, not up into the sky.
// - The dock, the cast, the sign and the town leave the hiker clear of every collider (the sign's post
//   included: the sign scene arrives on the post itself).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/game_shot.h"
#include "support/tmpdir.h"

namespace fs = std::filesystem;

namespace {

float lum(const tvtest::Shot& s, int x, int y) {
    const uint8_t* p = s.at(x, y);
    return (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.0f;
}

// Pixels of rows [top, bottom) whose luminance differs from each of their eight neighbours by more
// than 0.25.
int isolated_pixels(const tvtest::Shot& s, int top = 1, int bottom = -1) {
    if (bottom < 0) bottom = s.h - 1;
    int n = 0;
    for (int y = std::max(top, 1); y < std::min(bottom, s.h - 1); ++y)
        for (int x = 1; x < s.w - 1; ++x) {
            const float c = lum(s, x, y);
            bool alone = true;
            for (int dy = -1; dy <= 1 && alone; ++dy)
                for (int dx = -1; dx <= 1 && alone; ++dx)
                    if ((dx || dy) && std::fabs(lum(s, x + dx, y + dy) - c) <= 0.25f) alone = false;
            n += alone;
        }
    return n;
}

void write_ppm_rows(const tvtest::Shot& s, int top, int bottom, const fs::path& path) {
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << s.w << " " << (bottom - top) << "\n255\n";
    f.write(reinterpret_cast<const char*>(&s.rgb[(size_t)top * s.w * 3]), (std::streamsize)(bottom - top) * s.w * 3);
}

// Pixels of the rows [0, bottom) that differ by more than 40 in colour between two shots.
double changed_share(const tvtest::Shot& a, const tvtest::Shot& b, int bottom) {
    int n = 0;
    for (int y = 0; y < bottom; ++y)
        for (int x = 0; x < a.w; ++x) {
            int d = 0;
            for (int k = 0; k < 3; ++k) d += (a.at(x, y)[k] - b.at(x, y)[k]) * (a.at(x, y)[k] - b.at(x, y)[k]);
            n += d > 1600;
        }
    return (double)n / ((double)bottom * a.w);
}

// Whether a pixel changed by more than by in colour between two shots.
bool differs(const tvtest::Shot& a, const tvtest::Shot& b, int x, int y, int by) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d += (a.at(x, y)[k] - b.at(x, y)[k]) * (a.at(x, y)[k] - b.at(x, y)[k]);
    return d > by * by;
}

bool changed(const tvtest::Shot& a, const tvtest::Shot& b, int x, int y) { return differs(a, b, x, y, 24); }

// The far slope's trees against the map's forest layer and the ground they stand on, from the game's
// output (its "forest layer" and "tree roots" lines) and a shot with the trees in their level colours
// against the plain one; the trees cover at least slack times the layer's share. *cut: the share of
// the columns whose lowest dark tree pixel (the boulders change colour too, but are not dark) in the
// upper 30 % of the view lies within two rows of the most common such row (a forest cut off along one
// line).
void far_forest_checks(const char* name, const std::string& out, const tvtest::Shot& start, const tvtest::Shot& tinted,
                       double slack, double* cut) {
    *cut = 1.0;
    const int slope = start.h / 4;
    // The forest layer's share of the far slope's ground, as the game follows the view's rays.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("forest layer: (\\d+) of (\\d+) ground samples"))) << out;
    const int forest = std::stoi(m[1]), ground = std::stoi(m[2]);
    ASSERT_GT(ground, 1400) << "the far slope's rows see other than ground";
    const double layer = (double)forest / ground, cover = changed_share(start, tinted, slope);
    printf("ground %s: trees cover %.1f %% of the far slope, the forest layer %.1f %% of its ground\n", name,
           100.0 * cover, 100.0 * layer);
    EXPECT_GT(layer, 0.05);
    EXPECT_GE(cover, layer * slack) << name << ": the far forest is thinner than its ground says";

    // The far slope's trees stand on the ground: above each pixel where the game puts a trunk's foot,
    // the lowest pixel that the tinted trees change (in that column or the two beside it) is at most
    // one row higher. A root with no tree pixel in the 20 rows above it is a tree the frame left out.
    ASSERT_TRUE(std::regex_search(out, m, std::regex("tree roots: (\\d+) of (\\d+) seen in rows [^:]*:([ 0-9,]*)"))) << out;
    const std::string list = m[3];
    int roots = 0, unseen = 0, gaps = 0, widest = 0;
    std::string where;
    const std::regex pair("(\\d+),(\\d+)");
    for (std::sregex_iterator it(list.begin(), list.end(), pair), end; it != end; ++it) {
        const int px = std::stoi((*it)[1]) * start.w / 10000, py = std::stoi((*it)[2]) * start.h / 10000;
        if (px < 1 || px >= start.w - 1 || py < 0 || py >= slope) continue;
        ++roots;
        int lowest = -1;
        for (int y = std::min(py + 2, start.h - 1); y >= std::max(0, py - 20) && lowest < 0; --y)
            for (int x = px - 1; x <= px + 1; ++x)
                if (changed(start, tinted, x, y)) lowest = y;
        if (lowest < 0) {
            ++unseen;
            continue;
        }
        const int gap = std::max(0, py - lowest);
        widest = std::max(widest, gap);
        if (gap > 1) {
            ++gaps;
            where += " " + std::to_string(px) + "," + std::to_string(py) + ":" + std::to_string(gap);
        }
    }
    printf("ground %s: %d trunk feet on the far slope, %d with a gap under them (widest %d px), %d without a tree\n",
           name, roots, gaps, widest, unseen);
    EXPECT_GE(roots, 20);
    EXPECT_EQ(gaps, 0) << name << ": trees above the ground at (x,y:gap)" << where;
    EXPECT_LE(unseen * 10, roots) << name << ": trunk feet with no tree drawn over them";

    // The lowest tree pixel of each column in the upper 30 % of the view.
    const int top = start.h * 3 / 10;
    std::vector<int> lowest_row(top, 0);
    int columns = 0;
    for (int x = 0; x < start.w; ++x)
        for (int y = top - 1; y >= 0; --y)
            if (differs(start, tinted, x, y, 40) && lum(start, x, y) < 0.25f) {
                ++lowest_row[y];
                ++columns;
                break;
            }
    int best = 0, at = 0;
    for (int y = 2; y + 2 < top; ++y) {
        int n = 0;
        for (int k = -2; k <= 2; ++k) n += lowest_row[y + k];
        if (n > best) best = n, at = y;
    }
    *cut = columns ? (double)best / columns : 0.0;
    printf("ground %s: %.0f %% of %d columns end their trees within two rows of row %d\n", name, 100.0 * *cut, columns, at);
}

// The mean colour of the far trees in rows [top, bottom) of a shot: the pixels that the trees in their
// level colours turn to the far cards' magenta.
struct Colour {
    double r = 0, g = 0, b = 0;
    int n = 0;
};
Colour far_tree_colour(const tvtest::Shot& plain, const tvtest::Shot& tinted, int top, int bottom) {
    Colour c;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < plain.w; ++x) {
            const uint8_t* t = tinted.at(x, y);
            if (!differs(plain, tinted, x, y, 40) || t[0] < 1.3 * t[1] + 8 || t[2] < 1.3 * t[1] + 8) continue;
            const uint8_t* p = plain.at(x, y);
            c.r += p[0], c.g += p[1], c.b += p[2], ++c.n;
        }
    if (c.n) c.r /= c.n, c.g /= c.n, c.b /= c.n;
    return c;
}

// The far forest of a view, above the far shore's waterline (row waterline) and mirrored below it, is
// green and not dark: green over blue and red, and a luminance of at least 0.2.
void far_forest_green(const char* name, const char* view, const tvtest::Shot& plain, const tvtest::Shot& tinted,
                      int waterline, int mirror_bottom) {
    const struct {
        const char* where;
        int top, bottom;
    } parts[2] = {{"on the far slope", 0, waterline - 6}, {"in the lake", waterline + 6, mirror_bottom}};
    for (const auto& part : parts) {
        const Colour c = far_tree_colour(plain, tinted, part.top, part.bottom);
        const double y = (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) / 255.0;
        printf("ground %s: the %s view's far trees %s: %d px of %.0f, %.0f, %.0f (luminance %.3f)\n", name, view,
               part.where, c.n, c.r, c.g, c.b, y);
        ASSERT_GE(c.n, 2000) << name << " " << view << " " << part.where;
        EXPECT_GT(c.g, 1.2 * c.b) << name << " " << view << ": far trees " << part.where << " read blue";
        EXPECT_GT(c.g, 1.4 * c.r) << name << " " << view << ": far trees " << part.where << " read grey";
        EXPECT_GT(y, 0.2) << name << " " << view << ": far trees " << part.where << " read black";
    }
}

// The foot of the lake's banks against the ground just above it, from the game's "lake bank" line
// (one pair of points per ray from the lake's middle) and a shot with the trees in their level
// colours, whose tree pixels are left out: the mean luminance of the feet over that of the ground
// above them.
double bank_band(const std::string& line, const tvtest::Shot& plain, const tvtest::Shot& tinted, int* rays) {
    double face = 0, above = 0;
    *rays = 0;
    const size_t colon = line.find("):");
    const std::string list = colon == std::string::npos ? "" : line.substr(colon);
    const std::regex four("(\\d+),(\\d+),(\\d+),(\\d+)");
    for (std::sregex_iterator it(list.begin(), list.end(), four), end; it != end; ++it) {
        int x[2], y[2];
        for (int k = 0; k < 2; ++k) {
            x[k] = std::min(std::stoi((*it)[1 + 2 * k]) * plain.w / 10000, plain.w - 1);
            y[k] = std::min(std::stoi((*it)[2 + 2 * k]) * plain.h / 10000, plain.h - 1);
        }
        if (differs(plain, tinted, x[0], y[0], 24) || differs(plain, tinted, x[1], y[1], 24)) continue;
        face += lum(plain, x[0], y[0]);
        above += lum(plain, x[1], y[1]);
        ++*rays;
    }
    return above > 0 ? face / above : 0.0;
}

struct Backend {
    const char* name;
    const char* env;
    const char* settings;
    int before;  // the start view's isolated pixels before the fixes
};

class GroundViews : public ::testing::TestWithParam<Backend> {};

TEST_P(GroundViews, StartViewFarSlopeDockCastSignAndTown) {
    const Backend& b = GetParam();
    tvtest::TmpDir tree("tvgroundviews");
    const std::string env = std::string(b.env) +
                            " R3D_DEV=1 R3D_GAME=play R3D_NOGRAIN=1 R3D_NOHUD=1 R3D_SHOT=3 "
                            "R3D_NEXT=treetint,treetint,dock,treetint,treetint,cast,sign,town "
                            "R3D_NEXT_SHOT=5,7,13,15,17,23,29,35 R3D_BENCH=36";
    const tvtest::CmdRun r = tvtest::run_game_in(tree, env, "--play", tvtest::ShotScene::full, b.settings);
    ASSERT_EQ(r.rc, 0) << r.out;
    const std::string pre = std::string(TV_BINARY_DIR) + "/ground_" + b.name + "_";
    const char* files[9][2] = {{"build/valley.ppm", "start.ppm"},           {"build/valley-next.ppm", "trees_tinted.ppm"},
                               {"build/valley-next2.ppm", ""},              {"build/valley-next3.ppm", "dock.ppm"},
                               {"build/valley-next4.ppm", "dock_tinted.ppm"}, {"build/valley-next5.ppm", ""},
                               {"build/valley-next6.ppm", "cast.ppm"},      {"build/valley-next7.ppm", "sign.ppm"},
                               {"build/valley-next8.ppm", "town.ppm"}};
    tvtest::Shot shots[9];
    for (int i = 0; i < 9; ++i) {
        std::error_code ec;
        if (*files[i][1]) fs::copy_file(tree / files[i][0], pre + files[i][1], fs::copy_options::overwrite_existing, ec);
        shots[i] = tvtest::read_ppm(tree / files[i][0]);
        ASSERT_GT(shots[i].w, 0) << files[i][0] << "\n" << r.out;
    }
    const tvtest::Shot& start = shots[0];
    const int slope = start.h / 4;  // the far slope across the lake fills the upper quarter
    write_ppm_rows(start, 0, slope, pre + "far_slope.ppm");

    const int n = isolated_pixels(start);
    printf("ground %s: %d isolated pixels in the start view (%d on the far slope), %d before\n", b.name, n,
           isolated_pixels(start, 1, slope), b.before);
    EXPECT_LT(n * 10, b.before) << b.name << ": the start view sparkles";

    double cut;  // the far shore's forest meets the lake along its line: reported, not held
    far_forest_checks(b.name, r.out, start, shots[1], 1.0, &cut);

    // The far shore's waterline lies at 30 % of the start view's height and 28.5 % of the dock's.
    far_forest_green(b.name, "start", start, shots[1], start.h * 30 / 100, start.h / 2);
    far_forest_green(b.name, "dock", shots[3], shots[4], start.h * 285 / 1000, start.h * 62 / 100);

    // The foot of the lake's banks in the start view and from the dock: while the shore mirrored the
    // low sky, the hollows read the water's edge as a crest over the lake's bed and the banks stood
    // over the water on a wall, the feet were 1.15 and 1.06 times as bright as the ground above them.
    std::vector<std::string> banks;
    for (size_t at = r.out.find("lake bank: "); at != std::string::npos; at = r.out.find("lake bank: ", at + 1))
        banks.push_back(r.out.substr(at, r.out.find('\n', at) - at));
    ASSERT_EQ(banks.size(), 2u) << r.out;
    for (int i = 0; i < 2; ++i) {
        int rays = 0;
        const double band = bank_band(banks[i], shots[3 * i], shots[3 * i + 1], &rays);
        printf("ground %s: the lake banks' feet over the ground above them in the %s view: %.3f over %d rays\n",
               b.name, i ? "dock" : "start", band, rays);
        EXPECT_GE(rays, 20) << banks[i];
        EXPECT_LT(band, 1.05) << b.name << ": a pale band along the foot of the lake's banks in the "
                              << (i ? "dock" : "start") << " view";
    }

    std::smatch m;
    // The cast: the drawn line's ends are the rod's tip and the float, the float 2.5 to 9 m out on the
    // water below the tip.
    ASSERT_NE(r.out.find("fishing: cast from"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", line out"), std::string::npos) << r.out;
    ASSERT_TRUE(std::regex_search(r.out, m,
                                  std::regex("fishing: line drawn from (-?\\d+) (-?\\d+) (-?\\d+) to (-?\\d+) (-?\\d+) "
                                             "(-?\\d+) \\(cm\\); rod tip (-?\\d+) (-?\\d+) (-?\\d+), float top (-?\\d+) "
                                             "(-?\\d+) (-?\\d+)")))
        << r.out;
    int v[12];
    for (int i = 0; i < 12; ++i) v[i] = std::stoi(m[i + 1]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v[i], v[6 + i], 2) << "the line starts off the rod's tip";
        EXPECT_NEAR(v[3 + i], v[9 + i], 2) << "the line ends off the float";
    }
    const double out = std::hypot(v[9] - v[6], v[11] - v[8]) / 100.0, drop = (v[7] - v[10]) / 100.0;
    printf("ground %s: the line runs %.1f m out and %.1f m down from the rod's tip\n", b.name, out, drop);
    EXPECT_GT(out, 2.5);
    EXPECT_LT(out, 9.0);
    EXPECT_GT(drop, 0.5) << "the line rises from the tip";

    // Every arrival stands clear of the colliders.
    for (const char* scene : {"dock", "cast", "sign", "town"}) {
        const std::string clear = std::string("placement: ") + scene + " puts the hiker at ";
        const size_t at = r.out.find(clear);
        ASSERT_NE(at, std::string::npos) << scene << "\n" << r.out;
        const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
        printf("ground %s: %s\n", b.name, line.c_str());
        EXPECT_NE(line.find("clear of every collider"), std::string::npos) << line;
    }
    for (int i : {3, 6, 7, 8}) printf("ground %s: %d isolated pixels in %s\n", b.name, isolated_pixels(shots[i]), files[i][1]);
}

// The "videz" map's start view across the sound: its far forest stands on the knolls and benches
// without a line along its foot (before: 31 % of the columns' lowest dark tree pixels on five rows,
// 15 % after), with the same checks of cover (before 60.6 % of the slope against a layer of 67.6 %),
// trunk feet and specks (21 before, about 30 now: the stands that come in from 300 m).
TEST_P(GroundViews, VidezFarForest) {
    const Backend& b = GetParam();
    tvtest::TmpDir tree("tvgroundvidez");
    const std::string env = std::string(b.env) +
                            " R3D_DEV=1 R3D_GAME=play R3D_MAP=videz R3D_NOGRAIN=1 R3D_NOHUD=1 R3D_SHOT=3 "
                            "R3D_NEXT=treetint,treetint R3D_NEXT_SHOT=5,7 R3D_BENCH=8";
    const tvtest::CmdRun r = tvtest::run_game_in(tree, env, "--play", tvtest::ShotScene::full, b.settings);
    ASSERT_EQ(r.rc, 0) << r.out;
    const std::string pre = std::string(TV_BINARY_DIR) + "/ground_videz_" + b.name + "_";
    std::error_code ec;
    fs::copy_file(tree / "build/valley.ppm", pre + "start.ppm", fs::copy_options::overwrite_existing, ec);
    fs::copy_file(tree / "build/valley-next.ppm", pre + "trees_tinted.ppm", fs::copy_options::overwrite_existing, ec);
    const tvtest::Shot start = tvtest::read_ppm(tree / "build/valley.ppm");
    const tvtest::Shot tinted = tvtest::read_ppm(tree / "build/valley-next.ppm");
    ASSERT_GT(start.w, 0) << r.out;
    ASSERT_EQ(tinted.w, start.w) << r.out;
    const int n = isolated_pixels(start);
    printf("ground videz %s: %d isolated pixels in the start view\n", b.name, n);
    EXPECT_LT(n, 40) << b.name << ": the start view sparkles";
    double cut;
    far_forest_checks(b.name, r.out, start, tinted, 0.93, &cut);
    EXPECT_LT(cut, 0.22) << b.name << ": the far forest is cut off along one line";
}

const Backend backends[] = {
    {"opengl", "", "", 169},
    {"vulkan", "VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", "\"renderer\":1", 168},
};

INSTANTIATE_TEST_SUITE_P(GroundViewsExeGl, GroundViews, ::testing::ValuesIn(backends),
                         [](const ::testing::TestParamInfo<Backend>& i) { return std::string(i.param.name); });

}  // namespace
