#include <gtest/gtest.h>

#include <fstream>

#include "model_fixture.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/drawstats.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/outline.h"
#include "render3d/models/skin.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/sky.h"
#include "support/gl_window.h"
#include "support/tmpdir.h"

namespace {

// Each test runs in a process of its own: the window, the context and the six programs once here.
class ActorGl : public ::testing::Test {
protected:
    tvtest::TmpDir dir{"actorgl"};
    Model* crate = nullptr;
    Model* figure = nullptr;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("actors", 960, 540));
        testing::internal::CaptureStdout();
        actor_programs_init();
        ASSERT_TRUE(gltf_write(fixture::kit(), dir.path, "kit"));
        crate = gltf_load(dir.path, "kit.gltf", "crate");
        figure = gltf_load(dir.path, "kit.gltf", "figure");
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.find("r3d: program failed"), std::string::npos) << log;
        ASSERT_NE(crate, nullptr);
        ASSERT_NE(figure, nullptr);
        camera_init(960.0f / 540.0f);
        camera_set(0, 0.5f, 5, 0, 0);
    }

    // The model of node in d, written to file.gltf and loaded back; null when either fails.
    Model* written(const GltfDoc& d, const char* file, const char* node) {
        if (!gltf_write(d, dir.path, file)) return nullptr;
        testing::internal::CaptureStdout();
        Model* m = gltf_load(dir.path, std::string(file) + ".gltf", node);
        testing::internal::GetCapturedStdout();
        return m;
    }

    // Clears to blue, runs the lit actor pass and reads the back buffer row at the screen's middle.
    std::vector<unsigned char> frame_row() {
        gpu_viewport_full();
        glClearColor(0, 0, 1, 1);
        gpu_depth_test(1);
        gpu_depth_write(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        outlines_frame_begin();
        actors_draw();
        std::vector<unsigned char> row(960 * 4);
        glReadPixels(0, 270, 960, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
        return row;
    }
    static void gpu_viewport_full() { glViewport(0, 0, 960, 540); }
    static bool covered(const std::vector<unsigned char>& row, int x) { return row[4 * x + 2] < 128; }
    static bool white(const std::vector<unsigned char>& row, int x) {
        return row[4 * x] > 200 && row[4 * x + 1] > 200 && row[4 * x + 2] > 200;
    }
};

// A 0.6 m square sheet of 1 cm squares facing +z, from 0.2 to 0.8 m up; skinned, every vertex
// follows joint 0 alone.
GwPrim fine_sheet(const char* material, bool skinned) {
    GwPrim sheet;
    sheet.material = material;
    const int n = 61;
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            sheet.pos.insert(sheet.pos.end(), {-0.3f + 0.01f * i, 0.2f + 0.01f * j, 0.0f});
            sheet.nrm.insert(sheet.nrm.end(), {0, 0, 1});
            sheet.uv.insert(sheet.uv.end(), {0, 0});
            if (!skinned) continue;
            sheet.joints.insert(sheet.joints.end(), {0, 0, 0, 0});
            sheet.weights.insert(sheet.weights.end(), {1, 0, 0, 0});
        }
    for (int j = 0; j + 1 < n; j++)
        for (int i = 0; i + 1 < n; i++) {
            const uint32_t k = (uint32_t)(j * n + i);
            sheet.idx.insert(sheet.idx.end(), {k, k + 1, k + (uint32_t)n, k + 1, k + (uint32_t)n + 1, k + (uint32_t)n});
        }
    return sheet;
}

}  // namespace

TEST_F(ActorGl, SixProgramsWithTheirUniforms) {
    for (const AcProg* p : {&acprog_plain, &acprog_alpha, &acprog_shadow, &acprog_shadow_alpha, &acprog_outline,
                            &acprog_outline_alpha}) {
        EXPECT_NE(p->prog, 0);
        EXPECT_GE(p->l_model, 0);
        EXPECT_EQ(p->scene_frame, -1);
    }
    EXPECT_GE(acprog_plain.l_tint, 0);
    EXPECT_GE(acprog_plain.l_view, 0);
    EXPECT_GE(acprog_plain.l_emis, 0);
    EXPECT_GE(acprog_shadow.l_lvp, 0);
    EXPECT_LT(acprog_shadow.l_view, 0);  // the shadow form draws with the light's matrix only
    EXPECT_GE(acprog_outline.l_out, 0);
    EXPECT_GE(acprog_outline.l_ocol, 0);
    ASSERT_NE(actor_list, nullptr);
    EXPECT_TRUE(actor_list->empty());
}

