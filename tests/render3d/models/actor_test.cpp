#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "actor_fixture.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/models/gltf.h"
#include "render3d/models/outline.h"
#include "render3d/models/skin.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_height.h"
#include "render3d/scene/water.h"
#include "model_fixture.h"
#include "sun_fixture.h"
#include "support/tmpdir.h"

using namespace actorfix;

namespace {

// A model of n primitives named by names (null entries have no material), each a 6-index mesh.
Model* model_of(std::vector<const char*> names, float radius = 1.0f, float height = 2.0f) {
    Model* m = new Model();
    for (const char* n : names) {
        Prim* p = new Prim();
        p->mesh = gpu_mesh_new();
        uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
        gpu_mesh_set_ibuf(p->mesh, idx, sizeof idx, 2);
        p->mesh->count = 6;
        p->diff = 11;
        p->nrm = 12;
        p->arm = 13;
        if (n) {
            p->name = new char[strlen(n) + 1];
            strcpy(p->name, n);
        }
        m->prims.push_back(p);
    }
    m->radius = radius;
    m->height = height;
    m->ymin = 0;
    m->tris = 2 * (int)names.size();
    return m;
}

// The camera at the origin looking down -z.
void camera_home() {
    camera_init(16.0f / 9.0f);
    camera_set(0, 2, 0, 0, 0);
}

}  // namespace

TEST(Actor, DefaultsIdsAndPlacement) {
    Scope s;
    Model* m = model_of({"a"}, 3.0f, 1.5f);
    int before = actor_last_id;
    Actor* a = actor_new(m);
    Actor* b = actor_new(nullptr);
    EXPECT_EQ(a->id, before + 1);
    EXPECT_EQ(b->id, before + 2);
    EXPECT_FLOAT_EQ(a->radius, 4.0f);
    EXPECT_FLOAT_EQ(b->radius, 0.0f);
    EXPECT_FLOAT_EQ(a->cull, 450.0f);
    EXPECT_EQ(a->scale, 1.0f);
    EXPECT_EQ(a->visible, 1);
    EXPECT_EQ(a->casts, 1);
    EXPECT_EQ(a->cast_hidden, 0);
    EXPECT_EQ(a->tint[0] + a->tint[1] + a->tint[2], 3.0f);
    EXPECT_EQ(a->ptint, nullptr);
    EXPECT_EQ(a->mat[0] + a->mat[5] + a->mat[10] + a->mat[15], 4.0f);
    ASSERT_EQ(actor_list->size(), 2u);
    EXPECT_EQ((*actor_list)[0], a);

    a->scale = 2.0f;
    actor_place(a, 1, 2, 3, 0.0f);
    EXPECT_EQ(a->mat[0], 2.0f);
    EXPECT_EQ(a->mat[12], 1.0f);
    EXPECT_EQ(a->mat[14], 3.0f);

    // Removing an actor that is not listed keeps the list; removing one drops it, ids stay.
    Actor stranger{};
    stranger.id = -5;
    actor_remove(&stranger);
    EXPECT_EQ(actor_list->size(), 2u);
    actor_remove(a);
    ASSERT_EQ(actor_list->size(), 1u);
    EXPECT_EQ((*actor_list)[0], b);
    EXPECT_EQ(actor_new(m)->id, before + 3);
}

TEST(Actor, Visibility) {
    Scope s;
    camera_home();
    Model* m = model_of({"a"});
    struct Case {
        const char* what;
        float x, z;
        int visible, cast_hidden, casts;
        float cull, radius;
        bool lit, shadow;
    } cases[] = {
        {"in front", 0, -20, 1, 0, 1, 450, 3, true, true},
        {"hidden", 0, -20, 0, 0, 1, 450, 3, false, false},
        {"hidden but casting", 0, -20, 0, 1, 1, 450, 3, false, true},
        {"hidden casting off", 0, -20, 0, 1, 0, 450, 3, false, false},
        {"casts off", 0, -20, 1, 0, 0, 450, 3, true, false},
        {"exactly at the limit", 0, -450, 1, 0, 1, 450, 3, true, false},
        {"past the limit", 0, -451, 1, 0, 1, 450, 3, false, false},
        {"no limit", 0, -5000, 1, 0, 1, 0, 3, true, true},
        {"shadows stop at 300", 0, -500, 1, 0, 1, 800, 3, true, false},
        {"shadow at 300", 0, -300, 1, 0, 1, 800, 3, true, true},
        {"behind the camera", 0, 30, 1, 0, 1, 450, 3, false, true},
        {"behind, no radius", 0, 30, 1, 0, 1, 450, 0, true, true},
        {"high above at the limit, no radius", 0, -450, 1, 0, 1, 450, 0, true, false},
    };
    for (const Case& c : cases) {
        Actor* a = actor_new(m);
        actor_place(a, c.x, c.radius == 0 ? 400.0f : 0.0f, c.z, 0);  // height does not count for the distance
        a->visible = c.visible;
        a->cast_hidden = c.cast_hidden;
        a->casts = c.casts;
        a->cull = c.cull;
        a->radius = c.radius;
        EXPECT_EQ(actor_visible(a, 0), c.lit) << c.what;
        EXPECT_EQ(actor_visible(a, 1), c.shadow) << c.what;
    }
    Actor* none = actor_new(nullptr);
    EXPECT_FALSE(actor_visible(none, 0));
    EXPECT_FALSE(actor_visible(none, 1));
}

