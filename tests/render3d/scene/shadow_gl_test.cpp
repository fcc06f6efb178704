#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "render3d/scene/post.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/scatter.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/scene/reflection.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/water.h"
#include "runtime/app.h"
#include "runtime/devswitch.h"
#include "tests/support/tmpdir.h"

extern SDL_Window* gl_game_window_sdl;

namespace {

// Entry points the GPU layer does not wrap.
GLboolean is_texture(GLuint id) {
    auto f = reinterpret_cast<GLboolean (*)(GLuint)>(SDL_GL_GetProcAddress("glIsTexture"));
    return f(id);
}
GLint uniform_int(GLuint prog, GLint loc) {
    auto f = reinterpret_cast<void (*)(GLuint, GLint, GLint*)>(SDL_GL_GetProcAddress("glGetUniformiv"));
    GLint v = -1;
    f(prog, loc, &v);
    return v;
}

const std::string kShaderRoot = std::string(TV_SOURCE_DIR) + "/packages/kavel.render3d";

class ShadowGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        if (!gl_game_window_sdl)
            gl_game_window_sdl = SDL_CreateWindow("shadows", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320, 240,
                                                  SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        ASSERT_NE(gl_game_window_sdl, nullptr) << SDL_GetError();
        ASSERT_EQ(gpu_backend_choose(), 1);
        ASSERT_TRUE(gpu_context_create(320, 240, "Tavrin Vero"));
        shader_state_reset();
        shader_roots_set(kShaderRoot.c_str(), "assets/polyhaven");
        r3d_dev_state = -1;
        shadow_state_reset();
        camera_init(320.0f / 240.0f);
        camera_set(0.0f, 10.0f, 0.0f, 30.0f, -10.0f);
        sun_state.dir[0] = 0.0f;
        sun_state.dir[1] = 0.8f;
        sun_state.dir[2] = 0.6f;
    }
    void TearDown() override {
        shadow_state_reset();
        r3d_dev_state = -1;
    }
    static int64_t bytes(int size) { return (int64_t)5 * size * size * 4; }
    // The maps made with the casters switch off (the bookkeeping is the same and the test's model has
    // nothing to draw), and an actor of a 2 m model d metres ahead on the ground at (x, z).
    Actor* maps_and_actor_ahead(float d, float* x, float* z) {
        shadow_init();
        shadows_on = false;
        actor_model.height = 2.0f;
        actor_model.radius = 0.5f;
        Actor* a = actor_new(&actor_model);
        const CameraState& c = camera_state;
        *x = c.position.x + c.forward.x * d;
        *z = c.position.z + c.forward.z * d;
        actor_place(a, *x, 0.0f, *z, 0.0f);
        return a;
    }
    // No actor list again: the other cases here have no actor programs to cast with.
    static void actors_drop() {
        actors_reset();
        delete actor_list;
        actor_list = nullptr;
    }
    Model actor_model{};
    static const int32_t* row(int id) { return &gpu_tex_shadow[(size_t)gpu_tex_slot(id)]; }
};

TEST_F(ShadowGl, InitMakesFiveComparingDepthLayersAndADepthOnlyFramebuffer) {
    shadow_map_size_set(1024);  // before init: only recorded
    EXPECT_EQ(shadow_maps, 0);
    shadow_init();
    ASSERT_TRUE(shadow_maps_ok());
    const int32_t* r = row(shadow_maps);
    EXPECT_EQ(r[TEXS_KIND], 2);
    EXPECT_EQ(r[TEXS_W], 1024);
    EXPECT_EQ(r[TEXS_LAYERS], 5);
    EXPECT_EQ(r[TEXS_IFMT], (int)GL_DEPTH_COMPONENT16);
    EXPECT_EQ(r[TEXS_COMPARE], (int)GL_LEQUAL);
    EXPECT_EQ(r[TEXS_WRAP_S], (int)GL_CLAMP_TO_BORDER);
    EXPECT_EQ(r[TEXS_MIN], (int)GL_LINEAR);
    gpu_fb_bind(shadow_fbo);
    gpu_fb_attach_depth_layer(shadow_maps, 3);
    EXPECT_EQ(gpu_fb_status(), 36053);
    gpu_fb_bind(0);
    // The same size again does nothing, not even a new texture.
    int id = shadow_maps;
    shadow_map_size_set(1024);
    EXPECT_EQ(shadow_maps, id);
    shadow_pass();
    EXPECT_EQ(gpu_fb_cur, 0);
    EXPECT_GT(cascade_range[4], 999.0f);
}

