// Textures of the GPU layer: ids, 2D and 2D-array images, uploads, sampling parameters, mipmaps,
// read-back, texture units and sampler binds, with one shadow row per texture id that describes the
// texture to the Vulkan backend and the GL checker. Also the textures made from images: pixels with
// the image descriptor, PNG files, solid colours, render textures, the HDR sky and PPM files.
// Main thread only. GL enums are passed as their numeric values under both backends.
#pragma once
#include <cstdint>
#include <vector>

// ---- Shadow rows and binding state ----

// Fields of a texture's shadow row, in order.
enum : int {
    TEXS_KIND,     // 0 no image yet, 1 2D, 2 2D array
    TEXS_W,
    TEXS_H,
    TEXS_LAYERS,   // 1 for a 2D texture
    TEXS_IFMT,     // internal format
    TEXS_MIN,      // minification filter, 0 never set
    TEXS_MAG,      // magnification filter, 0 never set
    TEXS_WRAP_S,   // 0 never set
    TEXS_WRAP_T,   // 0 never set
    TEXS_COMPARE,  // depth compare function while comparison is on, else 0
    TEXS_MIPS,     // 1 once mipmaps were made
    TEXS_ANISO,    // maximum anisotropy as the bits of a float, 0 never set
    TEXS_FIELDS
};

// Rows of TEXS_FIELDS ints indexed by texture id (row 0 unused); empty until an id is touched.
extern std::vector<int32_t> gpu_tex_shadow;

struct GpuTexUnits {
    int bound_2d;           // the 2D texture that uploads, parameters, mipmaps and read-back apply to
    int bound_array;        // the same for kind 2
    int active;             // active texture unit
    std::vector<int> unit;  // 32 entries once a 2D texture was bound: -1 never bound, 0 freed, else the id
};
extern GpuTexUnits gpu_tex_units;

// Vulkan only: 16-bit pixel data are byte-swapped on upload while this is 1.

// ---- Operations ----

// GL_TEXTURE_2D_ARRAY for kind 2, else GL_TEXTURE_2D.
int gpu_tex_target(int kind);
// Index of the id's first field in gpu_tex_shadow, growing the table; -1 for an id below 1.
int gpu_tex_slot(int id);
int gpu_tex_bound(int kind);
int gpu_tex_new();
bool gpu_tex_valid(int id);
void gpu_active_unit(int unit);
void gpu_bind_texture(int kind, uint32_t id);
void gpu_pixel_store(int pname, int value);
// Level 0 of the bound 2D texture; data may be null (storage only). Under Vulkan an image given data
// has room for mip levels (made on the CPU for 8-bit formats) unless mips is false.
void gpu_tex_upload(int ifmt, int w, int h, int format, int type, const void* data, bool mips = true);
void gpu_tex_upload_array(int ifmt, int w, int h, int layers, int format, int type, const void* data);
// Level 0 of the bound texture of the kind (every layer of an array) from data, its storage kept as
// made: no level is added, where an upload with data gives a Vulkan image its mip chain.
void gpu_tex_fill(int kind, int format, int type, const void* data);
void gpu_tex_param(int kind, int pname, int value);
// value is 16.16 fixed point.
void gpu_tex_paramf(int kind, int pname, int32_t value);
void gpu_tex_border_color(int kind, const float* rgba);
void gpu_tex_mipmaps(int kind);
// Level 0 of the bound texture of the kind (every layer of an array, one after another) into dst,
// converted to format and type.
void gpu_tex_read(int kind, int format, int type, void* dst);
void gpu_tex_free(int id);
// Whether the backend samples BC3 (DXT5) blocks: GL_EXT_texture_compression_s3tc under OpenGL, the
// device's BC feature under Vulkan. Looked up once per backend; 0 while gpu_tex_bc3_off is set.
bool gpu_tex_bc3_ok();
extern int gpu_tex_bc3_off;
// The bound 2D texture as BC3 blocks of a w x h image and levels mip levels: chain holds the levels'
// blocks one after another (bc3_chain_size bytes). Not renderable, and under Vulkan not read back.
void gpu_tex_upload_bc3(int w, int h, int levels, const uint8_t* chain);
// The bound 2D texture as RGB9E5 texels of a w x h image and levels mip levels, chain holding the levels
// one after another (hdr_read_rgb9e5). Sampled only: not renderable, and under Vulkan not read back.
void gpu_tex_upload_rgb9e5(int w, int h, int levels, const uint32_t* chain);
// Makes texture id the one that sampler name of program reads at the next draw. Under OpenGL bind
// after gpu_use_program(program): the sampler uniform is set on the program in use.
void gpu_tex_bind(uint32_t program, const char* name, int unit, int kind, int id);

// ---- Textures from images ----

// Maximum anisotropy of mipmapped textures, 16.16: one of 1, 2, 4, 8 or 16; 16 at start.
extern int32_t tex_aniso_level;

// A new texture of the pixels the image descriptor describes (8 or 16 bits, 1 to 4 channels, rows from
// the top). srgb picks an sRGB format for 8-bit RGB and RGBA; mipmaps asks for a mip chain with
// trilinear, anisotropic sampling. The texture is left bound as the bound 2D texture.
int tex_from_pixels(const void* pixels, bool srgb, bool mipmaps);
// OpenGL (0 elsewhere): a w x h RGBA8 texture of level 0 px and its mip chain, clamped to the edge,
// trilinear, as a baked atlas is after its mipmaps. A power-of-two chain is made on the CPU as
// tex_from_pixels makes it, any other by the driver. Left bound.
int tex_atlas_rgba8(int w, int h, const uint8_t* px);
// PNG file to a mipmapped texture; 0 when the read fails.
int tex_from_png(const char* path, bool srgb);
// The same with the dark background filled from its neighbours for passes rings first.
int tex_from_png_masked(const char* path, bool srgb, int passes);
// A PNG file for an image drawn facing the screen: linear, mipmapped and clamped at its edges, without
// anisotropic filtering (there it only costs time, a great deal on llvmpipe); 0 when the read fails.
int tex_from_png_flat(const char* path);
// A 2 x 2 texture of one colour, without mipmaps.
int tex_solid(int r, int g, int b, int a);
// An empty texture to render into: clamped to the edge, filter for both directions.
int tex_render_new(int w, int h, int ifmt, int format, int type, int filter);
// The player's anisotropy setting applied to every mipmapped texture that has an anisotropy.
// Anisotropy 1 on a mipmapped texture (bound or not), left out of tex_anisotropy_set from then on.
void tex_anisotropy_exempt(int id);
void tex_anisotropy_set(int n);
// A Radiance HDR sky image as a shared-exponent (RGB9E5) texture with its box-filtered mip chain, wrapped
// in longitude and clamped at the poles; 0 when the read fails.
int tex_from_hdr(const char* path);

// ---- PPM files and texture dumps ----

// While true, tex_write_ppm writes each pixel's alpha as grey.
extern bool ppm_alpha_as_grey;
// The w x h texture as a raw PPM, rows in read-back order (a rendered texture shows upside down).
void tex_write_ppm(int tex, int w, int h, const char* path);
// A raw PPM file, box-downscaled by factor when 2 or more, as an sRGB texture without mipmaps; 0 when
// the file is unreadable or not acceptable.
int ppm_read(const char* path, int factor);
// Two log lines naming the brightest pixel of a w x h float texture.
void tex_debug_dump(int tex, int w, int h, const char* label);
