// A map switch with a live renderer: the terrain is rebuilt through its own reload, the snow line
// follows the new map, and the new forest and rocks are scatter layers with baked impostors, with
// nothing of the previous map left behind.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "game/trip/maps.h"
#include "game/trip/trip_state.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/models/foliage.h"
#include "render3d/models/forest.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "render3d/models/rocks.h"
#include "render3d/models/scatter.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_params.h"
#include "runtime/devswitch.h"
#include "support/gl_window.h"
#include "support/terrain_checks.h"
#include "ui/loading.h"

namespace {

int live_textures() {
    using IsTexture = unsigned char (*)(unsigned);
    static IsTexture is_texture = (IsTexture)SDL_GL_GetProcAddress("glIsTexture");
    int n = 0;
    for (unsigned id = 1; id < 2000; ++id) n += is_texture(id) ? 1 : 0;
    return n;
}

// Live GL objects of each kind, by asking the driver about every name up to a bound.
struct LiveObjects {
    int buffers = 0, arrays = 0, textures = 0, programs = 0, shaders = 0, framebuffers = 0;
    bool operator==(const LiveObjects&) const = default;
};

std::ostream& operator<<(std::ostream& o, const LiveObjects& l) {
    return o << l.buffers << " buffers, " << l.arrays << " arrays, " << l.textures << " textures, " << l.programs
             << " programs, " << l.shaders << " shaders, " << l.framebuffers << " framebuffers";
}

LiveObjects live_objects() {
    using Is = unsigned char (*)(unsigned);
    static const char* names[6] = {"glIsBuffer", "glIsVertexArray", "glIsTexture", "glIsProgram", "glIsShader",
                                   "glIsFramebuffer"};
    LiveObjects l;
    int* out[6] = {&l.buffers, &l.arrays, &l.textures, &l.programs, &l.shaders, &l.framebuffers};
    for (int k = 0; k < 6; ++k) {
        Is is = (Is)SDL_GL_GetProcAddress(names[k]);
        for (unsigned id = 1; id < 60000; ++id) *out[k] += is(id) ? 1 : 0;
    }
    return l;
}

bool quiet_switch(const char* key) {
    testing::internal::CaptureStdout();
    int r = map_switch(key);
    testing::internal::GetCapturedStdout();
    return r == 1;
}

}  // namespace