TEST_F(ActorGl, DrawsWithOutlineAndHiddenParts) {
    Actor* a = actor_new(crate);
    actor_place(a, 0, 0, 0, 0);
    std::vector<unsigned char> row = frame_row();
    EXPECT_TRUE(covered(row, 480));
    EXPECT_TRUE(covered(row, 620));
    EXPECT_FALSE(covered(row, 650));
    EXPECT_FALSE(white(row, 650));

    a->outline = 0.3f;
    row = frame_row();
    EXPECT_TRUE(white(row, 650));
    EXPECT_FALSE(white(row, 480));
    EXPECT_FALSE(covered(row, 700));

    a->outline = 0;
    actor_hide_mesh(a, "wood", 1);
    row = frame_row();
    EXPECT_FALSE(covered(row, 480));

    // A one-frame request draws the outline of a model that has no actor.
    actor_remove(a);
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    outline_request(crate, m, 0.3f, 1, 1, 1);
    row = frame_row();
    EXPECT_TRUE(white(row, 480));
}

TEST_F(ActorGl, PosedCloneMovesTheFigure) {
    Actor* a = actor_new(figure);
    actor_place(a, 0, 0, 0, 0);
    std::vector<unsigned char> row = frame_row();
    EXPECT_TRUE(covered(row, 480));
    EXPECT_FALSE(covered(row, 621));

    a->skin = skin_clone(figure->skin);
    skin_set_joint_offset(a->skin, skin_node_index(a->skin, "hips"), 1, 0, 0);
    skin_pose_update(a->skin);
    row = frame_row();
    EXPECT_FALSE(covered(row, 480));
    EXPECT_TRUE(covered(row, 621));
}

// A skinned model of two primitives draws from one list over posed vertices of the actor's own:
// hiding a primitive drops it, and each new pose (back to the rest one too) moves what the lit pass and
// the outline draw.
TEST_F(ActorGl, MergedSkinnedModelFollowsEachPose) {
    GltfDoc d = fixture::kit();
    GwPrim cape = fixture::box("cape", -1.6f, 0, -0.3f, -1.0f, 2, 0.3f);
    for (int v = 0; v < 8; v++) {
        cape.joints.insert(cape.joints.end(), {0, 0, 0, 0});
        cape.weights.insert(cape.weights.end(), {1, 0, 0, 0});
    }
    d.meshes[1].push_back(cape);
    Model* m = written(d, "caped", "figure");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->merged, nullptr);
    Actor* a = actor_new(m);
    actor_place(a, 0, 0, 0, 0);
    a->skin = skin_clone(m->skin);
    const int hips = skin_node_index(a->skin, "hips");
    auto pose = [&](float x) {
        skin_set_joint_offset(a->skin, hips, x, 0, 0);
        skin_pose_update(a->skin);
    };
    struct Case {
        const char* name;
        float hips_x;
        int cape_hidden;
        float outline;
        std::vector<int> covered, bare, outlined;
    } cases[] = {
        {"at rest", 0, 0, 0, {300, 480}, {430, 621}, {}},
        {"cape hidden", 0, 1, 0, {480}, {300, 621}, {}},
        {"moved 1 m", 1, 0, 0, {430, 621}, {300, 480}, {}},
        {"back at rest", 0, 0, 0, {300, 480}, {430, 621}, {}},
        {"moved and outlined", 1, 0, 0.3f, {430, 621}, {300, 480}, {680}},
    };
    for (const Case& c : cases) {
        pose(c.hips_x);
        actor_hide_mesh(a, "cape", c.cape_hidden);
        a->outline = c.outline;
        const std::vector<unsigned char> row = frame_row();
        for (int x : c.covered) EXPECT_TRUE(covered(row, x)) << c.name << " at " << x;
        for (int x : c.bare) EXPECT_FALSE(covered(row, x)) << c.name << " at " << x;
        for (int x : c.outlined) EXPECT_TRUE(white(row, x)) << c.name << " at " << x;
    }
    actors_reset();
    gltf_model_discard(m);
}

