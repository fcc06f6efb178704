// GPU culling of tree layers on lavapipe: which layers qualify, the developer switch, the merged
// meshes and their command table, and a dispatch whose level lists must equal the CPU partition's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "render3d/models/lod.h"
#include "render3d/models/scatter.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"
#include "vk_lavapipe.h"

namespace {

// One prim: verts vertices whose floats encode (level, prim, vertex, component), a fan of indices.
Prim* prim_new(int level, int j, int verts, int diff, bool wide_index, bool interleaved, int uv_comps) {
    Mesh* m = gpu_mesh_new();
    const int comps[3] = {3, 3, uv_comps};
    // Level 1, prim 1, attribute 2, vertex 3, component 1 gives 100000 + 10000 + 2000 + 12 + 1 =
    // 112013. Values this small are exact in a float, so a byte comparison can tell where a vertex
    // came from.
    auto value = [&](int a, int v, int c) { return (float)(level * 100000 + j * 10000 + a * 1000 + v * 4 + c); };
    if (interleaved) {
        // One shared buffer: with two texture coordinates the stride is 8 floats, and the
        // attributes start at bytes 0, 12 and 24.
        const int stride = 3 + 3 + uv_comps;
        std::vector<float> f((size_t)verts * stride);
        for (int v = 0; v < verts; v++)
            for (int a = 0, o = 0; a < 3; o += comps[a], a++)
                for (int c = 0; c < comps[a]; c++) f[(size_t)v * stride + o + c] = value(a, v, c);
        gpu_mesh_add_vbuf(m, f.data(), (int64_t)f.size() * 4, 0);
        gpu_mesh_attrib(m, 0, 3, 1, stride * 4, 0, 0);
        gpu_mesh_attrib(m, 1, 3, 1, stride * 4, 12, 0);
        gpu_mesh_attrib(m, 2, uv_comps, 1, stride * 4, 24, 0);
    } else {
        // One tightly packed buffer per attribute, the layout that the merge into arenas accepts.
        for (int a = 0; a < 3; a++) {
            std::vector<float> f((size_t)verts * comps[a]);
            for (int v = 0; v < verts; v++)
                for (int c = 0; c < comps[a]; c++) f[(size_t)v * comps[a] + c] = value(a, v, c);
            gpu_mesh_add_vbuf(m, f.data(), (int64_t)f.size() * 4, 0);
            gpu_mesh_attrib(m, a, comps[a], 1, comps[a] * 4, 0, 0);
        }
    }
    std::vector<uint32_t> idx;
    // Five vertices give the triangles (0,1,2), (0,2,3) and (0,3,4), so the index count is 3 *
    // (verts - 2).
    for (int v = 1; v + 1 < verts; v++) idx.insert(idx.end(), {0u, (uint32_t)v, (uint32_t)(v + 1)});
    if (wide_index) {
        gpu_mesh_set_ibuf(m, idx.data(), (int64_t)idx.size() * 4, 4);
    } else {
        std::vector<uint16_t> s(idx.begin(), idx.end());
        gpu_mesh_set_ibuf(m, s.data(), (int64_t)s.size() * 2, 2);
    }
    m->count = (uint32_t)idx.size();
    // The two numbers after diff depend on j alone, so prims at the same position agree on them
    // across levels, as merging needs.
    return new Prim{m, diff, 50 + j, 60 + j, verts, nullptr};
}

// Owns the models, the impostor and the card mesh. Layers and globals only point at them, so those
// pointers have to be dropped before the fixture goes away.
struct VkScatterCull : vklava::Clean {
    std::vector<Model*> models;
    Impostor imp{};
    Mesh card{};

