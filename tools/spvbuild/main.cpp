// spvbuild: compiles every program variant of the renderer's variant list into SPIR-V and writes
// the manifest the Vulkan backend reads.
//
//   spvbuild <renderer root> <variant list> <output folder>
//
// Each variant is assembled by the same shader_source_build the OpenGL path uses, then given what
// Vulkan needs: "#version 450", varyings at equal locations in both stages by name, samplers at one
// binding per name in both stages (2 upward), loose uniforms in the default blocks (vertex set 0
// binding 0, fragment binding 1), and OpenGL's clip depth mapped onto Vulkan's at the end of the
// vertex stage. Compute shaders (<name>.comp) compile as they are; a vertex source listed with no
// fragment shader is built with its defines as a compute shader (see source_compute).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "render3d/gpu/shader.h"

namespace {

// What reflect() extracts from one stage's glslangValidator listing. A block_size of -1 means the
// listing had no uniform block of the requested name, and manifest_stage then writes no B line.
struct Reflect {
    struct Member {
        std::string name, type;
        // offset is in bytes from the start of the block, and count is the number of array
        // elements, 1 for a plain member.
        int offset, count, block;  // block: the index of the block it belongs to
    };
    int block_size = -1;
    std::vector<Member> members;
    std::vector<std::string> samplers;
    std::vector<std::string> inputs;  // active vertex inputs
};

// Accepts letters, digits, underscore, dot and hyphen only. Names are joined into paths and into
// space-separated manifest lines, so a slash or a space must not get through; an empty name is
// refused too.
bool safe_name(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(isalnum((unsigned char)c) || c == '_' || c == '.' || c == '-')) return false;
    return true;
}

