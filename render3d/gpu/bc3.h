// BC3 (DXT5) blocks: a deterministic encoder of RGBA8 images into 4 x 4 blocks of 16 bytes, the
// block decoder, and the box-filtered mip chain the compressed atlases are made from. Pure CPU code,
// callable from any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes of a w x h image in blocks (partial blocks at the right and bottom edges count whole).
size_t bc3_size(int w, int h);
// Bytes of levels mip levels of a w x h image, each level halving down to 1.
size_t bc3_chain_size(int w, int h, int levels);
// One block from 16 texels (RGBA8, row by row). weight: 16 entries, or null for equal weights; a
// texel of weight 0 does not steer the colour endpoints (texels the alpha test discards).
void bc3_encode_block(const uint8_t* texels, const uint8_t* weight, uint8_t* block);
// The 16 RGBA8 texels a block decodes to (the colour always in its four-colour form).
void bc3_decode_block(const uint8_t* block, uint8_t* texels);
// A w x h RGBA8 image (tight rows) into bc3_size(w, h) bytes; edge blocks repeat the last row and
// column. mask: null, or w x h bytes that mark the texels that count for the colour (0: discarded). threads: worker threads (1 or more); the output does not depend on it.
void bc3_encode(const uint8_t* rgba, int w, int h, const uint8_t* mask, uint8_t* out, int threads);
// The next mip level of a w x h RGBA8 image: max(w/2,1) x max(h/2,1), each texel the rounded mean
// of its 2 x 2 source texels (clamped at an odd edge).
void rgba_half(const uint8_t* src, int w, int h, uint8_t* dst);
// The next mip level of ch bytes a texel (1 to 4) as the software devices filter 8-bit texels: each
// output texel's centre sampled linearly (edges clamped) with weights in 256ths, the two texels of
// each row rounded, then the two rows alike; halving sides is 128/256 each. Rows are shared among
// threads workers.
void texels_half_filtered(const uint8_t* src, int w, int h, int ch, uint8_t* dst, int threads);
// The same for sRGB texels (3 or 4 bytes, the fourth linear alpha): filtered in linear light, as
// floats, and encoded back rounded to the nearest code.
void texels_half_filtered_srgb(const uint8_t* src, int w, int h, int ch, uint8_t* dst, int threads);
