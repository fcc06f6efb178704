// Actor tests without a GPU: the counting GL table plus recorders of the uniform setters, and actor
// programs whose uniform locations are fixed numbers.
#pragma once
#include <map>
#include <vector>

#include "render3d/gpu/gl_counting.h"
#include "render3d/models/actor.h"

namespace actorfix {

struct Set {
    int loc;
    std::vector<float> v;
};
inline std::vector<Set> sets;

inline void u1(GLint loc, GLsizei n, const GLfloat* v) { sets.push_back({loc, std::vector<float>(v, v + n)}); }
inline void u3(GLint loc, GLsizei n, const GLfloat* v) { sets.push_back({loc, std::vector<float>(v, v + 3 * n)}); }
inline void m4(GLint loc, GLsizei n, GLboolean, const GLfloat* v) {
    sets.push_back({loc, std::vector<float>(v, v + 16 * n)});
}

// Locations: program p's uniform k (in AcProg field order from l_model) is p * 100 + k.
inline AcProg prog(int p) {
    AcProg a{};
    a.prog = p;
    int* f = &a.l_model;
    for (int k = 0; k < 10; k++) f[k] = p * 100 + k;
    a.scene_frame = -1;
    return a;
}

enum { MODEL, LVP, TINT, ROUGH, EMIS, VIEW, PROJ, OUT, OCOL, MH };

struct Scope {
    glcount::Scope gl;
    Scope() {
        sets.clear();
        gl_fn[GLF_glUniform1fv] = reinterpret_cast<void*>(&u1);
        gl_fn[GLF_glUniform3fv] = reinterpret_cast<void*>(&u3);
        gl_fn[GLF_glUniformMatrix4fv] = reinterpret_cast<void*>(&m4);
        acprog_plain = prog(1);
        acprog_alpha = prog(2);
        acprog_shadow = prog(3);
        acprog_shadow_alpha = prog(4);
        acprog_outline = prog(5);
        acprog_outline_alpha = prog(6);
        actors_reset();
    }
};

// Values set at a location, in order.
inline std::vector<std::vector<float>> at(int loc) {
    std::vector<std::vector<float>> out;
    for (const Set& s : sets)
        if (s.loc == loc) out.push_back(s.v);
    return out;
}

// Programs made current, in order, and draws issued (index counts).
inline std::vector<int> programs() {
    std::vector<int> out;
    for (const glcount::Call& c : glcount::calls)
        if (c.name == "glUseProgram") out.push_back((int)c.args[0]);
    return out;
}

inline int draws() { return glcount::count("glDrawElements"); }

}  // namespace actorfix
