// The integer quotient that places grass blades in their cells, as the driver's vertex stage computes
// it: every case of a table against the CPU's integer division.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "support/gl_window.h"

namespace {

struct DivCase {
    int a, b;
};

// Exact multiples (where a float estimate lands just below the quotient), one short of them, the
// largest blade numbers a tile holds, and the cells of the coarse rings.
const DivCase kCases[] = {
    {0, 1},         {0, 21157},     {1, 1},         {65535, 1},     {65535, 3},     {65535, 5},
    {65535, 7},     {65535, 21157}, {65534, 21157}, {63471, 21157}, {63470, 21157}, {42314, 21157},
    {21157, 21157}, {21156, 21157}, {65535, 5290},  {63480, 5290},  {63479, 5290},  {65535, 255},
    {65280, 255},   {65279, 255},   {255, 16},      {256, 16},      {240, 16},      {239, 16},
    {15, 4},        {16, 4},        {12, 4},        {11, 4},        {65535, 4096},  {61440, 4096},
    {61439, 4096},  {59049, 243},   {59048, 243},   {65535, 65535}, {65534, 65535}, {49152, 3},
    {49151, 3},     {48000, 1000},  {47999, 1000},  {65535, 97},    {65475, 97},    {65474, 97},
    {9999, 101},    {10100, 101},   {10099, 101},   {1048575, 1},   {1048575, 3},   {1048575, 1023},
    {1047552, 1023}, {1047551, 1023}, {999999, 21157}, {994379, 21157}, {994378, 21157}, {7, 11},
};
const int kN = (int)(sizeof(kCases) / sizeof(kCases[0]));
const int W = 64, H = 8;

const char* kVs =
    "void main() {\n"
    "    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);\n"
    "    gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n";
// Red when the quotient is right, green when the remainder lies in 0 .. b - 1.
const char* kFs =
    "uniform ivec3 u_case[64];\n"
    "uniform int u_n;\n"
    "out vec4 frag;\n"
    "void main() {\n"
    "    int i = int(gl_FragCoord.x);\n"
    "    if (i >= u_n) { frag = vec4(0.0, 0.0, 1.0, 1.0); return; }\n"
    "    ivec3 c = u_case[i];\n"
    "    int q = wind_idiv(c.x, c.y);\n"
    "    int r = c.x - q * c.y;\n"
    "    frag = vec4(q == c.z ? 1.0 : 0.0, r >= 0 && r < c.y ? 1.0 : 0.0, 0.0, 1.0);\n"
    "}\n";

TEST(WindGl, BladeCellQuotientIsExactOverTheTable) {
    ASSERT_LE(kN, W);
    ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("wind", W, H));
    const std::string wind = shader_load("wind.glsl");
    ASSERT_NE(wind.find("wind_idiv"), std::string::npos);
    const std::string head = "#version 410 core\n" + wind;
    const std::string vs = head + kVs, fs = head + kFs;
    const uint32_t prog = gpu_program_new(vs.c_str(), fs.c_str(), "wind_test.vert", "wind_test.frag", "");
    ASSERT_NE(prog, 0u);
    gpu_use_program(prog);
    std::vector<int> cases;
    for (const DivCase& c : kCases) {
        cases.push_back(c.a);
        cases.push_back(c.b);
        cases.push_back(c.a / c.b);
    }
    using Fn = void (*)(GLint, GLsizei, const GLint*);
    Fn set3 = reinterpret_cast<Fn>(gl_fn[GLF_glUniform3iv]);
    set3(gpu_uniform_location(prog, "u_case"), kN, cases.data());
    gpu_uniform1i(gpu_uniform_location(prog, "u_n"), kN);
    gpu_fb_bind(gpu_default_fb());
    gpu_viewport(0, 0, W, H);
    gpu_depth_test(0);
    Mesh* tri = mesh_fullscreen_new();
    gpu_draw(tri);
    std::vector<uint8_t> px((size_t)W * H * 3);
    gpu_read_pixels(W, H, px.data());
    for (int i = 0; i < kN; i++) {
        const uint8_t* p = &px[(size_t)i * 3];
        EXPECT_EQ(p[0], 255) << kCases[i].a << " / " << kCases[i].b << ": wrong quotient";
        EXPECT_EQ(p[1], 255) << kCases[i].a << " / " << kCases[i].b << ": remainder out of range";
    }
    tvtest::gl_close();
}

}  // namespace
