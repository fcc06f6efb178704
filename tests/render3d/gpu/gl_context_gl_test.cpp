/*
 * Exercises the GL context on a real window, from opening it to drawing, screenshots, error
 * reports, timer queries, resizing and fullscreen. The fixture first brings up the 2D window, then
 * picks the backend and creates the context on that same window, so most tests start at 960x540
 * with shaders taken from a fixture package. Results are read back from GL, SDL or the screenshot
 * file instead of being taken from the layer's own variables alone. Where the number of driver
 * calls matters, glcount::Scope records them and still passes them on.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gl_counting.h"
#include "platform/window.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "runtime/files.h"
#include "support/tmpdir.h"

static const std::string kFixtureRoot = std::string(TV_SOURCE_DIR) + "/tests/fixtures/render3d/packages/kavel.render3d";

// Each test runs in a process of its own. As in the game, the 2D kit's window comes first (320 x 240
// at base scale 3, one software frame shown on it), then the renderer puts its context on it.
class GlContext : public ::testing::Test {
protected:
    // Failed assertions in SetUp keep the test body from running, so the tests can rely on a
    // window and a context.
    void SetUp() override {
        window_open(320, 240, 3, "kit");
        ASSERT_NE(window_handle(), nullptr);
        std::vector<uint32_t> frame(320 * 240, 0x204060);
        window_present_pixels(frame.data(), 320, 240);
        // The backend is chosen before the context is made; 1 is OpenGL.
        ASSERT_EQ(gpu_backend_choose(), 1);
        ASSERT_TRUE(gpu_context_create(960, 540, "Tavrin Vero"));
        shader_state_reset();
        shader_roots_set(kFixtureRoot.c_str(), "assets/polyhaven");
    }
};

static GLint gl_int(GLenum pname) {
    // Some queries write up to four values, such as the viewport, so there is room for them and
    // the first is returned.
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(pname, v);
    return v[0];
}

struct Ppm {
    std::string header;
    int w = 0, h = 0;
    std::string px;
    // Three bytes a pixel with row 0 at the top of the picture; x and y have to lie inside w and
    // h.
    const unsigned char* at(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(px.data()) + ((size_t)y * w + x) * 3;
    }
};

static Ppm read_ppm(const std::string& path) {
    Ppm p;
    std::string all = file_read_text(path);
    // The header ends at the third newline: "P6", the size and the maximum. Text without a newline
    // leaves all three at npos, because npos + 1 wraps to 0, and the empty Ppm goes back.
    size_t a = all.find('\n'), b = all.find('\n', a + 1), c = all.find('\n', b + 1);
    if (c == std::string::npos) return p;
    p.header = all.substr(0, c + 1);
    sscanf(all.c_str() + a + 1, "%d %d", &p.w, &p.h);
    p.px = all.substr(c + 1);
    return p;
}

TEST_F(GlContext, CoreContextOnTheWindow) {
    EXPECT_EQ(gl_fn_missing, 0);
    // Folds the version into one number, so 4.1 becomes 41.
    int ver = gl_int(GL_MAJOR_VERSION) * 10 + gl_int(GL_MINOR_VERSION);
    EXPECT_GE(ver, 41);
    EXPECT_TRUE(gl_int(GL_CONTEXT_PROFILE_MASK) & GL_CONTEXT_CORE_PROFILE_BIT);
    // The kit opened the window with 320x240 at base scale 3; creating the context gave it the new
    // size, with one logical pixel to each real one.
    EXPECT_EQ(gl_width(), 960);
    EXPECT_EQ(gl_height(), 540);
    EXPECT_EQ(gl_scale(), 1);
    EXPECT_EQ(gl_back_fb(), 0u);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 960);
    EXPECT_EQ(vp[3], 540);
    int size[2];
    window_client_size(size);
    EXPECT_EQ(size[0], 960);
    EXPECT_EQ(size[1], 540);
    EXPECT_STREQ(SDL_GetWindowTitle(window_handle()), "Tavrin Vero");
    EXPECT_STRNE(gpu_renderer_name(), "");
    EXPECT_EQ(window_state.width, 960);  // the window layer's logical size and scale follow
    EXPECT_EQ(window_state.height, 540);
    EXPECT_EQ(window_state.scale, 1);

    // A second open changes nothing.
    EXPECT_TRUE(gl_window_open(640, 480, "other"));
    EXPECT_EQ(gl_width(), 960);
    EXPECT_STREQ(SDL_GetWindowTitle(window_handle()), "Tavrin Vero");
    gpu_vsync(0);
    gpu_present();
}

TEST_F(GlContext, DrawsTheFixtureProgramAndTakesAScreenshot) {
    uint32_t flat = program_build("fullscreen.vert", "flat.frag", "");
    uint32_t grid = program_build("grid.vert", "flat.frag", "#define TINT 0.5\n");
    ASSERT_NE(flat, 0u);
    ASSERT_NE(grid, 0u);
    EXPECT_STREQ(gpu_program_name(grid), "grid.vert|flat.frag|#define TINT 0.5;");

    // With depth test, blending and culling off, the last draw wins: the grid lies over the
    // triangle whatever its depth or winding.
    gpu_depth_test(0);
    gpu_blend(0);
    gpu_cull(0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    Mesh* tri = mesh_fullscreen_new();
    gpu_use_program(flat);
    gpu_uniform4f(gpu_uniform_location(flat, "u_color"), 1, 0, 0, 1);
    gpu_draw(tri);

    Mesh* g = mesh_grid_new(5, 1.0f);
    gpu_use_program(grid);
    // At half scale the grid covers the centre but leaves the corners to the red triangle, which
    // is what the two pixels below tell apart.
    gpu_uniform1f(gpu_uniform_location(grid, "u_scale"), 0.5f);
    // Green 1.0 times TINT 0.5 is 127.5 of 255, hence 128 with a tolerance of 1.
    gpu_uniform4f(gpu_uniform_location(grid, "u_color"), 0, 1, 0, 1);  // tinted to 0.5
    gpu_draw(g);

    // A blue band over the top 100 rows through the scissor (y from the top).
    gpu_scissor(0, 0, 960, 100);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    gpu_scissor_off();
    EXPECT_EQ(gl_check_error("drawing"), 0);

    tvtest::TmpDir tmp;
    std::string path = tmp / "shot.ppm";
    ASSERT_TRUE(gpu_screenshot(path.c_str()));
    Ppm p = read_ppm(path);
    EXPECT_EQ(p.header, "P6\n960 540\n255\n");
    // Checked with ASSERT because the pixel lookups below index straight into this string.
    ASSERT_EQ(p.px.size(), 960u * 540u * 3u);
    const unsigned char* centre = p.at(480, 270);
    EXPECT_EQ(centre[0], 0);
    EXPECT_NEAR(centre[1], 128, 1);
    EXPECT_EQ(centre[2], 0);
    const unsigned char* corner = p.at(5, 535);  // bottom left: the full-screen triangle
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[1], 0);
    const unsigned char* top = p.at(5, 5);  // the file's first rows are the top of the screen
    EXPECT_EQ(top[2], 255);
    EXPECT_EQ(top[0], 0);
    // Rows 0 to 99 are blue and row 100 is not, which pins the edge of the flipped scissor to the
    // exact row.
    EXPECT_EQ(p.at(5, 99)[2], 255);
    EXPECT_EQ(p.at(5, 100)[2], 0);

    // A folder that doesn't exist makes the file impossible to open, and the caller is told by
    // false.
    EXPECT_FALSE(gpu_screenshot((tmp / "no/such/dir/x.ppm").c_str()));
    gpu_mesh_free(g);
    gpu_mesh_free(tri);
    gpu_program_free(flat);
    gpu_program_free(grid);
    EXPECT_EQ(gl_check_error("freeing"), 0);
    gpu_present();
}

TEST_F(GlContext, FailedProgramsSayWhy) {
    struct Case {
        const char* fs;
        const char* first_line;
    } cases[] = {{"broken.frag", "shader compile failed:"}, {"unlinked.frag", "program link failed:"}};
    for (const Case& c : cases) {
        // The output has three parts: the stage that failed, the driver's log, and a line with
        // both shader names. The log's wording depends on the driver, so just the first and last
        // parts are compared exactly.
        testing::internal::CaptureStdout();
        EXPECT_EQ(program_build("grid.vert", c.fs, ""), 0u);
        std::string out = testing::internal::GetCapturedStdout();
        std::string tail = std::string("r3d: program failed: grid.vert + ") + c.fs + "\n";
        // Guards the subtractions below: the sizes are unsigned and would wrap if the output were
        // shorter than the tail.
        ASSERT_GT(out.size(), tail.size());
        EXPECT_EQ(out.compare(0, strlen(c.first_line) + 1, std::string(c.first_line) + "\n"), 0) << out;
        EXPECT_EQ(out.compare(out.size() - tail.size(), tail.size(), tail), 0) << out;
        // What is left after taking off the first line with its newline and the tail. It must hold
        // something and end in a newline, so that the last message starts on its own line.
        std::string log = out.substr(strlen(c.first_line) + 1, out.size() - tail.size() - strlen(c.first_line) - 1);
        EXPECT_FALSE(log.empty());
        EXPECT_EQ(log.back(), '\n');
        // A compile failure has to stop before linking, so the link message must be absent; for
        // the link case it must stand at the very start.
        EXPECT_EQ(out.find("program link failed:"), c.first_line[0] == 's' ? std::string::npos : 0u);
    }
}

TEST_F(GlContext, ErrorLinesAndTheCountingWrapper) {
    glEnable(0x1234);
    testing::internal::CaptureStdout();
    EXPECT_EQ(gl_check_error("a bad enable"), (int)GL_INVALID_ENUM);
    // Reading the error clears it in GL, so the second check finds none and prints nothing. 1280
    // is GL_INVALID_ENUM in decimal.
    EXPECT_EQ(gl_check_error("a bad enable"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "gl error 1280 at a bad enable\n");

    glcount::Scope scope;  // records, then calls the real entries
    gpu_blend(1);
    gpu_blend_func(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The second pair asks for what is already set and is dropped before GL, so both counts stay
    // at 1.
    gpu_blend(1);
    gpu_blend_func(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(glcount::count("glEnable"), 1);
    EXPECT_EQ(glcount::count("glBlendFunc"), 1);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(gl_int(GL_BLEND_SRC_RGB), (GLint)GL_SRC_ALPHA);

    int h = gl_window.height;
    // A made-up window height for the flip: 1080 - 20 - 50 = 1010, as GL measures the box from the
    // bottom. The real height goes back right after the call, before the results are checked.
    gl_window.height = 1080;
    gpu_scissor(10, 20, 100, 50);
    gl_window.height = h;
    EXPECT_EQ(glcount::last("glScissor")->args, (std::vector<double>{10, 1010, 100, 50}));
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[1], 1010);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    gpu_scissor_off();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(gl_check_error("state"), 0);
}

TEST_F(GlContext, TimerQueryAndResize) {
    uint32_t q = 0;
    gpu_queries_new(1, &q);
    ASSERT_NE(q, 0u);
    gpu_query_begin(q);
    glClear(GL_COLOR_BUFFER_BIT);
    gpu_query_end();
    glFinish();
    uint64_t ns = ~0ull;
    bool ready = false;
    // The result arrives some time after the query ends and asking doesn't wait for it, so this
    // polls, for about a second at most.
    for (int i = 0; i < 200 && !ready; i++) {
        ready = gpu_query_result(q, &ns);
        if (!ready) SDL_Delay(5);
    }
    EXPECT_TRUE(ready);  // llvmpipe's elapsed times are not meaningful, only their arrival

    EXPECT_FALSE(gpu_resize_check());  // nothing changed
    SDL_SetWindowSize(window_handle(), 800, 600);
    SDL_PumpEvents();
    int size[2];
    window_client_size(size);
    // Asserted first: if the window hadn't taken the new size, the resize check would have nothing
    // to find.
    ASSERT_EQ(size[0], 800);
    {
        EXPECT_TRUE(gpu_resize_check());
        EXPECT_EQ(gl_width(), 800);
        EXPECT_EQ(gl_height(), 600);
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[2], 800);
        // The first check stored the new size, so the same change isn't reported twice.
        EXPECT_FALSE(gpu_resize_check());
    }
    EXPECT_EQ(gl_check_error("resize"), 0);
}

// Uses no fixture, since the fixture would open a window and the point here is to start without
// one.
TEST(GlWindow, OpensTheGameWindowWhenThereIsNone) {
    ASSERT_EQ(window_handle(), nullptr);
    EXPECT_FALSE(gl_context_ensure());  // no window, no context
    gl_swap_interval(0);                // nothing to do before a context exists
    ASSERT_TRUE(gl_window_open(640, 360, "Tavrin Vero"));
    ASSERT_NE(window_handle(), nullptr);
    EXPECT_EQ(gl_width(), 640);
    EXPECT_EQ(gl_height(), 360);
    int size[2];
    window_client_size(size);
    EXPECT_EQ(size[0], 640);
    EXPECT_EQ(size[1], 360);
    EXPECT_EQ(gl_fn_missing, 0);
    EXPECT_EQ(gl_check_error("open"), 0);
}

TEST_F(GlContext, FullscreenToggleRestoresTheWindow) {
    SDL_Window* win = window_handle();
    int x0, y0, w0, h0;
    // Position and size are noted before the toggle, because leaving fullscreen must bring back
    // exactly these.
    SDL_GetWindowPosition(win, &x0, &y0);
    SDL_GetWindowSize(win, &w0, &h0);
    window_fullscreen_toggle();
    EXPECT_TRUE(window_fullscreen_on());
    window_client_size_set(800, 450);  // in fullscreen only the scale and logical size are kept
    // The logical width changes at once, but the size kept for the return must not become 800x450;
    // the comparison with w0 and h0 shows that.
    EXPECT_EQ(window_state.width, 800);
    window_fullscreen_toggle();
    EXPECT_FALSE(window_fullscreen_on());
    SDL_PumpEvents();
    int x1, y1, w1, h1;
    SDL_GetWindowPosition(win, &x1, &y1);
    SDL_GetWindowSize(win, &w1, &h1);
    EXPECT_EQ(w1, w0);
    EXPECT_EQ(h1, h0);
    EXPECT_EQ(x1, x0);
    EXPECT_EQ(y1, y0);
}

// Binds of what the context already has bound stop at the GPU layer; the driver still ends up with
// what was asked for, and another context starts from nothing known.
TEST_F(GlContext, RepeatedBindsReachTheDriverOnce) {
    uint32_t flat = program_build("fullscreen.vert", "flat.frag", "");
    uint32_t grid = program_build("grid.vert", "flat.frag", "#define TINT 0.5\n");
    ASSERT_NE(flat, 0u);
    ASSERT_NE(grid, 0u);
    const int a = tex_solid(255, 0, 0, 255), b = tex_solid(0, 255, 0, 255);
    Mesh* card = mesh_card_new();
    Mesh* tri = mesh_fullscreen_new();
    const uint32_t inst[2] = {gpu_buffer_new(), gpu_buffer_new()};
    // 64 bytes hold two instances of 32 bytes each.
    for (uint32_t buf : inst) gpu_buffer_data(buf, 64, nullptr, 1);
    // Points attributes 3 and 4 at one of the two buffers: four components each, at bytes 0 and 16
    // of a 32-byte instance.
    auto instances = [&](int which) {
        gpu_mesh_use_buffer(card, inst[which]);
        gpu_mesh_attrib_instanced(card, 3, 4, 1, 32, 0);
        gpu_mesh_attrib_instanced(card, 4, 4, 1, 32, 16);
        gpu_mesh_unbind();
    };
    // The steps depend on their order, as each starts from the state the one before left. "calls"
    // is how many times the named GL function may be reached in that step.
    struct Step {
        const char* what;
        std::function<void()> run;
        const char* call;
        int calls;
    } steps[] = {
        {"a program", [&] { gpu_use_program(flat); }, "glUseProgram", 1},
        {"the same again", [&] { gpu_use_program(flat); }, "glUseProgram", 0},
        {"another and back", [&] { gpu_use_program(grid), gpu_use_program(flat); }, "glUseProgram", 2},
        {"a unit", [&] { gpu_active_unit(2); }, "glActiveTexture", 1},
        {"the same unit", [&] { gpu_active_unit(2); }, "glActiveTexture", 0},
        {"a texture", [&] { gpu_bind_texture(1, a); }, "glBindTexture", 1},
        {"the same texture", [&] { gpu_bind_texture(1, a); }, "glBindTexture", 0},
        {"an array on that unit", [&] { gpu_bind_texture(2, 0); }, "glBindTexture", 1},
        {"the texture on another unit", [&] { gpu_active_unit(3), gpu_bind_texture(1, a); }, "glBindTexture", 1},
        {"back on the first unit", [&] { gpu_active_unit(2), gpu_bind_texture(1, a); }, "glBindTexture", 0},
        {"a second texture there", [&] { gpu_bind_texture(1, b); }, "glBindTexture", 1},
        {"instances", [&] { instances(0); }, "glVertexAttribPointer", 2},
        {"the same instances", [&] { instances(0); }, "glVertexAttribPointer", 0},
        {"other instances", [&] { instances(1); }, "glVertexAttribPointer", 2},
        {"two draws", [&] { gpu_draw_instanced(card, 1), gpu_draw_instanced(card, 1); }, "glBindVertexArray", 0},
        {"another mesh's draw", [&] { gpu_draw(tri); }, "glBindVertexArray", 1},
        {"the card again", [&] { gpu_draw_instanced(card, 1); }, "glBindVertexArray", 1},
    };
    glcount::Scope scope;
    for (const Step& s : steps) {
        // The counter runs on through the table, so the difference is taken for each step.
        const int before = glcount::count(s.call);
        s.run();
        EXPECT_EQ(glcount::count(s.call) - before, s.calls) << s.what;
    }
    // Dropped calls are harmless only if the driver really holds the last values asked for, so its
    // state is read directly.
    EXPECT_EQ(gl_int(GL_CURRENT_PROGRAM), (GLint)flat);
    EXPECT_EQ(gl_int(GL_ACTIVE_TEXTURE), (GLint)(GL_TEXTURE0 + 2));
    EXPECT_EQ(gl_int(GL_TEXTURE_BINDING_2D), b);
    EXPECT_EQ(gl_int(GL_VERTEX_ARRAY_BINDING), (GLint)card->vao);
    GLint buf = 0;
    // Vertex attribute queries refer to the bound vertex array, so this relies on the card being
    // bound, as just checked.
    reinterpret_cast<void (*)(GLuint, GLenum, GLint*)>(gl_fn[GLF_glGetVertexAttribiv])(4, 0x889F, &buf);  // its buffer
    EXPECT_EQ(buf, (GLint)inst[1]);

    // A freed texture leaves its units holding none.
    EXPECT_EQ(gl_check_error("the table"), 0);
    // GL unbinds a deleted texture and may hand its name out again. If the layer still remembered
    // b, binding a new texture with the same name would be dropped by mistake.
    gpu_tex_free(b);
    EXPECT_EQ(gl_int(GL_TEXTURE_BINDING_2D), 0);
    const int c = gpu_tex_new();
    int before = glcount::count("glBindTexture");
    gpu_bind_texture(1, 0);
    gpu_bind_texture(1, c);
    // Binding 0 is already the known state and is dropped; the new texture is the one call.
    EXPECT_EQ(glcount::count("glBindTexture") - before, 1);
    EXPECT_EQ(gl_int(GL_TEXTURE_BINDING_2D), c);

    // In another context nothing is known.
    SDL_Window* win = SDL_GL_GetCurrentWindow();
    void* mine = SDL_GL_GetCurrentContext();
    SDL_GLContext other = SDL_GL_CreateContext(win);
    ASSERT_NE(other, nullptr);
    // Switched through SDL behind the layer's back, so the layer has to notice the change of
    // context itself.
    SDL_GL_MakeCurrent(win, other);
    before = glcount::count("glActiveTexture");
    // Unit 2 was active in the old context, but a new one starts at unit 0. Dropping this call as
    // a repeat would leave the wrong unit active.
    gpu_active_unit(2);
    EXPECT_EQ(glcount::count("glActiveTexture") - before, 1);
    EXPECT_EQ(gl_int(GL_ACTIVE_TEXTURE), (GLint)(GL_TEXTURE0 + 2));
    SDL_GL_MakeCurrent(win, mine);
    SDL_GL_DeleteContext(other);
    before = glcount::count("glUseProgram");
    gpu_use_program(flat);
    // Coming back counts as a change of context too: flat is still in use there, yet the program
    // is sent once more.
    EXPECT_EQ(glcount::count("glUseProgram") - before, 1);
    EXPECT_EQ(gl_check_error("binds"), 0);

    // Freed with their own context current again, since vertex arrays aren't shared between
    // contexts.
    gpu_mesh_free(card);
    gpu_mesh_free(tri);
    for (uint32_t i : inst) gpu_buffer_free(i);
    gpu_tex_free(a);
    gpu_tex_free(c);
    gpu_program_free(flat);
    gpu_program_free(grid);
}