TEST_F(ShadowGl, FarCascadesKeepTheirMapsWhileStillAndTakeTurnsToRefresh) {
    constexpr int kAll = 0x1f, kNear = 0x3, kFar = 0x1c;
    shadow_init();
    shadow_pass(true);
    EXPECT_EQ(shadow_cascades_drawn, kAll) << "nothing drawn yet";
    const Mat4 drawn = cascade_vp[4];
    // The sun a hundredth of a degree on: the far maps stay, read through the matrices they were drawn
    // with, and so does the outer near map for this one pass.
    const float a = 0.01f * 3.14159265f / 180.0f;
    const float y = sun_state.dir[1], z = sun_state.dir[2];
    sun_state.dir[1] = y * std::cos(a) - z * std::sin(a);
    sun_state.dir[2] = y * std::sin(a) + z * std::cos(a);
    shadow_pass(true);
    EXPECT_EQ(shadow_cascades_drawn, 1);
    EXPECT_EQ(shadow_cascades_kept, 4);
    EXPECT_EQ(std::memcmp(&cascade_vp[4], &drawn, sizeof drawn), 0);
    // Passes other than the frame's redraw everything.
    shadow_pass();
    EXPECT_EQ(shadow_cascades_drawn, kAll);
    // A still view: a far map kept for thirty passes, and no two far refreshes in one pass, so they
    // fall on different frames; the near maps take turns, one a pass.
    int since[5] = {}, longest[5] = {}, near_last = kNear;
    for (int pass = 0; pass < 80; ++pass) {
        shadow_pass(true);
        const int m = shadow_cascades_drawn;
        ASSERT_TRUE((m & kNear) == 1 || (m & kNear) == 2) << pass << " mask " << m;
        ASSERT_NE(m & kNear, near_last) << pass;
        near_last = m & kNear;
        const int far = m & kFar;
        EXPECT_EQ(far & (far - 1), 0) << "pass " << pass << " mask " << m;
        for (int i = 2; i < 5; ++i) {
            since[i] = (m >> i) & 1 ? 0 : since[i] + 1;
            longest[i] = std::max(longest[i], since[i]);
        }
    }
    for (int i = 2; i < 5; ++i) {
        EXPECT_GE(longest[i], 29) << i;
        EXPECT_LE(longest[i], 31) << i;
    }
    // Moves: a far map is drawn in the pass after a move past what it allows; one past half of it makes
    // it due, and due maps take turns, one a pass. The inner near map, drawn in the pass before, is
    // kept through the first pass after a move only while the sun has turned less than 0.05 degrees
    // (the light it was drawn with) and the view stays within its room.
    struct Move {
        const char* what;
        float dx, turn_deg, sun_deg;
        int far[3];      // far maps drawn in the three passes after the move
        bool held_near;  // the inner near map kept, with the light it had
    };
    for (const Move& m : {Move{"the camera 500 m on", 500.0f, 0.0f, 0.0f, {kFar, 0, 0}, false},
                          Move{"the camera turned", 0.0f, 40.0f, 0.0f, {kFar, 0, 0}, false},
                          Move{"the sun a degree on", 0.0f, 0.0f, 1.0f, {kFar, 0, 0}, false},
                          Move{"the sun 0.15 degrees on", 0.0f, 0.0f, 0.15f, {4, 8, 16}, false},
                          Move{"the sun 0.07 degrees on", 0.0f, 0.0f, 0.07f, {0, 0, 0}, false},
                          Move{"the sun 0.03 degrees on", 0.0f, 0.0f, 0.03f, {0, 0, 0}, true},
                          Move{"the camera 30 m on", 30.0f, 0.0f, 0.0f, {4, 8, 0}, false},
                          Move{"the camera 10 m on", 10.0f, 0.0f, 0.0f, {4, 0, 0}, false},
                          Move{"the camera 2 m on", 2.0f, 0.0f, 0.0f, {0, 0, 0}, false},
                          Move{"the camera turned a degree", 0.0f, 1.0f, 0.0f, {8, 16, 0}, false},
                          Move{"the camera turned a tenth of a degree", 0.0f, 0.1f, 0.0f, {0, 0, 0}, true}}) {
        shadow_pass();
        shadow_pass(true);
        ASSERT_EQ(shadow_cascades_drawn & kFar, 0) << m.what;
        const Mat4 near_before = cascade_vp[0];
        const CameraState c = camera_state;
        camera_set(c.position.x + m.dx, c.position.y, c.position.z, c.yaw * 180.0f / 3.14159265f + m.turn_deg,
                   c.pitch * 180.0f / 3.14159265f);
        camera_update();
        const float b = m.sun_deg * 3.14159265f / 180.0f, sy = sun_state.dir[1], sz = sun_state.dir[2];
        sun_state.dir[1] = sy * std::cos(b) - sz * std::sin(b);
        sun_state.dir[2] = sy * std::sin(b) + sz * std::cos(b);
        for (int k = 0; k < 3; ++k) {
            shadow_pass(true);
            EXPECT_EQ(shadow_cascades_drawn & kFar, m.far[k]) << m.what << " pass " << k;
            if (k == 0) {
                EXPECT_EQ(std::memcmp(&cascade_vp[0], &near_before, sizeof near_before) == 0, m.held_near) << m.what;
            }
            // A kept map still holds the whole slice of the view as it is now, clear of its edges.
            for (int i = 0; i < 5; ++i) {
                if ((shadow_cascades_drawn >> i) & 1) continue;
                Mat4 p, inv_p, inv_v;
                const float near_z = i == 0 ? camera_state.near_z : cascade_split[i - 1];
                mat4_perspective(&p, camera_state.fov, camera_state.aspect, near_z, cascade_split[i]);
                mat4_inverse(&inv_p, &p);
                mat4_inverse(&inv_v, &camera_matrices.view);
                for (int n = 0; n < 8; ++n) {
                    Vec3 v, w, q;
                    const float vw = mat4_transform_point(&v, &inv_p, n & 1 ? 1.0f : -1.0f, n & 2 ? 1.0f : -1.0f,
                                                          n & 4 ? 1.0f : -1.0f);
                    mat4_transform_point(&w, &inv_v, v.x / vw, v.y / vw, v.z / vw);
                    mat4_transform_point(&q, &cascade_vp[i], w.x, w.y, w.z);
                    const float lim = 1.0f - 4.0f / (float)shadow_map_size;
                    EXPECT_TRUE(std::fabs(q.x) <= lim && std::fabs(q.y) <= lim)
                        << m.what << " pass " << k << " cascade " << i << " corner " << n;
                }
            }
        }
    }
}