TEST(Actor, ReflectionMirrorsTheCentreBelowThePlane) {
    Scope s;
    camera_init(1.0f);
    camera_set(0, 5, 0, 0, 60);  // looking up: the mirrored centre falls out of view
    Model* m = model_of({"a"}, 1.0f, 1.0f);
    Actor* a = actor_new(m);
    a->radius = 1.0f;
    actor_place(a, 0, 12, -10, 0);
    EXPECT_TRUE(actor_visible(a, 0));
    actor_refl_on = 1;
    actor_refl_level = 10.0f;
    EXPECT_FALSE(actor_visible(a, 0));  // tested at 2 x 10 - (12 + 1) = 7 m, far below the view
    actor_refl_on = 0;
    // Wholly under the pass's clip height: left out, though its image lies in the view.
    camera_set(0, 5, 0, 0, 0);
    actor_place(a, 0, -8, -20, 0);
    actor_refl_on = 1;
    actor_refl_level = 0.0f;
    reflection_clip_y = -0.05f;
    EXPECT_FALSE(actor_visible(a, 0));
    reflection_clip_y = -20.0f;
    EXPECT_TRUE(actor_visible(a, 0)) << "its image at 7 m, 20 m ahead";
    reflection_clip_y = -2147483648.0f;
    actor_refl_on = 0;
}