// Runs a program directly, without a shell, and returns its stdout and stderr merged in the order
// written. *status gets the exit code, or -1 when the pipe can't be made or the child didn't exit
// normally.
std::string run(const std::vector<std::string>& argv, int* status) {
    int fds[2];
    if (pipe(fds) != 0) {
        *status = -1;
        return "";
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        // The pointers borrow the strings in argv, which outlive the exec. execvp needs the list
        // to end with a null pointer.
        std::vector<char*> a;
        for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        execvp(a[0], a.data());
        // Reached only when execvp fails, for example because the tool is not installed. _exit
        // leaves the stdio buffers copied from the parent unflushed, so pending output is not
        // printed twice.
        _exit(127);
    }
    // The parent must drop its own write end; while any copy stays open, read() never reports end
    // of file and the loop below would hang.
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
    close(fds[0]);
    int st = 0;
    // Waiting comes after the pipe is drained, because a child that fills the pipe blocks until
    // someone reads it and would never exit.
    waitpid(pid, &st, 0);
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

// Locations taken by one element of a varying: a matrix uses one per column, anything else counts
// as one. A mat3 array of 2 therefore takes 6.
int type_slots(const std::string& type) {
    if (type == "mat4") return 4;
    if (type == "mat3") return 3;
    if (type == "mat2") return 2;
    return 1;
}

// Maps the OpenGL type enums printed in hex by the reflection listing to GLSL names for the
// manifest. A code not listed here comes out as "float".
std::string gl_type_name(unsigned code) {
    switch (code) {
        case 0x1406: return "float";
        case 0x8B50: return "vec2";
        case 0x8B51: return "vec3";
        case 0x8B52: return "vec4";
        case 0x1404: return "int";
        case 0x8B53: return "ivec2";
        case 0x8B54: return "ivec3";
        case 0x8B55: return "ivec4";
        case 0x1405: return "uint";
        case 0x8DC6: return "uvec2";
        case 0x8DC7: return "uvec3";
        case 0x8DC8: return "uvec4";
        case 0x8B56: return "bool";
        case 0x8B5A: return "mat2";
        case 0x8B5B: return "mat3";
        case 0x8B5C: return "mat4";
        default: return "float";
    }
}

// std140 array stride of an element type.
int array_stride(const std::string& type) {
    // std140 rounds each array element up to 16 bytes and stores a matrix as 16-byte columns, so
    // even a float array has stride 16. manifest_stage writes this value for members that are not
    // arrays too.
    if (type == "mat4") return 64;
    if (type == "mat3") return 48;
    if (type == "mat2") return 32;
    return 16;
}

// Varying locations by name across both stages, in order of first declaration.
struct Varyings {
    // First location of each name; next is the first location still free.
    std::map<std::string, int> loc;
    int next = 0;
    // Adds the declarations of direction dir that carry no layout qualifier. A name already known
    // keeps its location, which is how the second stage ends up agreeing with the first. From
    // empty, "out vec3 a; out mat3 b; out vec2 c[2];" on separate lines gives a 0, b 1, c 4, and
    // next becomes 6.
    void collect(const std::string& src, const char* dir) {
        std::regex re(std::string("^\\s*(?:flat\\s+|smooth\\s+|noperspective\\s+)?") + dir +
                          "\\s+(\\w+)\\s+(\\w+)\\s*(\\[\\s*(\\d*)\\s*\\])?\\s*;",
                      std::regex::multiline);
        for (std::sregex_iterator it(src.begin(), src.end(), re), end; it != end; ++it) {
            std::string type = (*it)[1], name = (*it)[2];
            if (loc.count(name)) continue;
            int n = 1;
            // Empty brackets, as in "out vec3 n[];", count as one element.
            if ((*it)[4].matched && !(*it)[4].str().empty()) n = std::stoi((*it)[4]);
            loc[name] = next;
            next += type_slots(type) * n;
        }
    }
};

// Returns names in declaration order and keeps repeats; callers give a binding only to names they
// have not bound yet.
std::vector<std::string> sampler_names(const std::string& src) {
    std::vector<std::string> v;
    std::regex re("^\\s*uniform\\s+(?:lowp\\s+|mediump\\s+|highp\\s+)?\\w*sampler\\w*\\s+(\\w+)", std::regex::multiline);
    for (std::sregex_iterator it(src.begin(), src.end(), re), end; it != end; ++it) v.push_back((*it)[1]);
    return v;
}

// Rewrites the source line by line, so a declaration has to sit on one line to be recognised.
// Loose uniforms pass through unchanged, since compile() has glslang gather them into a block.
// With both stage flags false, only the version line and the samplers change.
std::string vulkan_source(std::string src, bool vertex_stage, bool fragment, const Varyings& vary,
                          const std::map<std::string, int>& bind) {
    size_t p = src.find("#version 410 core");
    // 17 is the length of the text being replaced.
    if (p != std::string::npos) src.replace(p, 17, "#version 450");
    std::stringstream in(src), out;
    std::string line;
    std::regex vary_re("^(\\s*)((?:flat\\s+|smooth\\s+|noperspective\\s+)?)(in|out)(\\s+)(\\w+)\\s+(\\w+)(.*)$");
    std::regex samp_re("^(\\s*)uniform(\\s+(?:lowp\\s+|mediump\\s+|highp\\s+)?\\w*sampler\\w*\\s+)(\\w+)(.*)$");
    std::smatch m;
    while (std::getline(in, line)) {
        // With t bound to 2, "uniform sampler2D t;" becomes "layout(binding = 2) uniform sampler2D
        // t;". A sampler missing from bind stays as it is.
        if (std::regex_match(line, m, samp_re)) {
            auto it = bind.find(m[3]);
            if (it != bind.end()) line = m[1].str() + "layout(binding = " + std::to_string(it->second) + ") uniform" +
                                         m[2].str() + m[3].str() + m[4].str();
        } else if (line.find("layout") == std::string::npos && std::regex_match(line, m, vary_re)) {
            // Only a vertex stage's outputs and a fragment stage's inputs are varyings. Lines that
            // already carry a layout were excluded above and keep their own numbers.
            std::string dir = m[3];
            bool varying = (vertex_stage && dir == "out") || (fragment && dir == "in");
            bool frag_out = fragment && dir == "out";
            if (varying && vary.loc.count(m[6])) {
                line = m[1].str() + "layout(location = " + std::to_string(vary.loc.at(m[6])) + ") " + m[2].str() + dir +
                       m[4].str() + m[5].str() + " " + m[6].str() + m[7].str();
            } else if (frag_out) {
                // A fragment output without a layout of its own goes to location 0.
                line = m[1].str() + "layout(location = 0) " + m[2].str() + dir + m[4].str() + m[5].str() + " " +
                       m[6].str() + m[7].str();
            }
        }
        out << line << "\n";
    }
    std::string s = out.str();
    if (vertex_stage) {
        std::regex main_re("void\\s+main\\s*\\(\\s*\\)");
        // The shader's main is renamed so that a new main can call it and then adjust depth, which
        // also covers a main that returns early. With w = 2, a z of -2 becomes 0 and a z of 2
        // stays 2.
        s = std::regex_replace(s, main_re, "void vk_clip_main()");
        // GL's clip depth -w..w becomes Vulkan's 0..w, unless the pipeline keeps GL's range itself
        // (depth clip control), which leaves the depth arithmetic exactly as GL's.
        s += "layout(constant_id = 0) const bool vk_clip_half_z = true;\n"
             "void main() {\n    vk_clip_main();\n"
             "    if (vk_clip_half_z) gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;\n}\n";
    }
    return s;
}

// Parses the text printed by glslangValidator -q. The section header last seen decides what an
// entry means, and of the block members only those belonging to the block named by the caller are
// kept.
Reflect reflect(const std::string& text, const char* block) {
    Reflect r;
    std::stringstream in(text);
    std::string line, section;
    std::regex entry("^([\\w\\[\\]\\.]+): offset (-?\\d+), type ([0-9a-f]+), size (\\d+), index (-?\\d+), binding (-?\\d+)");
    std::smatch m;
    int block_index = -1;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == ':' && line.find("reflection") != std::string::npos) {
            section = line;
            continue;
        }
        if (!std::regex_search(line, m, entry)) continue;
        std::string name = m[1];
        // Arrays are listed with a subscript, so "bones[0]" is cut to "bones", the name the source
        // declares.
        size_t br = name.find('[');
        if (br != std::string::npos) name = name.substr(0, br);
        unsigned type = (unsigned)std::stoul(m[3], nullptr, 16);
        if (section == "Uniform reflection:") {
            // An entry with a binding but no block index is a sampler; one with a block index of 0
            // or more is a block member.
            if (std::stoi(m[6]) >= 0 && std::stoi(m[5]) < 0) {
                r.samplers.push_back(name);
            } else if (std::stoi(m[5]) >= 0) {
                r.members.push_back({name, gl_type_name(type), std::stoi(m[2]), std::stoi(m[4]), std::stoi(m[5])});
            }
        } else if (section == "Uniform block reflection:" && name == block) {
            r.block_size = std::stoi(m[4]);
            block_index = std::stoi(m[5]);
        } else if (section == "Pipeline input reflection:") {
            r.inputs.push_back(name);
        }
    }
    // Members of storage buffers are listed with the uniforms, under their own block's index.
    std::vector<Reflect::Member> own;
    // The filter waits until the whole listing is read, because the block's index may be unknown
    // while the uniforms go by. If the block is absent the index stays -1, which no member has,
    // and the list ends up empty.
    for (const Reflect::Member& u : r.members)
        if (u.block == block_index) own.push_back(u);
    r.members = own;
    return r;
}