// A kept far map comes due when an actor in its box walks, turns or goes, or when the casters change
// in number (a stream that filled, for passes on end, or another actor), and is drawn in its turn:
// never two far maps in one pass. One that stands still leaves it kept; another set of layers redraws
// them all at once.
TEST_F(ShadowGl, FarMapsComeDueWhenTheActorsInTheirBoxesMoveOrTheCastersChangeInNumber) {
    constexpr int kFar = 0x1c;
    float ax = 0.0f, az = 0.0f;
    Actor* a = maps_and_actor_ahead(120.0f, &ax, &az);
    Layer* l = layer_new(nullptr, 0, true, 0.0f, 0.0f, 0.0f);
    Actor* other = nullptr;
    struct Step {
        const char* what;
        float dx, yaw;
        int visible;
        int filled;  // passes in a row in which the layer's instances change in number, from the move on
        bool actor_comes;
        int must;  // far maps that must be drawn within three passes of the last change
    };
    for (const Step& st : {Step{"standing", 0.0f, 0.0f, 1, 0, false, 0}, Step{"walked 5 m", 5.0f, 0.0f, 1, 0, false, 0x0c},
                           Step{"turned", 5.0f, 1.5f, 1, 0, false, 0x04}, Step{"hidden", 5.0f, 1.5f, 0, 0, false, kFar},
                           Step{"a stream filled", 5.0f, 1.5f, 0, 1, false, kFar},
                           Step{"a stream filling for three passes", 5.0f, 1.5f, 0, 3, false, kFar},
                           Step{"another actor", 5.0f, 1.5f, 0, 0, true, kFar}}) {
        shadow_pass();
        shadow_pass(true);
        ASSERT_EQ(shadow_cascades_drawn & kFar, 0) << st.what;
        a->visible = st.visible;
        actor_place(a, ax + st.dx, 0.0f, az, st.yaw);
        if (st.actor_comes) {
            other = actor_new(&actor_model);
            actor_place(other, ax, 0.0f, az + 40.0f, 0.0f);
        }
        // The far maps drawn in the three passes from the last change on (a map drawn in the pass of a
        // change is drawn with it).
        const int from = st.filled > 0 ? st.filled - 1 : 0;
        int seen = 0;
        for (int k = 0; k < from + 3; ++k) {
            if (k < st.filled) l->count += 100;
            shadow_pass(true);
            const int far = shadow_cascades_drawn & kFar;
            EXPECT_EQ(far & (far - 1), 0) << st.what << " pass " << k;
            if (k >= from) seen |= far;
        }
        EXPECT_EQ(seen & st.must, st.must) << st.what;
        if (st.must == 0) {
            EXPECT_EQ(seen, 0) << st.what;
        }
    }
    // Another set of layers (a new map) redraws every far map in the next pass.
    shadow_pass();
    shadow_pass(true);
    layer_new(nullptr, 0, true, 0.0f, 0.0f, 0.0f);
    shadow_pass(true);
    EXPECT_EQ(shadow_cascades_drawn & kFar, kFar);
    scatter_reset();
    actors_drop();
}

