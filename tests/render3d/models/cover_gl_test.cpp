// The ground-cover set-up on the generated kit: its card layers, streams and flower levels, a kit
// without one flower, and the carpet bake, baked and read back from the bake cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/models/carpet.h"
#include "render3d/models/cover.h"
#include "render3d/models/foliage.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "render3d/models/scatter.h"
#include "render3d/models/streams.h"
#include "render3d/models/vegmesh.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/sky.h"
#include "impostor_cache_file.h"
#include "render3d/scene/terrain_params.h"
#include "support/gl_window.h"
#include "support/tmpdir.h"

namespace {

using tvtest::file_bytes;
using tvtest::put_word;
using tvtest::texels;
using tvtest::with_albedo;

class CoverGl : public ::testing::Test {
protected:
    tvtest::TmpDir cache{"covercache"};
    void SetUp() override {
        impostor_cache_dir = cache.path;
        ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("cover", 320, 200));
        foliage_programs_init();
        for (int i = 0; i < FP_COUNT; i++) ASSERT_NE(foliage_progs[i], 0u) << i;
        model_kit_dir = "assets/kit";
        ASSERT_TRUE(std::filesystem::exists("assets/kit/grass/grass.gltf")) << "run from the run folder";
        // No sky is loaded, so only a key light from behind the camera lights the plants.
        sun_dir = {0.0f, 0.6f, 0.8f};
        sun_color = {2.0f, 2.0f, 2.0f};
    }
    void TearDown() override {
        impostor_cache_scratch_free();
        impostor_cache_dir.clear();
        scatter_reset();
        sun_dir = {0.0f, 1.0f, 0.0f};
        sun_color = {0.0f, 0.0f, 0.0f};
    }

    // Mean colour of the drawn (not clear blue) pixels of rows y0 .. y1 - 1; n counts them.
    struct Patch {
        double rgb[3] = {0, 0, 0};
        int n = 0;
        bool green() const { return n > 0 && rgb[1] > 1.3 * rgb[0] && rgb[1] > 1.3 * rgb[2]; }
        bool tinted() const {
            const double hi = std::max({rgb[0], rgb[1], rgb[2]}), lo = std::min({rgb[0], rgb[1], rgb[2]});
            return n > 0 && hi - lo > 0.3 * hi;
        }
    };
    static bool drawn(const uint8_t* p) { return !(p[0] < 10 && p[1] < 10 && p[2] > 245); }
    static Patch patch(const std::vector<uint8_t>& px, int w, int y0, int y1) {
        Patch c;
        for (int y = y0; y < y1; y++)
            for (int x = 0; x < w; x++) {
                const uint8_t* p = &px[((size_t)y * w + x) * 4];
                if (!drawn(p)) continue;
                for (int k = 0; k < 3; k++) c.rgb[k] += p[k];
                c.n++;
            }
        for (double& v : c.rgb) v = c.n ? v / c.n : 0;
        return c;
    }

    static std::vector<uint8_t> pixels(int tex, int size) {
        std::vector<uint8_t> px((size_t)size * size * 4, 7);
        gpu_bind_texture(1, (uint32_t)tex);
        gpu_tex_read(1, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, px.data());
        return px;
    }
};

