// The 2D overlay: batch, runs, flush and the shapes built from quads.
#include "render3d/scene/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "render3d/gpu/gpu.h"
#include "render3d/gpu/png.h"
#include "render3d/gpu/shader.h"
#include "render3d/scene/font.h"
#include "render3d/vk/gvk_output.h"

bool overlay_ready = false;
// While set, quads still reach the record hook but are not stored, and a flush only empties the
// batch.
bool overlay_no_gpu = false;
bool overlay_open = false;
uint32_t overlay_prog = 0, overlay_prog_hdr = 0, overlay_prog_cur = 0;
Mesh* overlay_mesh = nullptr;
uint32_t overlay_vbuf = 0;
// Sized once by overlay_init and filled from the front; overlay_quads says how much of it is in
// use.
std::vector<float> overlay_verts;
int32_t overlay_quads = 0;
// Seven integers a run: image texture, first quad, quad count, then the scissor's x, y, width and
// height.
std::vector<int32_t> overlay_runs;
int32_t overlay_n_runs = 0;
// The first quad of the open run, which reaches up to overlay_quads and is not in the table yet.
int32_t overlay_run_first = 0;
int32_t overlay_run_tex = 0;
// Added to each quad's t so that the shader can tell the kinds apart: 0 for images, 4 for glyphs,
// 8 for plain white. With t from 0 to 1 they occupy 0 to 1, 4 to 5 and 8 to 9.
float overlay_v_offset = 8.0f;
int32_t overlay_scissor_rect[4] = {0, 0, 0, 0};
float overlay_hdr_scale = 1.0f;
int32_t overlay_white_tex = 0;
void (*overlay_record_hook)(const OverlayRecord& rec) = nullptr;
// Above 0 while a disc or an arc lays out its own quads, which then are not recorded one by one.
int32_t overlay_record_depth = 0;
// What a flush uploads when some quads have no alpha: the others, and the runs over them.
static std::vector<float> shown_verts;
static std::vector<int32_t> shown_runs;
// OpenGL's programs for runs without glyphs (bit 0), without images (bit 1) or either; 0 is the
// full program.
constexpr int kNoGlyphs = 1, kNoImages = 2;
static uint32_t kind_progs[4] = {};
// Marks a variant as attempted, so that one that failed to build is not built again for each run.
static int kind_tried[4] = {};

static const int64_t kBatchBytes = (int64_t)OVERLAY_QUADS * OVERLAY_QUAD_FLOATS * 4;  // 1,152,000
static const char* kHdrDefine = "#define HDR10\n";

// The overlay writes what the tonemap writes: HDR10 exactly when the Vulkan output is HDR10.
static bool hdr10_active() { return gvk_hdr_active(); }

float overlay_paper_white() { return gvk_hdr_paper_white; }

static bool batch_exists() { return !overlay_verts.empty() && !overlay_runs.empty(); }

static uint32_t program_make(const char* defines) {
    program_log("overlay.vert", "overlay.frag", defines);
    // GLSL wants the version directive ahead of everything but comments and blanks, so the defines
    // are put between it and the source.
    std::string head = std::string("#version 410 core\n") + defines;
    std::string vs = head + shader_load("overlay.vert");
    std::string fs = head + shader_load("overlay.frag");
    return gpu_program_new(vs.c_str(), fs.c_str(), "overlay.vert", "overlay.frag", defines);
}

// Returns 0 when the program cannot be built, and overlay_ready then stays false, which turns
// overlay_begin into a no-op. A missing font atlas is no failure: shapes and images still work.
int overlay_init(const char* font_dir) {
    uint32_t prog = program_make("");
    if (!prog) {
        printf("overlay: program failed\n");
        return 0;
    }
    overlay_prog = prog;
    overlay_prog_cur = prog;
    overlay_mesh = gpu_mesh_new();
    overlay_vbuf = gpu_mesh_add_vbuf(overlay_mesh, nullptr, kBatchBytes, 1);
    // A vertex is 8 floats, 32 bytes: position at byte 0, texture coordinates at 8 and colour at
    // 16. quad_put writes this order and run_kinds_missing and shown_pick read it, so all of them
    // change together.
    gpu_mesh_attrib(overlay_mesh, 0, 2, 1, 32, 0, 0);
    gpu_mesh_attrib(overlay_mesh, 1, 2, 1, 32, 8, 0);
    gpu_mesh_attrib(overlay_mesh, 2, 4, 1, 32, 16, 0);
    gpu_mesh_unbind();

    // From here batch_exists holds, and quads can be stored.
    overlay_verts.assign((size_t)OVERLAY_QUADS * OVERLAY_QUAD_FLOATS, 0.0f);
    overlay_runs.assign((size_t)OVERLAY_RUNS * 7, 0);

    uint8_t white[16];
    for (uint8_t& b : white) b = 255;
    // The upload reads the image's layout from these globals; 2 x 2 pixels of 4 bytes are the 16
    // bytes above.
    img_w = 2;
    img_h = 2;
    img_channels = 4;
    img_bits = 8;
    overlay_white_tex = tex_from_pixels(white, false, false);
    overlay_run_tex = overlay_white_tex;

    font_load(font_dir);
    if (font_tex == 0) printf("overlay: no font atlas, text disabled\n");
    overlay_ready = true;
    return 1;
}