// The near maps: one of the two is kept for a pass while nothing in it moves, so that each pass draws
// one; a map whose casters may have swayed half a texel in the wind since, an actor in its box that
// moved, or a new light, draws both again.
TEST_F(ShadowGl, NearMapsTakeTurnsWhileNothingInThemMoves) {
    constexpr int kNear = 0x3;
    float ax = 0.0f, az = 0.0f;
    Actor* a = maps_and_actor_ahead(8.0f, &ax, &az);
    Layer* l = layer_new(nullptr, 0, true, 0.0f, 0.0f, 0.0f);
    struct Step {
        const char* what;
        float wind, flutter;
        int frames;      // scene frames from one pass to the next
        float walk;      // metres the actor walks before the second pass
        float sun_deg;   // the sun's turn before the second pass
        int near[2];     // near maps drawn in the two passes after (the inner one was drawn last)
    };
    for (const Step& st : {Step{"still", 0.0f, 0.0f, 1, 0.0f, 0.0f, {2, 1}},
                           Step{"a breeze, frame after frame", 0.25f, 0.85f, 1, 0.0f, 0.0f, {2, 1}},
                           Step{"a breeze, ten frames on", 0.25f, 0.85f, 10, 0.0f, 0.0f, {kNear, kNear}},
                           Step{"a gale", 3.0f, 0.0f, 1, 0.0f, 0.0f, {kNear, kNear}},
                           Step{"the actor 5 cm on", 0.0f, 0.0f, 1, 0.05f, 0.0f, {kNear, 1}},
                           Step{"the sun 0.07 degrees on", 0.0f, 0.0f, 1, 0.0f, 0.07f, {kNear, 1}}}) {
        l->wind = st.wind;
        l->flutter = st.flutter;
        actor_place(a, ax, 0.0f, az, 0.0f);
        shadow_pass();
        shadow_pass(true);
        ASSERT_EQ(shadow_cascades_drawn & kNear, 1) << st.what << ": the outer one kept";
        actor_place(a, ax + st.walk, 0.0f, az, 0.0f);
        const float b = st.sun_deg * 3.14159265f / 180.0f, sy = sun_state.dir[1], sz = sun_state.dir[2];
        sun_state.dir[1] = sy * std::cos(b) - sz * std::sin(b);
        sun_state.dir[2] = sy * std::sin(b) + sz * std::cos(b);
        for (int k = 0; k < 2; ++k) {
            frame_count += st.frames;
            shadow_pass(true);
            EXPECT_EQ(shadow_cascades_drawn & kNear, st.near[k]) << st.what << " pass " << k;
        }
    }
    frame_count = 0;
    scatter_reset();
    actors_drop();
}

