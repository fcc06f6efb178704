// Framebuffers, renderbuffers, clear and blit, with the framebuffer shadow rows.
#include "render3d/gpu/framebuffer.h"

#include <cstring>

#include "render3d/gpu/gpu.h"
#include "render3d/vk/gvk.h"

// Routes framebuffer work to the Vulkan backend or to OpenGL, chosen by gpu_is_vulkan() at each
// call, and remembers attachments in a flat table with one row per framebuffer id. The attach
// calls take no framebuffer id: they record into the row of the framebuffer that gpu_fb_bind bound
// last, so binding comes first. Renderbuffer storage likewise comes before its attachment, because
// the OpenGL attach copies the sample count that the storage call left behind. gpu_fb_describe
// reads the rows back to word the checker's messages.
std::vector<int32_t> gpu_fb_shadow;
int gpu_fb_cur = 0;
int gpu_rb_samples_last = 0;
int gpu_blit_src = 0, gpu_blit_dst = 0;
int gpu_wireframe_flag = 0;

// Vulkan framebuffer ids are counted here; the first is 1, so 0 stays free for the back buffer.
static int vk_fb_counter = 0;
static std::vector<GLenum> draw_list;

namespace {
// The pointer goes into the vector, so it lasts only until a later gpu_fb_slot call grows the
// table. It is null for ids below 1, which is why attaches made while framebuffer 0 is current
// leave no record.
int32_t* row_of(int id) {
    int s = gpu_fb_slot(id);
    return s < 0 ? nullptr : &gpu_fb_shadow[(size_t)s];
}

// The attach tag names the framebuffer as its row now stands.
void attach_check() {
    // The text is built only while checking is on.
    if (gpu_glcheck_on()) gpu_check(("attaching to " + gpu_fb_describe(gpu_fb_cur)).c_str());
}
}  // namespace

// Turns an id into the index of its row's first int, growing the table when needed. With an empty
// table, id 5 makes 64 rows of 8 ints and returns 40; id 200 then doubles 64 to 128 to 256 rows.
// Old rows keep their contents and new ones start at zero, which reads as nothing attached.
int gpu_fb_slot(int id) {
    if (id < 1) return -1;
    int64_t cap = (int64_t)gpu_fb_shadow.size() / FBS_FIELDS;
    if (id >= cap) {
        int64_t grown = cap * 2 > 64 ? cap * 2 : 64;
        while (grown <= id) grown *= 2;
        gpu_fb_shadow.resize((size_t)(grown * FBS_FIELDS), 0);
    }
    return id * FBS_FIELDS;
}

int gpu_fb_new() {
    if (gpu_is_vulkan()) return ++vk_fb_counter;
    return (int)gl_framebuffer_gen();
}

void gpu_fb_bind(int id) {
    if (gpu_is_vulkan()) gvk_fb_bind((uint32_t)id);
    else glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)id);
    gpu_fb_cur = id;
    gpu_check("fb bind");
}

// Leaves gpu_fb_cur alone; under Vulkan the id is only stored.
void gpu_fb_bind_read(int id) {
    if (gpu_is_vulkan()) {
        gpu_blit_src = id;
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)id);
    gpu_check("fb bind read");
}

void gpu_fb_bind_draw(int id) {
    if (gpu_is_vulkan()) {
        gpu_blit_dst = id;
        return;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)id);
    gpu_check("fb bind draw");
}

// Only attachments 0 and 1 have a field in the row, so a higher i is not recorded.
void gpu_fb_attach(int i, int tex) {
    // Vulkan makes no attach call here: it ends the rendering in progress, and the row written
    // below carries the new attachment.
    if (gpu_is_vulkan()) gvk_rendering_end();
    else glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + (GLenum)i, GL_TEXTURE_2D, (GLuint)tex, 0);
    if (i == 0 || i == 1)
        if (int32_t* r = row_of(gpu_fb_cur)) {
            r[FBS_COLOR0 + i] = tex;
            // Clears a layer left by an earlier gpu_fb_attach_layer; otherwise the row would still
            // select one layer of the new texture.
            if (i == 0) r[FBS_COLOR_LAYER] = 0;
        }
    attach_check();
}

void gpu_fb_attach_layer(int i, int tex, int layer) {
    if (gpu_is_vulkan()) gvk_rendering_end();
    else glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + (GLenum)i, (GLuint)tex, 0, layer);
    if (i == 0 || i == 1)
        if (int32_t* r = row_of(gpu_fb_cur)) {
            r[FBS_COLOR0 + i] = tex;
            // Layer 0 is kept as 1 and layer 3 as 4, since 0 is taken.
            if (i == 0) r[FBS_COLOR_LAYER] = layer + 1;
        }
    attach_check();
}

