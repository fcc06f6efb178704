// Programs and uniforms.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render3d/gpu/drawstats.h"
#include "render3d/gpu/gpu.h"
#include "render3d/vk/gvk.h"

uint32_t gpu_program_cur = 0;

static std::vector<uint32_t> program_ids;
static std::vector<std::string> program_texts;
static char* info_log = nullptr;  // 8192 bytes, made on first use
static uint32_t* value_scratch = nullptr;

// The info log without its trailing line ends, so that it prints as the line after the heading.
static void log_trim(char* log, GLsizei len) {
    if (len < 0 || len > 8191) len = 0;
    log[len] = 0;
    while (len > 0 && (log[len - 1] == '\n' || log[len - 1] == '\r')) log[--len] = 0;
}

static char* log_buffer() {
    if (!info_log) info_log = new char[8192];
    return info_log;
}

uint32_t* gpu_scratch() {
    if (!value_scratch) value_scratch = new uint32_t[4]();
    return value_scratch;
}

void gpu_program_names_add(uint32_t id, const char* vs_name, const char* fs_name, const char* defines) {
    if (program_ids.capacity() == 0) {
        program_ids.reserve(8);
        program_texts.reserve(8);
    }
    std::string text = std::string(vs_name ? vs_name : "") + "|" + (fs_name ? fs_name : "") + "|";
    for (const char* p = defines ? defines : ""; *p; p++) text += *p == '\n' ? ';' : *p;
    program_ids.push_back(id);
    program_texts.push_back(text);
}

const char* gpu_program_name(uint32_t id) {
    for (size_t i = 0; i < program_ids.size(); i++)
        if (program_ids[i] == id) return program_texts[i].c_str();
    return "";
}

uint32_t gl_shader_compile(GLenum stage_type, const char* text) {
    GLuint s = glCreateShader(stage_type);
    const GLchar* texts[1] = {text};
    glShaderSource(s, 1, texts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    char* log = log_buffer();
    GLsizei len = 0;
    log[0] = 0;
    glGetShaderInfoLog(s, 8191, &len, log);
    log_trim(log, len);
    printf("shader compile failed:\n%s\n", log);
    glDeleteShader(s);
    return 0;
}

uint32_t gl_program_build(const char* vs, const char* tcs, const char* tes, const char* gs, const char* fs) {
    GLuint program = glCreateProgram();
    bool ok = true;
    const char* stages[5] = {vs, tcs, tes, gs, fs};
    const GLenum types[5] = {GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                             GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER};
    // The stage objects are only needed until the link: every one made here is deleted before return.
    GLuint made[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 5; i++) {
        if (!stages[i]) continue;
        made[i] = gl_shader_compile(types[i], stages[i]);
        if (made[i]) glAttachShader(program, made[i]);
        else ok = false;
    }
    GLint linked = 0;
    if (ok) {
        glLinkProgram(program);
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char* log = log_buffer();
            GLsizei len = 0;
            log[0] = 0;
            glGetProgramInfoLog(program, 8191, &len, log);
            log_trim(log, len);
            printf("program link failed:\n%s\n", log);
        }
    }
    for (GLuint s : made) {
        if (!s) continue;
        glDetachShader(program, s);
        glDeleteShader(s);
    }
    if (linked) return program;
    glDeleteProgram(program);
    return 0;
}

uint32_t gpu_program_new(const char* vs_text, const char* fs_text, const char* vs_name, const char* fs_name,
                         const char* defines) {
    if (gpu_is_vulkan()) return gvk_program_new(vs_name, fs_name, defines);
    uint32_t id = gl_program_build(vs_text, nullptr, nullptr, nullptr, fs_text);
    if (!id) return 0;
    gpu_program_names_add(id, vs_name, fs_name, defines);
    return id;
}

void gpu_use_program(uint32_t id) {
    drawstats_program_change(gpu_program_cur, id);
    if (gpu_is_vulkan()) {
        gpu_program_cur = id;
        return;
    }
    glUseProgram(id);
    gpu_program_cur = id;
    gpu_check("use program");
}

void gpu_program_free(uint32_t id) {
    if (gpu_is_vulkan() || id == 0) return;
    glDeleteProgram(id);
    if (gpu_program_cur == id) gpu_program_cur = 0;
    for (size_t i = 0; i < program_ids.size(); i++) {
        if (program_ids[i] != id) continue;
        program_ids[i] = 0;
        program_texts[i].clear();
    }
    gpu_check("program free");
}

int gpu_uniform_location(uint32_t program, const char* name) {
    if (gpu_is_vulkan()) return gvk_uniform_location(program, name);
    return glGetUniformLocation(program, name);
}

// Scalar setters pass their values through the one scratch block.
static const float* scratch_floats(float a, float b, float c, float d) {
    float* f = reinterpret_cast<float*>(gpu_scratch());
    f[0] = a;
    f[1] = b;
    f[2] = c;
    f[3] = d;
    return f;
}

void gpu_uniform1f(int loc, float x) {
    const float* p = scratch_floats(x, 0, 0, 0);
    if (gpu_is_vulkan()) gvk_uniform_write(loc, p, 4, 1);
    else glUniform1fv(loc, 1, p);
}

void gpu_uniform2f(int loc, float x, float y) {
    const float* p = scratch_floats(x, y, 0, 0);
    if (gpu_is_vulkan()) gvk_uniform_write(loc, p, 8, 1);
    else glUniform2fv(loc, 1, p);
}

void gpu_uniform3f(int loc, float x, float y, float z) {
    const float* p = scratch_floats(x, y, z, 0);
    if (gpu_is_vulkan()) gvk_uniform_write(loc, p, 12, 1);
    else glUniform3fv(loc, 1, p);
}

void gpu_uniform4f(int loc, float x, float y, float z, float w) {
    const float* p = scratch_floats(x, y, z, w);
    if (gpu_is_vulkan()) gvk_uniform_write(loc, p, 16, 1);
    else glUniform4fv(loc, 1, p);
}

void gpu_uniform3fv(int loc, const float* p) {
    if (gpu_is_vulkan()) gvk_uniform_write(loc, p, 12, 1);
    else glUniform3fv(loc, 1, p);
}

void gpu_uniform1fv(int loc, int n, const float* p) {
    if (gpu_is_vulkan()) gvk_uniform_write(loc, p, 4, n);
    else glUniform1fv(loc, n, p);
}

void gpu_uniform4fv(int loc, int n, const float* p) {
    if (gpu_is_vulkan()) gvk_uniform_write(loc, p, 16, n);
    else glUniform4fv(loc, n, p);
}

void gpu_uniform_mat4(int loc, const float* p) {
    if (gpu_is_vulkan()) gvk_uniform_write(loc, p, 64, 1);
    else glUniformMatrix4fv(loc, 1, GL_FALSE, p);
}

void gpu_uniform_mat4v(int loc, int n, const float* p) {
    if (gpu_is_vulkan()) gvk_uniform_write(loc, p, 64, n);
    else glUniformMatrix4fv(loc, n, GL_FALSE, p);
}

void gpu_uniform1i(int loc, int v) {
    if (gpu_is_vulkan()) {
        int32_t* s = reinterpret_cast<int32_t*>(gpu_scratch());
        s[0] = v;
        gvk_uniform_write(loc, s, 4, 1);
        return;
    }
    glUniform1i(loc, v);
}
