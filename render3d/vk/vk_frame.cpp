// The frame command buffer, the frame counter, flushes and the frame end.
#include "render3d/vk/gvk.h"

#include <cstring>
#include <vector>

#include "platform/window.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "runtime/devswitch.h"

GvkFrame gvk_frame = {nullptr, 1};
GvkProf gvk_prof = {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
GvkSwapchain gvk_swapchain = {nullptr, 1, 0};

VkCommandBuffer gvk_frame_cmd() {
    if (gvk_frame.cmd) return gvk_frame.cmd;
    // The uniform ring and the frame's descriptor pool start again: the frame before is done with them.
    gvk_frame_wait(gvk_frame.counter - 1);
    gvk_ring_reset();
    gvk_frame.cmd = gvk_cmd_begin();
    return gvk_frame.cmd;
}

void gvk_frame_submit(bool wait) {
    if (!gvk_frame.cmd) return;
    gvk_rendering_end();
    // With GPU timers running, their queries are read and reset as each frame ends.
    wait = wait || gvk_query_pool;
    gvk_cmd_submit(gvk_frame.cmd, gvk_frame.counter, 0);
    gvk_frame.cmd = nullptr;
    gvk_frame.counter++;
    gvk_frame_garbage_free();
    if (wait) gvk_idle();
}

void gvk_frame_chunk() {
    if (!gvk_frame.cmd) return;
    gvk_rendering_end();
    VkCommandBuffer cmd = gvk_frame.cmd;
    gvk_frame.cmd = nullptr;
    if (gvk_cmd_submit(cmd, 0, 0)) gvk_frame.cmd = gvk_cmd_begin();
}

void gvk_flush() {
    if (!gvk_frame.cmd) {
        gvk_idle();
        return;
    }
    gvk_prof.flushes++;
    gvk_frame_submit(true);
}

void gvk_frame_end() {
    gvk_frame_stats();
    if (gvk_swapchain.handle) gvk_present();
    else gvk_frame_submit(false);
}

void gvk_mesh_free(Mesh* mesh) {
    if (!mesh) return;
    for (int i = 0; i < mesh->n_vbufs; i++)
        if (mesh->vbufs[i] > 0) gvk_buffer_free(mesh->vbufs[i]);
    mesh->n_vbufs = 0;
    mesh->vbo = 0;
    if (mesh->ebo > 0) gvk_buffer_free((uint32_t)mesh->ebo);
    mesh->ebo = 0;
}

bool gvk_prof_on() {
    if (gvk_prof.on < 0) gvk_prof.on = r3d_dev_has("R3D_VK_PROF") ? 1 : 0;
    return gvk_prof.on == 1;
}

bool gvk_init(int w, int h, const char* title) {
    gl_window.width = w;
    gl_window.height = h;
    window_open(w, h, 1, title);
    window_client_size_set(w, h);
    int cs[2] = {0, 0};
    window_client_size(cs);
    if (cs[0] > 0 && cs[1] > 0) {
        gl_window.width = cs[0];
        gl_window.height = cs[1];
    }
    gl_window.scale = window_scale();
    gl_window.open = true;
    if (!gvk_descriptors_init()) return false;
    if (!gvk_backbuffer_new(gl_window.width, gl_window.height)) return false;
    if (r3d_dev_has("R3D_VK_PROBE")) gvk_compute_probe();
    return gvk_swapchain_new(gl_window.width, gl_window.height);
}

int gvk_read_pixels(int w, int h, void* out) {
    gvk_frame_end();
    int bw = gvk_backbuffer.w, bh = gvk_backbuffer.h;
    if (!gvk_image_exists(gvk_backbuffer.color) || bw <= 0 || bh <= 0) return 0;
    std::vector<uint8_t> px((size_t)bw * (size_t)bh * 4);
    if (!gvk_image_read(gvk_backbuffer.color, 0, GL_RGBA8, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE, px.data())) return 0;
    if (h <= 0 || w <= 0 || !out) return 1;
    // Rows bottom first as glReadPixels gives them. Only the part inside the back buffer is copied;
    // the rest of the output is zero.
    uint8_t* dst = static_cast<uint8_t*>(out);
    memset(dst, 0, (size_t)w * (size_t)h * 3);
    int cw = w < bw ? w : bw, ch = h < bh ? h : bh;
    for (int y = 0; y < ch; y++)
        for (int x = 0; x < cw; x++)
            memcpy(dst + ((size_t)y * (size_t)w + (size_t)x) * 3, px.data() + ((size_t)y * (size_t)bw + (size_t)x) * 4, 3);
    return w;
}