// The HDR program is built the first time HDR10 output is active. If that fails, the plain program
// is used, so there is always one to draw with once overlay_init has succeeded.
uint32_t overlay_program_select() {
    uint32_t chosen = overlay_prog;
    if (gpu_is_vulkan() && hdr10_active()) {
        if (overlay_prog_hdr == 0) overlay_prog_hdr = program_make(kHdrDefine);
        if (overlay_prog_hdr != 0) chosen = overlay_prog_hdr;
    }
    overlay_prog_cur = chosen;
    return chosen;
}

static void target_bind() {
    gpu_fb_bind(gpu_default_fb());
    gpu_viewport(0, 0, gl_window.width, gl_window.height);
    gpu_check("viewport");
}

// Sets the blend and depth state the overlay draws under and empties the batch. Texture, scissor
// and HDR scale go back to their defaults, so nothing set during an earlier frame carries over.
void overlay_begin() {
    if (!overlay_ready) return;
    target_bind();
    gpu_depth_test(0);
    gpu_cull(0);
    gpu_blend(1);
    gpu_blend_func((int)GL_SRC_ALPHA, (int)GL_ONE_MINUS_SRC_ALPHA);
    uint32_t prog = overlay_program_select();
    gpu_use_program(prog);
    gpu_check("use program");
    gpu_uniform2f(gpu_uniform_location(prog, "u_screen"), (float)gl_window.width, (float)gl_window.height);
    overlay_quads = 0;
    overlay_n_runs = 0;
    overlay_run_first = 0;
    overlay_run_tex = overlay_white_tex;
    overlay_v_offset = 8.0f;
    // A width of 0 alone means no scissor; the other three values are then not used.
    overlay_scissor_rect[2] = 0;
    overlay_hdr_scale = 1.0f;
    overlay_open = true;
}

void overlay_end() {
    if (!overlay_open) return;
    // The flush comes before blending is switched off, since the quads are drawn under it and
    // shown_pick looks at the blend state.
    overlay_flush();
    gpu_blend(0);
    gpu_depth_test(1);
    overlay_open = false;
}

// Writes the open run with the texture and scissor in force now, which is why callers close a run
// before they change either.
static void run_put(int32_t* e, int32_t n) {
    e[0] = overlay_run_tex;
    e[1] = overlay_run_first;
    e[2] = n;
    for (int i = 0; i < 4; i++) e[3 + i] = overlay_scissor_rect[i];
}

// Ends the open run so that the quads after it can have another image or scissor. An empty run is
// not recorded, so setting the scissor twice in a row costs no entry.
void overlay_run_close() {
    int32_t n = overlay_quads - overlay_run_first;
    if (n <= 0 || !batch_exists()) return;
    if (overlay_n_runs >= OVERLAY_RUNS) {
        // With the table full, the flush draws the open run as well and resets the batch, so
        // nothing is left to record here.
        overlay_flush();
        return;
    }
    run_put(&overlay_runs[(size_t)overlay_n_runs * 7], n);
    overlay_n_runs += 1;
    overlay_run_first = overlay_quads;
}