    void SetUp() override {
        testing::internal::CaptureStdout();
        bool ok = vklava::device();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << gvk_fail_reason;
        // A skip still runs TearDown, which therefore has to work with no models and no layers.
        if (!gvk_multi_draw) GTEST_SKIP() << "no multi-draw indirect on this device";
        gpu_backend = 2;
        gvk_spv_dir = std::string(TV_BINARY_DIR) + "/spv";
        ASSERT_GT(gvk_manifest_read(gvk_spv_dir + "/manifest.txt"), 0);
        ASSERT_TRUE(gvk_descriptors_init());
        // lavapipe is a software device, which partitions on the CPU unless the switch asks for the cull.
        const char* dev_before = getenv("R3D_DEV");
        // setenv may invalidate the pointer getenv returned, so the value is copied before the
        // variable changes.
        const std::string dev_keep = dev_before ? dev_before : "";
        setenv("R3D_DEV", "1", 1);
        setenv("R3D_GPU_CULL", "1", 1);
        // The developer state is cached; -1 makes the next query read R3D_DEV again. The same
        // reset after the restore below stops the forced value from leaking into later tests.
        r3d_dev_state = -1;
        program_again();
        if (dev_before) setenv("R3D_DEV", dev_keep.c_str(), 1);
        else unsetenv("R3D_DEV");
        unsetenv("R3D_GPU_CULL");
        r3d_dev_state = -1;
        // The program outlives the restored environment, because scatter_cull_tried stays set and
        // the choice is not made again.
        ASSERT_NE(scatter_cull_prog, 0u);
        // This index count reappears as the first word of the impostor command in
        // CommandTableByLevelCount.
        card.count = 6;
        card_mesh = &card;
        imp.radius = 3, imp.height = 8, imp.tiles = 8;
        scatter_frozen = 0;
    }
    void TearDown() override {
        for (Layer* l : layer_list) l->imp = nullptr;  // the fixture owns the impostor and the models
        // Layers refer to the models' prims, so they go first and the models after them.
        scatter_reset();
        for (Model* m : models) {
            for (Prim* p : m->prims) {
                // Releases the GPU side of the mesh; the Mesh object itself is a separate
                // allocation, deleted next.
                gpu_mesh_free(p->mesh);
                delete p->mesh;
                delete p;
            }
            delete m;
        }
        card_mesh = nullptr;
        // The base class cleans up while gpu_backend still selects Vulkan; the value is put back
        // only afterwards.
        vklava::Clean::TearDown();
        gpu_backend = 1;
    }
    // The program is made at the first call, whatever the layer.
    void program_again() {
        // Both variables must be cleared, or the earlier attempt would stand. The empty layer
        // cannot qualify and yields 0, yet the call still makes the program.
        scatter_cull_tried = 0;
        scatter_cull_prog = 0;
        Layer none{};
        testing::internal::CaptureStdout();
        EXPECT_EQ(layer_gpu_cull(&none), 0);
        testing::internal::GetCapturedStdout();
    }
    Model* model_new(int level, int prims, int verts, float height, bool wide = false, bool interleaved = false,
                     int uv_comps = 2, int diff_shift = 0) {
        Model* m = new Model{};
        // Prim j gets j extra vertices and its own texture numbers, so swapping two prims changes
        // sizes as well as contents. diff_shift changes the diffuse texture only.
        for (int j = 0; j < prims; j++)
            m->prims.push_back(prim_new(level, j, verts + j, 40 + j + diff_shift, wide, interleaved, uv_comps));
        // Radius, height and ymin differ between levels so that a test can tell which level a
        // merged model took them from.
        m->radius = 2.0f + (float)level;
        m->height = height;
        m->ymin = -0.5f * (float)level;
        models.push_back(m);
        return m;
    }
    // A tree layer of L levels with 2 prims a level; vertex counts shrink with the level.
    Layer* tree(int L, const float* dist, float cull, int prims = 2) {
        std::vector<Model*> lods;
        // Four levels get 12, 10, 8 and 6 vertices for prim 0, and heights of 10, 9, 8 and 7.
        for (int k = 0; k < L; k++) lods.push_back(model_new(k, prims, 12 - 2 * k, 10.0f - (float)k));
        Layer* l = layer_new(lods[0], 20000, true, 0.1f, 0, cull);
        layer_set_lods(l, lods, dist);
        l->imp = &imp;
        return l;
    }
};

const float DIST4[4] = {15, 40, 80, 160};

// The tests read the results through buffer pointers straight afterwards, so the dispatch has to
// be flushed and finished first.
void run_and_wait(Layer* l) {
    layer_gpu_cull_run(l);
    gvk_flush();
}

// A command is five 32-bit words in the Vulkan indexed-indirect layout: index count, instance
// count, first index, base vertex, first instance.
const uint32_t* cmds_of(const Layer* l) { return static_cast<const uint32_t*>(gpu_buffer_ptr(l->g_cmds)); }

}  // namespace

