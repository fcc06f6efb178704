// The frame command buffer, the frame counter, flushes and the frame end.
#include "render3d/vk/gvk.h"

#include "render3d/gpu/gpu.h"

GvkFrame gvk_frame = {nullptr, 1};
GvkProf gvk_prof = {-1, 0, 0, 0, 0, 0, 0, 0, 0};
GvkSwapchain gvk_swapchain = {nullptr, 1, 0};

VkCommandBuffer gvk_frame_cmd() {
    if (gvk_frame.cmd) return gvk_frame.cmd;
    gvk_frame.cmd = gvk_cmd_begin();
    return gvk_frame.cmd;
}

// Ends rendering, submits the open frame command buffer and waits for it.
static void frame_submit() {
    gvk_rendering_end();
    gvk_cmd_submit_wait(gvk_frame.cmd);
    gvk_frame.cmd = nullptr;
    gvk_frame.counter++;
    gvk_frame_garbage_free();
}

void gvk_flush() {
    if (!gvk_frame.cmd) return;
    gvk_prof.flushes++;
    frame_submit();
}

void gvk_frame_end() {
    gvk_frame_stats();
    if (!gvk_frame.cmd) return;
    frame_submit();
}

void gvk_mesh_free(Mesh* mesh) {
    for (int i = 0; i < mesh->n_vbufs; i++)
        if (mesh->vbufs[i] > 0) gvk_buffer_free(mesh->vbufs[i]);
    mesh->n_vbufs = 0;
    mesh->vbo = 0;
    if (mesh->ebo > 0) gvk_buffer_free((uint32_t)mesh->ebo);
    mesh->ebo = 0;
}