// The kinds a run leaves out, as the shader tells them apart by v at each pixel: a quad whose v
// spans a threshold has the kinds on both sides.
static int run_kinds_missing(const float* verts, const int32_t* e) {
    bool glyphs = false, images = false;
    for (int32_t q = e[1]; q < e[1] + e[2] && !(glyphs && images); q++) {
        // Float 3 of each vertex is v with its kind offset. An image from 0 to 1 sets images only,
        // a glyph from 4 to 5 sets glyphs only, and a plain quad from 8 to 9 sets neither, so a
        // run of rectangles alone returns 3.
        const float* v = &verts[(size_t)q * OVERLAY_QUAD_FLOATS];
        float lo = v[3], hi = v[3];
        for (int i = 1; i < 6; i++) {
            lo = std::fmin(lo, v[i * 8 + 3]);
            hi = std::fmax(hi, v[i * 8 + 3]);
        }
        images = images || lo < 2.0f;
        glyphs = glyphs || (lo < 6.0f && hi >= 2.0f);
    }
    return (glyphs ? 0 : kNoGlyphs) | (images ? 0 : kNoImages);
}

// The program for a run: under OpenGL one without the samples of the kinds it leaves out.
static uint32_t run_program(uint32_t full, int missing) {
    // The variants are built without the HDR define, so they may replace only the plain program.
    if (!gpu_is_gl() || missing == 0 || full != overlay_prog) return full;
    if (!kind_tried[missing]) {
        kind_tried[missing] = 1;
        std::string defines = std::string(missing & kNoGlyphs ? "#define NO_GLYPHS\n" : "") +
                              (missing & kNoImages ? "#define NO_IMAGES\n" : "");
        std::string head = "#version 410 core\n" + defines;
        kind_progs[missing] = gpu_program_new((head + shader_load("overlay.vert")).c_str(),
                                              (head + shader_load("overlay.frag")).c_str(), "overlay.vert",
                                              "overlay.frag", defines.c_str());
    }
    // A variant that failed to build falls back to the full program, which draws every kind.
    return kind_progs[missing] ? kind_progs[missing] : full;
}

// A program's inputs that hold for the whole flush.
static void program_inputs(uint32_t prog) {
    gpu_use_program(prog);
    gpu_check("use program");
    overlay_prog_cur = prog;
    gpu_uniform2f(gpu_uniform_location(prog, "u_screen"), (float)gl_window.width, (float)gl_window.height);
    // Without a font atlas the white texture takes its place, so the glyph sampler still has a
    // texture bound.
    gpu_tex_bind(prog, "u_font", 1, 1, font_tex ? font_tex : overlay_white_tex);
    gpu_uniform1f(gpu_uniform_location(prog, "u_hdr_paper"), overlay_paper_white());
    gpu_uniform1f(gpu_uniform_location(prog, "u_hdr_scale"), overlay_hdr_scale == 0.0f ? 1.0f : overlay_hdr_scale);
}

static void run_draw(const int32_t* e, const int32_t* prev) {
    // The image is bound only when it differs from the one the sampler holds; a null prev forces
    // the bind, as after a program switch.
    if (!prev || prev[0] != e[0]) gpu_tex_bind(overlay_prog_cur, "u_tex", 0, 1, e[0]);
    if (e[5] < 1) gpu_scissor_off();
    else gpu_scissor(e[3], e[4], e[5], e[6]);
    // A quad is six vertices, so a run of 2 quads starting at quad 3 draws 12 vertices from vertex
    // 18.
    gpu_draw_overlay(overlay_mesh, 6 * e[1], 6 * e[2]);
}

