// Framebuffers of the GPU layer: ids, binding, attachments of textures, layers and renderbuffers,
// multisampled renderbuffers, colour-buffer choice, completeness, clear, blit, viewport and the
// multisample and wireframe switches, with one shadow row per framebuffer id that names its
// attachments for the Vulkan backend and the GL checker. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Fields of a framebuffer's shadow row, in order.
enum : int {
    FBS_COLOR0,       // texture id on colour attachment 0 (under Vulkan also a colour renderbuffer), 0 none
    FBS_COLOR1,       // the same for colour attachment 1
    FBS_DEPTH,        // depth texture id (under Vulkan also a depth renderbuffer), 0 none
    FBS_DEPTH_LAYER,  // attached layer of an array depth texture + 1; 0 the whole texture
    FBS_COLOR_RB,     // OpenGL: the renderbuffer last attached to a colour attachment
    FBS_DEPTH_RB,     // OpenGL: the depth renderbuffer
    FBS_SAMPLES,      // OpenGL: the last renderbuffer samples when a renderbuffer was attached
    FBS_COLOR_LAYER,  // attached layer of an array texture on colour attachment 0 + 1; 0 the whole texture
    FBS_FIELDS
};

// Rows of FBS_FIELDS ints indexed by framebuffer id (row 0, the back buffer, unused).
extern std::vector<int32_t> gpu_fb_shadow;
// The framebuffer gpu_fb_bind bound last; attaches and descriptions apply to it.
extern int gpu_fb_cur;
// Sample count of the latest gpu_rb_storage.
extern int gpu_rb_samples_last;
// Vulkan only: the framebuffers given to gpu_fb_bind_read and gpu_fb_bind_draw.
extern int gpu_blit_src, gpu_blit_dst;
// Vulkan only: 1 while wireframe drawing is on.
extern int gpu_wireframe_flag;

int gpu_fb_slot(int id);
int gpu_fb_new();
void gpu_fb_bind(int id);
void gpu_fb_bind_read(int id);
void gpu_fb_bind_draw(int id);
void gpu_fb_attach(int i, int tex);
void gpu_fb_attach_layer(int i, int tex, int layer);
void gpu_fb_attach_depth(int tex);
void gpu_fb_attach_depth_layer(int tex, int layer);
int gpu_rb_new();
// Multisampled when samples is above 0 (under Vulkan a count below 2 makes a single-sampled image).
void gpu_rb_storage(int rb, int ifmt, int w, int h, int samples);
void gpu_fb_attach_rb(int i, int rb);
void gpu_fb_attach_depth_rb(int rb);
// Draws into colour attachments 0 to n-1 (at most 8).
void gpu_fb_draw_buffers(int n);
void gpu_fb_no_color();
// GL_FRAMEBUFFER_COMPLETE (0x8CD5) or the driver's status; always complete under Vulkan.
int gpu_fb_status();
void gpu_fb_free(int id);
void gpu_rb_free(int rb);
// 16.16 fixed point components.
void gpu_clear_color(int32_t r, int32_t g, int32_t b, int32_t a);
void gpu_clear(int mask);
// Copies (0, 0)..(w, h) from the read framebuffer to the draw framebuffer, nearest sample.
void gpu_blit(int w, int h, int mask);
int gpu_default_fb();
void gpu_multisample(int on);
int gpu_max_samples();
void gpu_viewport(int x, int y, int w, int h);
void gpu_wireframe(int on);

// Names a framebuffer for the checker's messages, by its colour attachment 0 or else its depth.
std::string gpu_fb_describe(int fb);
