// The SPIR-V manifest: every program variant compiled ahead of time, with its blocks, members,
// textures and vertex inputs.
#include <cstdlib>
#include <string>
#include <vector>

#include "render3d/gpu/shader.h"
#include "render3d/vk/gvk.h"
#include "runtime/files.h"

// Parses a line-based text manifest into gvk_variants and answers lookups on it by exact string
// match. gvk_manifest_load finds the directory and passes through gvk_manifest_read to
// gvk_manifest_parse, which must have filled the table before a search can succeed. Variant
// pointers come from inside that vector, so they hold only until the next read or parse clears it.
std::vector<GpuVariant> gvk_variants;
std::string gvk_spv_dir;

// Splits on single spaces and keeps empty fields: "B  x" gives "B", "" and "x". A doubled space
// therefore shifts the later field positions.
static std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
        size_t sp = line.find(' ', start);
        if (sp == std::string::npos) {
            f.push_back(line.substr(start));
            return f;
        }
        f.push_back(line.substr(start, sp - start));
        start = sp + 1;
    }
}

static int num(const std::string& s) { return atoi(s.c_str()); }

int gvk_manifest_parse(const std::string& text) {
    gvk_variants.clear();
    GpuVariant* cur = nullptr;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Stepping one past the end after the last line ends the loop even when the text has no
        // final newline.
        start = nl == std::string::npos ? text.size() + 1 : nl + 1;
        if (line.size() <= 1 || line[0] == '#') continue;
        std::vector<std::string> f = fields_of(line);
        switch (line[0]) {
            case 'P': {
                if (f.size() < 4) break;
                GpuVariant v;
                v.id = f[1];
                v.vs = f[2];
                v.fs = f[3];
                // Defines containing spaces were split up with the rest of the line, so they are
                // joined again: fields 4 and 5 of "A 1" become "A 1".
                for (size_t i = 4; i < f.size(); i++) v.defs += (i > 4 ? " " : "") + f[i];
                gvk_variants.push_back(v);
                // Taken anew after each push, since growing the vector can move its elements.
                // Later records attach to this variant, and those before the first P are dropped.
                cur = &gvk_variants.back();
                break;
            }
            case 'B':
                if (!cur || f.size() < 5) break;
                if (f[2] == "vert") cur->vblock = num(f[4]);
                else cur->fblock = num(f[4]);
                break;
            case 'U':
                if (!cur || f.size() < 8) break;
                // The u_ vectors run in parallel, so each U record must push to all six. Stage 0
                // is "vert", and other text counts as 1.
                cur->u_stage.push_back(f[2] == "vert" ? 0 : 1);
                cur->u_name.push_back(f[3]);
                cur->u_off.push_back(num(f[4]));
                cur->u_type.push_back(f[5]);
                cur->u_count.push_back(num(f[6]));
                cur->u_stride.push_back(num(f[7]));
                break;
            case 'T':
                if (!cur || f.size() < 4) break;
                cur->t_name.push_back(f[2]);
                cur->t_bind.push_back(num(f[3]));
                break;
            case 'I':
                if (!cur || f.size() < 5) break;
                cur->i_name.push_back(f[2]);
                cur->i_loc.push_back(num(f[3]));
                cur->i_type.push_back(f[4]);
                break;
            default: break;
        }
    }
    return (int)gvk_variants.size();
}

int gvk_manifest_read(const std::string& path) {
    gvk_variants.clear();
    std::string text;
    if (!file_read_all(path, &text)) return 0;
    return gvk_manifest_parse(text);
}

bool gvk_manifest_load() {
    // Has to run first, as the path below is built from shader_root.
    shader_root_find();
    gvk_spv_dir = shader_root + "/shaders/spv";
    return gvk_manifest_read(gvk_spv_dir + "/manifest.txt") > 0;
}

const GpuVariant* gvk_variant_find_raw(const std::string& vs, const std::string& fs, const std::string& defs) {
    for (const GpuVariant& v : gvk_variants)
        if (v.vs == vs && v.fs == fs && v.defs == defs) return &v;
    return nullptr;
}

const GpuVariant* gvk_variant_find(const char* vs, const char* fs, const char* defines) {
    std::string d = defines ? defines : "";
    // The manifest is line based, so newlines between defines are matched as semicolons: "A 1\nB
    // 2" is looked up as "A 1;B 2". Order and spacing must match too.
    for (char& c : d)
        if (c == '\n') c = ';';
    return gvk_variant_find_raw(vs ? vs : "", fs ? fs : "", d);
}

// Returns an index into the parallel u_ vectors, not a byte offset, or -1 when the stage has no
// such name.
int gvk_variant_uniform(const GpuVariant& v, int stage, const std::string& name) {
    for (size_t k = 0; k < v.u_name.size(); k++)
        if (v.u_stage[k] == stage && v.u_name[k] == name) return (int)k;
    return -1;
}

// Unlike the uniform lookup, this gives the binding number itself and ignores the stage.
int gvk_variant_texture(const GpuVariant& v, const std::string& name) {
    for (size_t k = 0; k < v.t_name.size(); k++)
        if (v.t_name[k] == name) return v.t_bind[k];
    return -1;
}