TEST_F(CoverGl, PlantsEveryLayerStreamAndFlowerLevel) {
    cover_plant();
    EXPECT_EQ(gl_check_error("cover test"), 0);
    ASSERT_EQ(grass_layers.size(), 6u);
    ASSERT_EQ(flower_layers.size(), 12u);
    EXPECT_EQ(layer_list.size(), 28u);  // 6 grass, 12 flowers, tufts, 3 cheap and 6 carpet grasses
    for (Layer* l : layer_list) {
        EXPECT_TRUE(l->card);
        ASSERT_NE(l->atlas, nullptr);
        EXPECT_NE(l->atlas->albedo, 0);
    }
    EXPECT_FLOAT_EQ(grass_layer_of('d')->tint[0], 26214.0f / 65536.0f);
    EXPECT_FLOAT_EQ(grass_layer_of('c')->tint[2], 26214.0f / 65536.0f);
    EXPECT_EQ(grass_layer_of('a')->cap, 450000);
    int cheap = 0;
    for (Layer* l : layer_list) cheap += l->cheap ? 1 : 0;
    EXPECT_EQ(cheap, 3);

    ASSERT_NE(stream_list, nullptr);
    ASSERT_EQ(stream_list->size(), 13u);
    EXPECT_EQ(blade_stream->kind, 4);
    EXPECT_EQ(blade_stream->layer, blade_layer);
    EXPECT_FLOAT_EQ(blade_stream->reach, 470);
    EXPECT_TRUE(blade_layer->streamed && blade_layer->grounded);
    for (size_t i = 0; i < flower_streams.size(); i++) {
        EXPECT_EQ(flower_streams[i]->kind, 20 + (int)i);
        EXPECT_EQ(flower_streams[i]->layer, flower_layers[i]);
        Layer* l = flower_layers[i];
        ASSERT_EQ(l->n_lods, 5) << i;
        EXPECT_EQ(l->lod_card[4], 1);
        EXPECT_EQ(l->lod_card[3], 0);
        EXPECT_FLOAT_EQ(l->near, 0);
        EXPECT_FLOAT_EQ(l->lod_dist[3], 30);
    }
    EXPECT_NE(carpet_tex, 0u);
    EXPECT_EQ(flower_variants, "abcdefghijkl");

    // Every kit card, the generated tuft's card and the carpet leave a file in the bake cache, the
    // cards' atlases RGBA8 though the renderer samples BC3.
    ASSERT_TRUE(gpu_tex_bc3_ok());
    int cards = 0, carpets = 0;
    for (const auto& e : std::filesystem::directory_iterator(cache.path)) {
        ImpostorCacheHeader head;
        ASSERT_TRUE(impostor_cache_header(file_bytes(e.path()), &head)) << e.path();
        cards += head.format == 0 && head.w == 512 && head.h == 512 ? 1 : 0;
        carpets += head.format == 2 && head.w == 1024 && head.h == 1024 ? 1 : 0;
    }
    EXPECT_EQ(cards, 25);  // the grass cards, the flowers, the tuft and the carpet's own grasses, each once
    EXPECT_EQ(carpets, 1);
}

TEST_F(CoverGl, AMissingFlowerMovesTheNextOnesUp) {
    tvtest::TmpDir dir("coverkit");
    namespace fs = std::filesystem;
    fs::copy("assets/kit/grass", dir / "grass", fs::copy_options::recursive);
    fs::copy("assets/kit/flower", dir / "flower", fs::copy_options::recursive);
    std::ifstream in(dir / "flower/flower.gltf");
    std::stringstream text;
    text << in.rdbuf();
    std::string gltf = text.str();
    for (size_t at = gltf.find("\"flower_c_LOD"); at != std::string::npos; at = gltf.find("\"flower_c_LOD", at))
        gltf[at + 8] = 'x';
    std::ofstream(dir / "flower/flower.gltf") << gltf;

    model_kit_dir = dir.path;
    cover_plant();
    ASSERT_EQ(flower_layers.size(), 11u);
    EXPECT_EQ(flower_variants, "abdefghijkl");
    EXPECT_EQ(flower_streams.back()->kind, 30);
    EXPECT_EQ(flower_streams[2]->kind, 22);
    Model* d = gltf_load(dir / "flower", "flower.gltf", "flower_d_LOD0");
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(flower_layers[2]->lods[0]->height, d->height);
    EXPECT_FLOAT_EQ(flower_layers[2]->lods[0]->radius, d->radius);
    gltf_model_discard(d);
}

TEST_F(CoverGl, CarpetIsRepeatableAndEmptyWithoutCards) {
    Model* grass = gltf_load("assets/kit/grass", "grass.gltf", "grass_a_LOD0");
    ASSERT_NE(grass, nullptr);
    Layer* card = veg_card_layer(grass, 16, 0.3f, 820, "");
    Layer* plain = layer_new(veg_card_model(), 16, true, 0, 0, 0);  // no atlas: skipped
    const int size = 128;
    const int a = carpet_bake({card}, 110, 6, size, "");
    const int b = carpet_bake({plain, card}, 110, 6, size, "");
    EXPECT_EQ(gl_check_error("carpet test"), 0);
    const std::vector<uint8_t> pa = pixels(a, size), pb = pixels(b, size);
    EXPECT_EQ(pa, pb);
    int covered = 0;
    for (size_t i = 3; i < pa.size(); i += 4) covered += pa[i] > 0 ? 1 : 0;
    EXPECT_GT(covered, size * size / 10) << "the cards lie back far enough to show from above";

    for (auto [layers, n] : {std::pair{std::vector<Layer*>{card}, 0}, std::pair{std::vector<Layer*>{plain}, 110}}) {
        const std::vector<uint8_t> p = pixels(carpet_bake(layers, n, 6, size, ""), size);
        EXPECT_EQ(p, std::vector<uint8_t>(p.size(), 0)) << n;
    }
    gltf_model_discard(grass);
}

