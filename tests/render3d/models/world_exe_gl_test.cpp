// The built game plants the same world on every start and draws its trees from the start camera.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/game_shot.h"
#include "support/run_cmd.h"
#include "support/tmpdir.h"

namespace {

// A run in a scratch folder that links the run folder's assets, so its capture is its own.
std::string run_world_in(const tvtest::TmpDir& work, const std::string& env) {
    std::error_code ec;
    for (const char* d : {"assets", "packages"})
        std::filesystem::create_symlink(std::string(TV_RUN_DIR) + "/" + d, work.path + "/" + d, ec);
    std::filesystem::create_directories(work.path + "/build", ec);
    tvtest::write_full_scale_settings(work.path);
    return tvtest::run_command(tvtest::game_command(work.path, work.path, "R3D_DEV=1 R3D_GAME=play " + env, "--play 2>/dev/null"))
        .out;
}

std::string line_of(const std::string& log, const std::string& head) {
    size_t at = log.find("\n" + head);
    if (at == std::string::npos) return "";
    return log.substr(at + 1, log.find('\n', at + 1) - at - 1);
}

// Pixels of the level-debug impostor tint (magenta) in a P6 capture; -1 when it cannot be read.
// The pixels of a frame tinted magenta; empty when the file cannot be read.
std::vector<bool> magenta_mask(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxv = 0;
    if (!(f >> magic >> w >> h >> maxv) || magic != "P6" || maxv != 255) return {};
    f.get();
    std::vector<unsigned char> px((size_t)w * h * 3);
    if (!f.read((char*)px.data(), (std::streamsize)px.size())) return {};
    std::vector<bool> m(px.size() / 3);
    // By hue, since the impostors are lit and may stand in shade.
    for (size_t i = 0; i < px.size(); i += 3) m[i / 3] = px[i] > 2 * px[i + 1] + 10 && px[i + 2] > 2 * px[i + 1] + 10;
    return m;
}

// Instances the partition put on the mesh levels and on the impostors, over the layers whose last
// level ends at `dist3` metres (in 16.16).
void partition_sums(const std::string& log, long long dist3, long long* near, long long* far) {
    *near = *far = 0;
    size_t at = 0;
    while ((at = log.find("lod partition: ", at)) != std::string::npos) {
        std::string l = log.substr(at, log.find('\n', at) - at);
        at += l.size();
        long long total, dropped, f, l0, l1, l2, l3, d0, d3;
        if (sscanf(l.c_str(), "lod partition: total %lld dropped %lld far %lld l0 %lld l1 %lld l2 %lld l3 %lld dist0 %lld dist3 %lld",
                   &total, &dropped, &f, &l0, &l1, &l2, &l3, &d0, &d3) != 9 || d3 != dist3)
            continue;
        *near += l0 + l1 + l2 + l3;
        *far += f;
    }
}

// Two starts in free flight from the start camera, with the level tint, serve both tests: the first
// draws the trees, the second leaves them out of its frame (R3D_NOTREES skips their draws only, not
// their planting). Their frames, the first's partition lines, and the planting lines that the second
// start must repeat.
struct WorldExeGl : testing::Test {
    static tvtest::TmpDir *trees, *bare;
    static std::string trees_log, bare_log;
    static void SetUpTestSuite() {
        trees = new tvtest::TmpDir("tvtrees");
        trees_log = run_world_in(*trees, "R3D_FLY=1 R3D_LODDBG=1 R3D_SHOT=3 R3D_BENCH=4");
        bare = new tvtest::TmpDir("tvnotrees");
        bare_log = run_world_in(*bare, "R3D_FLY=1 R3D_LODDBG=1 R3D_NOTREES=1 R3D_SHOT=3 R3D_BENCH=4");
    }
    static void TearDownTestSuite() {
        delete trees;
        delete bare;
        trees = bare = nullptr;
    }
};
tvtest::TmpDir* WorldExeGl::trees = nullptr;
tvtest::TmpDir* WorldExeGl::bare = nullptr;
std::string WorldExeGl::trees_log;
std::string WorldExeGl::bare_log;

}  // namespace

TEST_F(WorldExeGl, TwoStartsPlantTheSameWorld) {
    const std::string& a = trees_log;
    const std::string& b = bare_log;
    for (const char* head : {"trees: ", "boulders: ", "stones: ", "camp: "}) {
        std::string la = line_of(a, head);
        EXPECT_FALSE(la.empty()) << head << "\n" << a;
        EXPECT_EQ(la, line_of(b, head)) << head;
    }
    EXPECT_NE(line_of(a, "trees: ").find(" in 10 layers, of which "), std::string::npos) << a;
    EXPECT_EQ(a.find("colliders: table full"), std::string::npos) << "trees and boulders all get colliders";
    EXPECT_EQ(b.find("colliders: table full"), std::string::npos) << "trees and boulders all get colliders";
}

TEST_F(WorldExeGl, StartViewDrawsTreesAsMeshesAndImpostors) {
    // The start camera in free flight, facing the Tavrin Bells over the forest.
    const std::string& log = trees_log;
    long long near = 0, far = 0;
    partition_sums(log, 480LL * 65536, &near, &far);
    printf("conifers from the start camera: %lld as meshes, %lld as impostors\n", near, far);
    EXPECT_GT(near, 0) << log;
    EXPECT_GT(far, 0) << log;
    const std::vector<bool> with = magenta_mask(trees->path + "/build/valley.ppm");
    const std::vector<bool> without = magenta_mask(bare->path + "/build/valley.ppm");
    ASSERT_FALSE(with.empty());
    ASSERT_EQ(with.size(), without.size());
    // Purple flowers in the meadow share the debug tint: only what the trees add counts, and only in
    // the upper three fifths of the frame (the far slope over the lake, where the impostors stand), as
    // the near meadow's flowers fill the rest.
    int added = 0, flowers = 0;
    const size_t upper = with.size() / 5 * 3;
    for (size_t i = 0; i < upper; ++i) added += with[i] && !without[i], flowers += without[i];
    printf("impostor pixels: %d added by the trees, %d tinted without them\n", added, flowers);
    EXPECT_GT(added, 200);
    EXPECT_GT(added, 2 * flowers);
}
