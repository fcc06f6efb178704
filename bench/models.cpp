// Pose evaluation of a 48-bone skeleton and the loading of a skinned model.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "render3d/models/gltf.h"
#include "render3d/models/gltf_write.h"
#include "render3d/models/skin.h"

namespace {

// A figure of 48 joints in a chain, with a box of 2000 vertices bound across them.
std::string write_figure() {
    // The path is kept in a static, so the first call writes the figure and later calls in the
    // same process return at once; both benchmarks load the same files.
    static std::string dir;
    if (!dir.empty()) return dir;
    dir = (std::filesystem::temp_directory_path() / "tv-bench-models").string();
    std::filesystem::create_directories(dir);
    GltfDoc d;
    GwPrim p;
    p.material = "cloth";
    for (int v = 0; v < 2000; v++) {
        p.pos.insert(p.pos.end(), {(float)(v % 10) * 0.1f, (float)(v / 10) * 0.01f, 0.0f});
        p.nrm.insert(p.nrm.end(), {0, 0, 1});
        p.uv.insert(p.uv.end(), {0, 0});
        // Two joints at half weight each make the weights sum to 1. Vertex 47 is bound to joints
        // 47 and 0, so the pairs wrap round the chain.
        p.joints.insert(p.joints.end(), {(uint16_t)(v % 48), (uint16_t)((v + 1) % 48), 0, 0});
        p.weights.insert(p.weights.end(), {0.5f, 0.5f, 0, 0});
    }
    // The bound t + 2 < 2000 ends the run at triangle 1997, whose last index is 1999, the last
    // vertex.
    for (int t = 0; t + 2 < 2000; t++) p.idx.insert(p.idx.end(), {(uint32_t)t, (uint32_t)t + 1, (uint32_t)t + 2});
    d.meshes.push_back({p});
    int body = gltf_node_add(&d, "body", -1, 0, 0, 0);
    d.nodes[body].mesh = 0;
    d.nodes[body].skin = 0;
    GwSkin sk;
    int parent = -1;
    for (int j = 0; j < 48; j++) {
        // Each new node becomes the parent of the next, so j0 is a root and j47 hangs under 47
        // ancestors. A turn of one joint therefore carries down the whole chain below it.
        parent = gltf_node_add(&d, "j" + std::to_string(j), parent, 0, 0.125f, 0);
        sk.joints.push_back(parent);
    }
    d.skins.push_back(sk);
    // The skin must already be in d.skins, since the call names it by index 0, and the joints must
    // have their rest offsets.
    gltf_bind_from_rest(&d, 0);
    gltf_write(d, dir, "figure");
    return dir;
}

Model* quiet_load(const std::string& dir) {
    FILE* keep = stdout;
    stdout = fopen("/dev/null", "w");
    Model* m = gltf_load(dir, "figure.gltf", "body");
    fclose(stdout);
    // The saved stream has to come back after the close, or later prints would go to a closed
    // file.
    stdout = keep;
    return m;
}

void BM_SkinPoseUpdate48(benchmark::State& state) {
    Model* m = quiet_load(write_figure());
    Skin* s = skin_clone(m->skin);
    float a = 0;
    for (auto _ : state) {
        // The angles grow with a on each pass, so no pass repeats the pose before it. Joints 1, 4,
        // 7 and so on are turned.
        for (int j = 1; j < s->n_nodes; j += 3) skin_set_joint_euler(s, j, a, 0.5f * a, 0.25f * a);
        skin_pose_update(s);
        // Joint 47 ends the chain, so its matrix depends on the joints above it; using it keeps
        // the compiler from dropping the work.
        benchmark::DoNotOptimize(s->bones[47].m[12]);
        a += 0.01f;
    }
}
BENCHMARK(BM_SkinPoseUpdate48);

void BM_GltfLoadSkinned(benchmark::State& state) {
    std::string dir = write_figure();
    // The figure is written before the loop, so the timing covers loading and the switch of
    // stdout, not the writing.
    for (auto _ : state) benchmark::DoNotOptimize(quiet_load(dir));
}
BENCHMARK(BM_GltfLoadSkinned);

}  // namespace

BENCHMARK_MAIN();