// A card layer and the carpet through the bake cache: the card's file keeps RGBA8 where the renderer
// samples BC3, and both give back the texels of a fresh bake, level 0 and the mipmaps made from it. A
// marked file is what is read; a carpet file cut short, damaged or of another shape falls back to a
// bake that writes the file again, and every read leaves the texture as a bake does.
TEST_F(CoverGl, CachedCardsAndCarpetHoldTheTexelsOfAFreshBake) {
    ASSERT_TRUE(gpu_tex_bc3_ok());
    Model* grass = gltf_load("assets/kit/grass", "grass.gltf", "grass_a_LOD0");
    ASSERT_NE(grass, nullptr);
    const std::string card_key = impostor_cache_key("assets/kit/grass", "grass_a_LOD0", 1, 512, 512);
    const std::string card_path = cache / (card_key + ".bin");
    const Impostor* fresh = veg_card_layer(grass, 16, 0.3f, 820, "")->atlas;
    ASSERT_FALSE(std::filesystem::exists(card_path));
    Layer* card = veg_card_layer(grass, 16, 0.3f, 820, card_key);
    const std::string card_file = file_bytes(card_path);
    ImpostorCacheHeader head;
    ASSERT_TRUE(impostor_cache_header(card_file, &head));
    EXPECT_EQ(head.format, 0u);
    const std::string card_marked =
        with_albedo(card_file, [](std::vector<unsigned char>* a) { (*a)[0] = (unsigned char)((*a)[0] ^ 0x5a); });
    for (const std::string* file : {&card_file, &card_marked}) {
        std::ofstream(card_path, std::ios::binary | std::ios::trunc) << *file;
        const Impostor* read = veg_card_layer(grass, 16, 0.3f, 820, card_key)->atlas;
        EXPECT_EQ(gpu_tex_shadow[(size_t)read->albedo * TEXS_FIELDS + TEXS_IFMT], (int)GL_RGBA8);
        std::vector<uint8_t> want = texels(fresh->albedo, 0, 512, 512);
        if (file == &card_marked) want[0] = (uint8_t)(want[0] ^ 0x5a);
        EXPECT_EQ(texels(read->albedo, 0, 512, 512), want);
        EXPECT_EQ(texels(read->normal, 0, 512, 512), texels(fresh->normal, 0, 512, 512));
        if (file == &card_file) {
            EXPECT_EQ(texels(read->albedo, 3, 64, 64), texels(fresh->albedo, 3, 64, 64));
            EXPECT_EQ(texels(read->normal, 3, 64, 64), texels(fresh->normal, 3, 64, 64));
        }
    }

    const int size = 128;
    const std::string key = carpet_cache_key({card_key}, 110, 6, size), path = cache / (key + ".bin");
    const int plain = carpet_bake({card}, 110, 6, size, "");
    const std::vector<uint8_t> level0 = texels(plain, 0, size, size), level2 = texels(plain, 2, 32, 32);
    auto shadow = [](int tex) {
        const int32_t* row = &gpu_tex_shadow[(size_t)tex * TEXS_FIELDS];
        return std::vector<int32_t>(row, row + TEXS_FIELDS);
    };
    ASSERT_FALSE(std::filesystem::exists(path));
    gpu_tex_free(carpet_bake({card}, 110, 6, size, key));
    const std::string good = file_bytes(path);
    ASSERT_TRUE(impostor_cache_header(good, &head));
    EXPECT_EQ(head.format, 2u);
    EXPECT_EQ(head.w, (uint32_t)size);
    EXPECT_EQ(head.raw[1], 0u);

    std::vector<uint8_t> want_marked = level0;
    want_marked[0] = (uint8_t)(want_marked[0] ^ 0x5a);
    const std::string marked =
        with_albedo(good, [](std::vector<unsigned char>* a) { (*a)[0] = (unsigned char)((*a)[0] ^ 0x5a); });
    ASSERT_FALSE(marked.empty());
    const std::string cut = good.substr(0, good.size() - 9);
    std::string broken = good;
    for (size_t i = broken.size() - 40; i < broken.size() - 8; ++i) broken[i] = (char)(broken[i] ^ 0x33);
    std::string tall = good;  // 64 x 256: the same bytes, another shape
    put_word(&tall, 8, 64);
    put_word(&tall, 12, 256);
    ASSERT_TRUE(impostor_cache_header(tall, &head));
    struct Case {
        const char* what;
        const std::string* bytes;
        bool read_back;  // the file's own texels, else a bake's
    } cases[] = {{"the file as written", &good, true}, {"a marked texel", &marked, true},
                 {"cut short", &cut, false},           {"the stream damaged", &broken, false},
                 {"another shape", &tall, false},      {"a card's file", &card_file, false}};
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << *c.bytes;
        const int tex = carpet_bake({card}, 110, 6, size, key);
        EXPECT_EQ(texels(tex, 0, size, size), c.bytes == &marked ? want_marked : level0) << c.what;
        if (c.bytes != &marked) {
            EXPECT_EQ(texels(tex, 2, 32, 32), level2) << c.what;
        }
        EXPECT_EQ(shadow(tex), shadow(plain)) << c.what;
        if (!c.read_back) {
            EXPECT_EQ(file_bytes(path), good) << c.what;
        }
        gpu_tex_free(tex);
    }
    EXPECT_EQ(gl_check_error("carpet cache test"), 0);
    gltf_model_discard(grass);
}

