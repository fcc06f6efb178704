#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "impostor_cache_file.h"
#include "model_fixture.h"
#include "sun_fixture.h"
#include "render3d/gpu/bc3.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl_counting.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/models/foliage.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "render3d/models/lod.h"
#include "render3d/models/scatter.h"
#include "render3d/models/vegmesh.h"
#include "render3d/scene/post.h"
#include "render3d/scene/reflection.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/water.h"
#include "runtime/devswitch.h"
#include "support/gl_window.h"
#include "support/ground.h"
#include "support/tmpdir.h"

namespace {

// Each test runs in a process of its own: the window, the context and the programs once here.
class FoliageGl : public ::testing::Test {
protected:
    tvtest::TmpDir dir{"foliagegl"};
    tvtest::EnvGuard dev{"R3D_DEV", "1"};
    tvtest::EnvGuard dump{"R3D_DUMP_ATLAS", "1"};
    std::string cwd;
    Model* crate = nullptr;
    std::string log;
    void SetUp() override {
        r3d_dev_state = -1;
        cwd = std::filesystem::current_path().string();
        std::filesystem::create_directories(dir / "build");
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("foliage", 960, 540));
        testing::internal::CaptureStdout();
        foliage_programs_init();
        ASSERT_TRUE(gltf_write(fixture::kit(), dir.path, "kit"));
        crate = gltf_load(dir.path, "kit.gltf", "crate");
        log = testing::internal::GetCapturedStdout();
        ASSERT_NE(crate, nullptr);
        camera_init(960.0f / 540.0f);
    }
    void TearDown() override {
        if (!cwd.empty()) {
            EXPECT_EQ(chdir(cwd.c_str()), 0);
        }
        r3d_dev_state = -1;
    }
    static bool is_clear(const unsigned char* p) { return p[0] < 10 && p[1] < 10 && p[2] > 245; }
    // The scatter's scene draw over a blue screen.
    // The eye half a metre up at the origin, looking down -z; clears to blue and lays the prepass's depth.
    static void prepass_from_eye() {
        camera_set(0, 0.5f, 0, 0, 0);
        camera_update();
        scatter_view_update();
        glViewport(0, 0, 960, 540);
        glClearColor(0, 0, 1, 1);
        gpu_depth_test(1);
        gpu_depth_write(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gpu_color_write(0);
        foliage_prepass();
        gpu_color_write(1);
    }
    static void draw_scene(const char* tag) {
        glViewport(0, 0, 960, 540);
        glClearColor(0, 0, 1, 1);
        gpu_depth_test(1);
        gpu_depth_write(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scatter_draw();
        gpu_check(tag);
    }
};

}  // namespace

TEST_F(FoliageGl, EveryProgramBuildsAndDumpsAreNumbered) {
    EXPECT_EQ(log.find("r3d: program failed"), std::string::npos) << log;
    for (int i = 0; i < FP_COUNT; i++) EXPECT_NE(foliage_progs[i], 0u) << i;
    EXPECT_EQ(atlas_dump, 1);
    EXPECT_NE(card_mesh, nullptr);
    EXPECT_NE(ident_instance_buf, 0u);

    Impostor* imp = impostor_bake(crate, 4, 32, 48);
    EXPECT_EQ(imp->tiles, 4);
    EXPECT_FLOAT_EQ(imp->radius, crate->radius * 66847.0f / 65536.0f);
    EXPECT_EQ(gpu_tex_shadow[(size_t)imp->albedo * TEXS_FIELDS + TEXS_W], 128);
    EXPECT_EQ(atlas_dump_count, 1);
    for (const char* name : {"build/atlas_1_alpha.ppm", "build/atlas_1_color.ppm"}) {
        std::ifstream f(dir / name, std::ios::binary);
        std::string head;
        std::getline(f, head);
        EXPECT_EQ(head, "P6") << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "build/atlas_2_alpha.ppm"));

    // Every view of the box covers the middle of its tile.
    std::vector<unsigned char> px(128 * 48 * 4);
    gpu_bind_texture(1, (uint32_t)imp->albedo);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (int t = 0; t < 4; t++) EXPECT_GT(px[((size_t)10 * 128 + (size_t)t * 32 + 16) * 4 + 3], 200) << t;
}