// Under the overlay's blend a quad with no alpha leaves the screen as it was (a screen fading out
// still lays its quads out): when there are such quads, the others are copied to shown_verts with
// the runs over them in shown_runs, the open run after the recorded ones. Returns the quads shown.
static int32_t shown_pick(const int32_t* extra, bool has_extra) {
    const GpuStateCache& st = gpu_state_cache;
    // Only with these factors does zero alpha leave the target unchanged: the source counts 0
    // times and the target 1 time. Under another blend every quad is kept.
    if (!st.blend || st.blend_src != (int)GL_SRC_ALPHA || st.blend_dst != (int)GL_ONE_MINUS_SRC_ALPHA)
        return overlay_quads;
    // The alpha of the quad's first vertex speaks for all six, as quad_put gives them the same
    // colour.
    constexpr int kAlpha = 7;
    int32_t q = 0;
    while (q < overlay_quads && !(overlay_verts[(size_t)q * OVERLAY_QUAD_FLOATS + kAlpha] <= 0.0f)) q++;
    // The usual case: nothing is hidden, nothing is copied, and the caller tells by the full count
    // that the original arrays hold.
    if (q == overlay_quads) return overlay_quads;
    const int32_t n_runs = overlay_n_runs + (has_extra ? 1 : 0);
    shown_verts.resize((size_t)overlay_quads * OVERLAY_QUAD_FLOATS);
    shown_runs.resize((size_t)n_runs * 7);
    int32_t shown = 0;
    for (int32_t i = 0; i < n_runs; i++) {
        const int32_t* e = i < overlay_n_runs ? &overlay_runs[(size_t)i * 7] : extra;
        int32_t* o = &shown_runs[(size_t)i * 7];
        std::copy(e, e + 7, o);
        // Runs are renumbered over the kept quads. With runs of 3 and 2 quads and quad 1 hidden,
        // they become first 0 count 2 and first 2 count 2, and 4 is returned. A run left with no
        // quads stays with count 0, and the flush skips it.
        o[1] = shown;
        for (int32_t k = e[1]; k < e[1] + e[2]; k++) {
            const float* v = &overlay_verts[(size_t)k * OVERLAY_QUAD_FLOATS];
            if (v[kAlpha] <= 0.0f) continue;
            std::copy(v, v + OVERLAY_QUAD_FLOATS, &shown_verts[(size_t)shown * OVERLAY_QUAD_FLOATS]);
            shown++;
        }
        o[2] = shown - o[1];
    }
    return shown;
}

// Draws what the batch holds and empties it. The current texture, offset, scissor and HDR scale
// are left alone, so a flush forced in mid-frame by a full batch or table does not change how
// later quads look.
void overlay_flush() {
    if (!batch_exists()) return;
    if (overlay_no_gpu) {
        // The batch is still emptied here, or quads stored before the switch would be drawn by a
        // later flush.
        overlay_quads = 0;
        overlay_n_runs = 0;
        overlay_run_first = 0;
        return;
    }
    // The open run: recorded when the table has room, else drawn after the recorded ones.
    int32_t extra[7];
    bool has_extra = false;
    int32_t n = overlay_quads - overlay_run_first;
    if (n > 0) {
        if (overlay_n_runs < OVERLAY_RUNS) {
            run_put(&overlay_runs[(size_t)overlay_n_runs * 7], n);
            overlay_n_runs += 1;
        } else {
            run_put(extra, n);
            has_extra = true;
        }
    }
    if (overlay_quads == 0) {
        overlay_n_runs = 0;
        overlay_run_first = 0;
        return;
    }
    target_bind();
    const uint32_t full = overlay_program_select();
    uint32_t prog = full;
    program_inputs(prog);
    gpu_mesh_bind(overlay_mesh);
    const int32_t n_runs = overlay_n_runs + (has_extra ? 1 : 0);
    const int32_t shown = shown_pick(extra, has_extra);
    // Fewer shown than stored means shown_pick filled the copies, which then include the extra
    // run; at equal counts the copies may be stale and must not be read.
    const float* verts = shown < overlay_quads ? shown_verts.data() : overlay_verts.data();
    const int32_t* runs = shown < overlay_quads ? shown_runs.data() : overlay_runs.data();
    // Only the quads in use are uploaded, at 192 bytes each: 6 vertices of 8 floats.
    if (shown > 0) gpu_buffer_data(overlay_vbuf, (int64_t)shown * OVERLAY_QUAD_FLOATS * 4, verts, 2);
    const int32_t* prev = nullptr;
    const int32_t* bound = nullptr;  // the run whose image the program's sampler holds
    for (int32_t i = 0; i < n_runs; i++) {
        const int32_t* e = i < overlay_n_runs || shown < overlay_quads ? &runs[(size_t)i * 7] : extra;
        if (e[2] <= 0) continue;
        const uint32_t p = run_program(full, run_kinds_missing(verts, e));
        if (p != prog) {
            prog = p;
            program_inputs(prog);
            // The new program's image sampler has not been set in this flush, so the next run must
            // bind its image even if the texture is the same.
            bound = nullptr;
        }
        run_draw(e, bound);
        prev = bound = e;
    }
    // The scissor would otherwise clip whatever is drawn after the overlay; when the last run had
    // none, run_draw has already switched it off.
    if (prev && prev[5] >= 1) gpu_scissor_off();
    gpu_mesh_unbind();
    overlay_quads = 0;
    overlay_n_runs = 0;
    overlay_run_first = 0;
}