TEST_F(VkScatterCull, OnlyMergeableTreeLayersQualify) {
    // Each row changes a fresh layer that would otherwise qualify; the first row leaves it alone
    // as the control.
    struct Case {
        const char* what;
        std::function<void(VkScatterCull*, Layer*)> change;
        bool eligible;
    };
    const std::vector<Case> cases = {
        {"four levels of two prims", [](VkScatterCull*, Layer*) {}, true},
        {"a card level", [](VkScatterCull*, Layer* l) { layer_lod_card(l, 3); }, false},
        {"five prims", [](VkScatterCull* f, Layer* l) {
             // All four levels get five prims, so it is the number itself that rules the layer out
             // and not a mismatch between levels.
             for (int k = 0; k < 4; k++) l->lods[(size_t)k] = f->model_new(k, 5, 8, 9);
         }, false},
        {"another diffuse at a level", [](VkScatterCull* f, Layer* l) { l->lods[2] = f->model_new(2, 2, 8, 8, false, false, 2, 7); }, false},
        {"fewer prims at a level", [](VkScatterCull* f, Layer* l) { l->lods[1] = f->model_new(1, 1, 8, 9); }, false},
        {"32-bit indices at a level", [](VkScatterCull* f, Layer* l) { l->lods[1] = f->model_new(1, 2, 8, 9, true); }, false},
        {"interleaved attributes at a level", [](VkScatterCull* f, Layer* l) { l->lods[3] = f->model_new(3, 2, 8, 7, false, true); }, false},
        {"other texture coordinate width", [](VkScatterCull* f, Layer* l) { l->lods[1] = f->model_new(1, 2, 8, 9, false, false, 3); }, false},
        {"no impostor", [](VkScatterCull*, Layer* l) { l->imp = nullptr; }, false},
        {"streamed", [](VkScatterCull*, Layer* l) { l->streamed = true; }, false},
        {"flower", [](VkScatterCull*, Layer* l) { l->flower = true; }, false},
        {"blade", [](VkScatterCull*, Layer* l) { l->blade = true; }, false},
        {"no instances", [](VkScatterCull*, Layer* l) { l->count = 0; }, false},
        {"one level", [](VkScatterCull*, Layer* l) { l->n_lods = 1; }, false},
        {"five levels", [](VkScatterCull* f, Layer* l) {
             std::vector<Model*> lods(l->lods);
             lods.push_back(f->model_new(4, 2, 6, 5));
             const float d[5] = {10, 20, 30, 40, 50};
             layer_set_lods(l, lods, d);
         }, false},
        {"no program", [](VkScatterCull*, Layer*) { scatter_cull_prog = 0; }, false},
    };
    // The last row sets the program to zero, so the handle is kept here and put back after each
    // row.
    const uint32_t prog = scatter_cull_prog;
    for (const Case& c : cases) {
        Layer* l = tree(4, DIST4, 0);
        // One instance is enough, and it is needed: an empty layer is refused for that reason
        // alone.
        layer_add(l, 1, 0, -5, 1, 0, 0, 0);
        c.change(this, l);
        // The bare predicate, the setup call and the flag left on the layer have to agree.
        EXPECT_EQ(layer_gpu_cull_eligible(l), c.eligible) << c.what;
        EXPECT_EQ(layer_gpu_cull(l), c.eligible ? 1 : 0) << c.what;
        EXPECT_EQ(l->g_on, c.eligible) << c.what;
        scatter_cull_prog = prog;
    }
}

// The choice takes all its inputs as arguments, so this test needs neither the fixture nor a
// device.
TEST(ScatterCullChoice, VulkanCullsOnTheGpuExceptOnASoftwareDeviceUnlessTheSwitchSaysSo) {
    struct Case {
        bool vulkan_multidraw, software;
        const char* value;  // the honoured switch, null = unset
        bool wanted;
    };
    // Only the exact text "0" turns the cull off; an empty value and "00" both turn it on. With
    // the switch unset, the kind of device decides.
    const Case cases[] = {
        {true, false, nullptr, true}, {true, false, "0", false}, {true, false, "1", true},
        {true, true, nullptr, false}, {true, true, "0", false},  {true, true, "1", true},
        {true, true, "", true},       {true, true, "00", true},  {false, false, nullptr, false},
        {false, true, "1", false},  // OpenGL, or Vulkan without multi-draw, never
    };
    for (const Case& c : cases)
        EXPECT_EQ(scatter_cull_wanted(c.vulkan_multidraw, c.software, c.value), c.wanted)
            << c.vulkan_multidraw << c.software << " " << (c.value ? c.value : "unset");
}