// Maps each vertex input that has an explicit location to that location and its type:
// "layout(location = 2) in vec3 pos" gives pos -> {2, vec3}.
std::map<std::string, std::pair<int, std::string>> input_locations(const std::string& src) {
    std::map<std::string, std::pair<int, std::string>> v;
    std::regex re("layout\\s*\\(\\s*location\\s*=\\s*(\\d+)\\s*\\)\\s*in\\s+(\\w+)\\s+(\\w+)");
    for (std::sregex_iterator it(src.begin(), src.end(), re), end; it != end; ++it)
        v[(*it)[3]] = {std::stoi((*it)[1]), (*it)[2]};
    return v;
}

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    return (bool)f;
}

// Compiles one source with glslangValidator, then checks the result with spirv-val; a nonzero
// status from either prints the tool's output and returns false. A null block compiles the source
// without a default uniform block.
bool compile(const std::string& src_path, const char* stage, const char* block, int binding,
             const std::string& out_path, std::string* reflection) {
    std::vector<std::string> argv = {"glslangValidator", "-V", "--target-env", "vulkan1.3", "-S", stage};
    if (block) {
        // -R lets loose uniforms through under Vulkan rules, and --sdub names the block that
        // collects them and places it at set 0 and the given binding.
        argv.insert(argv.end(), {"-R", "--sdub", block, "0", std::to_string(binding)});
    }
    // -q prints the reflection listing to the output that run() captures, which is what reflect()
    // later parses.
    argv.insert(argv.end(), {"-q", "-o", out_path, src_path});
    int st = 0;
    std::string out = run(argv, &st);
    if (st != 0) {
        fprintf(stderr, "spvbuild: %s failed:\n%s\n", src_path.c_str(), out.c_str());
        return false;
    }
    *reflection = out;
    out = run({"spirv-val", "--target-env", "vulkan1.3", out_path}, &st);
    if (st != 0) {
        fprintf(stderr, "spvbuild: spirv-val rejects %s:\n%s\n", out_path.c_str(), out.c_str());
        return false;
    }
    return true;
}

