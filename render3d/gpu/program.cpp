// Programs and uniforms.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>

#include "render3d/gpu/drawstats.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/prof.h"
#include "render3d/vk/gvk.h"

// The id last passed to gpu_use_program on either backend, or 0 once that program is freed under
// OpenGL. It is separate from gpu_bind_cache, which tracks what the OpenGL context has bound.
uint32_t gpu_program_cur = 0;

// Parallel to program_texts: entry i of both lists describes one program. Freed entries stay in
// place with id 0 and an empty text.
static std::vector<uint32_t> program_ids;
static std::vector<std::string> program_texts;
static char* info_log = nullptr;  // 8192 bytes, made on first use
// Four 32-bit words shared by the scalar uniform setters, so their values last only until the next
// setter runs.
static uint32_t* value_scratch = nullptr;

// Compute entry points (OpenGL 4.3, beyond the 4.1 table), looked up when a pass asks for them.
using GlDispatchCompute = void (*)(GLuint, GLuint, GLuint);
using GlMemoryBarrier = void (*)(GLbitfield);
// Null until gl_compute_ready has looked it up, as are the two pointers below; the wrappers call
// them without a check.
static GlDispatchCompute compute_dispatch_fn = nullptr;
static GlMemoryBarrier compute_barrier_fn = nullptr;
using GlBindImageTexture = void (*)(GLuint, GLuint, GLint, GLboolean, GLint, GLenum, GLenum);
static GlBindImageTexture image_bind_fn = nullptr;

// Uniform locations by program and name, so that a draw asks the driver only once per name.
struct UniformSlot {
    uint32_t program;  // 0 = empty
    // The full hash is kept, so that growing the table need not read the name again and most
    // mismatches are settled before the string comparison.
    uint32_t hash;
    // Whatever the driver answered, including OpenGL's -1 for a name that is not an active
    // uniform, so missing names are not asked for again either.
    int loc;
    std::string name;
};
static std::vector<UniformSlot> uniform_slots;  // open addressing, power-of-two size
// Occupied slots. Lookup keeps them to at most half of the table, so a probe always meets an empty
// slot and ends.
static size_t uniform_used = 0;

// FNV-1a over the name, with the program id mixed into the start value so that the same name in
// two programs normally lands in different slots.
static uint32_t uniform_hash(uint32_t program, const char* name) {
    uint32_t h = 2166136261u ^ program;
    for (const char* p = name; *p; p++) h = (h ^ (uint8_t)*p) * 16777619u;
    return h;
}

// Makes 1024 slots at first, then doubles. Entries must be placed anew because the mask changes:
// hash 1500 starts at slot 476 with 1024 slots, but at 1500 with 2048.
static void uniform_slots_grow() {
    std::vector<UniformSlot> old;
    old.swap(uniform_slots);
    uniform_slots.resize(old.empty() ? 1024 : old.size() * 2);
    uniform_used = 0;
    const size_t mask = uniform_slots.size() - 1;
    for (UniformSlot& s : old) {
        if (!s.program) continue;
        size_t i = s.hash & mask;
        while (uniform_slots[i].program) i = (i + 1) & mask;
        uniform_slots[i] = std::move(s);
        uniform_used++;
    }
}

// Forgets every location of a program id: a new program may reuse the id of a freed one, and a new
// context starts its ids again.
static void uniform_slots_forget(uint32_t program) {
    bool any = false;
    for (const UniformSlot& s : uniform_slots) any = any || s.program == program;
    if (!any) return;
    // The table is rebuilt at the same size instead of emptying single slots: a hole in a probe
    // chain would end the search before entries stored behind it.
    std::vector<UniformSlot> old;
    old.swap(uniform_slots);
    uniform_slots.resize(old.size());
    uniform_used = 0;
    const size_t mask = uniform_slots.size() - 1;
    for (UniformSlot& s : old) {
        if (!s.program || s.program == program) continue;
        size_t i = s.hash & mask;
        while (uniform_slots[i].program) i = (i + 1) & mask;
        uniform_slots[i] = std::move(s);
        uniform_used++;
    }
}