// A finely made skinned model (a sheet of 1 cm squares) casts from coarser lists in cascades whose
// texels are coarser, down to a tenth of the triangles, and its shadow keeps the sheet's outline.
TEST_F(ActorGl, FineSkinnedModelCastsCoarserListsWhereTexelsAreCoarse) {
    GltfDoc d = fixture::kit();
    d.meshes[1] = {fine_sheet("cloth", true)};
    Model* m = written(d, "sheet", "figure");
    ASSERT_NE(m, nullptr);
    Actor* a = actor_new(m);
    actor_place(a, 0, 0, 0, 0);
    shadow_tables_make();
    cascade_cur = 0;
    Mat4 vp;
    mat4_mul(&vp, &camera_matrices.proj, &camera_matrices.view);
    gpu_use_program((uint32_t)acprog_shadow.prog);
    gpu_uniform_mat4(acprog_shadow.l_lvp, vp.m);
    // Indices drawn and the covered span of the depth row at the sheet's middle height.
    auto cast = [&](float texel, int* indices, int* left, int* right) {
        cascade_texel[0] = texel;
        drawstats_state.state = 1;
        drawstats_state.counting = true;
        drawstats_state.rows.clear();
        drawstats_state.last_row = -1;
        gpu_viewport_full();
        gpu_depth_test(1);
        gpu_depth_write(1);
        glClear(GL_DEPTH_BUFFER_BIT);
        actor_draw(a, &acprog_shadow, 1);
        *indices = 0;
        for (const DrawStatsRow& r : drawstats_state.rows) *indices += (int)r.indices;
        drawstats_state.state = 0;
        std::vector<float> row(960);
        glReadPixels(0, 270 - 28, 960, 1, GL_DEPTH_COMPONENT, GL_FLOAT, row.data());
        *left = *right = -1;
        for (int x = 0; x < 960; x++)
            if (row[x] < 1.0f) {
                if (*left < 0) *left = x;
                *right = x;
            }
    };
    int full, l0, r0;
    cast(0.01f, &full, &l0, &r0);
    EXPECT_EQ(full, 60 * 60 * 6);
    ASSERT_GT(l0, 0);
    int before = full;
    for (float texel : {0.03f, 0.06f, 0.2f}) {
        int count, l, r;
        cast(texel, &count, &l, &r);
        EXPECT_LT(count, before) << texel;
        EXPECT_NEAR(l, l0, 0.1f * 141 + 1) << texel;  // within a cell (141 pixels a metre)
        EXPECT_NEAR(r, r0, 0.1f * 141 + 1) << texel;
        before = count;
    }
    EXPECT_LT(before, full / 10);
    shadow_state_reset();
    actors_reset();
    gltf_model_discard(m);
}

// A finely made rigid prop (a sheet of 1 cm squares beside a block, over its model's merged buffers)
// casts from coarser lists in cascades whose texels are coarser, drawn alone or two in one batch: the
// two ways cast the same depth, down to a tenth of the triangles, and the shadow keeps the outline.
TEST_F(ActorGl, FineRigidPropsCastCoarserListsAloneAndInABatch) {
    GltfDoc d;
    d.meshes.push_back({fine_sheet("wood", false), fixture::box("wood", -0.05f, 0.0f, -0.05f, 0.05f, 0.1f, 0.05f)});
    gltf_node_add(&d, "prop", -1, 0, 0, 0);
    d.nodes[0].mesh = 0;
    Model* m = written(d, "sheet", "prop");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->merged, nullptr);
    Actor* props[2];
    for (int i = 0; i < 2; i++) actor_place(props[i] = actor_new(m), i ? 0.8f : -0.8f, 0, 0, 0);
    shadow_tables_make();
    cascade_cur = 0;
    Mat4 vp;
    mat4_mul(&vp, &camera_matrices.proj, &camera_matrices.view);
    // Indices drawn and the depth buffer, the props cast alone (batching 0) or as one batch.
    auto cast = [&](float texel, int batching, int* indices) {
        cascade_texel[0] = texel;
        actor_batching = batching;
        drawstats_state.state = 1;
        drawstats_state.counting = true;
        drawstats_state.rows.clear();
        drawstats_state.last_row = -1;
        drawstats_pass("shadow");
        gpu_viewport_full();
        gpu_depth_test(1);
        gpu_depth_write(1);
        glClear(GL_DEPTH_BUFFER_BIT);
        actors_shadow_draw(vp.m);
        *indices = 0;
        for (const DrawStatsRow& r : drawstats_state.rows) *indices += (int)r.indices;
        drawstats_state.state = 0;
        actor_batching = 1;
        std::vector<float> depth(960 * 540);
        glReadPixels(0, 0, 960, 540, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        return depth;
    };
    // The outermost covered pixels of the row at the sheets' middle height.
    auto span = [](const std::vector<float>& depth, int* left, int* right) {
        *left = *right = -1;
        for (int x = 0; x < 960; x++)
            if (depth[(size_t)270 * 960 + x] < 1.0f) {
                if (*left < 0) *left = x;
                *right = x;
            }
    };
    int full = 0, l0, r0;
    span(cast(0.0f, 0, &full), &l0, &r0);
    EXPECT_EQ(full, 2 * (60 * 60 * 6 + 36));
    ASSERT_GT(l0, 0);
    int before = full;
    for (float texel : {0.03f, 0.06f, 0.2f}) {
        int alone_n, batched_n, l, r;
        const std::vector<float> alone = cast(texel, 0, &alone_n), batched = cast(texel, 1, &batched_n);
        EXPECT_EQ(alone_n, batched_n) << texel;
        EXPECT_TRUE(alone == batched) << texel;
        EXPECT_LT(alone_n, before) << texel;
        span(batched, &l, &r);
        EXPECT_NEAR(l, l0, 0.1f * 141 + 1) << texel;  // within a cell (141 pixels a metre)
        EXPECT_NEAR(r, r0, 0.1f * 141 + 1) << texel;
        before = alone_n;
    }
    EXPECT_LT(before, full / 10);
    shadow_state_reset();
    actors_reset();
    gltf_model_discard(m);
}

