// The Vulkan backend on lavapipe: sub-allocator cost over mixed requests, one empty submit and
// wait, and a 2048 x 2048 RGBA8 upload with mips.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "render3d/gpu/gl.h"
#include "render3d/vk/gvk.h"

namespace {

double now_us() {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main() {
    setenv("VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
    gvk_want_surface = 0;
    if (!gvk_device_init()) {
        printf("bench vulkan: no device (%s)\n", gvk_fail_reason.c_str());
        return 1;
    }
    // 10,000 mixed requests, every third freed as it goes, then the rest.
    std::vector<int32_t> ids;
    uint32_t seed = 12345;
    double t0 = now_us();
    for (int i = 0; i < 10000; i++) {
        seed = seed * 1664525u + 1013904223u;
        int64_t size = 256 + (int64_t)(seed >> 12) % (1 << 18);
        VkMemoryRequirements req = {(VkDeviceSize)size, 256, 0xFFFFFFFFu};
        ids.push_back(gvk_alloc(req, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, (int)(seed & 1)));
        if (i % 3 == 2) {
            gvk_free(ids[ids.size() - 2]);
            ids[ids.size() - 2] = 0;
        }
    }
    size_t rows = gvk_free_ranges.size();
    for (int32_t id : ids) gvk_free(id);
    double t1 = now_us();
    printf("gvk_alloc + gvk_free: %.2f us a request, %zu free-range rows at the end of the allocations\n",
           (t1 - t0) / 10000.0, rows);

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
    gvk_image_upload(t, GL_RGBA8, 2048, 2048, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    gvk_image_mipmaps(t, 2048, 2048);
    double up = now_us() - a;
    printf("2048x2048 RGBA8 upload with mips: %.1f ms, %.0f MB/s\n", up / 1000.0, 16.0 / (up / 1e6));
    return 0;
}