// The lit programs start their cascade search from a point's view depth: what they are given measures
// it along the camera's axis, for the camera the cascades were fitted to.
TEST_F(ShadowGl, LitProgramsGetTheViewDepthOfTheFittedCamera) {
    shadow_init();
    uint32_t prog = program_build("water.vert", "water.frag", "");
    ASSERT_NE(prog, 0u);
    gpu_use_program(prog);
    const int loc = gpu_uniform_location(prog, "u_shadow_depth");
    ASSERT_GE(loc, 0);
    auto depth_of = [&](const Vec3& p) {
        shadow_uniforms_apply(prog);
        float row[4] = {};
        auto get = reinterpret_cast<void (*)(GLuint, GLint, GLfloat*)>(SDL_GL_GetProcAddress("glGetUniformfv"));
        get(prog, loc, row);
        return row[0] * p.x + row[1] * p.y + row[2] * p.z + row[3];
    };
    const Vec3 eye = camera_state.position, f = camera_state.forward;
    const Vec3 ahead = {eye.x + f.x * 100.0f, eye.y + f.y * 100.0f, eye.z + f.z * 100.0f};
    EXPECT_FLOAT_EQ(depth_of(ahead), 0.0f) << "before the first pass every cascade is searched";
    shadow_pass();
    EXPECT_NEAR(depth_of(ahead), 100.0f, 1e-2f);
    EXPECT_NEAR(depth_of(eye), 0.0f, 1e-3f);
    // A later move of the camera (the reflection's mirrored one) does not change it until the next pass.
    camera_set(eye.x + 50.0f, eye.y, eye.z, 0.0f, 0.0f);
    camera_update();
    EXPECT_NEAR(depth_of(ahead), 100.0f, 1e-2f);
    gpu_program_free(prog);
}

TEST_F(ShadowGl, ARefusedSizeFallsBackAndTellsOnce) {
    shadow_init();
    shadow_mem_limit = bytes(2048);
    testing::internal::CaptureStdout();
    shadow_map_size_set(4096);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "r3d: shadows: no memory for 4096 x 4096 cascades; keeping 2048\n");
    EXPECT_EQ(shadow_map_size, 2048);
    EXPECT_EQ(shadow_size_refused, 4096);
    EXPECT_TRUE(shadow_maps_ok());
    EXPECT_EQ(row(shadow_maps)[TEXS_W], 2048);
}

TEST_F(ShadowGl, NoSizeThatFitsLeavesNoDeadTextureBoundAndTheLitProgramsSeeLight) {
    shadow_init();
    shadow_mem_limit = bytes(256);
    testing::internal::CaptureStdout();
    shadow_map_size_set(1024);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "r3d: shadows: no memory for 1024 x 1024 cascades; keeping 2048\n");
    // Tried 2048, 1024 and 512; the last size tried stays.
    EXPECT_EQ(shadow_map_size, 512);
    EXPECT_EQ(shadow_size_refused, 1024);
    EXPECT_FALSE(shadow_maps_ok());
    EXPECT_EQ(gpu_tex_units.bound_array, 0);
    shadow_pass();  // fits the tables, draws into nothing
    EXPECT_GT(cascade_texel[0], 0.0f);
    uint32_t prog = program_build("water.vert", "water.frag", "");
    ASSERT_NE(prog, 0u);
    gpu_use_program(prog);
    shadow_uniforms_apply(prog);
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE0 + 15);
    glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &bound);
    EXPECT_GT(bound, 0);
    EXPECT_TRUE(is_texture((GLuint)bound));
    EXPECT_EQ(row(bound)[TEXS_COMPARE], (int)GL_LEQUAL);
    EXPECT_EQ(glGetError(), 0u);
    gpu_program_free(prog);
}