// The reflection's clip height drops an actor below it, and the camp fire lights the actor's lit side.
TEST_F(ActorGl, ReflectionClipAndFireLightReachTheActor) {
    Actor* a = actor_new(crate);
    actor_place(a, 0, 0, 0, 0);
    ASSERT_TRUE(covered(frame_row(), 480));

    reflection_clip_y = 100.0f;
    gpu_clip_plane(1);
    std::vector<unsigned char> row = frame_row();
    gpu_clip_plane(0);
    reflection_clip_y = -2147483648.0f;
    EXPECT_FALSE(covered(row, 480));
    EXPECT_TRUE(covered(frame_row(), 480));

    auto red = [](const std::vector<unsigned char>& r) { return (int)r[4 * 480]; };
    fire_light_set(0, -1000, 0, 0);
    const int dark = red(frame_row());
    fire_light_set(0, 0.5f, 1.5f, 1.0f);
    const int lit = red(frame_row());
    fire_light_set(0, -1000, 0, 0);
    EXPECT_GT(lit, dark + 20) << "dark " << dark << " lit " << lit;
}

// A solid model mirrors the sky's prefiltered light: a black crate under a bright flat sky, with the
// key light off, shows only that light, and loses it when the prefiltered map is taken away.
TEST_F(ActorGl, SolidModelsMirrorThePrefilteredSky) {
    const std::string sky = dir.path + "/flat.hdr";
    {
        std::string s = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 16 +X 32\n";
        for (int i = 0; i < 32 * 16; ++i) s += std::string("\x80\x40\x20\x83", 4);  // (4, 2, 1)
        std::ofstream(sky, std::ios::binary) << s;
    }
    testing::internal::CaptureStdout();
    const int loaded = sky_hdri_load(sky.c_str());
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(loaded, 1) << log;
    ASSERT_EQ(ibl_valid, 1);
    light_state_init();
    sun_color = {0, 0, 0};
    Actor* a = actor_new(crate);
    actor_place(a, 0, 0, 0, 0);
    a->tint[0] = a->tint[1] = a->tint[2] = 0.0f;
    auto red = [](const std::vector<unsigned char>& r) { return (int)r[4 * 480]; };
    const int mirrored = red(frame_row());
    const int kept = ibl_prefilter;
    ibl_prefilter = 0;
    const int without = red(frame_row());
    ibl_prefilter = kept;
    EXPECT_GT(mirrored, without + 8) << "with the map " << mirrored << ", without " << without;
}