// On lavapipe, a software device: the program only when the honoured switch asks for it.
TEST_F(VkScatterCull, DeveloperSwitchTurnsTheProgramOnAndOff) {
    struct Case {
        const char* dev;
        const char* value;  // null = unset
        bool program;
    };
    const Case cases[] = {
        {"1", "0", false}, {"1", "1", true},      {"1", "00", true}, {"1", "", true},
        {"1", nullptr, false}, {nullptr, "1", false},  // not honoured outside developer mode
    };
    const char* dev_before = getenv("R3D_DEV");
    const std::string dev_keep = dev_before ? dev_before : "";
    for (const Case& c : cases) {
        if (c.dev) setenv("R3D_DEV", c.dev, 1);
        else unsetenv("R3D_DEV");
        if (c.value) setenv("R3D_GPU_CULL", c.value, 1);
        else unsetenv("R3D_GPU_CULL");
        // All three values are caches of an earlier decision. Leaving one in place would test the
        // previous row's environment again.
        r3d_dev_state = -1;
        scatter_cull_tried = 0;
        scatter_cull_prog = 0;
        Layer* l = tree(2, DIST4, 0);
        layer_add(l, 1, 0, -5, 1, 0, 0, 0);
        testing::internal::CaptureStdout();
        const int on = layer_gpu_cull(l);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string what = std::string("R3D_DEV ") + (c.dev ? c.dev : "unset") + " R3D_GPU_CULL " +
                                 (c.value ? c.value : "unset");
        EXPECT_EQ(on, c.program ? 1 : 0) << what;
        EXPECT_EQ(scatter_cull_prog != 0, c.program) << what;
        // Three outcomes: a message for the GPU, silence for an explicit "0", and the
        // software-device message otherwise. The last row falls in the third group, since its "1"
        // is not honoured.
        const char* said = c.program ? "r3d: scatter: tree layers are culled on the GPU\n"
                           : c.value && strcmp(c.value, "0") == 0
                               ? ""
                               : "r3d: scatter: tree layers are partitioned on the CPU (a software device)\n";
        EXPECT_EQ(out, said) << what;
        // The attempt counts even when no program came of it, which is what keeps the second call
        // below silent.
        EXPECT_EQ(scatter_cull_tried, 1) << what;
        // Tried once: a later layer does not build or log again.
        testing::internal::CaptureStdout();
        layer_gpu_cull(l);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << what;
    }
    if (dev_before) setenv("R3D_DEV", dev_keep.c_str(), 1);
    else unsetenv("R3D_DEV");
    // SetUp has already removed this variable, so there is no earlier value to put back.
    unsetenv("R3D_GPU_CULL");
    r3d_dev_state = -1;
}