// Chooses what the next quads show. The font has a sampler of its own and plain quads are told
// apart by their offset, so neither ends the run: image A, a rectangle, some text and image A
// again make one run. Only a different image closes it.
void overlay_texture(int32_t tex) {
    if (tex != 0 && tex == font_tex) {
        overlay_v_offset = 4.0f;
    } else if (tex == overlay_white_tex) {
        overlay_v_offset = 8.0f;
    } else {
        overlay_v_offset = 0.0f;
        if (tex != overlay_run_tex) {
            // The open run is closed first, since it is recorded with overlay_run_tex as it
            // stands.
            overlay_run_close();
            overlay_run_tex = tex;
        }
    }
}

// Applies to the quads that follow; those already laid out keep the old rectangle in the run
// closed here. A width below 1 is drawn with no scissor at all.
void overlay_scissor(int32_t x, int32_t y, int32_t w, int32_t h) {
    overlay_run_close();
    overlay_scissor_rect[0] = x;
    overlay_scissor_rect[1] = y;
    overlay_scissor_rect[2] = w;
    overlay_scissor_rect[3] = h;
}

void overlay_scissor_off() {
    overlay_run_close();
    overlay_scissor_rect[2] = 0;
}

static void hdr_scale_set(float scale) {
    float cur = overlay_hdr_scale == 0.0f ? 1.0f : overlay_hdr_scale;
    if (scale == cur) return;
    // The scale is a uniform for a whole flush, so quads laid out under the old one are drawn
    // before it changes. Setting the same scale again costs no flush.
    if (overlay_open) overlay_flush();
    overlay_hdr_scale = scale;
}

// The scale is relative to paper white: 400 nits over a paper white of 200 gives 2. Zero nits
// means the normal scale.
void overlay_hdr_nits(float nits) { hdr_scale_set(nits == 0.0f ? 1.0f : nits / overlay_paper_white()); }

void overlay_hdr_reset() { hdr_scale_set(1.0f); }

// Six vertices p0 p1 p2, p0 p2 p3 with (s0, t0) (s1, t0) (s1, t1) (s0, t1) at p0..p3.
static int32_t current_tex() {
    // Reads the kind back from the offset, because overlay_texture leaves overlay_run_tex on the
    // last image when text or plain quads follow.
    return overlay_v_offset == 8.0f ? overlay_white_tex : overlay_v_offset == 4.0f ? font_tex : overlay_run_tex;
}

static void quad_put(const float* px, const float* py, float s0, float t0, float s1, float t1, float r, float g,
                     float b, float a) {
    // Comes ahead of the check for an undrawn frame, so such a frame is recorded too. The record
    // holds the box around the four corners, so a rotated quad is reported larger than it is.
    if (overlay_record_hook && overlay_record_depth == 0) {
        OverlayRecord rec{};
        rec.kind = OVERLAY_REC_QUAD;
        rec.x0 = std::fmin(std::fmin(px[0], px[1]), std::fmin(px[2], px[3]));
        rec.y0 = std::fmin(std::fmin(py[0], py[1]), std::fmin(py[2], py[3]));
        rec.x1 = std::fmax(std::fmax(px[0], px[1]), std::fmax(px[2], px[3]));
        rec.y1 = std::fmax(std::fmax(py[0], py[1]), std::fmax(py[2], py[3]));
        rec.r = r, rec.g = g, rec.b = b, rec.a = a;
        rec.tex = current_tex();
        overlay_record_hook(rec);
    }
    // An undrawn frame lays its quads out for the hit tests and the record alone.
    if (overlay_no_gpu || !batch_exists()) return;
    // The flush sets overlay_quads back to 0, so the write position below must be worked out after
    // it.
    if (overlay_quads >= OVERLAY_QUADS) overlay_flush();
    static const int corner[6] = {0, 1, 2, 0, 2, 3};
    const float s[4] = {s0, s1, s1, s0};
    const float t[4] = {t0, t0, t1, t1};
    float* v = &overlay_verts[(size_t)overlay_quads * OVERLAY_QUAD_FLOATS];
    for (int i = 0; i < 6; i++) {
        int c = corner[i];
        float* o = v + i * 8;
        o[0] = px[c];
        o[1] = py[c];
        o[2] = s[c];
        o[3] = t[c] + overlay_v_offset;
        o[4] = r;
        o[5] = g;
        o[6] = b;
        o[7] = a;
    }
    overlay_quads += 1;
}

