/*
 * Runs the actor passes on small hand-made models and checks the recorded uniforms, draw counts
 * and printed census lines. Outlines come from two sources, actors with an outline width and
 * one-off requests, and go through a plain or a cutout program. Requests are queued after the
 * frame begins and drawn in each actor pass of that frame. The census is controlled by environment
 * switches whose results are cached in globals, so the tests reset those caches before reading
 * them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "actor_fixture.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/models/gltf.h"
#include "render3d/models/outline.h"
#include "render3d/models/skin.h"
#include "render3d/scene/shadows.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"

using namespace actorfix;

namespace {

// The meshes hold one triangle each, but the triangle total is simply set to twice the primitive
// count. The census prints that total: 4 primitives are reported as 8 triangles.
Model* model_of(int prims) {
    Model* m = new Model();
    for (int i = 0; i < prims; i++) {
        Prim* p = new Prim();
        p->mesh = gpu_mesh_new();
        uint16_t idx[3] = {0, 1, 2};
        gpu_mesh_set_ibuf(p->mesh, idx, sizeof idx, 2);
        p->mesh->count = 3;
        p->diff = 40 + i;
        m->prims.push_back(p);
    }
    m->radius = 1;
    m->height = 1;
    m->tris = prims * 2;
    return m;
}

struct Frame : ::testing::Test {
    Scope scope;
    void SetUp() override {
        camera_init(16.0f / 9.0f);
        camera_set(0, 2, 0, 0, 0);
        outlines_clear();
        // -1 is the value for a census that is off, so the drawing tests print nothing and do not
        // read the switches.
        census_frame = -1;
    }
};

// The u_model matrices the plain outline program received, by their element 12.
std::vector<float> request_models() {
    std::vector<float> out;
    // Element 12 is the x translation of a column-major matrix, which the tests use as a tag for
    // each request.
    for (const std::vector<float>& m : at(acprog_outline.l_model)) out.push_back(m[12]);
    return out;
}

}  // namespace

TEST_F(Frame, RequestsLiveForOneRendererFrame) {
    Model* m = model_of(2);
    float a[16] = {}, b[16] = {};
    a[12] = 1;
    b[12] = 2;
    // Must come before the requests: it drops those of the previous frame.
    outlines_frame_begin();
    outline_request(m, a, 0.05f, 1, 0, 0);
    outline_request(m, b, 0.05f, 0, 1, 0);
    actors_draw();  // the reflection pass
    actors_draw();  // the main pass
    EXPECT_EQ(request_models(), (std::vector<float>{1, 2, 1, 2}));
    // Two requests of two primitives each, drawn in two passes, give 8 draws.
    EXPECT_EQ(draws(), 8);
    EXPECT_EQ(at(acprog_outline.l_out)[0], (std::vector<float>{0.05f}));
    EXPECT_EQ(at(acprog_outline.l_ocol)[1], (std::vector<float>{0, 1, 0}));

    sets.clear();
    glcount::calls.clear();
    outlines_frame_begin();
    actors_draw();
    EXPECT_TRUE(request_models().empty());
    EXPECT_EQ(draws(), 0);
    EXPECT_EQ(glcount::count("glCullFace"), 0);  // nothing to outline: no state touched

    // A request after the frame's outlines were drawn starts a new list.
    outline_request(m, a, 0.05f, 1, 0, 0);
    actors_draw();
    // The list holding a has been drawn, so b replaces it and the next pass sees only 2.
    outline_request(m, b, 0.05f, 1, 0, 0);
    sets.clear();
    actors_draw();
    EXPECT_EQ(request_models(), (std::vector<float>{2}));
    // The list's size is the number of slots ever needed, while outline_count is the number in
    // use. Code that walks the requests must stop at the count.
    EXPECT_EQ(outline_list.size(), 2u);  // the pool is reused

    // Refused requests leave the list alone.
    int before = outline_count;
    // A zero width, a missing matrix and a missing model are each refused.
    outline_request(m, a, 0.0f, 1, 1, 1);
    outline_request(m, nullptr, 0.1f, 1, 1, 1);
    outline_request(nullptr, a, 0.1f, 1, 1, 1);
    EXPECT_EQ(outline_count, before);
}

TEST_F(Frame, ActorOutlinesScaleAndPrograms) {
    Model* m = model_of(3);
    Actor* big = actor_new(m);
    // The outline width grows with the actor's scale: 0.05 x 2 reaches the program as 0.1.
    big->scale = 2;
    big->outline = 0.05f;
    actor_place(big, 0, 0, -10, 0);
    Actor* cut = actor_new(m);
    cut->cutout = 1;
    cut->outline = 0.02f;
    // This actor brings its own outline colour, while the big one has none and falls back to
    // white.
    cut->ocol = new float[3]{0.1f, 0.2f, 0.3f};
    // One flag per primitive: the middle one is hidden, so both the lit pass and the outline draw
    // 2 of 3.
    cut->hide = new int[3]{0, 1, 0};
    actor_place(cut, 1, 0, -10, 0);
    Actor* far = actor_new(m);
    far->outline = 0.05f;
    // At 900 m away this actor is skipped altogether, so it adds neither lit draws nor an outline.
    actor_place(far, 0, 0, -900, 0);
    float r[16] = {};
    outline_request(m, r, 0.05f, 1, 1, 1);
    actors_draw();
    EXPECT_EQ(at(acprog_outline.l_out), (std::vector<std::vector<float>>{{0.1f}, {0.05f}}));
    EXPECT_EQ(at(acprog_outline.l_ocol)[0], (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(at(acprog_outline_alpha.l_out), (std::vector<std::vector<float>>{{0.02f}}));
    EXPECT_EQ(at(acprog_outline_alpha.l_ocol)[0], (std::vector<float>{0.1f, 0.2f, 0.3f}));
    // Lit: 3 + 2 (+ nothing for the far one); outlines: 3 + 2 + the request's 3.
    EXPECT_EQ(draws(), 5 + 8);
    // Drawing outlines changes the cull face, so it must be put back for whatever is drawn next.
    EXPECT_EQ(gpu_state_cache.cull_face, GL_BACK);
    EXPECT_EQ(gpu_state_cache.cull, 1);
}

TEST_F(Frame, CensusLines) {
    tvtest::EnvGuard dev("R3D_DEV", "1");
    // The leading space and plus sign check that the number is still read as 1.
    tvtest::EnvGuard sw("R3D_ACTOR_CENSUS", " +1");
    r3d_dev_state = -1;
    // -2 makes the next check read the switch again, just as -1 does for the cached developer
    // state.
    census_frame = -2;
    actor_pass_count = 0;
    Model* four = model_of(4);
    Model* single = model_of(1);
    Skin* own = new Skin();
    own->bones = new Mat4[1];
    // Three actors of 4 primitives, one with a primitive hidden, give the 4 + 3 + 4 = 11 draws of
    // the first census line.
    for (int i = 0; i < 3; i++) actor_place(actor_new(four), (float)i, 0, -10, 0);
    (*actor_list)[1]->hide = new int[4]{0, 0, 1, 0};
    Actor* ghost = actor_new(four);
    // Invisible but still casting: it is absent from the lit lines and adds 4 draws to cascade 0,
    // making 11 + 4 + 1 = 16.
    ghost->visible = 0;
    ghost->cast_hidden = 1;
    actor_place(ghost, 0, 0, -12, 0);
    Actor* cut = actor_new(single);
    cut->cutout = 1;
    cut->skin = own;
    actor_place(cut, 0, 0, -11, 0);

    testing::internal::CaptureStdout();
    actors_draw();
    // A scale of 0.01 maps 100 m to the edge of clip space, so all the actors, at most about 12 m
    // away, fall inside the light's view.
    float lvp[16] = {0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1};
    // As the shadow pass does.
    auto cascade = [](int i) { cascade_cur = i; };
    cascade(0);
    actors_shadow_draw(lvp);
    cascade(1);
    actors_shadow_draw(lvp);
    // This second round must print nothing: every census line is expected just once.
    actors_draw();
    cascade(0);
    actors_shadow_draw(lvp);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "actor census: model 0 (rigid, 4 prims, 8 tris): 3 actors, 11 draws\n"
              "actor census: model 1 (skinned, 1 prims, 2 tris): 1 actors, 1 draws\n"
              "actor census: 2 models, 12 lit draws\n"
              "actor census, cascade 0: 5 actors cast 16 draws (1 of them skinned, 1 cutout)\n"
              // Cascade 1 is read only past cascade 0's depth, which one caster's shadow alone reaches.
              "actor census, cascade 1: 1 actors cast 4 draws (0 of them skinned, 0 cutout)\n");
    EXPECT_EQ(census_frame, 1);
    r3d_dev_state = -1;
}

// Leading digits count and the rest is ignored, so 12abc gives 12 and a word gives 0. Unless the
// developer switch is on, the result is -1 whatever the value.
TEST(Census, SwitchValues) {
    struct Case {
        const char* dev;
        const char* value;
        int frame;
    } cases[] = {
        {"1", "3", 3}, {"1", "12abc", 12}, {"1", "0", 0}, {"1", "-4", -4}, {"1", "many", 0}, {"0", "3", -1}, {nullptr, "3", -1},
    };
    for (const Case& c : cases) {
        tvtest::EnvGuard dev("R3D_DEV", c.dev);
        tvtest::EnvGuard sw("R3D_ACTOR_CENSUS", c.value);
        // Both cached results must be dropped for each case, or the first one would answer for
        // all.
        r3d_dev_state = -1;
        census_frame = -2;
        testing::internal::CaptureStdout();
        actor_census_check();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(census_frame, c.frame) << c.value;
    }
    // Later tests must read the developer switch from their own environment.
    r3d_dev_state = -1;
}