// The info log without its trailing line ends, so that it prints as the line after the heading.
static void log_trim(char* log, GLsizei len) {
    // The buffer holds 8192 bytes, so 8191 is the last index where the terminator fits; a length
    // outside the range counts as an empty log.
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

// Stores a one-line label for the program: names "a" and "b" with defines "X 1\nY 2" give "a|b|X
// 1;Y 2". Null arguments count as empty strings.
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

// Gives an empty string for an unknown id. The pointer goes into program_texts, so use it before
// another program is added or this one is freed.
const char* gpu_program_name(uint32_t id) {
    for (size_t i = 0; i < program_ids.size(); i++)
        if (program_ids[i] == id) return program_texts[i].c_str();
    return "";
}

// Returns a shader object that the caller must delete, or 0 after printing the driver's log.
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
    // Keeps the printed text empty if the driver writes no log.
    log[0] = 0;
    glGetShaderInfoLog(s, 8191, &len, log);
    log_trim(log, len);
    printf("shader compile failed:\n%s\n", log);
    glDeleteShader(s);
    return 0;
}

// Compiles and links the n stages given (a null text skips its stage).
static uint32_t stages_link(const char* const* stages, const GLenum* types, int n) {
    GLuint program = glCreateProgram();
    // A failed stage clears this but the loop goes on, so the log of each broken stage is printed
    // before linking is skipped.
    bool ok = true;
    // The stage objects are only needed until the link: every one made here is deleted before return.
    GLuint made[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < n; i++) {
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
        if (linked) uniform_slots_forget(program);
    }
    // Counts failed builds too, since they also cost the frame time.
    prof_program_made();
    for (GLuint s : made) {
        if (!s) continue;
        // OpenGL keeps a deleted shader alive while it is attached, so it is detached first to be
        // released now and not with the program.
        glDetachShader(program, s);
        glDeleteShader(s);
    }
    if (linked) return program;
    glDeleteProgram(program);
    return 0;
}

// Builds a program from up to five stages; pass null for those not used, such as the tessellation
// and geometry texts of a plain vertex and fragment pair. Returns 0 on failure.
uint32_t gl_program_build(const char* vs, const char* tcs, const char* tes, const char* gs, const char* fs) {
    const char* stages[5] = {vs, tcs, tes, gs, fs};
    const GLenum types[5] = {GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                             GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER};
    return stages_link(stages, types, 5);
}

uint32_t gl_compute_build(const char* cs) {
    const GLenum type = 0x91B9;  // GL_COMPUTE_SHADER
    return stages_link(&cs, &type, 1);
}

// Must have returned true before the dispatch, barrier, storage and image functions below are
// used, as it fills the pointers they call. The backend is tested first because the version
// queries need an OpenGL context.
bool gl_compute_ready() {
    if (!gpu_is_gl()) return false;
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Version 4.1 becomes 41 and is refused, 4.3 becomes 43 and passes. gl_storage_bind also needs
    // the glBindBufferBase table entry.
    if (major * 10 + minor < 43 || !gl_fn[GLF_glBindBufferBase]) return false;
    compute_dispatch_fn = reinterpret_cast<GlDispatchCompute>(SDL_GL_GetProcAddress("glDispatchCompute"));
    compute_barrier_fn = reinterpret_cast<GlMemoryBarrier>(SDL_GL_GetProcAddress("glMemoryBarrier"));
    image_bind_fn = reinterpret_cast<GlBindImageTexture>(SDL_GL_GetProcAddress("glBindImageTexture"));
    return compute_dispatch_fn && compute_barrier_fn && image_bind_fn;
}

void gl_compute_dispatch(uint32_t x, uint32_t y, uint32_t z) { compute_dispatch_fn(x, y, z); }

void gl_compute_barrier(uint32_t bits) { compute_barrier_fn(bits); }

void gl_storage_bind(uint32_t binding, uint32_t buffer) {
    constexpr GLenum kStorage = 0x90D2;  // GL_SHADER_STORAGE_BUFFER
    reinterpret_cast<void (*)(GLenum, GLuint, GLuint)>(gl_fn[GLF_glBindBufferBase])(kStorage, binding, buffer);
}

void gl_image_bind(uint32_t unit, uint32_t texture, int format) {
    constexpr GLenum kWriteOnly = 0x88B9;  // GL_WRITE_ONLY
    // Binds mip level 0 as a single, non-layered image that shaders may only write.
    image_bind_fn(unit, texture, 0, GL_FALSE, 0, kWriteOnly, (GLenum)format);
}