void overlay_quad(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1, float r, float g,
                  float b, float a) {
    const float px[4] = {x0, x1, x1, x0};
    const float py[4] = {y0, y0, y1, y1};
    quad_put(px, py, s0, t0, s1, t1, r, g, b, a);
}

void overlay_quad_corners(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float s0,
                          float t0, float s1, float t1, float r, float g, float b, float a) {
    const float px[4] = {x0, x1, x2, x3};
    const float py[4] = {y0, y1, y2, y3};
    quad_put(px, py, s0, t0, s1, t1, r, g, b, a);
}

void overlay_rect(int32_t x, int32_t y, int32_t w, int32_t h, float r, float g, float b, float a) {
    overlay_texture(overlay_white_tex);
    overlay_quad((float)x, (float)y, (float)(x + w), (float)(y + h), 0, 0, 1, 1, r, g, b, a);
}

// Four bars inside the rectangle, so the outline never reaches past x + w or y + h as long as
// thick fits in both sides.
void overlay_rect_outline(int32_t x, int32_t y, int32_t w, int32_t h, int32_t thick, float r, float g, float b,
                          float a) {
    overlay_texture(overlay_white_tex);
    float fx = (float)x, fy = (float)y, fw = (float)w, fh = (float)h, ft = (float)thick;
    overlay_quad(fx, fy, fx + fw, fy + ft, 0, 0, 1, 1, r, g, b, a);
    overlay_quad(fx, fy + fh - ft, fx + fw, fy + fh, 0, 0, 1, 1, r, g, b, a);
    overlay_quad(fx, fy, fx + ft, fy + fh, 0, 0, 1, 1, r, g, b, a);
    overlay_quad(fx + fw - ft, fy, fx + fw, fy + fh, 0, 0, 1, 1, r, g, b, a);
}

// Drawn with a white tint, so the image keeps its own colours and only alpha fades it.
void overlay_image(int32_t tex, int32_t x, int32_t y, int32_t w, int32_t h, float alpha) {
    overlay_texture(tex);
    overlay_quad((float)x, (float)y, (float)(x + w), (float)(y + h), 0, 0, 1, 1, 1, 1, 1, alpha);
}

void overlay_image_uv(int32_t tex, int32_t x, int32_t y, int32_t w, int32_t h, float s0, float t0, float s1, float t1,
                      float r, float g, float b, float a) {
    overlay_texture(tex);
    overlay_quad((float)x, (float)y, (float)(x + w), (float)(y + h), s0, t0, s1, t1, r, g, b, a);
}

// Cuts the image into a 3 x 3 grid whose corners keep the size corner_px on screen while the edges
// and the middle stretch. All nine quads share one image, so they stay in one run.
void overlay_nine_slice(int32_t tex, int32_t tex_size, int32_t corner_texels, int32_t x, int32_t y, int32_t w,
                        int32_t h, int32_t corner_px, float r, float g, float b, float a) {
    overlay_texture(tex);
    // The corner's share of the image: 16 texels of 64 give 0.25, and the cuts fall at 0, 0.25,
    // 0.75 and 1. A size of 0 gives 0 instead of dividing by it.
    float f = tex_size != 0 ? (float)corner_texels / (float)tex_size : 0.0f;
    // For x = 0, w = 100 and a corner of 10 the columns are cut at 0, 10, 90 and 100.
    const float xs[4] = {(float)x, (float)(x + corner_px), (float)(x + w - corner_px), (float)(x + w)};
    const float ys[4] = {(float)y, (float)(y + corner_px), (float)(y + h - corner_px), (float)(y + h)};
    const float ts[4] = {0.0f, f, 1.0f - f, 1.0f};
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            overlay_quad(xs[col], ys[row], xs[col + 1], ys[row + 1], ts[col], ts[row], ts[col + 1], ts[row + 1], r, g,
                         b, a);
}

void overlay_line(float x0, float y0, float x1, float y1, float width, float r, float g, float b, float a) {
    overlay_texture(overlay_white_tex);
    float dx = x1 - x0, dy = y1 - y0;
    float len = std::sqrt(dx * dx + dy * dy);
    const float min_len = 66.0f / 65536.0f;
    // Keeps the division below defined when both ends coincide; the offsets are then 0 and the
    // quad has no area.
    if (len < min_len) len = min_len;
    // The normal scaled to half the width, so the line lies evenly about its ends: from (0, 0) to
    // (10, 0) at width 4, ny is 2 and the quad covers y from -2 to 2.
    float nx = -dy / len * width / 2.0f, ny = dx / len * width / 2.0f;
    overlay_quad_corners(x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny, 0, 0, 1, 1, r, g, b,
                         a);
}

