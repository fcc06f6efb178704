// Edits of impostor bake cache files for the cache tests of both backends, and a texture's texels
// read back under OpenGL.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render3d/gpu/gl.h"
#include "render3d/gpu/texture.h"
#include "render3d/models/impostor.h"

namespace tvtest {

inline std::string file_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void put_word(std::string* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) (*b)[at + (size_t)i] = (char)((v >> (8 * i)) & 255);
}

// The same file with the albedo's data (inflated) passed through edit and deflated again.
inline std::string with_albedo(const std::string& file, void (*edit)(std::vector<unsigned char>*)) {
    ImpostorCacheHeader c;
    if (!impostor_cache_header(file, &c)) return "";
    std::vector<unsigned char> a(c.raw[0]);
    uLongf got = c.raw[0];
    if (uncompress(a.data(), &got, reinterpret_cast<const Bytef*>(file.data()) + c.at[0], c.zlen[0]) != Z_OK) return "";
    edit(&a);
    uLongf len = compressBound(a.size());
    std::string z(len, '\0');
    if (compress2(reinterpret_cast<Bytef*>(z.data()), &len, a.data(), a.size(), 1) != Z_OK) return "";
    z.resize(len);
    std::string out = file.substr(0, c.at[0]);
    put_word(&out, 32, (uint32_t)len);
    return out + z + file.substr(c.at[1]);
}

// Level level (w x h) of a 2D texture as RGBA8, under OpenGL.
inline std::vector<unsigned char> texels(int id, int level, int w, int h) {
    std::vector<unsigned char> px((size_t)w * h * 4);
    gpu_bind_texture(1, (uint32_t)id);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

}  // namespace tvtest
