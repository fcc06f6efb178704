// Impostor atlases: a model baked from a ring of horizontal views into an albedo and a normal atlas,
// one tile per view, for far billboards and the texture of card layers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Model;

struct Impostor {
    int albedo;    // RGBA8 (BC3 for cached bakes where the backend samples it), alpha is coverage
    int normal;    // RGBA8 (likewise BC3)
    int tiles;     // number of views; the atlas is one row of that many tiles
    float radius;  // model radius x 1.02: the half width of every tile's projection
    float height;  // model height
};

// 1 when R3D_DUMP_ATLAS is honoured; dumps written so far.
extern int atlas_dump;
extern int atlas_dump_count;
// Set around bakes that use the flower bake program.
extern int impostor_bake_flower;

// View i of n looks from azimuth 2 pi i / n: eye (sin a x 4r, mid + 0.5r, -cos a x 4r) towards
// (0, mid, 0), orthographic over x -r..r, y -h/2..h/2 about mid, depth 0.1..9r.
void impostor_view_matrices(const Impostor* imp, float ymin, int view, float* view16, float* proj16);
Impostor* impostor_bake(Model* model, int views, int tile_w, int tile_h);
// The same atlases from the user's cache folder when a bake with this key was kept there, else
// baked and kept. The key (impostor_cache_key) names everything the bake reads; an empty key bakes.
// keep_rgba keeps the atlases RGBA8 where the backend samples BC3 (card layers show their exact texels).
Impostor* impostor_bake_cached(Model* model, int views, int tile_w, int tile_h, const std::string& key,
                               bool keep_rgba = false);
std::string impostor_cache_key(const std::string& model_dir, const std::string& node, int views, int tile_w,
                               int tile_h);
extern std::string impostor_cache_dir;  // empty: the user's cache folder
// The leading levels of a BC3 atlas chain (tiles h texels tall, levels in all) left out of its texture
// under a frame view_h pixels tall: those no impostor shorter than the frame samples.
int impostor_levels_unseen(int h, int levels, int view_h);
// Frees the buffer the cache reads inflate into, once a planting's reads are done.
void impostor_cache_scratch_free();
// One w x h texture kept under a key of its own, RGBA8 (format 2) or one float a texel (format 3, R32F):
// a new render texture (as tex_render_new makes it) holding the file's level 0, without mipmaps; 0
// when no valid file of that size and format is kept.
int impostor_cache_texture_load(const std::string& key, int w, int h, int format = 2);
// The floats of the one-float-a-texel (format 3) w x h texture kept under key, malloc'd (released
// with std::free); null when no valid file is kept. Reads whether or not a GPU is live and shares no
// buffer: safe on any thread.
float* impostor_cache_floats_read(const std::string& key, int w, int h);
// Keeps level 0 of the w x h texture tex (RGBA8 for format 2, R32F for 3) under key; nothing for an
// empty key.
void impostor_cache_texture_save(const std::string& key, int tex, int w, int h, int format = 2);
// One BC3 mip chain (all levels down to 1 x 1) kept under a key of its own (format 4): its size and
// blocks when a valid file is kept, false otherwise; and the keeping of one.
bool impostor_cache_chain_load(const std::string& key, int* w, int* h, std::vector<uint8_t>* chain);
void impostor_cache_chain_save(const std::string& key, int w, int h, const std::vector<uint8_t>& chain);
// Data of a format without a texture of its own (5: the sky's light, views prefiltered layers of
// w x h) kept under a key, stored: true with exactly the format's bytes when a valid file is kept.
bool impostor_cache_data_load(const std::string& key, int w, int h, int views, int format, std::vector<uint8_t>* data);
void impostor_cache_data_save(const std::string& key, int w, int h, int views, int format,
                              const std::vector<uint8_t>& data);
// The key of a single texture's bake: what names everything the bake reads apart from the renderer
// and the shader tree, which the key adds.
std::string impostor_cache_key_of(const std::string& what);
// The renderer's and the shader tree's part of impostor_cache_key_of, made on the thread that owns
// the context; impostor_cache_key_salted(impostor_cache_key_salt(), what) is that key, on any thread.
struct ImpostorKeySalt {
    std::string head, tail;
};
ImpostorKeySalt impostor_cache_key_salt();
std::string impostor_cache_key_salted(const ImpostorKeySalt& salt, const std::string& what);
// Removes all but the keep newest cache files (".bin") whose names begin with prefix (keys that vary
// from run to run, such as a sun direction, would otherwise fill the folder); in folder when one is
// given, else in the bake cache's own.
void impostor_cache_trim(const std::string& prefix, int keep, const std::string& folder = "");
// A cache file's header: atlas size, views, format (0 RGBA8 level 0, 1 BC3 mip chain, 2 one RGBA8
// texture's level 0 with no second atlas, 3 the same for an R32F texture, 4 one BC3 mip chain, 5 the
// sky's light), levels, and per atlas (albedo, normal) the bytes of its
// data, of its zlib stream and where that stream starts.
struct ImpostorCacheHeader {
    uint32_t w, h, views, format, levels;
    uint32_t raw[2], zlen[2];
    size_t at[2];
};
// The header of a cache file's bytes when the magic is ours and every size agrees with the format and
// with the file's length; false otherwise.
bool impostor_cache_header(const std::string& bytes, ImpostorCacheHeader* out);

// An off-screen framebuffer for a bake: textures[0..n-1] on colour attachments 0..n-1 over a 24-bit
// depth renderbuffer, cleared to 0, viewport over w x h, depth test (less) on, culling and blending
// off. impostor_target_close binds the default framebuffer and frees both.
struct BakeTarget {
    int fb;
    int rb;
};
BakeTarget impostor_target_open(const int* textures, int n, int w, int h);
void impostor_target_close(BakeTarget t);