// Here cx and cy are the centre, not the top left corner as in overlay_image. The angle is in
// radians, and a positive one turns the x axis towards the y axis.
void overlay_image_rotated(int32_t tex, int32_t cx, int32_t cy, int32_t w, int32_t h, float angle, float s0,
                           float t0, float s1, float t1, float r, float g, float b, float a) {
    overlay_texture(tex);
    float hw = (float)w / 2.0f, hh = (float)h / 2.0f;
    float c = std::cos(angle), s = std::sin(angle);
    const float ox[4] = {-hw, hw, hw, -hw};
    const float oy[4] = {-hh, -hh, hh, hh};
    float px[4], py[4];
    for (int i = 0; i < 4; i++) {
        px[i] = (float)cx + ox[i] * c - oy[i] * s;
        py[i] = (float)cy + ox[i] * s + oy[i] * c;
    }
    overlay_quad_corners(px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3], s0, t0, s1, t1, r, g, b, a);
}

// Reports a whole disc or arc as one record with its centre in both corners of the box. It calls
// the hook unchecked, so callers test it first.
static void shape_record(int32_t kind, float cx, float cy, float radius, float width, float start, float sweep,
                         int32_t segments, float r, float g, float b, float a) {
    OverlayRecord rec{};
    rec.kind = kind;
    rec.x0 = rec.x1 = cx;
    rec.y0 = rec.y1 = cy;
    rec.radius = radius, rec.width = width, rec.start = start, rec.sweep = sweep;
    rec.segments = segments;
    rec.r = r, rec.g = g, rec.b = b, rec.a = a;
    rec.tex = overlay_white_tex;
    overlay_record_hook(rec);
}

// A fan of slices, one quad each, so the segment count is also the cost in the batch: 32 segments
// take 32 of its quads. With no segments nothing is drawn or recorded.
void overlay_disc(float cx, float cy, float radius, int32_t segments, float r, float g, float b, float a) {
    if (segments <= 0) return;
    if (overlay_record_hook && overlay_record_depth == 0)
        shape_record(OVERLAY_REC_DISC, cx, cy, radius, 0.0f, 0.0f, 0.0f, segments, r, g, b, a);
    if (overlay_no_gpu) return;
    // Raised only after the early returns and lowered at the end, so the count always comes back
    // to where it was.
    overlay_record_depth++;
    overlay_texture(overlay_white_tex);
    float step = 2.0f * (float)M_PI / (float)segments;
    for (int32_t i = 0; i < segments; i++) {
        float a0 = (float)i * step, a1 = a0 + step;
        // The first and last corners are both the centre, which leaves the quad's second triangle
        // without area and makes the slice its first triangle.
        overlay_quad_corners(cx, cy, cx + radius * std::cos(a0), cy + radius * std::sin(a0),
                             cx + radius * std::cos(a1), cy + radius * std::sin(a1), cx, cy, 0, 0, 1, 1, r, g, b, a);
    }
    overlay_record_depth--;
}

// A chain of straight lines centred on the radius, so half the width lies inside it and half
// outside. The sign of sweep gives the direction; a sweep of 2 over 4 segments steps 0.5 radians
// at a time.
void overlay_arc(float cx, float cy, float radius, float width, float start, float sweep, int32_t segments, float r,
                 float g, float b, float a) {
    if (segments <= 0) return;
    if (overlay_record_hook && overlay_record_depth == 0)
        shape_record(OVERLAY_REC_ARC, cx, cy, radius, width, start, sweep, segments, r, g, b, a);
    if (overlay_no_gpu) return;
    overlay_record_depth++;
    float step = sweep / (float)segments;
    for (int32_t i = 0; i < segments; i++) {
        float a0 = start + (float)i * step, a1 = a0 + step;
        overlay_line(cx + radius * std::cos(a0), cy + radius * std::sin(a0), cx + radius * std::cos(a1),
                     cy + radius * std::sin(a1), width, r, g, b, a);
    }
    overlay_record_depth--;
}
