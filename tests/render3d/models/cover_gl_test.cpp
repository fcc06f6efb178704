// The ground-cover set-up on the generated kit: its card layers, streams and flower levels, a kit
// without one flower, and the carpet bake.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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
#include "render3d/scene/terrain_params.h"
#include "support/tmpdir.h"

extern SDL_Window* gl_game_window_sdl;

namespace {

const std::string kShaderRoot = std::string(TV_SOURCE_DIR) + "/packages/kavel.render3d";

class CoverGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        gl_game_window_sdl = SDL_CreateWindow("cover", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320, 200,
                                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        ASSERT_NE(gl_game_window_sdl, nullptr) << SDL_GetError();
        ASSERT_EQ(gpu_backend_choose(), 1);
        ASSERT_TRUE(gpu_context_create(320, 200, "Tavrin Vero"));
        shader_state_reset();
        shader_roots_set(kShaderRoot.c_str(), "assets/polyhaven");
        foliage_programs_init();
        for (int i = 0; i < FP_COUNT; i++) ASSERT_NE(foliage_progs[i], 0u) << i;
        model_kit_dir = "assets/kit";
        ASSERT_TRUE(std::filesystem::exists("assets/kit/grass/grass.gltf")) << "run from the run folder";
    }
    void TearDown() override { scatter_reset(); }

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
    Layer* card = veg_card_layer(grass, 16, 0.3f, 820);
    Layer* plain = layer_new(veg_card_model(), 16, true, 0, 0, 0);  // no atlas: skipped
    const int size = 128;
    const int a = carpet_bake({card}, 110, 6, size);
    const int b = carpet_bake({plain, card}, 110, 6, size);
    EXPECT_EQ(gl_check_error("carpet test"), 0);
    const std::vector<uint8_t> pa = pixels(a, size), pb = pixels(b, size);
    EXPECT_EQ(pa, pb);
    int covered = 0;
    for (size_t i = 3; i < pa.size(); i += 4) covered += pa[i] > 0 ? 1 : 0;
    EXPECT_GT(covered, size * size / 10) << "the cards lie back far enough to show from above";

    for (auto [layers, n] : {std::pair{std::vector<Layer*>{card}, 0}, std::pair{std::vector<Layer*>{plain}, 110}}) {
        const std::vector<uint8_t> p = pixels(carpet_bake(layers, n, 6, size), size);
        EXPECT_EQ(p, std::vector<uint8_t>(p.size(), 0)) << n;
    }
    gltf_model_discard(grass);
}

}  // namespace