// One plant of each flower and of the tufts drawn alone through the scatter at every level's distance,
// scaled with the distance so that it fills about the same part of the view: it stands upright (the
// stem below, green; the head above, not green) and shows its colours, not a grey stand-in.
TEST_F(CoverGl, FlowersAndTuftsShowTheirColoursUprightAtEveryLevel) {
    cover_plant();
    ASSERT_EQ(flower_layers.size(), 12u);
    ASSERT_NE(blade_layer, nullptr);
    const int w = 320, h = 200;
    camera_init((float)w / h);
    camera_set(0, 1, 0, 0, 0);
    camera_update();
    scatter_view_update();
    gpu_depth_test(1);
    gpu_depth_write(1);
    auto draw_at = [&](Layer* l, float d, float scale, float yaw) {
        l->count = 0;
        layer_add(l, 0, 1 - 0.2f * scale, -d, scale, yaw, 0.5f, 1);
        l->view_gen = -1;
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scatter_draw();
        l->count = 0;
        l->view_gen = -1;
        std::vector<uint8_t> px((size_t)w * h * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    // The rows the plant covers, bottom (row 0 is the bottom of the view) to top.
    auto rows = [&](const std::vector<uint8_t>& px, int* lo, int* hi) {
        *lo = h, *hi = -1;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (drawn(&px[((size_t)y * w + x) * 4])) *lo = std::min(*lo, y), *hi = std::max(*hi, y);
    };
    // Single cards seen edge-on show nothing: of eight turns keep the one that covers most.
    auto draw_one = [&](Layer* l, float d, float scale) {
        std::vector<uint8_t> best;
        int most = -1;
        for (int k = 0; k < 8; k++) {
            std::vector<uint8_t> px = draw_at(l, d, scale, 3.14159265f * (float)k / 8.0f);
            const int n = patch(px, w, 0, h).n;
            if (n > most) most = n, best = std::move(px);
        }
        return best;
    };

    const float dists[5] = {3, 9, 16, 25, 45};  // levels 0 to 3, then the card
    for (size_t i = 0; i < flower_layers.size(); i++) {
        Layer* l = flower_layers[i];
        ASSERT_EQ(l->n_lods, 5);
        for (int level = 0; level < 5; level++) {
            const std::vector<uint8_t> px = draw_one(l, dists[level], dists[level] * 0.8f);
            EXPECT_EQ(l->n_lod[(size_t)level], 1) << flower_variants[i] << " level " << level;
            int lo, hi;
            rows(px, &lo, &hi);
            ASSERT_GT(hi - lo, 20) << flower_variants[i] << " level " << level << " covers too little";
            const int q = (hi - lo) / 5;
            const Patch foot = patch(px, w, lo, lo + q), head = patch(px, w, hi - q, hi + 1);
            EXPECT_TRUE(foot.green()) << flower_variants[i] << " level " << level << ": the stem is not below, "
                                      << foot.rgb[0] << " " << foot.rgb[1] << " " << foot.rgb[2];
            EXPECT_FALSE(head.green()) << flower_variants[i] << " level " << level << ": the head is not on top";
        }
    }
    for (float d : {10.0f, 40.0f, 200.0f}) {
        const std::vector<uint8_t> px = draw_one(blade_layer, d, d * 0.3f);
        int lo, hi;
        rows(px, &lo, &hi);
        ASSERT_GT(hi - lo, 20) << "tuft at " << d << " m covers too little";
        const Patch all = patch(px, w, lo, hi + 1), spike = patch(px, w, lo + (hi - lo) / 2, hi + 1);
        EXPECT_TRUE(all.tinted()) << "tuft at " << d << " m is grey: " << all.rgb[0] << " " << all.rgb[1] << " "
                                  << all.rgb[2];
        EXPECT_FALSE(spike.green()) << "tuft at " << d << " m shows no florets";
    }
    EXPECT_EQ(gl_check_error("cover draw test"), 0);
}

}  // namespace