TEST(WorldSwitchGl, TerrainReloadSnowLineAndBakedLayers) {
    ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("world", 320, 240));
    r3d_dev_state = -1;
    maps_register();
    model_kit_dir = "assets/kit";
    clock_day = 1;
    foliage_programs_init();
    ASSERT_NE(foliage_progs[FP_BAKE], 0u);

    map_current = nullptr;
    ASSERT_TRUE(quiet_switch("tavrin"));
    const size_t tavrin_layers = layer_list.size();
    const int tavrin_textures = live_textures();
    const size_t tavrin_cached = gltf_tex_cache.size();
    snow_line = 880.0f;  // as the terrain's own start-up leaves it

    ASSERT_TRUE(quiet_switch("videz"));
    const MapDef* v = map_current;
    EXPECT_EQ(v->key, "videz");
    // The world was built under the loading screen, step by step, and the screen is gone.
    const std::vector<std::string> steps = {"Shaping the terrain", "Planting the trees", "Scattering flowers and cover",
                                            "Placing the rocks", "Building the camp"};
    EXPECT_EQ(loading_titles, steps);
    EXPECT_EQ(loading_state.backdrop, 0);
    // The terrain's reload ran: a pending shadow rebake and the new field's pyramid.
    EXPECT_EQ(terrain_shadow_gen, -1);
    EXPECT_EQ(terrain_frame.half, v->half);
    ASSERT_NO_FATAL_FAILURE(tvtest::expect_pyramid_bounds_field());
    EXPECT_EQ(snow_line, v->snow_line);

    // Trees and boulders are drawn far as impostors baked on the GPU; stones have none.
    ASSERT_EQ(tree_layers.size(), 10u);
    for (size_t k = 0; k < tree_layers.size(); ++k) {
        const Layer* l = tree_layers[k];
        ASSERT_NE(l->imp, nullptr) << k;
        EXPECT_NE(l->imp->albedo, 0) << k;
        EXPECT_EQ(l->imp->tiles, k < 6 ? 16 : 8) << k;
        EXPECT_EQ(l->n_lods, 4);
        EXPECT_TRUE(l->foliage);
    }
    ASSERT_EQ(boulder_layers.size(), 6u);
    for (const Layer* l : boulder_layers) {
        ASSERT_NE(l->imp, nullptr);
        EXPECT_EQ(l->imp->tiles, 8);
        EXPECT_FALSE(l->foliage);
    }
    ASSERT_EQ(stone_layers.size(), 4u);
    for (const Layer* l : stone_layers) EXPECT_EQ(l->imp, nullptr);
    for (const std::vector<Layer*>* ls : {&tree_layers, &boulder_layers, &stone_layers})
        for (const Layer* l : *ls) EXPECT_NE(std::find(layer_list.begin(), layer_list.end(), l), layer_list.end());

    // Back on the first map: the same layers and textures as before, none of the second map's kept.
    ASSERT_TRUE(quiet_switch("tavrin"));
    EXPECT_EQ(layer_list.size(), tavrin_layers);
    // Kit textures stay in the model loader's cache once a map's things have used them; all else goes.
    EXPECT_EQ(live_textures() - (int)(gltf_tex_cache.size() - tavrin_cached), tavrin_textures)
        << gltf_tex_cache.size() - tavrin_cached << " textures cached on the second map";
    EXPECT_EQ(snow_line, mapdef_find("tavrin")->snow_line);

    // The height fog follows the map into the programs' uniforms.
    {
        ASSERT_TRUE(quiet_switch("videz"));
        const char* vs = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
        const char* fs = "#version 410 core\nuniform float u_fog_base; uniform float u_fog_density; out vec4 c;\n"
                         "void main() { c = vec4(u_fog_base, u_fog_density, 0.0, 1.0); }\n";
        uint32_t p = gl_program_build(vs, nullptr, nullptr, nullptr, fs);
        ASSERT_NE(p, 0u);
        gpu_use_program(p);
        scene_uniforms_apply(p);
        using GetUniformfv = void (*)(unsigned, int, float*);
        GetUniformfv get = (GetUniformfv)SDL_GL_GetProcAddress("glGetUniformfv");
        float base = 0, density = 0;
        get(p, gpu_uniform_location(p, "u_fog_base"), &base);
        get(p, gpu_uniform_location(p, "u_fog_density"), &density);
        EXPECT_FLOAT_EQ(base, -879.5f);
        EXPECT_FLOAT_EQ(base, mapdef_find("videz")->fog_base);
        if (mapdef_find("videz")->fog_noon != 0.0f) {
            EXPECT_FLOAT_EQ(density, mapdef_find("videz")->fog_noon);
        }
        gpu_use_program(0);
        gpu_program_free(p);
        ASSERT_TRUE(quiet_switch("tavrin"));
        EXPECT_FLOAT_EQ(fog_base, mapdef_find("tavrin")->fog_base);
    }

    // Three more switches leave exactly the objects of the first visit: nothing of a map leaks.
    const LiveObjects on_tavrin = live_objects();
    ASSERT_TRUE(quiet_switch("videz"));
    const LiveObjects on_videz = live_objects();
    ASSERT_TRUE(quiet_switch("tavrin"));
    EXPECT_EQ(live_objects(), on_tavrin);
    ASSERT_TRUE(quiet_switch("videz"));
    EXPECT_EQ(live_objects(), on_videz);
    EXPECT_EQ(on_tavrin.shaders, 0);

    scatter_reset();
    terrain_release();
}