// Props that share their looks draw as one batch, a crate of two parts over its model's merged
// buffers and a block of one part over its own: the picture and the shadow depth are those of each
// prop drawn alone, wherever they stand, and one moved, hidden or tinted apart leaves the batch.
TEST_F(ActorGl, PropsSharingTheirLooksDrawAsOneBatch) {
    GltfDoc d;
    d.meshes.push_back({fixture::box("wood", -1, 0, -0.5f, 1, 1, 0.5f)});
    gltf_node_add(&d, "block", -1, 0, 0, 0);
    d.nodes[0].mesh = 0;
    Model* block = written(d, "block", "block");
    ASSERT_NE(block, nullptr);
    ASSERT_NE(crate->merged, nullptr);
    ASSERT_EQ(block->merged, nullptr);
    // Draw statistics from here on, in a pass of their own: by kind (0 alone, 1 instanced), draws and
    // instances.
    auto count_draws = [] {
        drawstats_state.state = 1;
        drawstats_state.counting = true;
        drawstats_state.rows.clear();
        drawstats_state.last_row = -1;
        drawstats_pass("actors");
    };
    auto counted = [] {
        drawstats_state.state = 0;
        std::vector<std::vector<int64_t>> rows;
        for (const DrawStatsRow& r : drawstats_state.rows) rows.push_back({r.kind, r.draws, r.instances});
        return rows;
    };
    const float xs[3] = {-2.2f, 0.0f, 2.2f};
    for (Model* model : {crate, block}) {
        Actor* props[3];
        for (int i = 0; i < 3; i++) actor_place(props[i] = actor_new(model), xs[i], 0, 0, 0);
        auto frame = [&](int batching, std::vector<std::vector<int64_t>>* rows) {
            actor_batching = batching;
            count_draws();
            frame_row();
            *rows = counted();
            std::vector<unsigned char> px(960 * 540 * 4);
            glReadPixels(0, 0, 960, 540, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            actor_batching = 1;
            return px;
        };
        struct Case {
            const char* name;
            int lifted;  // prop lifted out of the middle row, or -1
            int hidden;  // prop not shown, or -1
            int tinted;  // prop tinted apart, or -1
            std::vector<bool> covered;  // the middle row at each prop's first place
            std::vector<std::vector<int64_t>> rows;
        };
        // The parts share their textures: one run, one instanced draw for a batch.
        const Case cases[] = {
            {"three alike", -1, -1, -1, {true, true, true}, {{1, 1, 3}}},
            {"the middle one lifted", 1, -1, -1, {true, false, true}, {{1, 1, 3}}},
            {"the left one hidden", -1, 0, -1, {false, true, true}, {{1, 1, 2}}},
            {"one lifted, one hidden", 1, 0, -1, {false, false, true}, {{1, 1, 2}}},
            {"the right one tinted", -1, -1, 2, {true, true, true}, {{0, 1, 1}, {1, 1, 2}}},
            {"one hidden, one tinted", -1, 0, 2, {false, true, true}, {{0, 2, 2}}},
        };
        for (const Case& c : cases) {
            for (int i = 0; i < 3; i++) {
                actor_place(props[i], xs[i], i == c.lifted ? 2.0f : 0.0f, 0, 0);
                props[i]->visible = i != c.hidden;
                const float t = i == c.tinted ? 0.5f : 1.0f;
                for (int k = 0; k < 3; k++) props[i]->tint[k] = t;
            }
            std::vector<std::vector<int64_t>> alone_rows, batch_rows;
            const std::vector<unsigned char> alone = frame(0, &alone_rows), batched = frame(1, &batch_rows);
            EXPECT_TRUE(alone == batched) << model->prims.size() << " " << c.name;
            const std::vector<unsigned char> row(batched.begin() + 270 * 960 * 4, batched.begin() + 271 * 960 * 4);
            for (int i = 0; i < 3; i++)
                EXPECT_EQ(covered(row, 480 + (int)(xs[i] * 141)), c.covered[i]) << c.name << " " << i;
            EXPECT_EQ(batch_rows, c.rows) << model->prims.size() << " " << c.name;
        }
        // All three back in the row cast the same depth as each alone, in one draw.
        for (int i = 0; i < 3; i++) {
            actor_place(props[i], xs[i], 0, 0, 0);
            props[i]->visible = 1;
            for (int k = 0; k < 3; k++) props[i]->tint[k] = 1.0f;
        }
        shadow_tables_make();
        cascade_cur = 0;
        Mat4 vp;
        mat4_mul(&vp, &camera_matrices.proj, &camera_matrices.view);
        auto cast = [&](int batching, std::vector<std::vector<int64_t>>* rows) {
            actor_batching = batching;
            count_draws();
            gpu_viewport_full();
            gpu_depth_test(1);
            gpu_depth_write(1);
            glClear(GL_DEPTH_BUFFER_BIT);
            actors_shadow_draw(vp.m);
            *rows = counted();
            std::vector<float> depth(960 * 540);
            glReadPixels(0, 0, 960, 540, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
            actor_batching = 1;
            return depth;
        };
        std::vector<std::vector<int64_t>> alone_rows, batch_rows;
        const std::vector<float> alone = cast(0, &alone_rows), batched = cast(1, &batch_rows);
        EXPECT_EQ(alone_rows, (std::vector<std::vector<int64_t>>{{0, 3, 3}}));
        EXPECT_EQ(batch_rows, (std::vector<std::vector<int64_t>>{{1, 1, 3}}));
        EXPECT_TRUE(alone == batched);
        int covered_px = 0;
        for (float v : batched) covered_px += v < 1.0f;
        EXPECT_GT(covered_px, 960 * 540 / 20);
        shadow_state_reset();
        actors_reset();
    }
    gltf_model_discard(block);
}

// Back faces are culled only in pieces that close up, wound outwards, and only where no piece can be
// cut open by the near plane or hold the eye: a box open towards the eye, a box wound inside out, a
// box the near plane cuts and one the eye stands in still show what lies behind their near side.
// Each model has a small closed box beside the piece, in the same run.
TEST_F(ActorGl, BackFacesGoOnlyWhereNoneCanShow) {
    auto open_box = [](float x0, float y0, float z0, float x1, float y1, float z1) {
        GwPrim p = fixture::box("wood", x0, y0, z0, x1, y1, z1);
        p.idx.erase(p.idx.begin() + 6, p.idx.begin() + 12);  // the face towards +z
        return p;
    };
    const GwPrim box = fixture::box("wood", -1, 0, -1, 1, 1, 1), cup = open_box(-1, 0, -1, 1, 1, 1);
    GwPrim inverted = box, both = open_box(-0.5f, 0.25f, 1.2f, 0.5f, 0.75f, 1.6f);
    for (size_t t = 0; t < inverted.idx.size(); t += 3) std::swap(inverted.idx[t + 1], inverted.idx[t + 2]);
    // A small cup ahead of the box in one primitive, the cup's triangles first.
    both.pos.insert(both.pos.end(), box.pos.begin(), box.pos.end());
    both.nrm.insert(both.nrm.end(), box.nrm.begin(), box.nrm.end());
    both.uv.insert(both.uv.end(), box.uv.begin(), box.uv.end());
    for (uint32_t i : box.idx) both.idx.push_back(i + 8);
    struct Case {
        const char* name;
        const GwPrim* prim;
        float eye_z;
        int closed;      // indices of the run drawn with back faces culled
        bool covered;    // the middle of the view
        bool near_side;  // the depth there is that of the closed box's side towards the eye
    };
    const float near = camera_state.near_z;
    const Case cases[] = {
        {"closed box", &box, 5.0f, 72, true, true},
        {"open towards the eye", &cup, 5.0f, 36, true, false},
        {"inside out", &inverted, 5.0f, 36, true, true},
        {"a cup ahead of a box", &both, 5.0f, 72, true, false},
        {"cut by the near plane", &box, 1.0f + 0.5f * near, 72, true, false},
        {"the eye inside", &box, 0.0f, 72, true, false},
    };
    float box_depth = 0.0f;
    for (const Case& c : cases) {
        GltfDoc d;
        d.meshes.push_back({*c.prim, fixture::box("iron", 1.5f, 0, -0.3f, 1.8f, 0.3f, 0)});
        gltf_node_add(&d, "piece", -1, 0, 0, 0);
        d.nodes[0].mesh = 0;
        Model* m = written(d, "piece", "piece");
        ASSERT_NE(m, nullptr) << c.name;
        ASSERT_NE(m->merged, nullptr) << c.name;
        Actor* a = actor_new(m);
        actor_place(a, 0, 0, 0, 0);
        camera_set(0, 0.5f, c.eye_z, 0, 0);
        const std::vector<unsigned char> row = frame_row();
        float depth = 1.0f;
        glReadPixels(480, 270, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        if (&c == &cases[0]) box_depth = depth;
        ASSERT_NE(a->runs, nullptr) << c.name;
        EXPECT_EQ(a->n_runs, 1) << c.name;
        EXPECT_EQ(a->runs[0].closed, c.closed) << c.name;
        EXPECT_EQ(covered(row, 480), c.covered) << c.name;
        EXPECT_EQ(depth == box_depth, c.near_side) << c.name << " " << depth << " " << box_depth;
        actors_reset();
        gltf_model_discard(m);
    }
    camera_set(0, 0.5f, 5, 0, 0);
}