TEST(Actor, TintsAndHiddenPrimitives) {
    Scope s;
    camera_home();
    Model* m = model_of({"skin", "cloth", "skin", nullptr});
    Actor* a = actor_new(m);
    actor_place(a, 0, 0, -10, 0);
    actor_tint_mesh(a, "nothing", 1, 0, 0);
    ASSERT_NE(a->ptint, nullptr);
    for (int i = 0; i < 4; i++) EXPECT_EQ(a->ptint[i].on, 0);
    actor_tint_mesh(a, "skin", 0.5f, 0.25f, 0.125f);
    EXPECT_EQ(a->ptint[0].on, 1);
    EXPECT_EQ(a->ptint[2].on, 1);
    EXPECT_EQ(a->ptint[1].on, 0);
    EXPECT_EQ(a->ptint[3].on, 0);
    actor_hide_mesh(a, "cloth", 1);
    a->tint[0] = 0.9f;

    actors_draw();
    EXPECT_EQ(draws(), 3);
    std::vector<std::vector<float>> tints = at(acprog_plain.l_tint);
    ASSERT_EQ(tints.size(), 3u);
    EXPECT_EQ(tints[0], (std::vector<float>{0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(tints[1], (std::vector<float>{0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(tints[2], (std::vector<float>{0.9f, 1.0f, 1.0f}));

    // Hidden primitives are skipped in the shadow and outline passes too.
    glcount::calls.clear();
    float lvp[16] = {0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1};
    actors_shadow_draw(lvp);
    EXPECT_EQ(draws(), 3);
    glcount::calls.clear();
    a->outline = 0.05f;
    actors_draw();
    EXPECT_EQ(draws(), 6);
    actor_hide_mesh(a, "cloth", 0);
    EXPECT_EQ(actor_drawn_prims(a), 4);
    // Actors are drawn two-sided; the pass turns culling back on at its end.
    EXPECT_EQ(gpu_state_cache.cull, 1);
}

// An actor casts into a cascade only when its shadow can fall into the view: 10 m behind the eye with
// the sun ahead its shadow falls further behind and it is not drawn; with a low sun behind the eye
// the same shadow falls forward into the view and it is.
TEST(Actor, ShadowsOnlyWhereTheyCanFallIntoTheView) {
    Scope s;
    camera_home();
    shadow_tables_make();
    water_plane.index = -1;
    Actor* a = actor_new(model_of({"a"}));
    actor_place(a, 0, 0, 10, 0);
    for (const fixture::SunCase& c : fixture::kSunsAboutACasterBehind) {
        Mat4 vp;
        fixture::sun_light_set(c.y, c.z, &vp);
        cascade_cur = 0;
        glcount::calls.clear();
        actors_shadow_draw(vp.m);
        EXPECT_EQ(draws(), c.casts) << c.name;
    }
    shadow_state_reset();
}

// The index counts of the draws issued, in order.
std::vector<int> drawn_counts() {
    std::vector<int> out;
    for (const glcount::Call& c : glcount::calls)
        if (c.name == "glDrawElements") out.push_back((int)c.args[1]);
    return out;
}

// A model of four boxes (skin, cloth, skin, hair) loaded as the game loads its kits draws its shown
// primitives in runs of the same textures and tint over one index list of the actor's own, and
// casts its opaque shadow in one draw.
TEST(Actor, MergedPrimitivesDrawInRunsAndCastInOneDraw) {
    Scope s;
    camera_home();
    tvtest::TmpDir dir("actormerge");
    GltfDoc d;
    d.meshes.push_back({fixture::box("skin", -1, 0, -1, 1, 1, 1), fixture::box("cloth", -1, 1, -1, 1, 2, 1),
                        fixture::box("skin", -1, 2, -1, 1, 3, 1), fixture::box("hair", -1, 3, -1, 1, 4, 1)});
    gltf_node_add(&d, "body", -1, 0, 0, 0);
    d.nodes[0].mesh = 0;
    ASSERT_TRUE(gltf_write(d, dir.path, "body"));
    testing::internal::CaptureStdout();
    Model* m = gltf_load(dir.path, "body.gltf", "body");
    testing::internal::GetCapturedStdout();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->merged, nullptr);
    // Each box's 36 indices, moved past the 8 vertices of every box before it.
    const std::vector<uint32_t> box_idx = fixture::box("", 0, 0, 0, 1, 1, 1).idx;
    ASSERT_EQ(m->merged_index.size(), 4 * box_idx.size());
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(m->prims[i]->vfirst, 8 * i);
        EXPECT_EQ(m->prims[i]->ifirst, 36 * i);
        for (size_t k = 0; k < box_idx.size(); k++) ASSERT_EQ(m->merged_index[36 * i + k], box_idx[k] + 8 * i);
    }
    const std::vector<float> skin = {0.5f, 0.25f, 0.125f}, cloth = {0.2f, 0.4f, 0.6f}, own = {1, 1, 1};
    struct Case {
        const char* name;
        int cutout, cloth_hidden, hair_as_skin;
        std::vector<int> lit;
        std::vector<std::vector<float>> tints;
        std::vector<int> shadow;
    };
    const Case cases[] = {
        {"as tinted", 0, 0, 0, {72, 36, 36}, {skin, cloth, own}, {144}},
        {"cloth hidden", 0, 1, 0, {72, 36}, {skin, own}, {108}},
        {"hair tinted as the skin", 0, 0, 1, {108, 36}, {skin, cloth}, {144}},
        {"cut out", 1, 0, 0, {72, 36, 36}, {skin, cloth, own}, {72, 36, 36}},
    };
    Actor* a = actor_new(m);
    actor_place(a, 0, 0, -10, 0);
    for (const Case& c : cases) {
        actor_tint_mesh(a, "skin", skin[0], skin[1], skin[2]);
        actor_tint_mesh(a, "cloth", cloth[0], cloth[1], cloth[2]);
        if (c.hair_as_skin) actor_tint_mesh(a, "hair", skin[0], skin[1], skin[2]);
        else a->ptint[3].on = 0;
        actor_hide_mesh(a, "cloth", c.cloth_hidden);
        a->cutout = c.cutout;
        glcount::calls.clear();
        sets.clear();
        actors_draw();
        EXPECT_EQ(drawn_counts(), c.lit) << c.name;
        EXPECT_EQ(at((c.cutout ? acprog_alpha : acprog_plain).l_tint), c.tints) << c.name;
        if (&c == &cases[0]) {
            // The actor's list: the two skin boxes, then the cloth, then the hair.
            std::vector<uint32_t> want;
            for (int i : {0, 2, 1, 3})
                want.insert(want.end(), m->merged_index.begin() + 36 * i, m->merged_index.begin() + 36 * (i + 1));
            std::vector<uint32_t> got;
            for (const glcount::Call& call : glcount::calls)
                if (call.name == "glBufferData" && call.args[0] == GL_ELEMENT_ARRAY_BUFFER) {
                    got.resize(call.data.size() / 4);
                    memcpy(got.data(), call.data.data(), got.size() * 4);
                }
            EXPECT_EQ(got, want);
        }
        glcount::calls.clear();
        float lvp[16] = {0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1};
        actors_shadow_draw(lvp);
        EXPECT_EQ(drawn_counts(), c.shadow) << c.name;
        // The same list serves the next pass without being made again.
        glcount::calls.clear();
        actors_draw();
        EXPECT_EQ(glcount::count("glBufferData"), 0) << c.name;
    }
    // An actor given another model draws over that model's buffers.
    testing::internal::CaptureStdout();
    Model* other = gltf_load(dir.path, "body.gltf", "body");
    testing::internal::GetCapturedStdout();
    ASSERT_NE(other, nullptr);
    a->model = other;
    actors_draw();
    ASSERT_NE(a->dmesh, nullptr);
    EXPECT_EQ(a->dmesh->attrs[0].buffer, other->merged->attrs[0].buffer);
    EXPECT_NE(other->merged->attrs[0].buffer, m->merged->attrs[0].buffer);
    actors_reset();
    gltf_model_discard(m);
    gltf_model_discard(other);
}

// The sun behind the eye (at the origin, looking down -z) casts an actor's shadow away from it. Its
// shadow goes into cascade 1 unless cascade 0's map holds every point the shadow can fall on, all of
// them nearer than the first split, on ground that stops it. A shadow thrown across the view, seen
// from an eye turned 45 degrees, stays at the actor's own depth: the box round its sweep reaches far
// deeper than the sweep does.
TEST(Actor, CascadesPastOneThatHoldsTheShadowGoWithoutTheActor) {
    Scope s;
    camera_home();
    shadow_tables_make();
    water_plane.index = -1;
    std::vector<float> field((size_t)TERRAIN_N * TERRAIN_N, 0.0f);
    float* saved_field = height_field;
    const float splits[5] = {16, 60, 250, 1100, 6000};
    struct Case {
        const char* name;
        float depth, box_half, first_split;
        bool ground;
        int forced;
        bool across;  // eye turned 45 degrees, the sun from its left
        int cast;     // draws into cascade 1
    };
    const Case cases[] = {
        {"held by cascade 0", 6, 20, 16, true, -1, false, 0},
        {"cascade 0 too small", 6, 5, 16, true, -1, false, 1},
        {"reaching past the first split", 10, 20, 16, true, -1, false, 1},
        {"no ground to stop it", 6, 20, 16, false, -1, false, 1},
        {"a forced cascade", 6, 20, 16, true, 1, false, 1},
        {"thrown across the view", 10.5f, 20, 16, true, -1, true, 0},
        {"thrown across the view, past the first split", 12.5f, 20, 16, true, -1, true, 1},
    };
    for (const Case& c : cases) {
        const float yaw_deg = c.across ? 45.0f : 0.0f, yaw = yaw_deg * 3.14159265f / 180.0f;
        camera_set(0, 2, 0, yaw_deg, 0);
        const float fx = -std::sin(yaw), fz = -std::cos(yaw);
        // Horizontal part of the sunlight: from behind the eye, or from its left.
        const float sx = c.across ? -0.6f * std::cos(yaw) : 0.0f, sz = c.across ? 0.6f * std::sin(yaw) : 0.6f;
        for (int i = 0; i < 5; i++) cascade_split[i] = splits[i], cascade_texel[i] = 0.05f;
        cascade_split[0] = c.first_split;
        height_field = c.ground ? field.data() : nullptr;
        terrain_texel_scale = 0.0f;
        cascade_force = c.forced;
        sun_state.dir[0] = sx, sun_state.dir[1] = 0.8f, sun_state.dir[2] = sz;
        // Cascade 0 looks down the sunlight at the actor over a square of the case's size; cascade 1
        // holds everything.
        for (int k = 0; k < 2; k++) {
            const float half = k == 0 ? c.box_half : 200.0f;
            const Vec3 at = {fx * c.depth, 0, fz * c.depth}, up = {0, 1, 0};
            const Vec3 eye = {at.x + sx * 100, 0.8f * 100, at.z + sz * 100};
            Mat4 view, proj;
            mat4_look_at(&view, &eye, &at, &up);
            mat4_ortho(&proj, -half, half, -half, half, 1, 300);
            mat4_mul(&cascade_vp[k], &proj, &view);
        }
        Actor* a = actor_new(model_of({"a"}));
        actor_place(a, fx * c.depth, 0, fz * c.depth, 0);
        cascade_cur = 1;
        glcount::calls.clear();
        actors_shadow_draw(cascade_vp[1].m);
        EXPECT_EQ(draws(), c.cast) << c.name;
        actors_reset();
    }
    cascade_force = -1;
    height_field = saved_field;
    terrain_texel_scale = 0.0f;
    shadow_state_reset();
}

TEST(Actor, SharedUniformsOncePerPass) {
    Scope s;
    camera_home();
    Model* m = model_of({"a"});
    for (int i = 0; i < 3; i++) actor_place(actor_new(m), 0, 0, -10.0f - i, 0);
    Actor* cut = actor_new(m);
    cut->cutout = 1;
    actor_place(cut, 0, 0, -8, 0);
    actors_draw();
    EXPECT_EQ(at(acprog_plain.l_view).size(), 1u);
    EXPECT_EQ(at(acprog_alpha.l_view).size(), 1u);
    EXPECT_EQ(at(acprog_plain.l_model).size(), 3u);
    EXPECT_EQ(at(acprog_alpha.l_model).size(), 1u);
    EXPECT_EQ(at(acprog_plain.l_mh), (std::vector<std::vector<float>>{{0.0f}}));
    EXPECT_EQ(acprog_plain.scene_frame, actor_pass_count);

    // A pass that only draws the cutout actor leaves the plain program with the previous camera.
    for (int i = 0; i < 3; i++) (*actor_list)[i]->visible = 0;
    sets.clear();
    actors_draw();
    EXPECT_EQ(at(acprog_plain.l_view).size(), 0u);
    EXPECT_EQ(at(acprog_alpha.l_view).size(), 1u);
    EXPECT_EQ(acprog_plain.scene_frame, actor_pass_count - 1);
}

// A skinned actor is drawn from vertices skinned on the CPU, read back from its model's buffers; where
// they cannot be read (no GPU here) it says so once and draws its primitives in the rest shape.
TEST(Actor, SkinnedActorWhoseVerticesCannotBeReadDrawsItsRestShape) {
    Scope s;
    camera_home();
    tvtest::TmpDir dir("actor");
    ASSERT_TRUE(gltf_write(fixture::kit(), dir.path, "kit"));
    testing::internal::CaptureStdout();
    Model* fig = gltf_load(dir.path, "kit.gltf", "figure");
    testing::internal::GetCapturedStdout();
    ASSERT_NE(fig, nullptr);
    Actor* own = actor_new(fig);
    own->skin = skin_clone(fig->skin);
    skin_set_joint_offset(own->skin, 2, 0, 1, 0);
    skin_pose_update(own->skin);
    actor_place(own, 0, 0, -10, 0);
    testing::internal::CaptureStdout();
    actors_draw();
    actors_draw();
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string line = "r3d: actor " + std::to_string(own->id) + ": its skinned model's vertices cannot be read";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
    EXPECT_EQ(draws(), 2);
    EXPECT_EQ(own->dmesh, nullptr);
}

TEST(Actor, SphereAgainstTheLightFrustum) {
    // An orthographic light box of 100 m across centred on the origin.
    float L[16] = {0.02f, 0, 0, 0, 0, 0.02f, 0, 0, 0, 0, -0.001f, 0, 0, 0, 0, 1};
    EXPECT_TRUE(sphere_in_light_frustum(L, 0, 0, 0, 1));
    EXPECT_TRUE(sphere_in_light_frustum(L, 50.5f, 0, 0, 1));
    EXPECT_FALSE(sphere_in_light_frustum(L, 52, 0, 0, 1));
    EXPECT_FALSE(sphere_in_light_frustum(L, 0, -60, 0, 5));
    EXPECT_TRUE(sphere_in_light_frustum(L, 0, 0, -9000, 1));  // depth is not tested
}