TEST_F(VkScatterCull, ArenaConcatenatesEveryLevel) {
    const float dist[3] = {20, 50, 90};
    Layer* l = tree(3, dist, 0);
    layer_add(l, 1, 0, -5, 1, 0, 0, 0);
    ASSERT_EQ(layer_gpu_cull(l), 1);
    ASSERT_EQ(l->g_arena.size(), 2u);
    for (int j = 0; j < 2; j++) {
        // Running totals of vertices and indices. Prim 0 has 12, 10 and 8 vertices, so its levels
        // start at vertices 0, 12 and 22 and at indices 0, 30 and 54, out of 30 vertices and 72
        // indices.
        int vsum = 0, isum = 0;
        const Prim* a = l->g_arena[(size_t)j];
        const Prim* p0 = l->lods[0]->prims[(size_t)j];
        EXPECT_EQ(a->diff, p0->diff);
        EXPECT_EQ(a->nrm, p0->nrm);
        EXPECT_EQ(a->arm, p0->arm);
        for (int k = 0; k < 3; k++) {
            const Prim* p = l->lods[(size_t)k]->prims[(size_t)j];
            // The tables hold four slots per prim whatever the number of levels; with three levels
            // the fourth slot is not looked at.
            EXPECT_EQ(l->g_first[4 * j + k], isum) << "prim " << j << " level " << k;
            EXPECT_EQ(l->g_base[4 * j + k], vsum) << "prim " << j << " level " << k;
            // Every attribute's floats of this level sit from its base vertex.
            for (int at = 0; at < 3; at++) {
                const int c = at == 2 ? 2 : 3;
                const float* got = static_cast<const float*>(gpu_buffer_ptr((uint32_t)a->mesh->attrs[at].buffer));
                const float* want = static_cast<const float*>(gpu_buffer_ptr((uint32_t)p->mesh->attrs[at].buffer));
                ASSERT_NE(got, nullptr);
                EXPECT_EQ(a->mesh->attrs[at].size, c);
                EXPECT_EQ(a->mesh->attrs[at].stride, 4 * c);
                // Since the floats encode level, prim, attribute and vertex, equal bytes prove
                // both the right source and the right place.
                EXPECT_EQ(memcmp(got + (size_t)vsum * c, want, (size_t)p->verts * c * 4), 0)
                    << "prim " << j << " level " << k << " attribute " << at;
            }
            const uint16_t* gi = static_cast<const uint16_t*>(gpu_buffer_ptr((uint32_t)a->mesh->ebo));
            const uint16_t* wi = static_cast<const uint16_t*>(gpu_buffer_ptr((uint32_t)p->mesh->ebo));
            // The command's base vertex is added at draw time, so indices shifted during the merge
            // would be offset twice.
            EXPECT_EQ(memcmp(gi + isum, wi, (size_t)p->mesh->count * 2), 0) << "indices stay unrebased";
            vsum += p->verts;
            isum += (int)p->mesh->count;
        }
        EXPECT_EQ(a->verts, vsum);
        EXPECT_EQ((int)a->mesh->count, isum);
        EXPECT_EQ(a->mesh->itype, (uint32_t)GL_UNSIGNED_SHORT);
        EXPECT_EQ(a->mesh->attrs[3].buffer, (int32_t)l->g_dst) << "instances come from the culled lists";
    }
    EXPECT_EQ(l->g_model->height, l->lods[0]->height);
    EXPECT_EQ(l->g_model->radius, l->lods[0]->radius);
    // The shadow model takes its bounds from level 2, the level whose mesh the shadow commands
    // draw.
    EXPECT_EQ(l->g_model_sh->height, l->lods[2]->height);
    EXPECT_EQ(l->g_model_sh->ymin, l->lods[2]->ymin);
    EXPECT_EQ(l->g_model->prims.size(), 2u);
    // A new count sets the layer up again but keeps the arena.
    const Prim* first = l->g_arena[0];
    layer_add(l, 2, 0, -5, 1, 0, 0, 0);
    ASSERT_EQ(layer_gpu_cull(l), 1);
    EXPECT_EQ(l->g_n, 2);
    // The arena depends on the meshes and not on the instances, so a pointer to its first prim
    // survives the new setup.
    EXPECT_EQ(l->g_arena[0], first);
    // Emptied, it is drawn from the partition's (empty) lists, not from the last dispatch.
    l->count = 0;
    EXPECT_EQ(layer_gpu_cull(l), 0);
    EXPECT_FALSE(l->g_on);
}

