// The Vulkan backend on lavapipe: sub-allocator cost over mixed requests, one empty submit and
// wait, a 2048 x 2048 RGBA8 upload with mips, an unchanged uniform setter, a ring push, offscreen
// overlay draws split into pipeline, sets and inside (R3D_VK_PROF), the probe dispatch, and a view
// change of a tree layer: the CPU partition against the GPU culling's block and dispatch.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_timing.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/shader.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "render3d/models/lod.h"
#include "render3d/models/scatter.h"
#include "platform/window.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"

namespace {

// Microseconds on the steady clock, which a change of the system time does not move, so the
// difference of two readings is a true duration.
double now_us() {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main() {
    // The last argument 0 keeps a value already in the environment, so another driver can be
    // chosen from outside. It has to be set before the device is created, when the Vulkan loader
    // reads it.
    setenv("VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
    // With a display the present is timed too, on a window of its own.
    bool window = false;
    if (getenv("DISPLAY")) {
        window_open(960, 540, 1, "bench vulkan");
        window = window_handle() != nullptr;
    }
    gvk_want_surface = window ? 1 : 0;
    if (!gvk_device_init()) {
        printf("bench vulkan: no device (%s)\n", gvk_fail_reason.c_str());
        return 1;
    }
    // 10,000 mixed requests, every third freed as it goes, then the rest.
    std::vector<int32_t> ids;
    // The fixed seed makes the run repeatable: unsigned arithmetic wraps, so each run asks for the
    // same sizes in the same order.
    uint32_t seed = 12345;
    double t0 = now_us();
    for (int i = 0; i < 10000; i++) {
        seed = seed * 1664525u + 1013904223u;
        // The top 20 bits modulo 2^18 give 0..262,143, so sizes run from 256 to 262,399 bytes.
        int64_t size = 256 + (int64_t)(seed >> 12) % (1 << 18);
        VkMemoryRequirements req = {(VkDeviceSize)size, 256, 0xFFFFFFFFu};
        // Multiplier and increment are both odd, so the seed's low bit flips at each step and the
        // last argument alternates 0, 1, 0, 1.
        ids.push_back(gvk_alloc(req, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, (int)(seed & 1)));
        // At i = 2 this frees request 1, at i = 5 request 4, which leaves holes between live
        // neighbours. The entry becomes 0 so that the final loop does not hand the same id back a
        // second time.
        if (i % 3 == 2) {
            gvk_free(ids[ids.size() - 2]);
            ids[ids.size() - 2] = 0;
        }
    }
    // Read before the remaining frees, while the holes still lie between live allocations.
    size_t rows = gvk_free_ranges.size();
    for (int32_t id : ids) gvk_free(id);
    double t1 = now_us();
    printf("gvk_alloc + gvk_free: %.2f us a request, %zu free-range rows at the end of the allocations\n",
           (t1 - t0) / 10000.0, rows);

    // The minimum is kept, because a run that the scheduler interrupts can only come out longer.
    double best = 1e30;
    for (int i = 0; i < 50; i++) {
        double a = now_us();
        gvk_cmd_submit_wait(gvk_cmd_begin());
        double b = now_us() - a;
        if (b < best) best = b;
    }
    printf("empty submit and wait: %.1f us (best of 50)\n", best);

    std::vector<uint8_t> px((size_t)2048 * 2048 * 4, 0x5A);
    uint32_t t = gvk_image_new();
    double a = now_us();
    gvk_image_create(t, 0, GL_RGBA8, 2048, 2048, 1, 1);
    const double made = now_us();
    gvk_image_upload(t, GL_RGBA8, 2048, 2048, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    const double copied = now_us();
    gvk_image_mipmaps(t, 2048, 2048);
    double up = now_us() - a;
    // The base level is 2048 x 2048 x 4 bytes, or 16 MiB, so a total of 16 ms prints as 1000 MB/s.
    // That rate covers creation and mips as well as the copy.
    printf("2048x2048 RGBA8 upload with mips: %.1f ms, %.0f MB/s (create %.1f, copy %.1f, mips %.1f ms)\n",
           up / 1000.0, 16.0 / (up / 1e6), (made - a) / 1000.0, (copied - made) / 1000.0,
           (now_us() - copied) / 1000.0);

    // The frame machinery offscreen: the overlay program from the SPIR-V of the run folder.
    gpu_backend = 2;
    // The path is relative, so the working directory decides whether the manifest is found.
    gvk_spv_dir = "packages/kavel.render3d/shaders/spv";
    if (gvk_manifest_read(gvk_spv_dir + "/manifest.txt") <= 0 || !gvk_descriptors_init() || !gvk_backbuffer_new(960, 540)) {
        printf("bench vulkan: no SPIR-V manifest in %s (run from the run folder)\n", gvk_spv_dir.c_str());
        return 1;
    }
    uint32_t prog = program_build("overlay.vert", "overlay.frag", "");
    const int loc = gpu_uniform_location(prog, "u_screen");
    gpu_use_program(prog);
    gpu_uniform2f(loc, 960.0f, 540.0f);
    // The same values were set just above, so no measured call changes anything.
    measure("unchanged uniform setter", 50, 10000, [&] { gpu_uniform2f(loc, 960.0f, 540.0f); });
    uint8_t block[256] = {};
    // A negative result means the push did not go in. The offset then returns to 0 and the loop
    // goes on with the next push.
    measure("ring push of 256 bytes", 50, 1000, [&] {
        if (gvk_ring_push(block, 256) < 0) gvk_ring.offset = 0;
    });
    gvk_ring.offset = 0;

    // 2000 overlay draws a frame, each with a uniform change, over 20 frames.
    std::vector<float> quad;
    // Two triangles of a 40 x 40 square, five floats a vertex: position, a second pair (0, 6) and
    // four zero colour bytes.
    for (int i = 0; i < 6; i++) {
        const float c[6][2] = {{0, 0}, {40, 0}, {40, 40}, {0, 0}, {40, 40}, {0, 40}};
        quad.insert(quad.end(), {c[i][0], c[i][1], 0.0f, 6.0f});
        quad.push_back(0.0f);  // colour bytes as one float's room
    }
    Mesh* m = gpu_mesh_new();
    gpu_mesh_add_vbuf(m, quad.data(), (int64_t)(quad.size() * sizeof(float)), 0);
    // The stride of 20 bytes is those five floats, with the attributes at bytes 0, 8 and 16. A
    // change to the vertex layout must change all three calls.
    gpu_mesh_attrib(m, 0, 2, 1, 20, 0, 0);
    gpu_mesh_attrib(m, 1, 2, 1, 20, 8, 0);
    gpu_mesh_attrib(m, 2, 4, 2, 20, 16, 1);
    gvk_prof = {};
    gvk_prof.on = 1;
    // The ring's counters have been running since the earlier pushes, so the report subtracts
    // these starting values.
    const uint32_t pushes0 = gvk_ring.pushes, sets0 = gvk_prof.kept_sets;
    const uint64_t bytes0 = gvk_ring.bytes;
    const int frames = 20, draws = 2000;
    double f0 = now_us();
    for (int f = 0; f < frames; f++) {
        gpu_fb_bind(gpu_default_fb());
        for (int d = 0; d < draws; d++) {
            // The width alternates between 960 and 961, so neighbouring draws differ and the
            // setter cannot take its unchanged path.
            gpu_uniform2f(loc, 960.0f + (float)(d & 1), 540.0f);
            gpu_draw_overlay(m, 0, 6);
        }
        // Ending the frame lies inside the timed span, so its cost is spread over the draws in the
        // per-draw figure.
        gvk_frame_end();
    }
    double f1 = now_us();
    const double n = (double)frames * draws;
    printf("overlay draws: %.2f us a draw (pipeline %.2f, sets %.2f, inside %.2f); %.1f ms a frame of %d draws\n",
           (f1 - f0) / n, (double)gvk_prof.us_pipeline / n, (double)gvk_prof.us_sets / n, (double)gvk_prof.us_inside / n,
           (f1 - f0) / frames / 1000.0, draws);
    printf("uniform ring: %.0f bytes and %.0f pushes a frame; kept sets made a frame %.1f\n",
           (double)(gvk_ring.bytes - bytes0) / frames, (double)(gvk_ring.pushes - pushes0) / frames,
           (double)(gvk_prof.kept_sets - sets0) / frames);
    // Switched off so that the measurements below run without the profiling.
    gvk_prof.on = 0;

    // The present alone: the back buffer's blit into a swapchain image, the submit and wait.
    if (window && gvk_swapchain_new(960, 540)) {
        // One frame ends on the new swapchain before timing starts, which keeps first-use costs
        // out of the result.
        gvk_frame_end();
        measure("present of a 960x540 back buffer (blit, submit and wait)", 100, 1, [] { gvk_frame_end(); });
    } else {
        printf("present: no window to time it on\n");
    }

    // The start-up probe's dispatch: 1000 floats, 16 groups, submitted and waited for.
    uint32_t cp = gvk_compute_pipeline("probe", 1);
    uint32_t buf = gvk_buffer_new();
    gvk_buffer_pin(buf);
    std::vector<float> v(1000, 1.0f);
    gvk_buffer_fill(buf, 4000, v.data());
    const struct {
        uint32_t count;
        float factor;
    } params = {1000u, 1.0f};
    measure("probe dispatch with its submit and wait", 20, 5, [&] {
        gvk_compute_run(cp, &params, sizeof params, &buf, 16, 1, 1);
        // The flush belongs to the measured body; without it the dispatch would only be recorded.
        gvk_flush();
    });

    // A tree layer of 100,000 instances over 1.2 km, four levels of one prim each.
    std::vector<Model*> lods;
    for (int k = 0; k < 4; k++) {
        // The levels have 400, 200, 100 and 50 vertices.
        const int verts = 400 >> k;
        std::vector<float> f3((size_t)verts * 3, 0.5f), f2((size_t)verts * 2, 0.5f);
        std::vector<uint16_t> idx;
        // A fan round vertex 0 gives verts - 2 triangles, so the first level has 398 triangles and
        // 1194 indices.
        for (int i = 1; i + 1 < verts; i++) idx.insert(idx.end(), {0, (uint16_t)i, (uint16_t)(i + 1)});
        Mesh* tm = gpu_mesh_new();
        for (int a = 0; a < 3; a++) {
            const std::vector<float>& f = a == 2 ? f2 : f3;
            gpu_mesh_add_vbuf(tm, f.data(), (int64_t)f.size() * 4, 0);
            gpu_mesh_attrib(tm, a, a == 2 ? 2 : 3, 1, a == 2 ? 8 : 12, 0, 0);
        }
        gpu_mesh_set_ibuf(tm, idx.data(), (int64_t)idx.size() * 2, 2);
        tm->count = (uint32_t)idx.size();
        lods.push_back(new Model{{new Prim{tm, 1, 2, 3, verts, nullptr}}, 3, 12, 0, 0, nullptr});
    }
    const float dist[4] = {40, 90, 160, 300};
    Layer* tl = layer_new(lods[0], 100000, true, 0.1f, 0, 600);
    layer_set_lods(tl, lods, dist);
    // The layer keeps a pointer to this local, so it must outlive every use of the layer below.
    Impostor timp{};
    tl->imp = &timp;
    seed = 99;
    for (int i = 0; i < 100000; i++) {
        seed = seed * 1664525u + 1013904223u;
        // Twelve bits give 0..4095, so positions lie on a 0.3 m grid from -600 to 628.5.
        const float x = (float)(seed >> 8 & 4095) * 0.3f - 600;
        seed = seed * 1664525u + 1013904223u;
        const float z = (float)(seed >> 8 & 4095) * 0.3f - 600;
        layer_add(tl, x, 0, z, 1, 0, 0, 0);
    }
    camera_init(16.0f / 9.0f);
    float yaw = 0;
    // Each measured run turns the camera first, so none of them repeats the view before it.
    auto turn = [&] {
        yaw += 7;
        camera_set(0, 10, 0, yaw, 0);
        camera_update();
    };
    measure("tree layer view change on the CPU (100,000 instances, level split and uploads)", 10, 1, [&] {
        turn();
        lod_partition(tl, tl->inst.data(), tl->count);
    });
    if (layer_gpu_cull(tl)) {
        measure("tree layer view change on the GPU: block and dispatch recorded (CPU)", 20, 1, [&] {
            turn();
            layer_gpu_cull_run(tl);
        });
        // Sends off what the recording runs left pending, so the next measurement does not pay for
        // it.
        gvk_flush();
        measure("tree layer view change on the GPU: dispatch with its submit and wait", 10, 1, [&] {
            turn();
            layer_gpu_cull_run(tl);
            gvk_flush();
        });
    } else {
        printf("tree layer: not culled on the GPU\n");
    }
    return 0;
}