void gpu_fb_attach_depth(int tex) {
    if (gpu_is_vulkan()) gvk_rendering_end();
    else glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, (GLuint)tex, 0);
    if (int32_t* r = row_of(gpu_fb_cur)) {
        r[FBS_DEPTH] = tex;
        r[FBS_DEPTH_LAYER] = 0;
    }
    attach_check();
}

void gpu_fb_attach_depth_layer(int tex, int layer) {
    if (gpu_is_vulkan()) gvk_rendering_end();
    else glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, (GLuint)tex, 0, layer);
    if (int32_t* r = row_of(gpu_fb_cur)) {
        r[FBS_DEPTH] = tex;
        r[FBS_DEPTH_LAYER] = layer + 1;
    }
    attach_check();
}

int gpu_rb_new() {
    if (gpu_is_vulkan()) return (int)gvk_image_new();
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    return (int)rb;
}

void gpu_rb_storage(int rb, int ifmt, int w, int h, int samples) {
    if (gpu_is_vulkan()) {
        gvk_image_replace_flush((uint32_t)rb);
        gpu_rb_samples_last = samples;
        // The sample count is passed beside the arguments, through this global, and put back to 1
        // after the call so that later images do not inherit it.
        gvk_next_samples = samples;
        gvk_image_create((uint32_t)rb, 0, (uint32_t)ifmt, w, h, 1, 0);
        gvk_next_samples = 1;
        return;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, (GLuint)rb);
    if (samples <= 0) glRenderbufferStorage(GL_RENDERBUFFER, (GLenum)ifmt, w, h);
    else glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, (GLenum)ifmt, w, h);
    gpu_rb_samples_last = samples;
    gpu_check("rb storage");
}

// Under Vulkan a renderbuffer is an image, so its id goes in the field a texture would use. Under
// OpenGL it goes to FBS_COLOR_RB whatever i is, and the FBS_COLOR0 and FBS_COLOR1 fields stay as
// they were.
void gpu_fb_attach_rb(int i, int rb) {
    if (gpu_is_vulkan()) {
        gvk_rendering_end();
        if (i == 0 || i == 1)
            if (int32_t* r = row_of(gpu_fb_cur)) r[FBS_COLOR0 + i] = rb;
        return;
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + (GLenum)i, GL_RENDERBUFFER, (GLuint)rb);
    if (int32_t* r = row_of(gpu_fb_cur)) {
        r[FBS_COLOR_RB] = rb;
        r[FBS_SAMPLES] = gpu_rb_samples_last;
    }
}

void gpu_fb_attach_depth_rb(int rb) {
    if (gpu_is_vulkan()) {
        gvk_rendering_end();
        if (int32_t* r = row_of(gpu_fb_cur)) {
            r[FBS_DEPTH] = rb;
            r[FBS_DEPTH_LAYER] = 0;
        }
        return;
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, (GLuint)rb);
    if (int32_t* r = row_of(gpu_fb_cur)) {
        r[FBS_DEPTH_RB] = rb;
        r[FBS_SAMPLES] = gpu_rb_samples_last;
    }
}

void gpu_fb_draw_buffers(int n) {
    if (gpu_is_vulkan()) {
        gvk_fb_color_count((uint32_t)gpu_fb_cur, n);
        return;
    }
    // GL reads just the first n entries, so those left from a larger earlier n do not matter. An n
    // of 2 passes attachments 0 and 1; a negative n passes none.
    if (draw_list.empty()) draw_list.assign(8, GL_NONE);
    if (n > 8) n = 8;
    for (int i = 0; i < n; i++) draw_list[(size_t)i] = GL_COLOR_ATTACHMENT0 + (GLenum)i;
    glDrawBuffers(n < 0 ? 0 : n, draw_list.data());
    gpu_check("fb draw buffers");
}

void gpu_fb_no_color() {
    if (gpu_is_vulkan()) {
        gvk_fb_color_count((uint32_t)gpu_fb_cur, 0);
        return;
    }
    // In GL these two choices belong to the bound framebuffer, so it must be bound before this
    // call.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    gpu_check("fb no color");
}