TEST_F(VkScatterCull, CommandTableByLevelCount) {
    for (int L = 2; L <= 4; L++) {
        Layer* l = tree(L, DIST4, 0);
        // Seven instances make the list offsets easy to recognise: the list of level k starts at
        // instance 7 * k.
        for (int i = 0; i < 7; i++) layer_add(l, (float)i, 0, -5, 1, 0, 0, 0);
        ASSERT_EQ(layer_gpu_cull(l), 1);
        const uint32_t* c = cmds_of(l);
        ASSERT_NE(c, nullptr);
        // Commands 0 to 15 are prim * 4 + level, 16 is the impostor card, and from 17 on there are
        // three shadow commands per prim.
        for (int cmd = 0; cmd < CULL_CMDS; cmd++) {
            // Commands for absent prims or levels stay all zero, so issuing the whole table draws
            // nothing for them.
            std::array<uint32_t, 5> want = {0, 0, 0, 0, 0};
            // Command 21 is a shadow command with i = (21 - 17) / 3 = 1 and s = 1. For command 16
            // the result is not used.
            const int i = cmd < 16 ? cmd / 4 : (cmd - 17) / 3;
            if (cmd < 16 && i < 2 && cmd % 4 < L) {
                const int k = cmd % 4;
                // The instance count starts at 0; the dispatch fills it in.
                want = {l->lods[(size_t)k]->prims[(size_t)i]->mesh->count, 0, (uint32_t)l->g_first[cmd],
                        (uint32_t)l->g_base[cmd], (uint32_t)(k * 7)};
            } else if (cmd == 16) {
                // The impostor list follows the L level lists, so with four levels it starts at
                // instance 28.
                want = {6, 0, 0, 0, (uint32_t)(L * 7)};
            } else if (cmd > 16 && L > 2 && i < 2) {
                // All three shadow commands of a prim draw the level 2 mesh; s only picks which
                // level's instances they use. With two levels there is no such mesh, and the
                // commands stay zero.
                const int s = (cmd - 17) % 3;
                want = {l->lods[2]->prims[(size_t)i]->mesh->count, 0, (uint32_t)l->g_first[4 * i + 2],
                        (uint32_t)l->g_base[4 * i + 2], (uint32_t)(s * 7)};
            }
            const std::array<uint32_t, 5> got = {c[cmd * 5], c[cmd * 5 + 1], c[cmd * 5 + 2], c[cmd * 5 + 3],
                                                 c[cmd * 5 + 4]};
            EXPECT_EQ(got, want) << L << " levels, command " << cmd;
        }
        const uint32_t* counts = static_cast<const uint32_t*>(gpu_buffer_ptr(l->g_counts));
        // Five counters: up to four mesh levels and the impostors.
        for (int k = 0; k < 5; k++) EXPECT_EQ(counts[k], 0u);
        EXPECT_EQ(l->n_sh, 7) << "impostor shadows draw every instance";
    }
}

namespace {

// One layer setup. A zero distance means no limit on the last level and a skipped level before it;
// a zero cull means no cull distance.
struct Config {
    const char* what;
    int L;
    float dist[4];
    float cull;
};

// The per-level lists the dispatch wrote: x z pairs, sorted, for level 0 .. L (L = impostors).
std::vector<std::vector<std::pair<float, float>>> gpu_lists(const Layer* l) {
    const uint32_t* c = cmds_of(l);
    const float* dst = static_cast<const float*>(gpu_buffer_ptr(l->g_dst));
    std::vector<std::vector<std::pair<float, float>>> out((size_t)l->n_lods + 1);
    for (int k = 0; k <= l->n_lods; k++) {
        // The impostor command has a fixed place in the table, so it is reached by its constant
        // and not by the level count. Word 1 is the instance count.
        const uint32_t n = c[(k < l->n_lods ? k : CULL_CMD_IMP) * 5 + 1];
        for (uint32_t i = 0; i < n; i++) {
            // Each list has room for the full instance count, so list k starts at k * count. With
            // 6000 instances, list 2 starts at instance 12000.
            const float* p = dst + ((size_t)k * l->count + i) * INST_FLOATS;
            out[(size_t)k].push_back({p[0], p[2]});
        }
        // Parallel shader invocations append in no fixed order, so only sorted lists can be
        // compared.
        std::sort(out[(size_t)k].begin(), out[(size_t)k].end());
    }
    return out;
}

// What the CPU partition chooses for the same camera, less what lies wholly outside the side planes.
std::vector<std::vector<std::pair<float, float>>> cpu_lists(Layer* l, int* outside) {
    // Writes a level for each instance into l->lvl, using the current camera. The camera must
    // therefore be the one the dispatch saw.
    lod_partition(l, l->inst.data(), l->count);
    std::vector<std::vector<std::pair<float, float>>> out((size_t)l->n_lods + 1);
    *outside = 0;
    for (int i = 0; i < l->count; i++) {
        const int level = l->lvl[(size_t)i];
        // n_lods itself stands for the impostors; a higher number means the instance is in no
        // list.
        if (level > l->n_lods) continue;
        const float* p = &l->inst[(size_t)i * INST_FLOATS];
        // The radius has to match the sphere used by the dispatch, or trees at the edge of view
        // would differ. For height 10, a scale of 0.6 counts as 1 and gives 24, while 1.4 gives
        // 32.
        const float r = 2 * l->lods[0]->height * std::max(std::fabs(p[3]), 1.0f) + 4;
        if (!camera_sphere_visible(p[0], p[1], p[2], r)) {
            ++*outside;
            continue;
        }
        out[(size_t)level].push_back({p[0], p[2]});
    }
    for (auto& v : out) std::sort(v.begin(), v.end());
    return out;
}

}  // namespace