TEST_F(FoliageGl, LayerDrawnNearAsMeshesAndFarAsImpostors) {
    Impostor* imp = impostor_bake(crate, 8, 64, 64);
    Layer* l = layer_new(crate, 4, false, 0, 30, 0);
    layer_set_impostor(l, imp);
    layer_add(l, -3, 0, -10, 1, 0, 0, 0);    // near: a mesh
    layer_add(l, 30, 0, -80, 4, 0.5f, 0, 0);  // far: an impostor
    camera_set(0, 1, 0, 0, 0);
    camera_update();
    scatter_view_update();
    layer_partition_update(l);  // a single-model layer partitions at its first draw
    EXPECT_EQ(l->n_near, 1);
    EXPECT_EQ(l->n_far, 1);

    draw_scene("scatter test");
    std::vector<unsigned char> px(960 * 540 * 4);
    glReadPixels(0, 0, 960, 540, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    auto project = [](float x, float y, float z, int* sx, int* sy) {
        Vec3 o;
        const float w = mat4_transform_point(&o, &camera_matrices.vp, x, y, z);
        *sx = (int)((o.x / w * 0.5f + 0.5f) * 960);
        *sy = (int)((o.y / w * 0.5f + 0.5f) * 540);
    };
    int nx, ny, fx, fy;
    project(-3, 0.5f, -10, &nx, &ny);
    project(30, 1.5f, -80, &fx, &fy);
    EXPECT_FALSE(is_clear(&px[((size_t)ny * 960 + nx) * 4])) << nx << " " << ny;
    EXPECT_FALSE(is_clear(&px[((size_t)fy * 960 + fx) * 4])) << fx << " " << fy;
    EXPECT_TRUE(is_clear(&px[((size_t)500 * 960 + 900) * 4]));
    gpu_screenshot((std::string(TV_BINARY_DIR) + "/scatter_near_far.ppm").c_str());
}

// The prepass writes depth only for layers that the scene pass then draws: with the cards switched off a
// card layer's mesh levels leave no depth behind that would cut holes into what is drawn after.
TEST_F(FoliageGl, PrepassSkipsTheLayersTheSceneSkips) {
    Layer* l = layer_new(crate, 4, true, 0, 0, 0);
    const float dist[2] = {50, 0};
    layer_set_lods(l, {crate, crate}, dist);
    layer_lod_card(l, 1);
    l->card = true;
    layer_add(l, 0, 0, -10, 2, 0, 0, 0);  // level 0: a mesh
    camera_set(0, 1, 0, 0, 0);
    camera_update();
    scatter_view_update();
    int sx, sy;
    {
        Vec3 o;
        const float w = mat4_transform_point(&o, &camera_matrices.vp, 0, 1, -10);
        sx = (int)((o.x / w * 0.5f + 0.5f) * 960);
        sy = (int)((o.y / w * 0.5f + 0.5f) * 540);
    }
    for (int off : {1, 0}) {
        scatter_no_cards = off;
        l->view_gen = -1;
        glViewport(0, 0, 960, 540);
        gpu_depth_test(1);
        gpu_depth_write(1);
        glClear(GL_DEPTH_BUFFER_BIT);
        foliage_prepass();
        float depth = 0;
        glReadPixels(sx, sy, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        if (off) EXPECT_EQ(depth, 1.0f) << "depth written for a skipped card layer";
        else EXPECT_LT(depth, 1.0f) << "the card layer's mesh level has no depth";
    }
    scatter_no_cards = 0;
    gpu_check("prepass test");
}

// Leaves right at the eye are thinned by a dither: the prepass leaves those pixels to what lies behind
// (here the box's far side), and the lit pass colours every pixel whose depth the prepass wrote.
TEST_F(FoliageGl, NearLeavesThinnedInThePrepassAndLitWhereItKeptThem) {
    Layer* l = layer_new(crate, 4, true, 0, 0, 0);
    layer_add(l, 0, 0, -0.9f, 1, 0, 0, 0);  // the box's near side 0.4 m before the eye, its far side 1.4 m
    prepass_from_eye();
    std::vector<float> depth((size_t)960 * 540);
    glReadPixels(0, 0, 960, 540, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    // In the middle of the view the near side is nearer than 0.6 m: about a third of it lets the far
    // side (depth above 0.5 with the near plane at 0.3 m) through.
    int far = 0, all = 0;
    for (int y = 220; y < 320; y++)
        for (int x = 430; x < 530; x++, all++) far += depth[(size_t)y * 960 + x] > 0.5f;
    EXPECT_GT(far, all / 10) << "the prepass did not thin the leaves at the eye";
    EXPECT_LT(far, all * 9 / 10);

    prepass_done = 1;
    scatter_draw();
    prepass_done = 0;
    gpu_check("near fade test");
    std::vector<unsigned char> px((size_t)960 * 540 * 4);
    glReadPixels(0, 0, 960, 540, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    int unlit = 0;
    for (size_t i = 0; i < depth.size(); i++) unlit += depth[i] < 1.0f && is_clear(&px[i * 4]);
    EXPECT_EQ(unlit, 0) << "the lit pass dropped pixels whose depth the prepass wrote";
}

// Foliage layers in a row after the prepass draw with alpha to coverage and the equal depth test set
// once for them all; a windy plain layer drawn after them tests depth as ever, and the pass leaves
// both states as it found them.
TEST_F(FoliageGl, FoliageInARowKeepsItsDrawStatesAndThePassRestoresThem) {
    for (float x : {-3.0f, 0.0f}) layer_add(layer_new(crate, 4, true, 0, 0, 0), x, 0, -10, 1, 0, 0, 0);
    Layer* windy = layer_new(crate, 4, false, 0.5f, 0, 0);
    layer_add(windy, 3, 0, -10, 1, 0, 0, 0);
    prepass_from_eye();
    prepass_done = 1;
    glcount::Scope count;
    scatter_draw();
    prepass_done = 0;
    gpu_check("foliage in a row");
    int a2c_on = 0, a2c_off = 0, equal = 0;
    for (const glcount::Call& call : glcount::calls) {
        const bool a2c = !call.args.empty() && call.args[0] == (double)GL_SAMPLE_ALPHA_TO_COVERAGE;
        a2c_on += a2c && call.name == "glEnable";
        a2c_off += a2c && call.name == "glDisable";
        equal += call.name == "glDepthFunc" && call.args[0] == (double)GL_EQUAL;
    }
    EXPECT_EQ(glcount::count("glDrawElementsInstanced"), 3 * (int)crate->prims.size());
    EXPECT_EQ(a2c_on, 1);
    EXPECT_EQ(a2c_off, 1);
    EXPECT_EQ(equal, 1);
    EXPECT_FALSE(glIsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE));
    GLint func = 0, mask = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    glGetIntegerv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(func, (GLint)GL_LESS);
    EXPECT_EQ(mask, 1);
    // Each crate drawn: the foliage where the prepass laid its depth, the windy one over the clear.
    std::vector<unsigned char> px((size_t)960 * 540 * 4);
    glReadPixels(0, 0, 960, 540, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (float x : {-3.0f, 0.0f, 3.0f}) {
        Vec3 o;
        const float w = mat4_transform_point(&o, &camera_matrices.vp, x, 0.5f, -10);
        const int sx = (int)((o.x / w * 0.5f + 0.5f) * 960), sy = (int)((o.y / w * 0.5f + 0.5f) * 540);
        EXPECT_FALSE(is_clear(&px[((size_t)sy * 960 + sx) * 4])) << x;
    }
}

// The scatter's draws come grouped by program: the scene pass keeps each layer's own draws in their
// order (its levels may tie on the pixels where they fade into each other), the depth-only cascades
// sort them all. Layers a and b draw a mesh level then a card level, layer c a card level then a
// mesh level; each program is set only where it changes.
TEST_F(FoliageGl, DrawsComeGroupedByProgram) {
    const float dist[2] = {20, 0};
    for (int card_first : {0, 0, 1}) {
        Layer* l = layer_new(crate, 4, false, 0, 0, 0);
        layer_set_lods(l, {crate, crate}, dist);
        layer_lod_card(l, card_first ? 0 : 1);
        layer_add(l, -2, 0, -10, 1, 0, 0, 0);  // level 0
        layer_add(l, 2, 0, -30, 1, 0, 0, 0);   // level 1
    }
    camera_set(0, 1, 0, 0, 0);
    camera_update();
    scatter_view_update();
    sun_state.dir[0] = 0, sun_state.dir[1] = 0.2f, sun_state.dir[2] = 1;
    Mat4 view, proj, vp;
    const Vec3 eye = {0, 1, 50}, at = {0, 1, -20}, up = {0, 1, 0};
    mat4_look_at(&view, &eye, &at, &up);
    mat4_ortho(&proj, -20, 20, -20, 20, 1, 200);
    mat4_mul(&vp, &proj, &view);
    const uint32_t mesh = foliage_progs[FP_PLAIN], card = foliage_progs[FP_CARD];
    const uint32_t mesh_sh = foliage_progs[FP_SHADOW], card_sh = foliage_progs[FP_CARD_SHADOW];
    struct Case {
        const char* pass;
        std::function<void()> draw;
        std::vector<uint32_t> programs;  // the program of each level's draw, in order
    } cases[] = {
        {"scene", [] { draw_scene("grouped scene"); }, {mesh, mesh, card, card, card, mesh}},
        {"cascade", [&] { cascade_cur = 0, scatter_shadow_draw(vp.m); },
         {card_sh, card_sh, card_sh, mesh_sh, mesh_sh, mesh_sh}},
    };
    for (const Case& c : cases) {
        glcount::Scope count;
        c.draw();
        std::vector<uint32_t> drawn;
        uint32_t cur = gpu_program_cur;
        int uses = 0;
        for (const glcount::Call& call : glcount::calls) {
            if (call.name == "glUseProgram") cur = (uint32_t)call.args[0], uses++;
            if (call.name == "glDrawElementsInstanced" || call.name == "glDrawArraysInstanced") drawn.push_back(cur);
        }
        // One draw a primitive of the model.
        std::vector<uint32_t> want;
        for (uint32_t p : c.programs) want.insert(want.end(), crate->prims.size(), p);
        EXPECT_EQ(drawn, want) << c.pass;
        int changes = 0;
        for (size_t i = 1; i < c.programs.size(); i++) changes += c.programs[i] != c.programs[i - 1];
        EXPECT_LE(uses, changes + 1) << c.pass;
    }
    gpu_check("grouped draws");
    scatter_reset();
}

// A cascade's shadow list keeps every caster that reaches its box, the one whose base stands outside
// it but whose side reaches in included, and leaves out the rest; the map is as the whole list
// draws it. The same for impostor cards and for meshes.
TEST_F(FoliageGl, ShadowListsKeepTheCastersThatReachTheCascade) {
    Impostor* imp = impostor_bake(crate, 8, 64, 64);
    sun_state.dir[0] = 0, sun_state.dir[1] = 0.2f, sun_state.dir[2] = 1;
    // The light looks along -z at a 10 m square about (0, 1).
    Mat4 view, proj, vp;
    const Vec3 eye = {0, 1, 50}, at = {0, 1, 0}, up = {0, 1, 0};
    mat4_look_at(&view, &eye, &at, &up);
    mat4_ortho(&proj, -5, 5, -4, 6, 1, 100);
    mat4_mul(&vp, &proj, &view);
    struct Case {
        const char* name;
        bool cards;
    };
    for (const Case& c : {Case{"impostor cards", true}, Case{"meshes", false}}) {
        Layer* l = layer_new(crate, 4, false, 0, 0, 0);
        if (c.cards) layer_set_impostor(l, imp);
        const float r = c.cards ? imp->radius : crate->radius;
        layer_add(l, 0, 0, 0, 1, 0, 0, 0);             // inside
        layer_add(l, 5 + 0.25f * r, 0, -2, 1, 0, 0, 0);  // base outside, side reaching in
        layer_add(l, 40, 0, 0, 1, 0, 0, 0);             // far outside
        camera_set(0, 1, 0, 0, 0);
        camera_update();
        scatter_view_update();
        layer_partition_update(l);
        ASSERT_EQ(l->n_sh, 3) << c.name;
        for (int pass = 0; pass < 2; pass++) {
            cascade_cur = 0;
            glViewport(0, 0, 200, 200);
            gpu_depth_test(1);
            gpu_depth_write(1);
            glClear(GL_DEPTH_BUFFER_BIT);
            scatter_shadow_draw(vp.m);
            gpu_check("shadow list test");
            ASSERT_EQ(l->sh_cut.size(), (size_t)CUT_SETS * CASTER_SLOTS) << c.name;
            EXPECT_EQ(l->sh_cut[0].n, 2) << c.name << " pass " << pass;
            // Inside the right edge, where only the second caster's side reaches; 20 pixels a metre.
            float edge = 1, centre = 1;
            const int row = (int)((0.3f * crate->height + 3) * 20);
            glReadPixels(200 - (int)(2 * r) - 1, row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &edge);
            glReadPixels(100, row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &centre);
            EXPECT_LT(edge, 1.0f) << c.name << ": the caster reaching in from outside is missing";
            EXPECT_LT(centre, 1.0f) << c.name;
        }
        scatter_reset();
    }
}

// A caster counts for a cascade only when its shadow can fall into the view: behind the eye with the
// sun ahead of it, its shadow falls further behind and it is left out; with the sun behind the eye
// the same caster's shadow falls forward into the view and it is drawn.
TEST_F(FoliageGl, ShadowListsLeaveOutCastersWhoseShadowMissesTheView) {
    shadow_tables_make();
    water_plane.index = -1;
    camera_set(0, 1, 0, 0, 0);  // looking along -z
    camera_update();
    for (const fixture::SunCase& c : fixture::kSunsAboutACasterBehind) {
        Mat4 vp;
        fixture::sun_light_set(c.y, c.z, &vp);
        Layer* l = layer_new(crate, 4, false, 0, 0, 0);
        layer_add(l, 0, 0, 10, 1, 0, 0, 0);  // 10 m behind the eye
        scatter_view_update();
        layer_partition_update(l);
        cascade_cur = 0;
        scatter_shadow_draw(vp.m);
        gpu_check("shadow view test");
        ASSERT_EQ(l->sh_cut.size(), (size_t)CUT_SETS * CASTER_SLOTS) << c.name;
        EXPECT_EQ(l->sh_cut[0].n, c.casts) << c.name;
    }
}

// The eye's view draws only what can show: of two instances, one ahead and one behind the eye, the
// one behind is left out of the near meshes and of the far impostors alike, the one ahead still
// shows, and the prepass draws the same list the scene pass does.
TEST_F(FoliageGl, SceneListsLeaveOutWhatLiesOutsideTheView) {
    struct Case {
        const char* name;
        float near;  // 0: every instance a mesh
        int slot;
        float dist;
    };
    for (const Case& c : {Case{"meshes", 0, 0, 30}, Case{"impostors", 5, CASTER_SLOTS - 1, 60}}) {
        Layer* l = layer_new(crate, 4, true, 0, c.near, 0);
        layer_set_impostor(l, impostor_bake(crate, 8, 64, 64));  // freed with the layer
        layer_add(l, 0, 0, -c.dist, 2, 0, 0, 0);  // ahead
        layer_add(l, 0, 0, c.dist, 2, 0, 0, 0);   // behind
        camera_set(0, 1, 0, 0, 0);
        camera_update();
        scatter_view_update();
        draw_scene("view list test");
        ASSERT_EQ(l->sh_cut.size(), (size_t)CUT_SETS * CASTER_SLOTS) << c.name;
        const CasterCut& cut = l->sh_cut[(size_t)CUT_VIEW * CASTER_SLOTS + (size_t)c.slot];
        EXPECT_EQ(cut.n, 1) << c.name;
        EXPECT_FALSE(cut.whole) << c.name;
        Vec3 o;
        const float w = mat4_transform_point(&o, &camera_matrices.vp, 0, 1, -c.dist);
        std::vector<unsigned char> px(4);
        glReadPixels((int)((o.x / w * 0.5f + 0.5f) * 960), (int)((o.y / w * 0.5f + 0.5f) * 540), 1, 1, GL_RGBA,
                     GL_UNSIGNED_BYTE, px.data());
        EXPECT_FALSE(is_clear(px.data())) << c.name << ": the instance ahead is missing";
        const uint64_t key = cut.key;
        foliage_prepass();
        EXPECT_EQ(cut.key, key) << c.name << ": the prepass cut another list";
        scatter_reset();
    }
}

// The water's mirrored view keeps its own cut of each list. With the eye above the lake looking down:
// a mesh high above, out of the eye's view, shows in the reflection (a card reaches down into both,
// to the ground under it); one ahead on the shore shows in both; one behind the eye in neither; one
// wholly under the water's clip height, whose image lies in the view, only in the eye's. The eye's
// cut stays as it was.
TEST_F(FoliageGl, ReflectionListsKeepWhatTheMirroredViewCanShow) {
    post_w = 960, post_h = 540;
    water_reflection_reset();
    water_bodies_clear();
    water_body_add(-3.0f, 0.0f, -20.0f, 200.0f, 200.0f, true);
    struct Kind {
        const char* name;
        float near;  // 0: every instance a mesh
        int slot;
    };
    struct Place {
        const char* name;
        float y, ahead;
        float eye_y;
        int eye[2], mirror[2];  // instances kept in each cut: meshes, cards
    };
    const Place places[] = {{"high above", 12, 40, 10, {0, 1}, {1, 1}},
                            {"on the shore", 0, 40, 10, {1, 1}, {1, 1}},
                            {"behind", 0, -40, 10, {0, 0}, {0, 0}},
                            {"under the water", -6, 40, 10, {1, 1}, {0, 0}},
                            // Seen steeply from above: only the card's reach down to the ground would
                            // show in the mirror, and that lies under the water.
                            {"near, below a high eye", 10, 10, 20, {1, 1}, {0, 0}}};
    const Kind kinds[] = {{"meshes", 0, 0}, {"impostors", 5, CASTER_SLOTS - 1}};
    for (int kind = 0; kind < 2; kind++)
        for (const Place& p : places) {
            const Kind& k = kinds[kind];
            const std::string name = std::string(k.name) + ", " + p.name;
            Layer* l = layer_new(crate, 4, true, 0, k.near, 0);
            layer_set_impostor(l, impostor_bake(crate, 8, 64, 64));  // freed with the layer
            layer_add(l, 0, p.y, -p.ahead, 1, 0, 0, 0);
            camera_set(0, p.eye_y, 0, 0, -30);
            scatter_view_update();
            draw_scene("eye's list before the reflection");
            ASSERT_EQ(l->sh_cut.size(), (size_t)CUT_SETS * CASTER_SLOTS) << name;
            const CasterCut& eye = l->sh_cut[(size_t)CUT_VIEW * CASTER_SLOTS + (size_t)k.slot];
            const CasterCut& refl = l->sh_cut[(size_t)CUT_MIRROR * CASTER_SLOTS + (size_t)k.slot];
            const uint64_t eye_key = eye.key;
            EXPECT_EQ(eye.whole ? 1 : eye.n, p.eye[kind]) << name;
            water_reflection_passes();
            gpu_check("reflection list test");
            EXPECT_NE(refl.key, 0u) << name << ": the reflection drew the whole list";
            EXPECT_EQ(refl.whole ? 1 : refl.n, p.mirror[kind]) << name;
            EXPECT_EQ(eye.key, eye_key) << name << ": the reflection cut the eye's list";
            scatter_reset();
        }
    water_bodies_clear();
    water_reflection_reset();
}

// The mirrored view's cut also leaves out what the ground hides from the eye's image under the water.
// The eye stands 10 m above a lake 200 m long; a ridge 80 m high closes it, with a plateau at 30 m
// and a hollow at 0 behind. The pass clips the ground under the water away, so a line of sight that
// comes out of the water inside the plateau sees on through it and keeps what it reaches.
TEST_F(FoliageGl, ReflectionLeavesOutWhatTheGroundHidesFromTheEyesImage) {
    post_w = 960, post_h = 540;
    water_reflection_reset();
    water_bodies_clear();
    water_body_add(-3.0f, 0.0f, 0.0f, 1000.0f, 1000.0f, true);
    tvtest::Ground ground(1024, 0.0f, 0.0f, [](float, float z) {
        if (z > -200.0f) return -10.0f;
        if (z > -260.0f) return 80.0f;
        return z < -380.0f && z > -420.0f ? 0.0f : 30.0f;
    });
    struct Place {
        const char* name;
        float y, ahead;
        int mirror;  // instances kept in the mirrored view's cut
    };
    const Place places[] = {{"on the ridge's edge, across the lake", 80, 202, 1},
                            {"on the plateau behind the ridge", 30, 300, 0},
                            {"in the hollow, seen through the plateau", 0, 400, 1}};
    for (float near : {0.0f, 5.0f})
        for (const Place& p : places) {
            const std::string name = std::string(near == 0.0f ? "mesh, " : "impostor, ") + p.name;
            const int slot = near == 0.0f ? 0 : CASTER_SLOTS - 1;
            Layer* l = layer_new(crate, 4, true, 0, near, 0);
            layer_set_impostor(l, impostor_bake(crate, 8, 64, 64));  // freed with the layer
            layer_add(l, 0, p.y, -p.ahead, 1, 0, 0, 0);
            camera_set(0, 10, 0, 0, -12);
            scatter_view_update();
            draw_scene("eye's list before the reflection");
            water_reflection_passes();
            gpu_check("reflection ground test");
            ASSERT_EQ(l->sh_cut.size(), (size_t)CUT_SETS * CASTER_SLOTS) << name;
            const CasterCut& refl = l->sh_cut[(size_t)CUT_MIRROR * CASTER_SLOTS + (size_t)slot];
            EXPECT_NE(refl.key, 0u) << name << ": the reflection drew the whole list";
            EXPECT_EQ(refl.whole ? 1 : refl.n, p.mirror) << name;
            scatter_reset();
        }
    water_bodies_clear();
    water_reflection_reset();
}

// A far card reaches down to the lowest ground the terrain's coarse patches can draw under its trunk:
// the lowest corner of the patch cell about it, whose size doubles with each level of distance
// (8 m from 96 m, 16 m from 192 m, 32 m from 384 m at a 1 m finest spacing). The ground rises 1 m in
// 2 along x, so a trunk just short of a cell's uphill corner reaches down half a cell's rise, and one
// just past a corner hardly at all. The eye sees the card's trunk line end there.
TEST_F(FoliageGl, FarCardsReachDownToTheGroundOfTheCoarsePatches) {
    cdlod_ranges_init();
    tvtest::Ground ground(4096, 0.0f, 0.0f, [](float x, float) { return 0.5f * x; });
    struct Case {
        const char* name;
        float x, dist;
        float reach;  // metres below the base
    };
    const Case cases[] = {{"8 m cells, uphill end", 7.5f, 150, 3.75f},
                          {"16 m cells, uphill end", 15.5f, 300, 7.75f},
                          {"16 m cells, past a corner", 16.5f, 300, 0.25f},
                          {"32 m cells, uphill end", 31.5f, 600, 15.75f}};
    for (const Case& c : cases) {
        Layer* l = layer_new(crate, 4, true, 0, 5, 0);
        layer_set_impostor(l, impostor_bake(crate, 8, 64, 64));  // freed with the layer
        const float y = 0.5f * c.x;
        layer_add(l, c.x, y, -c.dist, 10, 0, 0, 0);
        camera_set(c.x, y + 2.0f, 0, 0, 0);
        camera_update();
        scatter_view_update();
        draw_scene("far card reach test");
        std::vector<unsigned char> px(960 * 540 * 4);
        glReadPixels(0, 0, 960, 540, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        auto screen_y = [](float x, float wy, float z, int* sx) {
            Vec3 o;
            const float w = mat4_transform_point(&o, &camera_matrices.vp, x, wy, z);
            *sx = (int)((o.x / w * 0.5f + 0.5f) * 960);
            return (o.y / w * 0.5f + 0.5f) * 540;
        };
        int sx = 0;
        const float base = screen_y(c.x, y, -c.dist, &sx);
        const float foot = screen_y(c.x, y - c.reach, -c.dist, &sx);
        // The lowest drawn row of the trunk's column (and its neighbours, for the line's rounding).
        int lowest = -1;
        for (int row = (int)base + 4; row >= 0 && row > (int)foot - 20; row--)
            for (int dx = -1; dx <= 1; dx++)
                if (!is_clear(&px[((size_t)row * 960 + (size_t)(sx + dx)) * 4])) lowest = row;
        ASSERT_GE(lowest, 0) << c.name << ": no card at its base";
        EXPECT_NEAR((float)lowest, foot, 2.0f) << c.name << ": base at row " << base;
        scatter_reset();
    }
}

// Flat ground along -z, a ridge 40 m high 300 m out, a hollow behind it and a mountainside from 600 m.
static float ridge_ground(float, float z) {
    const float d = -z;
    if (d > 600.0f) return 0.6f * (d - 600.0f);
    return fmaxf(0.0f, 40.0f - fabsf(d - 300.0f));
}

// The eye's far cards leave out what the terrain's horizon hides. The eye stands 10 m above flat
// ground looking along -z; a ridge peaks 40 m high 300 m ahead, a hollow lies behind it and a
// mountainside rises from 600 m on. A card counts as hidden only when the line to its top passes below
// the lowest ground the coarse far patches can draw nearer than it.
TEST_F(FoliageGl, FarCardsTheRidgeHidesAreLeftOut) {
    cdlod_ranges_init();
    tvtest::Ground ground(1024, 0.0f, 0.0f, ridge_ground);
    cdlod_minmax_build();  // the terrain's block minima, as its set-up makes them
    struct Case {
        const char* name;
        float y, ahead;
        int kept;
        float eye_y = 10;
    };
    const Case cases[] = {{"in the open before the ridge", 0, 150, 1},
                          {"on the ridge's crest", 40, 300, 1},
                          {"in the hollow behind the ridge", 0, 500, 0},
                          {"just behind the crest, below its line", 10, 330, 0},
                          {"on the mountainside, above the ridge's line", 180, 900, 1},
                          // From under the ground the terrain hides nothing.
                          {"in the hollow, the eye under the ground", 0, 500, 1, -5}};
    for (const Case& c : cases) {
        Layer* l = layer_new(crate, 4, true, 0, 5, 0);
        layer_set_impostor(l, impostor_bake(crate, 8, 64, 64));  // freed with the layer
        layer_add(l, 0, c.y, -c.ahead, 4, 0, 0, 0);
        camera_set(0, c.eye_y, 0, 0, 0);
        camera_update();
        scatter_view_update();
        draw_scene("far card horizon test");
        ASSERT_EQ(l->sh_cut.size(), (size_t)CUT_SETS * CASTER_SLOTS) << c.name;
        const CasterCut& cut = l->sh_cut[(size_t)CUT_VIEW * CASTER_SLOTS + CASTER_SLOTS - 1];
        EXPECT_NE(cut.key, 0u) << c.name;
        EXPECT_EQ(cut.n, c.kept) << c.name;
        scatter_reset();
    }
    cdlod_minmax_free();
}

// The horizon is made outwards only as far as the cards tested so far reach: a farther card in the
// same bins goes on from there, so what the ridge hides stays hidden behind the flat hollow whichever
// card comes first, and a card on the mountainside above the ridge's line still shows.
TEST_F(FoliageGl, FarCardsBehindTheRidgeStayHiddenWhicheverIsTestedFirst) {
    cdlod_ranges_init();
    tvtest::Ground ground(1024, 0.0f, 0.0f, ridge_ground);
    cdlod_minmax_build();
    struct Case {
        float ahead[2], y[2];
        int kept;
    };
    const Case cases[] = {{{400, 560}, {0, 0}, 0},
                          {{560, 400}, {0, 0}, 0},
                          {{400, 900}, {0, 180}, 1},
                          {{900, 400}, {180, 0}, 1}};
    for (const Case& c : cases) {
        Layer* l = layer_new(crate, 4, true, 0, 5, 0);
        layer_set_impostor(l, impostor_bake(crate, 8, 64, 64));  // freed with the layer
        for (int i = 0; i < 2; i++) layer_add(l, 0, c.y[i], -c.ahead[i], 4, 0, 0, 0);
        camera_set(0, 10, 0, 0, 0);
        camera_update();
        scatter_view_update();
        draw_scene("far cards horizon, two in one bin");
        ASSERT_EQ(l->sh_cut.size(), (size_t)CUT_SETS * CASTER_SLOTS);
        const CasterCut& cut = l->sh_cut[(size_t)CUT_VIEW * CASTER_SLOTS + CASTER_SLOTS - 1];
        EXPECT_NE(cut.key, 0u) << c.ahead[0] << " then " << c.ahead[1];
        EXPECT_EQ(cut.n, c.kept) << c.ahead[0] << " then " << c.ahead[1];
        scatter_reset();
    }
    cdlod_minmax_free();
}

// The horizon and the cards' answers are kept while the eye moves a little: an eye that climbs in
// small steps, each within the reach, and then comes down again, sees a card on the mountainside 700 m
// out come over the ridge as soon as the line to its base clears the crest, and lose it again below.
TEST_F(FoliageGl, FarCardsFollowAnEyeThatMovesInSmallSteps) {
    cdlod_ranges_init();
    tvtest::Ground ground(1024, 0.0f, 0.0f, ridge_ground);
    cdlod_minmax_build();
    Layer* l = layer_new(crate, 4, true, 0, 5, 0);
    layer_set_impostor(l, impostor_bake(crate, 8, 64, 64));  // freed with the layer
    const float ahead = 700.0f, base = ridge_ground(0.0f, -ahead);
    // The height over the crest 300 m out of the line from an eye at y to the card's base.
    auto clearance = [&](float y) { return y + (base - y) * (300.0f / ahead) - 40.0f; };
    layer_add(l, 0, base, -ahead, 4, 0, 0, 0);
    std::vector<float> path;
    for (float y = 10.0f; y < 34.0f; y += 0.35f) path.push_back(y);
    for (float y = 34.0f; y > 10.0f; y -= 0.35f) path.push_back(y);
    for (float y : path) {
        camera_set(0, y, 0, 0, 0);
        camera_update();
        scatter_view_update();
        draw_scene("far card, moving eye");
        const CasterCut& cut = l->sh_cut[(size_t)CUT_VIEW * CASTER_SLOTS + CASTER_SLOTS - 1];
        if (clearance(y) > 1.0f) {
            EXPECT_EQ(cut.n, 1) << "eye at " << y << " sees the card's base";
        } else if (clearance(y) < -12.0f) {
            EXPECT_EQ(cut.n, 0) << "eye at " << y << " is well below the ridge's line";
        }
    }
    scatter_reset();
    cdlod_minmax_free();
}

// What a list keeps of the horizon's answers goes with the ground: under a still eye, a card in the
// hollow behind the ridge shows once the ridge is levelled, and is left out again when it is back.
TEST_F(FoliageGl, FarCardsShowOnceTheRidgeBeforeThemIsLevelled) {
    cdlod_ranges_init();
    tvtest::Ground flat(1024, 0.0f, 0.0f, [](float, float) { return 0.0f; });
    tvtest::Ground ridge(1024, 0.0f, 0.0f, ridge_ground);
    Layer* l = layer_new(crate, 4, true, 0, 5, 0);
    layer_set_impostor(l, impostor_bake(crate, 8, 64, 64));  // freed with the layer
    layer_add(l, 0, 0, -500, 4, 0, 0, 0);
    camera_set(0, 10, 0, 0, 0);
    camera_update();
    scatter_view_update();
    for (tvtest::Ground* g : {&ridge, &flat, &ridge}) {
        height_field = g->f.data();
        terrain_field_serial++;
        cdlod_minmax_build();
        draw_scene("far card, ground changed");
        const CasterCut& cut = l->sh_cut[(size_t)CUT_VIEW * CASTER_SLOTS + CASTER_SLOTS - 1];
        EXPECT_EQ(cut.n, g == &flat ? 1 : 0) << (g == &flat ? "levelled" : "with the ridge");
    }
    scatter_reset();
    cdlod_minmax_free();
}

// The mirrored view's cut of the far cards also leaves out what a ridge hides from the eye's image:
// the lines to a card high on a ramp 1500 m off come out of the lake into the air, and a ridge 60 m
// wide stops them 600 m out. Without the ridge the card shows in the reflection.
TEST_F(FoliageGl, ReflectedFarCardsANarrowRidgeHidesAreLeftOut) {
    cdlod_ranges_init();
    post_w = 960, post_h = 540;
    water_reflection_reset();
    water_bodies_clear();
    water_body_add(-3.0f, 0.0f, 0.0f, 1000.0f, 1000.0f, true);
    for (float ridge : {80.0f, 0.0f}) {
        tvtest::Ground ground(2048, 0.0f, 0.0f, [ridge](float, float z) {
            const float d = -z;
            if (d < 400.0f) return -10.0f;
            if (d > 600.0f && d < 660.0f) return ridge;
            return d > 700.0f ? (d - 700.0f) / 8.0f : 0.0f;
        });
        cdlod_minmax_build();
        Layer* l = layer_new(crate, 4, true, 0, 5, 0);
        layer_set_impostor(l, impostor_bake(crate, 8, 64, 64));  // freed with the layer
        layer_add(l, 0, 100, -1500, 4, 0, 0, 0);
        camera_set(0, 10, 0, 0, -2);
        scatter_view_update();
        draw_scene("eye's list before the reflection");
        water_reflection_passes();
        gpu_check("reflection horizon test");
        ASSERT_EQ(l->sh_cut.size(), (size_t)CUT_SETS * CASTER_SLOTS);
        const CasterCut& refl = l->sh_cut[(size_t)CUT_MIRROR * CASTER_SLOTS + CASTER_SLOTS - 1];
        EXPECT_NE(refl.key, 0u) << "ridge " << ridge << ": the reflection drew the whole list";
        EXPECT_EQ(refl.n, ridge > 0.0f ? 0 : 1) << "ridge " << ridge;
        scatter_reset();
        cdlod_minmax_free();
    }
    water_bodies_clear();
    water_reflection_reset();
}

// Cards of a plain layer drawn after a foliage layer's in one program take the plain specular scale:
// only the pass's shared uniforms carry over from one draw of a program to the next.
TEST_F(FoliageGl, CardsAfterFoliageCardsKeepTheirOwnSpecularScale) {
    const float dist[2] = {20, 0};
    for (bool foliage : {true, false}) {
        Layer* l = layer_new(crate, 4, foliage, 0, 0, 0);
        layer_set_lods(l, {crate, crate}, dist);
        layer_lod_card(l, 0);
        layer_add(l, foliage ? -2.0f : 2.0f, 0, -10, 1, 0, 0, 0);
    }
    camera_set(0, 1, 0, 0, 0);
    camera_update();
    scatter_view_update();
    draw_scene("specular scale test");
    const uint32_t prog = foliage_progs[FP_CARD];
    const GLint at = gpu_uniform_location(prog, "u_spec_scale");
    ASSERT_GE(at, 0);
    float v = 0.0f;
    reinterpret_cast<void (*)(GLuint, GLint, GLfloat*)>(gl_fn[GLF_glGetUniformfv])(prog, at, &v);
    EXPECT_FLOAT_EQ(v, 1.0f);
    scatter_reset();
}

// The view's list of lit cards leaves out those too few pixels tall for the vertex stage to draw: of
// cards 60, 4.5 and 1 pixel tall the last goes (the stage keeps a card from 3 to 6 pixels by its own
// draw); with no screen size to go by the stage keeps every card, and so does the list.
TEST_F(FoliageGl, CardListsLeaveOutCardsTooSmallToShow) {
    const int held_h = post_h;
    for (int h : {540, 0}) {
        post_h = h;
        Layer* l = veg_card_layer(crate, 4, 0, 0, "cardlist");
        ASSERT_NE(l->atlas, nullptr);
        camera_set(0, 1, 0, 0, 0);
        camera_update();
        const float px_per_scale = l->atlas->height * 0.5f * 540.0f * camera_matrices.proj.m[5] / 10.0f;
        const float tall[3] = {60.0f, 4.5f, 1.0f};
        for (int i = 0; i < 3; i++) layer_add(l, -2.0f + 2.0f * (float)i, 0, -10, tall[i] / px_per_scale, 0, 0, 0);
        scatter_view_update();
        draw_scene("card list test");
        ASSERT_EQ(l->sh_cut.size(), (size_t)CUT_SETS * CASTER_SLOTS) << h;
        const CasterCut& cut = l->sh_cut[(size_t)CUT_VIEW * CASTER_SLOTS];
        EXPECT_EQ(cut.n, h > 0 ? 2 : 3) << h;
        scatter_reset();
    }
    post_h = held_h;
}

namespace {

using tvtest::file_bytes;
using tvtest::put_word;
using tvtest::texels;
using tvtest::with_albedo;

}  // namespace

// The bake cache, with the atlases as BC3 chains where the renderer offers them and as RGBA8 where it
// does not: a file of the key is read back into the atlases it holds (a BC3 chain as it is, RGBA8
// level 0 with the mipmaps made from it as after a bake); one cut short, of another size or format or
// with a damaged stream falls back to the bake, whose atlases are the same.
TEST_F(FoliageGl, BakeCacheReadsItsAtlasesBackAndFallsBackOnADamagedFile) {
    const int dump = atlas_dump;
    atlas_dump = 0;
    impostor_cache_dir = dir / "cache";
    const std::string path = dir / "cache/crate4.bin";
    std::string other;  // the file the other format wrote
    for (int off : {0, 1}) {
        gpu_tex_bc3_off = off;
        const bool bc3 = gpu_tex_bc3_ok();
        EXPECT_EQ(bc3, !off) << "llvmpipe offers S3TC";
        std::filesystem::remove(path);
        Impostor* baked = impostor_bake_cached(crate, 4, 32, 48, "crate4");
        const std::string good = file_bytes(path);
        ImpostorCacheHeader head;
        ASSERT_TRUE(impostor_cache_header(good, &head)) << off;
        EXPECT_EQ(head.format, bc3 ? 1u : 0u);
        EXPECT_EQ(head.levels, bc3 ? 8u : 1u);
        EXPECT_EQ(gpu_tex_shadow[(size_t)baked->albedo * TEXS_FIELDS + TEXS_IFMT],
                  bc3 ? (int)GL_COMPRESSED_RGBA_S3TC_DXT5_EXT : (int)GL_RGBA8);
        const auto albedo = texels(baked->albedo, 0, 128, 48), normal = texels(baked->normal, 0, 128, 48);
        const auto albedo1 = texels(baked->albedo, 1, 64, 24);

        // A valid file whose albedo's first texels differ: what is read is the file, not a new bake.
        // A BC3 file gets a first block of one colour (red, alpha 0x5a) over its 4 x 4 texels.
        std::vector<unsigned char> want_marked = albedo;
        std::string marked;
        if (bc3) {
            marked = with_albedo(good, [](std::vector<unsigned char>* a) {
                const unsigned char red[16] = {0x5a, 0x5a, 0, 0, 0, 0, 0, 0, 0x00, 0xf8, 0x00, 0xf8, 0, 0, 0, 0};
                memcpy(a->data(), red, 16);
            });
            for (int y = 0; y < 4; y++)
                for (int x = 0; x < 4; x++) {
                    unsigned char* p = &want_marked[((size_t)y * 128 + (size_t)x) * 4];
                    p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 0x5a;
                }
        } else {
            marked = with_albedo(good, [](std::vector<unsigned char>* a) { (*a)[0] = (unsigned char)((*a)[0] ^ 0x5a); });
            want_marked[0] = (unsigned char)(want_marked[0] ^ 0x5a);
        }
        ASSERT_FALSE(marked.empty());
        std::string cut = good.substr(0, good.size() - 9);
        std::string wide = good;
        put_word(&wide, 8, 256);
        std::string broken = good;
        for (size_t i = broken.size() - 40; i < broken.size() - 8; ++i) broken[i] = (char)(broken[i] ^ 0x33);
        std::string old_magic = good;
        old_magic[7] = '1';
        struct Case {
            const char* what;
            const std::string* bytes;
            bool read_back;  // the file's own atlases, else a bake's
        } cases[] = {{"the file as written", &good, true},
                     {"a marked albedo", &marked, true},
                     {"cut short", &cut, false},
                     {"another width", &wide, false},
                     {"the normal stream damaged", &broken, false},
                     {"an older file", &old_magic, false},
                     {"the other format", &other, false}};
        for (const Case& c : cases) {
            if (c.bytes->empty()) continue;
            std::ofstream(path, std::ios::binary | std::ios::trunc) << *c.bytes;
            Impostor* imp = impostor_bake_cached(crate, 4, 32, 48, "crate4");
            ASSERT_NE(imp, nullptr) << c.what;
            EXPECT_EQ(texels(imp->albedo, 0, 128, 48), c.bytes == &marked ? want_marked : albedo) << c.what << off;
            EXPECT_EQ(texels(imp->normal, 0, 128, 48), normal) << c.what << off;
            if (c.bytes != &marked) {
                EXPECT_EQ(texels(imp->albedo, 1, 64, 24), albedo1) << c.what << off;
            }
            // A fallback bake writes the file again.
            if (!c.read_back) {
                EXPECT_EQ(file_bytes(path), good) << c.what << off;
            }
        }
        other = good;
    }
    gpu_tex_bc3_off = 0;
    impostor_cache_scratch_free();
    impostor_cache_dir.clear();
    atlas_dump = dump;
}

// A square RGBA8 atlas read from its file gets mip levels made on the CPU: every level is the one the
// driver made after the bake, and the texture samples as the bake's did.
TEST_F(FoliageGl, RgbaAtlasFromTheCacheHasTheBakesMipLevels) {
    const int dump = atlas_dump;
    atlas_dump = 0;
    impostor_cache_dir = dir / "cache";
    std::filesystem::remove(dir / "cache/card32.bin");
    Impostor* baked = impostor_bake_cached(crate, 1, 32, 32, "card32", true);
    Impostor* read = impostor_bake_cached(crate, 1, 32, 32, "card32", true);
    ASSERT_NE(baked, nullptr);
    ASSERT_NE(read, nullptr);
    ImpostorCacheHeader head;
    ASSERT_TRUE(impostor_cache_header(file_bytes(dir / "cache/card32.bin"), &head));
    EXPECT_EQ(head.format, 0u);
    const int pairs[2][2] = {{baked->albedo, read->albedo}, {baked->normal, read->normal}};
    for (const auto& p : pairs) {
        for (int level = 0, s = 32; s >= 1; level++, s /= 2)
            EXPECT_EQ(texels(p[1], level, s, s), texels(p[0], level, s, s)) << "level " << level;
        const int32_t* r = &gpu_tex_shadow[(size_t)p[1] * TEXS_FIELDS];
        EXPECT_EQ(r[TEXS_MIPS], 1);
        EXPECT_EQ(r[TEXS_IFMT], (int)GL_RGBA8);
        gpu_bind_texture(1, (uint32_t)p[1]);
        GLint min = 0, wrap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(min, (GLint)GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(wrap, (GLint)GL_CLAMP_TO_EDGE);
    }
    EXPECT_EQ(glGetError(), 0u);
    impostor_cache_scratch_free();
    impostor_cache_dir.clear();
    atlas_dump = dump;
}

// A compressed bake shows what the RGBA8 bake shows: its coverage where the RGBA8 atlas has it and its
// colours and normals within the blocks' error, on level 0 and on the CPU-made mip levels (which
// match the GPU's to the rounding).
TEST_F(FoliageGl, CompressedBakesMatchTheirRgbaBake) {
    const int dump = atlas_dump;
    atlas_dump = 0;
    impostor_cache_dir = dir / "cache";
    Impostor* plain = impostor_bake(crate, 4, 32, 48);
    Impostor* packed = impostor_bake_cached(crate, 4, 32, 48, "crate-packed");
    EXPECT_EQ(gpu_tex_shadow[(size_t)packed->normal * TEXS_FIELDS + TEXS_IFMT], (int)GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
    for (int level = 0; level < 3; level++) {
        const int w = 128 >> level, h = 48 >> level;
        const auto cover = texels(plain->albedo, level, w, h);
        for (int k = 0; k < 2; k++) {
            const auto a = texels(k ? plain->normal : plain->albedo, level, w, h);
            const auto b = texels(k ? packed->normal : packed->albedo, level, w, h);
            double err = 0;
            int covered = 0, alpha_off = 0;
            for (size_t i = 0; i < a.size(); i += 4) {
                if (!k && std::abs((int)a[i + 3] - (int)b[i + 3]) > 24) alpha_off++;
                // Colours count where the alpha test keeps the texel.
                if (cover[i + 3] < 128) continue;
                covered++;
                for (int c = 0; c < 3; c++) err += std::abs((int)a[i + (size_t)c] - (int)b[i + (size_t)c]);
            }
            EXPECT_EQ(alpha_off, 0) << "level " << level;
            ASSERT_GT(covered, 0);
            // A block's four colours on a line cannot hold the crate's three faces where a small mip
            // level puts them into one block: the normals' mean error grows there, to about 10.
            EXPECT_LT(err / (covered * 3.0), level ? 12.0 : 6.0) << (k ? "normal" : "albedo") << " level " << level;
        }
    }
    impostor_cache_dir.clear();
    atlas_dump = dump;
}

// A compressed bake, drawn and folded into its chains view by view, holds the very blocks that
// encoding the whole RGBA8 bake at once gives: its level 0 box-filtered level after level, each level
// encoded with the albedo's alpha as the mask. The sizes cover views whose tiles stay whole blocks
// for several levels, for one, and not at all (the bake then takes the whole atlas at once).
TEST_F(FoliageGl, CompressedBakesFoldedViewByViewEqualTheWholeAtlasEncoded) {
    const int dump = atlas_dump;
    atlas_dump = 0;
    impostor_cache_dir = dir / "cache";
    struct Case {
        int views, w, h;
    } cases[] = {{4, 32, 48}, {3, 12, 20}, {5, 20, 17}, {2, 6, 10}};
    for (const Case& c : cases) {
        const int W = c.views * c.w;
        const std::string key = "fold-" + std::to_string(c.views) + "x" + std::to_string(c.w);
        Impostor* plain = impostor_bake(crate, c.views, c.w, c.h);
        std::vector<unsigned char> level[2] = {texels(plain->albedo, 0, W, c.h), texels(plain->normal, 0, W, c.h)};
        ASSERT_NE(impostor_bake_cached(crate, c.views, c.w, c.h, key), nullptr) << key;
        const std::string file = file_bytes(dir / ("cache/" + key + ".bin"));
        ImpostorCacheHeader head;
        ASSERT_TRUE(impostor_cache_header(file, &head)) << key;
        ASSERT_EQ(head.format, 1u) << key;
        std::vector<unsigned char> got[2], want[2];
        for (int k = 0; k < 2; k++) {
            got[k].resize(head.raw[k]);
            uLongf len = head.raw[k];
            ASSERT_EQ(uncompress(got[k].data(), &len, reinterpret_cast<const Bytef*>(file.data()) + head.at[k],
                                 head.zlen[k]),
                      Z_OK);
            want[k].resize(head.raw[k]);
        }
        size_t at = 0;
        std::vector<unsigned char> mask, next;
        for (int l = 0, lw = W, lh = c.h; l < (int)head.levels; l++) {
            mask.resize((size_t)lw * lh);
            for (size_t t = 0; t < mask.size(); t++) mask[t] = level[0][t * 4 + 3];
            for (int k = 0; k < 2; k++) {
                bc3_encode(level[k].data(), lw, lh, mask.data(), want[k].data() + at, 1);
                next.resize((size_t)std::max(lw / 2, 1) * std::max(lh / 2, 1) * 4);
                rgba_half(level[k].data(), lw, lh, next.data());
                level[k].swap(next);
            }
            at += bc3_size(lw, lh);
            lw = std::max(lw / 2, 1), lh = std::max(lh / 2, 1);
        }
        EXPECT_EQ(at, got[0].size()) << key;
        EXPECT_TRUE(got[0] == want[0]) << key << ": albedo blocks differ";
        EXPECT_TRUE(got[1] == want[1]) << key << ": normal blocks differ";
    }
    impostor_cache_dir.clear();
    atlas_dump = dump;
}