int gpu_fb_status() {
    if (gpu_is_vulkan()) return (int)GL_FRAMEBUFFER_COMPLETE;
    return (int)glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

void gpu_fb_free(int id) {
    if (gpu_is_vulkan()) {
        gvk_fb_forget((uint32_t)id);
        if (int32_t* r = row_of(id)) memset(r, 0, sizeof(int32_t) * FBS_FIELDS);
        return;
    }
    if (id == 0) return;
    GLuint name = (GLuint)id;
    glDeleteFramebuffers(1, &name);
    // GL may give a freed name out again, so the row is zeroed lest a new framebuffer inherit old
    // attachments.
    if (int32_t* r = row_of(id)) memset(r, 0, sizeof(int32_t) * FBS_FIELDS);
    gpu_check("fb free");
}

void gpu_rb_free(int rb) {
    if (gpu_is_vulkan()) {
        gpu_flush();
        // Ids outside the image table are ignored, 0 among them.
        if (rb > 0 && rb < gvk_image_count()) gvk_image_free((uint32_t)rb);
        return;
    }
    if (rb == 0) return;
    GLuint name = (GLuint)rb;
    glDeleteRenderbuffers(1, &name);
    gpu_check("rb free");
}

// 65536 is 1.0, so 32768 becomes 0.5. Under OpenGL the colour is only state until gpu_clear uses
// it.
void gpu_clear_color(int32_t r, int32_t g, int32_t b, int32_t a) {
    float fr = (float)r / 65536.0f, fg = (float)g / 65536.0f, fb = (float)b / 65536.0f, fa = (float)a / 65536.0f;
    if (gpu_is_vulkan()) gvk_clear_color(fr, fg, fb, fa);
    else glClearColor(fr, fg, fb, fa);
}

void gpu_clear(int mask) {
    if (gpu_is_vulkan()) {
        gvk_clear((uint32_t)mask);
        return;
    }
    gpu_check_draw("a clear");
    glClear((GLbitfield)mask);
    gpu_check("a clear");
}

void gpu_blit(int w, int h, int mask) {
    if (gpu_is_vulkan()) {
        gvk_blit(w, h, (uint32_t)mask);
        return;
    }
    // The two rectangles match, as GL requires when it resolves a multisampled source, and
    // GL_NEAREST is the only filter it accepts for depth or stencil.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, (GLbitfield)mask, GL_NEAREST);
    gpu_check("a blit");
}

int gpu_default_fb() { return gpu_is_vulkan() ? 0 : (int)gl_window.back_fb; }

void gpu_multisample(int on) {
    if (gpu_is_vulkan()) return;
    if (on) glEnable(GL_MULTISAMPLE);
    else glDisable(GL_MULTISAMPLE);
    gpu_check("multisample");
}

int gpu_max_samples() { return gpu_is_vulkan() ? gvk_max_samples : 4; }

void gpu_viewport(int x, int y, int w, int h) {
    if (gpu_is_vulkan()) {
        gvk_viewport(x, y, w, h);
        return;
    }
    glViewport(x, y, w, h);
    gpu_check("viewport");
}

void gpu_wireframe(int on) {
    if (gpu_is_vulkan()) {
        gpu_wireframe_flag = on != 0;
        return;
    }
    glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
    gpu_check("wireframe");
}

// Takes the size and format from the texture's own shadow row. Framebuffer 3 with texture 7 on
// colour 0, 512 by 256 in GL_RGBA8, gives "framebuffer 3 (colour texture 7, 512x256, format
// 32856)"; the format is in decimal.
std::string gpu_fb_describe(int fb) {
    if (fb == 0) return "the default framebuffer";
    if (fb < 0) return "framebuffer " + std::to_string(fb);
    // Read without growing the tables: ids beyond them have empty rows.
    static const int32_t none[TEXS_FIELDS] = {};
    const int32_t* r = (size_t)fb * FBS_FIELDS < gpu_fb_shadow.size() ? &gpu_fb_shadow[(size_t)fb * FBS_FIELDS] : none;
    bool colour = r[FBS_COLOR0] != 0;
    int t = colour ? r[FBS_COLOR0] : r[FBS_DEPTH];
    if (t < 1) return "framebuffer " + std::to_string(fb) + " (nothing recorded attached)";
    const int32_t* tr =
        (size_t)t * TEXS_FIELDS < gpu_tex_shadow.size() ? &gpu_tex_shadow[(size_t)t * TEXS_FIELDS] : none;
    return "framebuffer " + std::to_string(fb) + " (" + (colour ? "colour" : "depth") + " texture " +
           std::to_string(t) + ", " + std::to_string(tr[TEXS_W]) + "x" + std::to_string(tr[TEXS_H]) + ", format " +
           std::to_string(tr[TEXS_IFMT]) + ")";
}