TEST_F(VkScatterCull, DispatchMatchesTheCpuPartition) {
    const Config configs[] = {
        {"four levels and impostors, culled at 300", 4, {15, 40, 80, 160}, 300},
        {"three levels, the last unlimited", 3, {20, 50, 0, 0}, 0},
        {"two levels, a skipped first distance", 2, {0, 60, 0, 0}, 250},
    };
    camera_init(16.0f / 9.0f);
    for (const Config& cfg : configs) {
        Layer* l = tree(cfg.L, cfg.dist, cfg.cull);
        // A fixed seed repeats the same forest in every run and for every configuration.
        uint32_t seed = 777;
        for (int i = 0; i < 6000; i++) {
            // The multiplication wraps as unsigned arithmetic. Shifting by 8 discards the weak low
            // bits and leaves a non-negative int, so the remainder minus 350 lies between -350 and
            // 349.
            seed = seed * 1664525u + 1013904223u;
            const float x = (float)((int)(seed >> 8) % 700 - 350);
            seed = seed * 1664525u + 1013904223u;
            const float z = (float)((int)(seed >> 8) % 700 - 350);
            // Scales run from 0.6 to 1.4 in steps of 0.1, which covers both sides of the 1.0 floor
            // in the visibility radius.
            layer_add(l, x + 0.25f, 3, z, 0.6f + (float)(i % 9) * 0.1f, 0.3f, 0, 0);
        }
        // Exactly at a level's distance and exactly at the cull distance, straight ahead.
        layer_add(l, 0, 3, -cfg.dist[cfg.L - 1 > 0 ? 1 : 0], 1, 0, 0, 0);
        if (cfg.cull != 0) layer_add(l, 0, 3, -cfg.cull, 1, 0, 0, 0);
        // Together with the tree exactly at the cull distance, this one shows whether both sides
        // treat the limit as inclusive or exclusive in the same way.
        if (cfg.cull != 0) layer_add(l, 0, 3, -cfg.cull - 0.5f, 1, 0, 0, 0);
        ASSERT_EQ(layer_gpu_cull(l), 1) << cfg.what;
        struct View {
            float x, z, yaw;
        };
        // The second view appears twice on purpose: if the counters were not restarted, the repeat
        // with an unchanged camera would report doubled lists.
        for (const View v : {View{0, 0, 0}, View{40, -25, 75}, View{40, -25, 75}, View{-120, 90, 200}}) {
            camera_set(v.x, 12, v.z, v.yaw, -5);
            // The planes must be up to date before the dispatch, and the camera then stays put
            // until the CPU lists are built.
            camera_update();
            run_and_wait(l);
            const auto got = gpu_lists(l);
            int outside = 0;
            const auto want = cpu_lists(l, &outside);
            const std::string what = std::string(cfg.what) + " at " + std::to_string((int)v.x) + " " +
                                     std::to_string((int)v.z) + " yaw " + std::to_string((int)v.yaw);
            // Without rejected trees the comparison would say nothing about the side planes.
            EXPECT_GT(outside, 0) << what << ": the side planes should drop the trees behind";
            for (int k = 0; k <= cfg.L; k++)
                EXPECT_EQ(got[(size_t)k], want[(size_t)k]) << what << ", level " << k;
            // The counters restart at every dispatch; the shadow commands carry levels 0..2.
            const uint32_t* counts = static_cast<const uint32_t*>(gpu_buffer_ptr(l->g_counts));
            const uint32_t* c = cmds_of(l);
            for (int k = 0; k <= cfg.L; k++) EXPECT_EQ(counts[k], (uint32_t)want[(size_t)k].size()) << what;
            // Both prims of a level draw the same instances, so their commands must carry the same
            // count.
            for (int i = 0; i < 2; i++)
                for (int k = 0; k < cfg.L; k++) EXPECT_EQ(c[(4 * i + k) * 5 + 1], want[(size_t)k].size()) << what;
            // A two-level layer has no shadow commands to check; otherwise command s of each prim
            // carries the count of level s.
            for (int i = 0; i < 2 && cfg.L > 2; i++)
                for (int s = 0; s < 3; s++)
                    EXPECT_EQ(c[(CULL_CMD_SHADOW + 3 * i + s) * 5 + 1], want[(size_t)s].size()) << what;
        }
    }
}
