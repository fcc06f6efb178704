// The impostor bake cache on the Vulkan backend (lavapipe): a bake leaves its BC3 file in the cache
// folder, a valid file is read in place of a bake, and a damaged one is baked again and rewritten.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "impostor_cache_file.h"
#include "model_fixture.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/texture.h"
#include "render3d/models/foliage.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "render3d/vk/gvk.h"
#include "render3d/vk/vk_lavapipe.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"

namespace {

struct ImpostorVk : vklava::Clean {
    tvtest::TmpDir dir{"impostorvk"};
    tvtest::EnvGuard dev{"R3D_DEV", "1"};
    Model* crate = nullptr;
    void SetUp() override {
        r3d_dev_state = -1;
        testing::internal::CaptureStdout();
        const bool ok = vklava::device();
        ASSERT_TRUE(ok) << testing::internal::GetCapturedStdout() << gvk_fail_reason;
        const bool ready = vklava::programs_ready(64, 48);
        foliage_programs_init();
        const bool written = gltf_write(fixture::kit(), dir.path, "kit");
        crate = gltf_load(dir.path, "kit.gltf", "crate");
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ready);
        ASSERT_TRUE(written);
        ASSERT_NE(crate, nullptr) << log;
        ASSERT_EQ(log.find("r3d: program failed"), std::string::npos) << log;
        ASSERT_EQ(atlas_dump, 0);
        impostor_cache_dir = dir / "cache";
    }
    void TearDown() override {
        impostor_cache_scratch_free();
        impostor_cache_dir.clear();
        gvk_flush();
        gpu_backend = 1;
        r3d_dev_state = -1;
        vklava::Clean::TearDown();
    }
};

}  // namespace

TEST_F(ImpostorVk, BakesAreKeptInTheCacheFolderAndReadBack) {
    ASSERT_TRUE(gpu_tex_bc3_ok()) << "lavapipe samples BC3";
    const std::string path = dir / "cache/crate4.bin";
    Impostor* baked = impostor_bake_cached(crate, 4, 32, 48, "crate4");
    ASSERT_NE(baked, nullptr);
    const std::string good = tvtest::file_bytes(path);
    ImpostorCacheHeader head;
    ASSERT_TRUE(impostor_cache_header(good, &head)) << "no cache file after a Vulkan bake";
    EXPECT_EQ(head.w, 128u);
    EXPECT_EQ(head.h, 48u);
    EXPECT_EQ(head.views, 4u);
    EXPECT_EQ(head.format, 1u);
    EXPECT_EQ(head.levels, (uint32_t)gvk_mip_count(128, 48));
    EXPECT_EQ(gpu_tex_shadow[(size_t)baked->albedo * TEXS_FIELDS + TEXS_IFMT], (int)GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);

    // A valid file with another first albedo block: read as it is, so it stays; a bake would write
    // the good file over it. Files that cannot be read fall back to a bake, which rewrites them.
    const std::string marked = tvtest::with_albedo(good, [](std::vector<unsigned char>* a) {
        const unsigned char red[16] = {0x5a, 0x5a, 0, 0, 0, 0, 0, 0, 0x00, 0xf8, 0x00, 0xf8, 0, 0, 0, 0};
        memcpy(a->data(), red, 16);
    });
    ASSERT_FALSE(marked.empty());
    std::string broken = good;
    for (size_t i = broken.size() - 40; i < broken.size() - 8; ++i) broken[i] = (char)(broken[i] ^ 0x33);
    std::string wide = good;
    tvtest::put_word(&wide, 8, 256);
    struct Case {
        const char* what;
        std::string bytes;
        bool read_back;  // the file's own atlases, else a bake's
    } cases[] = {{"a marked albedo", marked, true},
                 {"cut short", good.substr(0, good.size() - 9), false},
                 {"another width", wide, false},
                 {"the normal stream damaged", broken, false}};
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        Impostor* imp = impostor_bake_cached(crate, 4, 32, 48, "crate4");
        ASSERT_NE(imp, nullptr) << c.what;
        EXPECT_EQ(gpu_tex_shadow[(size_t)imp->normal * TEXS_FIELDS + TEXS_IFMT],
                  (int)GL_COMPRESSED_RGBA_S3TC_DXT5_EXT)
            << c.what;
        EXPECT_EQ(gpu_tex_shadow[(size_t)imp->albedo * TEXS_FIELDS + TEXS_W], 128) << c.what;
        EXPECT_EQ(tvtest::file_bytes(path), c.read_back ? c.bytes : good) << c.what;
    }
}