// Vulkan finds its program by names and defines and ignores the texts. OpenGL compiles the texts
// as given, so defines must already be in them; names and defines only form the label there.
uint32_t gpu_program_new(const char* vs_text, const char* fs_text, const char* vs_name, const char* fs_name,
                         const char* defines) {
    if (gpu_is_vulkan()) {
        uint32_t vk = gvk_program_new(vs_name, fs_name, defines);
        // Under OpenGL stages_link does this; Vulkan ids do not pass through it.
        if (vk) uniform_slots_forget(vk);
        return vk;
    }
    uint32_t id = gl_program_build(vs_text, nullptr, nullptr, nullptr, fs_text);
    if (!id) return 0;
    gpu_program_names_add(id, vs_name, fs_name, defines);
    return id;
}

// Makes id current for both the statistics and the backend. Under OpenGL the driver call is
// skipped when the cache is known to hold this id, but gpu_program_cur is updated regardless.
void gpu_use_program(uint32_t id) {
    drawstats_program_change(gpu_program_cur, id);
    if (gpu_is_vulkan()) {
        gpu_program_cur = id;
        return;
    }
    gpu_program_cur = id;
    if (gpu_bind_known() && gpu_bind_cache.program == id) return;
    glUseProgram(id);
    gpu_bind_cache.program = id;
    gpu_check("use program");
}

// Does nothing for id 0 or under Vulkan. The bind cache gets UINT32_MAX and not 0, because 0 would
// match a later gpu_use_program(0) and wrongly skip its call.
void gpu_program_free(uint32_t id) {
    if (gpu_is_vulkan() || id == 0) return;
    glDeleteProgram(id);
    // A new program may be given the freed name.
    if (gpu_bind_cache.program == id) gpu_bind_cache.program = UINT32_MAX;
    uniform_slots_forget(id);
    if (gpu_program_cur == id) gpu_program_cur = 0;
    for (size_t i = 0; i < program_ids.size(); i++) {
        if (program_ids[i] != id) continue;
        // Clearing the id keeps gpu_program_name from finding this old label when the driver hands
        // the same id out again.
        program_ids[i] = 0;
        program_texts[i].clear();
    }
    gpu_check("program free");
}

static int uniform_location_driver(uint32_t program, const char* name) {
    if (gpu_is_vulkan()) return gvk_uniform_location(program, name);
    return glGetUniformLocation(program, name);
}

// Answers from the table when it can, otherwise asks the driver and stores the answer. The name is
// copied, so the caller's text may be temporary.
int gpu_uniform_location(uint32_t program, const char* name) {
    // Program 0 marks an empty slot, so it cannot be stored and goes straight to the driver.
    if (program == 0 || !name) return uniform_location_driver(program, name);
    if (uniform_slots.empty()) uniform_slots_grow();
    const uint32_t h = uniform_hash(program, name);
    size_t mask = uniform_slots.size() - 1;
    size_t i = h & mask;
    while (uniform_slots[i].program) {
        const UniformSlot& s = uniform_slots[i];
        if (s.program == program && s.hash == h && s.name == name) return s.loc;
        i = (i + 1) & mask;
    }
    const int loc = uniform_location_driver(program, name);
    // With 1024 slots the 513th entry triggers growth, as 513 * 2 = 1026. The slot found above is
    // then stale and is searched for again.
    if ((uniform_used + 1) * 2 > uniform_slots.size()) {
        uniform_slots_grow();
        mask = uniform_slots.size() - 1;
        i = h & mask;
        while (uniform_slots[i].program) i = (i + 1) & mask;
    }
    uniform_slots[i] = UniformSlot{program, h, loc, name};
    uniform_used++;
    return loc;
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

// In this and the setters below, the Vulkan write takes the size of one element in bytes and then
// the element count: 4 and 1 for a single float.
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

// Here p must hold 4 * n floats, 16 bytes per element.
void gpu_uniform4fv(int loc, int n, const float* p) {
    if (gpu_is_vulkan()) gvk_uniform_write(loc, p, 16, n);
    else glUniform4fv(loc, n, p);
}

// GL_FALSE means no transposition: the 16 floats are read column by column.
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
        // The integer's own bits go into the scratch block, not a float conversion, because the
        // Vulkan write is given raw bytes.
        int32_t* s = reinterpret_cast<int32_t*>(gpu_scratch());
        s[0] = v;
        gvk_uniform_write(loc, s, 4, 1);
        return;
    }
    glUniform1i(loc, v);
}
