// A counting wrapper over entries of the GL table: each call is recorded with its arguments and
// then forwarded to the entry that was there before (nothing when that was null, as in pure tests).
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "render3d/gpu/gl.h"

namespace glcount {

// One recorded call. The arguments are kept in parameter order as doubles, so a test compares
// enums, names, sizes and offsets in one list whatever their GL type; every 32-bit integer
// survives the conversion exactly. The draw wrappers leave their pointer argument out, so args can
// be shorter than the GL signature.
struct Call {
    std::string name;
    std::vector<double> args;
    // Stays empty for other calls, and for glBufferData with null contents or a length of zero.
    std::vector<unsigned char> data;  // buffer contents passed to glBufferData
};

// Inline variables, so all files that include this header share one record. Adding a call may move
// the elements, which makes earlier pointers into the list stale.
inline std::vector<Call> calls;
// The table as install() found it, indexed by GlFn. It is all null until install() has run.
inline void* saved[GLF_COUNT];
// Shared by both name generators and not reset by install(), so names keep rising from one test to
// the next. Compare with the name returned, not with a fixed number.
inline GLuint next_name = 100;

// Appends with empty data; c_glBufferData relies on the new entry being the last one.
inline void rec(const char* name, std::vector<double> args) { calls.push_back({name, std::move(args), {}}); }

// Gives back the saved entry as a typed function, or null when nothing was there, which is what
// the wrappers test before forwarding. Fn must match the real signature of the entry, as the cast
// checks nothing.
template <class Fn>
inline Fn real(GlFn id) {
    return reinterpret_cast<Fn>(saved[id]);
}

inline int count(const char* name) {
    int n = 0;
    for (const Call& c : calls) n += c.name == name;
    return n;
}

// Searches from the newest call back, and returns null when the name was never recorded. The test
// i-- > 0 compares before it decrements, so an empty list ends the loop at once instead of
// indexing below zero. The pointer holds only until the next recorded call or clear.
inline const Call* last(const char* name) {
    for (size_t i = calls.size(); i-- > 0;)
        if (calls[i].name == name) return &calls[i];
    return nullptr;
}

// TVC_VOID1(glEnable, GLenum) defines c_glEnable, which records "glEnable" and then calls
// saved[GLF_glEnable] if that is set. The arguments of # and ## are not macro-expanded, so the
// recorded name is exactly the one written at the use.
#define TVC_VOID1(fn, T1)                                                    \
    inline void c_##fn(T1 a) {                                               \
        rec(#fn, {(double)a});                                               \
        if (auto r = real<void (*)(T1)>(GLF_##fn)) r(a);                     \
    }
#define TVC_VOID2(fn, T1, T2)                                                \
    inline void c_##fn(T1 a, T2 b) {                                         \
        rec(#fn, {(double)a, (double)b});                                    \
        if (auto r = real<void (*)(T1, T2)>(GLF_##fn)) r(a, b);              \
    }
#define TVC_VOID3(fn, T1, T2, T3)                                            \
    inline void c_##fn(T1 a, T2 b, T3 c) {                                   \
        rec(#fn, {(double)a, (double)b, (double)c});                         \
        if (auto r = real<void (*)(T1, T2, T3)>(GLF_##fn)) r(a, b, c);       \
    }
#define TVC_VOID4(fn, T1, T2, T3, T4)                                        \
    inline void c_##fn(T1 a, T2 b, T3 c, T4 d) {                             \
        rec(#fn, {(double)a, (double)b, (double)c, (double)d});              \
        if (auto r = real<void (*)(T1, T2, T3, T4)>(GLF_##fn)) r(a, b, c, d); \
    }

// Defining a wrapper here does not put it into use: it also needs a TVC_SET entry in install().
TVC_VOID1(glEnable, GLenum)
TVC_VOID1(glDisable, GLenum)
TVC_VOID1(glDepthMask, GLboolean)
TVC_VOID4(glColorMask, GLboolean, GLboolean, GLboolean, GLboolean)
TVC_VOID1(glDepthFunc, GLenum)
TVC_VOID1(glCullFace, GLenum)
TVC_VOID2(glBlendFunc, GLenum, GLenum)
TVC_VOID2(glPolygonOffset, GLfloat, GLfloat)
TVC_VOID4(glScissor, GLint, GLint, GLsizei, GLsizei)
TVC_VOID1(glUseProgram, GLuint)
TVC_VOID1(glActiveTexture, GLenum)
TVC_VOID2(glBindTexture, GLenum, GLuint)
TVC_VOID1(glDeleteProgram, GLuint)
TVC_VOID1(glBindVertexArray, GLuint)
TVC_VOID2(glBindBuffer, GLenum, GLuint)
TVC_VOID1(glEnableVertexAttribArray, GLuint)
TVC_VOID2(glVertexAttribDivisor, GLuint, GLuint)
TVC_VOID3(glDrawArrays, GLenum, GLint, GLsizei)
TVC_VOID4(glDrawArraysInstanced, GLenum, GLint, GLsizei, GLsizei)

inline void c_glDrawElements(GLenum mode, GLsizei n, GLenum type, const void* off) {
    // The index offset is not recorded, so a test sees how many indices were drawn but not where
    // the range began.
    rec("glDrawElements", {(double)mode, (double)n, (double)type});
    if (auto r = real<void (*)(GLenum, GLsizei, GLenum, const void*)>(GLF_glDrawElements)) r(mode, n, type, off);
}
inline void c_glDrawElementsInstanced(GLenum mode, GLsizei n, GLenum type, const void* off, GLsizei k) {
    rec("glDrawElementsInstanced", {(double)mode, (double)n, (double)type, (double)k});
    if (auto r = real<void (*)(GLenum, GLsizei, GLenum, const void*, GLsizei)>(GLF_glDrawElementsInstanced))
        r(mode, n, type, off, k);
}
inline void c_glVertexAttribPointer(GLuint slot, GLint size, GLenum type, GLboolean norm, GLsizei stride,
                                    const void* off) {
    // The stride lands in args[4] and the buffer offset in args[5], the offset turned from a
    // pointer into a number.
    rec("glVertexAttribPointer",
        {(double)slot, (double)size, (double)type, (double)norm, (double)stride, (double)(intptr_t)off});
    if (auto r = real<void (*)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)>(GLF_glVertexAttribPointer))
        r(slot, size, type, norm, stride, off);
}
inline void c_glBufferData(GLenum target, GLsizeiptr len, const void* data, GLenum usage) {
    rec("glBufferData", {(double)target, (double)len, (double)usage});
    // The bytes are copied now because the caller may reuse or free its memory after the call. A
    // null pointer only reserves storage, so there is nothing to copy.
    if (data && len > 0)
        calls.back().data.assign(static_cast<const unsigned char*>(data),
                                 static_cast<const unsigned char*>(data) + len);
    if (auto r = real<void (*)(GLenum, GLsizeiptr, const void*, GLenum)>(GLF_glBufferData)) r(target, len, data, usage);
}
// Name generators hand out names of their own when there is no GL behind them.
inline void c_glGenBuffers(GLsizei n, GLuint* out) {
    // Only the number of names asked for is recorded, not the names handed out.
    rec("glGenBuffers", {(double)n});
    if (auto r = real<void (*)(GLsizei, GLuint*)>(GLF_glGenBuffers)) r(n, out);
    else for (GLsizei i = 0; i < n; i++) out[i] = next_name++;
}
inline void c_glGenVertexArrays(GLsizei n, GLuint* out) {
    rec("glGenVertexArrays", {(double)n});
    if (auto r = real<void (*)(GLsizei, GLuint*)>(GLF_glGenVertexArrays)) r(n, out);
    else for (GLsizei i = 0; i < n; i++) out[i] = next_name++;
}
inline void c_glDeleteBuffers(GLsizei n, const GLuint* names) {
    // Only the first name is recorded, and it is read before n is looked at, so names must point
    // to at least one element.
    rec("glDeleteBuffers", {(double)n, (double)names[0]});
    if (auto r = real<void (*)(GLsizei, const GLuint*)>(GLF_glDeleteBuffers)) r(n, names);
}
inline void c_glDeleteVertexArrays(GLsizei n, const GLuint* names) {
    rec("glDeleteVertexArrays", {(double)n, (double)names[0]});
    if (auto r = real<void (*)(GLsizei, const GLuint*)>(GLF_glDeleteVertexArrays)) r(n, names);
}

// Installs the counting entries (keeping what was there) and clears the record.
inline void install() {
    // The whole table is saved, uncounted entries too, so uninstall() can restore it in one copy.
    // Do not install twice in a row: the second copy would save the counting entries as the real
    // ones, and each wrapper would then call itself without end.
    memcpy(saved, gl_fn, sizeof saved);
    calls.clear();
#define TVC_SET(fn) gl_fn[GLF_##fn] = reinterpret_cast<void*>(&c_##fn);
    TVC_SET(glEnable) TVC_SET(glDisable) TVC_SET(glDepthMask) TVC_SET(glColorMask) TVC_SET(glDepthFunc)
    TVC_SET(glCullFace) TVC_SET(glBlendFunc) TVC_SET(glPolygonOffset) TVC_SET(glScissor) TVC_SET(glUseProgram)
    TVC_SET(glDeleteProgram) TVC_SET(glBindVertexArray) TVC_SET(glBindBuffer) TVC_SET(glEnableVertexAttribArray)
    TVC_SET(glVertexAttribDivisor) TVC_SET(glDrawArrays) TVC_SET(glDrawArraysInstanced) TVC_SET(glDrawElements)
    TVC_SET(glDrawElementsInstanced) TVC_SET(glVertexAttribPointer) TVC_SET(glBufferData) TVC_SET(glGenBuffers)
    TVC_SET(glGenVertexArrays) TVC_SET(glDeleteBuffers) TVC_SET(glDeleteVertexArrays) TVC_SET(glActiveTexture)
    TVC_SET(glBindTexture)
#undef TVC_SET
}

// Needs an install() before it, since the saved table is null until then. The record is left alone
// and can still be read afterwards.
inline void uninstall() { memcpy(gl_fn, saved, sizeof saved); }

// Keeps the counting entries in place for one block. The destructor also runs when a failed ASSERT
// returns early from a test. Scopes must not be nested, because there is only one saved table.
struct Scope {
    Scope() { install(); }
    ~Scope() { uninstall(); }
};

}  // namespace glcount