TEST_F(ShadowGl, DebugSwitchWritesFiveImagesAndRangesEveryFrameWithOneBuffer) {
    tvtest::TmpDir dir("shadowdbg");
    std::filesystem::create_directory(dir / "build");
    std::string here = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    tvtest::EnvGuard dev("R3D_DEV", "1"), dbg("R3D_DBGSHADOW", "1"), force("R3D_FORCE", "2");
    r3d_dev_state = -1;
    shadow_init();
    testing::internal::CaptureStdout();
    shadow_pass();
    const float* buf = shadow_readback.data();
    shadow_pass();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shadow_readback.data(), buf) << "the read-back buffer is kept";
    for (int i = 0; i < 5; i++) {
        std::string f = dir / ("build/dbg_shadow_" + std::to_string(i) + ".ppm");
        ASSERT_TRUE(std::filesystem::exists(f)) << f;
        EXPECT_EQ(std::filesystem::file_size(f), 786447u);
        std::string line = "cascade " + std::to_string(i) + " depth range 65536 .. 0\n";
        size_t a = out.find(line);
        ASSERT_NE(a, std::string::npos) << out;
        EXPECT_NE(out.find(line, a + 1), std::string::npos) << "every frame";
        std::string probe = "cascade " + std::to_string(i) + ": ndc ";
        a = out.find(probe);
        ASSERT_NE(a, std::string::npos) << out;
        EXPECT_EQ(out.find(probe, a + 1), std::string::npos) << "once";
        EXPECT_NE(out.find(" w 65536  m0 ", a), std::string::npos);
    }
    // What the read-back sees is what the layer holds, and the compare mode comes back.
    gpu_fb_bind(shadow_fbo);
    gpu_fb_attach_depth_layer(shadow_maps, 2);
    glClearDepth(0.5);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    gpu_fb_bind(0);
    testing::internal::CaptureStdout();
    shadow_probe_debug();
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cascade 2 depth range 32768 .. 32768\n"), std::string::npos) << out;
    EXPECT_EQ(row(shadow_maps)[TEXS_COMPARE], (int)GL_LEQUAL);
    // The uniform lines come once, for the first lit program; R3D_FORCE reaches every program.
    uint32_t prog = program_build("water.vert", "water.frag", "");
    ASSERT_NE(prog, 0u);
    gpu_use_program(prog);
    testing::internal::CaptureStdout();
    shadow_uniforms_apply(prog);
    shadow_uniforms_apply(prog);
    out = testing::internal::GetCapturedStdout();
    int loc = gpu_uniform_location(prog, "u_cascade_vp[0]");
    EXPECT_EQ(out.find("cascade vp loc " + std::to_string(loc) + "/"), 0u) << out;
    EXPECT_EQ(out.find("cascade vp loc", 5), std::string::npos) << out;
    EXPECT_NE(out.find("\nrange "), std::string::npos) << out;
    EXPECT_EQ(uniform_int(prog, gpu_uniform_location(prog, "u_force_cascade")), 2);
    gpu_program_free(prog);
    ASSERT_EQ(chdir(here.c_str()), 0);
}