// The manifest lines of a compiled stage's block and its members.
std::string manifest_stage(const Reflect& r, const char* stage) {
    // A 64-byte vertex block holding one mat4 gives "B - vert - 64" and "U - vert mvp 0 mat4 1
    // 64": name, offset, type, count, stride.
    std::string m;
    if (r.block_size >= 0) m += std::string("B - ") + stage + " - " + std::to_string(r.block_size) + "\n";
    for (const Reflect::Member& u : r.members)
        m += std::string("U - ") + stage + " " + u.name + " " + std::to_string(u.offset) + " " + u.type + " " +
             std::to_string(u.count) + " " + std::to_string(array_stride(u.type)) + "\n";
    return m;
}

// A vertex source built with its defines as a compute shader (a line with no fragment shader): its
// storage buffers move up one binding for the uniform block at 0, the samplers follow them, and the
// loose uniforms go in the block as in a vertex stage. Written as <id>.comp.spv.
bool source_compute(const std::string& vs, const std::string& defs, const std::string& defines, const std::string& sid,
                    const std::string& outdir, std::string* manifest) {
    std::string src = shader_source_build(vs.c_str(), defines.c_str(), false);
    std::regex ssbo_re("layout\\s*\\(\\s*std430\\s*,\\s*binding\\s*=\\s*(\\d+)\\s*\\)");
    std::string shifted;
    int next_bind = 1;
    size_t at = 0;
    for (std::sregex_iterator it(src.begin(), src.end(), ssbo_re), end; it != end; ++it) {
        int b = std::stoi((*it)[1]) + 1;
        shifted += src.substr(at, (size_t)it->position() - at) + "layout(std430, binding = " + std::to_string(b) + ")";
        at = (size_t)(it->position() + it->length());
        // Keeps next_bind above the highest buffer: bindings 0 and 3 move to 1 and 4, and samplers
        // start at 5. Without buffers they start at 1.
        if (b + 1 > next_bind) next_bind = b + 1;
    }
    shifted += src.substr(at);
    std::map<std::string, int> bind;
    for (const std::string& s : sampler_names(shifted))
        if (!bind.count(s)) bind[s] = next_bind++;
    std::string vk = vulkan_source(shifted, false, false, Varyings(), bind);
    std::string path = outdir + "/" + sid + ".comp", refl;
    write_file(path, vk);
    bool ok = compile(path, "comp", "vblock", 0, outdir + "/" + sid + ".comp.spv", &refl);
    unlink(path.c_str());
    if (!ok) return false;
    // The P line has two spaces where the fragment name would stand, and the block is labelled
    // "vert", so the entry keeps the shape of a vertex stage.
    Reflect r = reflect(refl, "vblock");
    *manifest += "P " + sid + " " + vs + "  " + defs + "\n" + manifest_stage(r, "vert");
    for (const std::string& t : r.samplers) *manifest += "T - " + t + " " + std::to_string(bind[t]) + "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: spvbuild <renderer root> <variant list> <output folder>\n");
        return 2;
    }
    std::string root = argv[1], list = argv[2], outdir = argv[3];
    shader_roots_set(root.c_str(), "");
    shader_global_defines.clear();
    std::ifstream lf(list);
    if (!lf) {
        fprintf(stderr, "spvbuild: cannot read %s\n", list.c_str());
        return 1;
    }
    std::string manifest = "# Program variants of the renderer, compiled to SPIR-V by spvbuild.\n";
    std::string line;
    int id = 0, failed = 0;
    std::vector<std::string> seen;
    while (std::getline(lf, line)) {
        if (line.empty() || line[0] == '#') continue;
        // When the first bar is missing b is npos as well, so one test rejects every line with
        // fewer than two bars. Further bars stay in the defines.
        size_t a = line.find('|'), b = a == std::string::npos ? a : line.find('|', a + 1);
        if (b == std::string::npos) continue;
        std::string vs = line.substr(0, a), fs = line.substr(a + 1, b - a - 1), defs = line.substr(b + 1);
        // These shaders take no id and add nothing to the manifest; only a failure is counted.
        if (vs.empty() && fs.size() > 5 && fs.compare(fs.size() - 5, 5, ".comp") == 0) {
            // A compute shader: <name>.comp.spv, compiled as written.
            if (!safe_name(fs)) continue;
            std::string src = root + "/shaders/" + fs, refl;
            std::string name = fs.substr(0, fs.size() - 5);
            if (!compile(src, "comp", nullptr, 0, outdir + "/" + name + ".comp.spv", &refl)) failed++;
            continue;
        }
        if (!safe_name(vs) || (!fs.empty() && !safe_name(fs))) continue;
        // Duplicates are found by the whole line, so the same defines in another order make a
        // separate variant.
        std::string key = line;
        bool dup = false;
        for (const std::string& s : seen) dup = dup || s == key;
        if (dup) continue;
        seen.push_back(key);
        // The id names the output files and the manifest entry. It is taken before compiling, so a
        // failed variant leaves a gap in the manifest's numbering.
        ++id;
        std::string defines = defs;
        for (char& c : defines)
            if (c == ';') c = '\n';
        if (fs.empty()) {
            if (!source_compute(vs, defs, defines, std::to_string(id), outdir, &manifest)) failed++;
            continue;
        }
        // A mesh shader takes the vertex stage's place: its outputs and main are left as written,
        // but the result is still stored as <id>.vert.spv and listed as "vert".
        bool mesh = vs.size() >= 5 && vs.compare(vs.size() - 5, 5, ".mesh") == 0;
        std::string vsrc = shader_source_build(vs.c_str(), defines.c_str(), false);
        std::string fsrc = shader_source_build(fs.c_str(), defines.c_str(), true);
        Varyings vary;
        vary.collect(vsrc, "out");
        vary.collect(fsrc, "in");
        std::map<std::string, int> bind;
        // 0 and 1 belong to the two uniform blocks. If the vertex stage has samplers a and b and
        // the fragment stage b and c, they get a 2, b 3, c 4.
        int next_bind = 2;
        for (const std::string& s : sampler_names(vsrc))
            if (!bind.count(s)) bind[s] = next_bind++;
        for (const std::string& s : sampler_names(fsrc))
            if (!bind.count(s)) bind[s] = next_bind++;
        std::string vk_v = vulkan_source(vsrc, !mesh, false, vary, bind);
        std::string vk_f = vulkan_source(fsrc, false, true, vary, bind);
        std::string sid = std::to_string(id);
        std::string vpath = outdir + "/" + sid + (mesh ? ".mesh" : ".vert"), fpath = outdir + "/" + sid + ".frag";
        write_file(vpath, vk_v);
        write_file(fpath, vk_f);
        std::string vrefl, frefl;
        bool ok = compile(vpath, mesh ? "mesh" : "vert", "vblock", 0, outdir + "/" + sid + ".vert.spv", &vrefl);
        // compile() stands before "&& ok" so that the fragment stage is still compiled, and its
        // errors shown, when the vertex stage has failed.
        ok = compile(fpath, "frag", "fblock", 1, outdir + "/" + sid + ".frag.spv", &frefl) && ok;
        if (!ok) {
            failed++;
            continue;
        }
        Reflect rv = reflect(vrefl, "vblock"), rf = reflect(frefl, "fblock");
        manifest += "P " + sid + " " + vs + " " + fs + " " + defs + "\n";
        manifest += manifest_stage(rv, "vert") + manifest_stage(rf, "frag");
        // A sampler used by both stages gets a single T line, as its binding is shared.
        std::vector<std::string> tex;
        for (const std::string& s : rv.samplers) tex.push_back(s);
        for (const std::string& s : rf.samplers) {
            bool have = false;
            for (const std::string& t : tex) have = have || t == s;
            if (!have) tex.push_back(s);
        }
        for (const std::string& t : tex) manifest += "T - " + t + " " + std::to_string(bind[t]) + "\n";
        auto locs = input_locations(vsrc);
        for (const std::string& in : rv.inputs) {
            auto it = locs.find(in);
            if (it == locs.end()) continue;
            manifest += "I - " + in + " " + std::to_string(it->second.first) + " " + it->second.second + "\n";
        }
        unlink(vpath.c_str());
        unlink(fpath.c_str());
    }
    // Written once after all variants, so it lists those that compiled even when others failed;
    // the exit code then still reports failure.
    if (!write_file(outdir + "/manifest.txt", manifest)) {
        fprintf(stderr, "spvbuild: cannot write %s/manifest.txt\n", outdir.c_str());
        return 1;
    }
    printf("spvbuild: %d variants, %d failed\n", id, failed);
    return failed ? 1 : 0;
}
