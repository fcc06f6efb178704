// The ground materials of the terrain: 15 textures under the renderer's asset root.
#pragma once
#include <cstdint>
#include <string>

constexpr int GROUND_TEX_N = 15;

struct GroundTexFile {
    const char* file;
    bool srgb;
    bool sampled;  // bound by the terrain programs; the others are loaded all the same
};
extern const GroundTexFile ground_tex_files[GROUND_TEX_N];
// Texture ids by slot; 0 where the file could not be read.
extern uint32_t ground_tex[GROUND_TEX_N];

// Loads every slot from <asset root>/textures/<file>, mipmapped with repeat wrapping; R3D_TEXDBG
// prints "ter_tex[k] = id" for each slot. Where the backend samples BC3, the slots nothing samples
// are kept as BC3 chains (a quarter of the memory: no picture depends on them).
// A BC3 slot's chain comes from the bake cache under ground_chain_key(path) once a load made it.
void ground_materials_load();
void ground_materials_free();
// The cache key of the BC3 chain of the image file at path: its bytes and the encoder's output on a
// fixed image; empty when the file cannot be read.
std::string ground_chain_key(const std::string& path);