TEST_F(ShadowGl, TheReflectionPassDrawsIntoItsOwnTargetAndPutsTheCameraBack) {
    // The render size, as the post targets would have left it.
    post_w = gl_window.width;
    post_h = gl_window.height;
    water_reflection_reset();
    water_bodies_clear();
    water_body_add(-3.0f, 0.0f, 0.0f, 100.0f, 100.0f, true);
    ASSERT_NE(water_prog, 0u);
    Mat4 view = camera_matrices.view, vp = camera_matrices.vp_jittered;
    Vec3 pos = camera_state.position;
    water_reflection_passes();
    ASSERT_NE(water_refl, nullptr);
    EXPECT_EQ(water_refl->w, gl_window.width / 2);
    EXPECT_EQ(water_refl->h, gl_window.height / 2);
    EXPECT_EQ(std::memcmp(view.m, camera_matrices.view.m, 64), 0);
    EXPECT_EQ(std::memcmp(vp.m, camera_matrices.vp_jittered.m, 64), 0);
    EXPECT_EQ(camera_state.position.y, pos.y);
    EXPECT_EQ(gpu_state_cache.cull_face, (int)GL_BACK);
    EXPECT_EQ(terrain_in_reflection, 0);
    EXPECT_EQ(reflection_clip_y, -2147483648.0f) << "no clipping outside the pass";
    // A changed divider drops the target; the next pass makes it at the new size.
    water_refl_divider_set(4);
    EXPECT_EQ(water_refl, nullptr);
    water_reflection_passes();
    ASSERT_NE(water_refl, nullptr);
    EXPECT_EQ(water_refl->w, gl_window.width / 4);
    // The surface draws every body with the reflection bound.
    shadow_init();
    Target* t = target_new(gl_window.width, gl_window.height, (int)GL_RGBA16F, (int)GL_RGBA, (int)GL_HALF_FLOAT, 1,
                           (int)GL_LINEAR);
    target_bind(t);
    gpu_clear((int)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    water_draw(t->depth);
    EXPECT_EQ(glGetError(), 0u);
    target_free(t);
    delete t;
    water_bodies_clear();
    water_reflection_reset();
}

TEST_F(ShadowGl, TheSurfaceCoversItsEllipseAndNotTheRestOfItsBox) {
    water_bodies_clear();
    water_body_add(0.0f, 0.0f, 0.0f, 30.0f, 30.0f, false);
    shadow_init();
    camera_set(0.0f, 100.0f, 0.0f, 0.0f, -89.9f);
    int w = gl_window.width, h = gl_window.height;
    // The depth behind the water comes from another target, as the frame's depth copy does.
    Target* behind = target_new(w, h, (int)GL_RGBA16F, (int)GL_RGBA, (int)GL_HALF_FLOAT, 1, (int)GL_LINEAR);
    target_bind(behind);
    gpu_depth_write(1);
    gpu_clear((int)GL_DEPTH_BUFFER_BIT);
    Target* t = target_new(w, h, (int)GL_RGBA16F, (int)GL_RGBA, (int)GL_HALF_FLOAT, 1, (int)GL_LINEAR);
    target_bind(t);
    gpu_clear_color(65536, 0, 0, 65536);
    gpu_clear((int)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    gpu_depth_test(1);
    gpu_depth_func((int)GL_LESS);
    water_draw(behind->depth);
    gpu_fb_bind((int)t->fbo);
    auto pixel = [&](float x, float z) {
        Vec3 p;
        float pw = mat4_transform_point(&p, &camera_matrices.vp, x, 0.0f, z);
        int px = (int)((p.x / pw * 0.5f + 0.5f) * (float)w), py = (int)((p.y / pw * 0.5f + 0.5f) * (float)h);
        float c[4] = {-1, -1, -1, -1};
        glReadPixels(px, py, 1, 1, GL_RGBA, GL_FLOAT, c);
        return std::vector<float>(c, c + 4);
    };
    std::vector<float> in = pixel(5.0f, -5.0f), corner = pixel(27.0f, 27.0f), out = pixel(45.0f, 0.0f);
    EXPECT_LT(in[0], 0.5f) << "water drawn inside the ellipse";
    EXPECT_EQ(corner[0], 1.0f) << "the box corner outside the ellipse is left alone";
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(glGetError(), 0u);
    gpu_fb_bind(0);
    target_free(t);
    target_free(behind);
    delete t;
    delete behind;
    water_bodies_clear();
}

}  // namespace
