// The OpenGL 4.1 core entry points as our own table, loaded by name from the context, and the
// OpenGL window: the context on the game window, drawable size, swaps, screenshots, error checks.
//
// Every GL call of the renderer goes through gl_fn[]; the inline wrappers below read the table at
// each call (a test may swap an entry for a counting one). A null entry makes its wrapper a no-op
// that returns zero. Do not include SDL_opengl.h next to this header.
#pragma once
#include <cstddef>
#include <cstdint>

// Declares the GL types, constants and functions that the renderer calls, without a system GL
// header. One macro list of command names yields both the index enum and the name strings, so a
// slot and its name agree by construction. gl_entry_points_load fills the slots once a context is
// current, and each wrapper casts its slot back to the command's own type before calling it. The
// remaining declarations cover the window, whose size and scale live in gl_window, and small
// helpers for object names and for fixed-point values kept in int arrays.
typedef unsigned int GLenum;
// One byte wide, so GL_TRUE and GL_FALSE, which are GLenum here, narrow when passed as a flag.
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef int GLint;
typedef unsigned int GLuint;
typedef int GLsizei;
typedef float GLfloat;
typedef double GLdouble;
typedef char GLchar;
typedef unsigned char GLubyte;
// Pointer-sized, so 64-bit builds can describe a buffer longer than the 2 GB that GLsizei reaches.
typedef ptrdiff_t GLsizeiptr;
typedef ptrdiff_t GLintptr;
typedef int64_t GLint64;
// Wide enough for timer results: nanoseconds overflow 32 bits after about 4.3 seconds.
typedef uint64_t GLuint64;

// Several names share a value: 0 is also GL_NO_ERROR, GL_POINTS, GL_ZERO and GL_NONE. The meaning
// comes from the parameter, so a bare number in a log cannot be turned back into one name.
constexpr GLenum GL_FALSE = 0;
constexpr GLenum GL_TRUE = 1;
constexpr GLenum GL_NO_ERROR = 0;
constexpr GLenum GL_INVALID_ENUM = 0x0500;
constexpr GLenum GL_INVALID_VALUE = 0x0501;
constexpr GLenum GL_INVALID_OPERATION = 0x0502;
constexpr GLenum GL_OUT_OF_MEMORY = 0x0505;
// Raised by drawing, clearing or reading while the bound framebuffer is incomplete.
constexpr GLenum GL_INVALID_FRAMEBUFFER_OPERATION = 0x0506;

// Single bits, to be OR-ed for glClear and glBlitFramebuffer: colour with depth is 0x4000 | 0x0100
// = 0x4100.
constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x0100;
constexpr GLbitfield GL_STENCIL_BUFFER_BIT = 0x0400;
constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x4000;

// A list takes fresh vertices for each shape and a strip shares them: six vertices make 2
// triangles as GL_TRIANGLES but 4 as GL_TRIANGLE_STRIP.
constexpr GLenum GL_POINTS = 0x0000;
constexpr GLenum GL_LINES = 0x0001;
constexpr GLenum GL_LINE_STRIP = 0x0003;
constexpr GLenum GL_TRIANGLES = 0x0004;
constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;

// Comparisons for the depth test and for shadow lookups. The low three bits stand for less (1),
// equal (2) and greater (4), so GL_LEQUAL is 0x0200 + 1 + 2 and GL_ALWAYS has the three bits set.
constexpr GLenum GL_NEVER = 0x0200;
constexpr GLenum GL_LESS = 0x0201;
constexpr GLenum GL_EQUAL = 0x0202;
constexpr GLenum GL_LEQUAL = 0x0203;
constexpr GLenum GL_GREATER = 0x0204;
constexpr GLenum GL_NOTEQUAL = 0x0205;
constexpr GLenum GL_GEQUAL = 0x0206;
constexpr GLenum GL_ALWAYS = 0x0207;

constexpr GLenum GL_ZERO = 0;
constexpr GLenum GL_ONE = 1;
constexpr GLenum GL_SRC_COLOR = 0x0300;
constexpr GLenum GL_ONE_MINUS_SRC_COLOR = 0x0301;
constexpr GLenum GL_SRC_ALPHA = 0x0302;
constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
// Uses the alpha stored in the target; a colour format without an alpha channel counts as 1.
constexpr GLenum GL_DST_ALPHA = 0x0304;
constexpr GLenum GL_ONE_MINUS_DST_ALPHA = 0x0305;
constexpr GLenum GL_DST_COLOR = 0x0306;
constexpr GLenum GL_ONE_MINUS_DST_COLOR = 0x0307;

constexpr GLenum GL_FRONT = 0x0404;
constexpr GLenum GL_BACK = 0x0405;
// The only face value that a core profile accepts for glPolygonMode, so wireframe cannot be set
// for one side alone.
constexpr GLenum GL_FRONT_AND_BACK = 0x0408;
constexpr GLenum GL_LINE = 0x1B01;
constexpr GLenum GL_FILL = 0x1B02;

// Switches for glEnable and glDisable from here on.
constexpr GLenum GL_CULL_FACE = 0x0B44;
constexpr GLenum GL_DEPTH_TEST = 0x0B71;
constexpr GLenum GL_BLEND = 0x0BE2;
constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
// Affects filled polygons only; once glPolygonMode selects GL_LINE, this switch has no effect.
constexpr GLenum GL_POLYGON_OFFSET_FILL = 0x8037;
constexpr GLenum GL_MULTISAMPLE = 0x809D;
constexpr GLenum GL_SAMPLE_ALPHA_TO_COVERAGE = 0x809E;
// Clamps depth where the near and far planes would clip, so geometry in front of the near plane
// still leaves its depth.
constexpr GLenum GL_DEPTH_CLAMP = 0x864F;
// First of a run: plane i is this value plus i, and the vertex stage must write the matching
// gl_ClipDistance element.
constexpr GLenum GL_CLIP_DISTANCE0 = 0x3000;
constexpr GLenum GL_TEXTURE_CUBE_MAP_SEAMLESS = 0x884F;
// Converts linear shader output to sRGB on writing, but only where the target's format is itself
// sRGB.
constexpr GLenum GL_FRAMEBUFFER_SRGB = 0x8DB9;

// Names for reading state back. GL_VIEWPORT, GL_SCISSOR_BOX and GL_COLOR_WRITEMASK each write four
// values, so the output array needs room for four.
constexpr GLenum GL_VIEWPORT = 0x0BA2;
constexpr GLenum GL_SCISSOR_BOX = 0x0C10;
constexpr GLenum GL_DEPTH_FUNC = 0x0B74;
constexpr GLenum GL_DEPTH_WRITEMASK = 0x0B72;
constexpr GLenum GL_COLOR_WRITEMASK = 0x0C23;
constexpr GLenum GL_CULL_FACE_MODE = 0x0B45;
constexpr GLenum GL_BLEND_SRC_RGB = 0x80C9;
constexpr GLenum GL_BLEND_DST_RGB = 0x80C8;
// The offset factor and units are floats; read them with glGetFloatv, since glGetIntegerv would
// round them.
constexpr GLenum GL_POLYGON_OFFSET_FACTOR = 0x8038;
constexpr GLenum GL_POLYGON_OFFSET_UNITS = 0x2A00;

constexpr GLenum GL_VENDOR = 0x1F00;
constexpr GLenum GL_RENDERER = 0x1F01;
constexpr GLenum GL_VERSION = 0x1F02;
// A core profile rejects this name in glGetString. Read the count with GL_NUM_EXTENSIONS, then
// pass this name and an index to glGetStringi.
constexpr GLenum GL_EXTENSIONS = 0x1F03;
constexpr GLenum GL_NUM_EXTENSIONS = 0x821D;
// Comes from an extension, not from core 4.1. Each 4 by 4 block takes 16 bytes, so a 256 by 256
// image is 64 * 64 * 16 = 65536 bytes, the size glCompressedTexImage2D must be given.
constexpr GLenum GL_COMPRESSED_RGBA_S3TC_DXT5_EXT = 0x83F3;
// The last mipmap level in use. It defaults to 1000, so a texture with a shorter chain needs it
// set, or a mipmapping filter finds the texture incomplete.
constexpr GLenum GL_TEXTURE_MAX_LEVEL = 0x813D;
constexpr GLenum GL_SHADING_LANGUAGE_VERSION = 0x8B8C;
constexpr GLenum GL_MAJOR_VERSION = 0x821B;
constexpr GLenum GL_MINOR_VERSION = 0x821C;
constexpr GLenum GL_CONTEXT_PROFILE_MASK = 0x9126;
// A bit to test in the value read for GL_CONTEXT_PROFILE_MASK.
constexpr GLint GL_CONTEXT_CORE_PROFILE_BIT = 0x00000001;

// Element types for attributes, indices and pixels. Their sizes enter strides and offsets: 1 byte
// for the byte types, 2 for the shorts and GL_HALF_FLOAT, 4 for the ints and GL_FLOAT.
// glDrawElements accepts only the unsigned ones.
constexpr GLenum GL_BYTE = 0x1400;
constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
constexpr GLenum GL_SHORT = 0x1402;
constexpr GLenum GL_UNSIGNED_SHORT = 0x1403;
constexpr GLenum GL_INT = 0x1404;
constexpr GLenum GL_UNSIGNED_INT = 0x1405;
constexpr GLenum GL_FLOAT = 0x1406;
constexpr GLenum GL_HALF_FLOAT = 0x140B;

// Layouts of pixel data in memory, as opposed to the sized formats further down: GL_RGB says what
// is transferred, GL_RGB8 what the texture stores.
constexpr GLenum GL_DEPTH_COMPONENT = 0x1902;
constexpr GLenum GL_RED = 0x1903;
constexpr GLenum GL_RGB = 0x1907;
constexpr GLenum GL_RGBA = 0x1908;
constexpr GLenum GL_RG = 0x8227;
// Row alignment in bytes, 4 by default, for reads; the next constant does the same for uploads. A
// row of three GL_RGB pixels is 9 bytes but is expected at every 12 unless this is set to 1.
constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;
constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;

constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
// Storage comes from glTexImage3D, with the layer count as depth, and glFramebufferTextureLayer
// attaches a single layer.
constexpr GLenum GL_TEXTURE_2D_ARRAY = 0x8C1A;
constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
constexpr GLenum GL_NEAREST = 0x2600;
constexpr GLenum GL_LINEAR = 0x2601;
// The first word filters within a level and the last one between levels. These four suit only
// GL_TEXTURE_MIN_FILTER; magnification takes plain GL_NEAREST or GL_LINEAR.
constexpr GLenum GL_NEAREST_MIPMAP_NEAREST = 0x2700;
constexpr GLenum GL_LINEAR_MIPMAP_NEAREST = 0x2701;
constexpr GLenum GL_NEAREST_MIPMAP_LINEAR = 0x2702;
constexpr GLenum GL_LINEAR_MIPMAP_LINEAR = 0x2703;
constexpr GLenum GL_REPEAT = 0x2901;
constexpr GLenum GL_CLAMP_TO_EDGE = 0x812F;
// glActiveTexture wants this value plus the unit number, while a sampler uniform takes the plain
// number: unit 3 is 0x84C3 for the one and 3 for the other.
constexpr GLenum GL_TEXTURE0 = 0x84C0;
// Sized storage formats: channels, then bits per channel. Those without an F read back between 0
// and 1, while the F ones keep values outside that range.
constexpr GLenum GL_RGB8 = 0x8051;
constexpr GLenum GL_RGBA8 = 0x8058;
constexpr GLenum GL_R8 = 0x8229;
constexpr GLenum GL_RGBA32F = 0x8814;
constexpr GLenum GL_RGBA16F = 0x881A;
constexpr GLenum GL_RGB16F = 0x881B;
constexpr GLenum GL_DEPTH_COMPONENT24 = 0x81A6;
constexpr GLenum GL_DEPTH_COMPONENT32F = 0x8CAC;
constexpr GLenum GL_DEPTH_COMPONENT16 = 0x81A5;
// Depth and stencil packed together, the format gl_offscreen_fb_new puts on
// GL_DEPTH_STENCIL_ATTACHMENT.
constexpr GLenum GL_DEPTH24_STENCIL8 = 0x88F0;
// In a draw-buffer list it discards that shader output.
constexpr GLenum GL_NONE = 0;
constexpr GLenum GL_RG16 = 0x822C;
constexpr GLenum GL_RGB16 = 0x8054;
constexpr GLenum GL_RGBA16 = 0x805B;
constexpr GLenum GL_RGB10_A2 = 0x8059;
constexpr GLenum GL_RG8 = 0x822B;
constexpr GLenum GL_RG16F = 0x822F;
// Swaps the bytes inside each multi-byte component on upload; GL_UNSIGNED_BYTE data is unaffected.
constexpr GLenum GL_UNPACK_SWAP_BYTES = 0x0CF0;
// Asked per level through glGetTexLevelParameteriv: level 2 of a texture 256 wide answers 64.
constexpr GLenum GL_TEXTURE_WIDTH = 0x1000;
constexpr GLenum GL_TEXTURE_HEIGHT = 0x1001;
constexpr GLenum GL_TEXTURE_INTERNAL_FORMAT = 0x1003;
// Four floats set with glTexParameterfv; they show only where the wrap mode is GL_CLAMP_TO_BORDER.
constexpr GLenum GL_TEXTURE_BORDER_COLOR = 0x1004;
constexpr GLenum GL_CLAMP_TO_BORDER = 0x812D;
// Answers for the active texture unit alone, so select the unit before asking.
constexpr GLenum GL_TEXTURE_BINDING_2D = 0x8069;
constexpr GLenum GL_TEXTURE_BINDING_2D_ARRAY = 0x8C1D;
// The answer is GL_TEXTURE0 plus the unit, so subtract GL_TEXTURE0 to get the number.
constexpr GLenum GL_ACTIVE_TEXTURE = 0x84E0;
constexpr GLenum GL_TEXTURE_MAX_ANISOTROPY_EXT = 0x84FE;
// With GL_COMPARE_REF_TO_TEXTURE a lookup returns how the reference compares with the stored
// depth, not the depth itself, and the shader must read it through a shadow sampler.
constexpr GLenum GL_TEXTURE_COMPARE_MODE = 0x884C;
constexpr GLenum GL_TEXTURE_COMPARE_FUNC = 0x884D;
constexpr GLenum GL_COMPARE_REF_TO_TEXTURE = 0x884E;

constexpr GLenum GL_ARRAY_BUFFER = 0x8892;
constexpr GLenum GL_BUFFER_SIZE = 0x8764;
// This binding is stored in the bound vertex array object, unlike GL_ARRAY_BUFFER. Binding an
// index buffer while another VAO is current therefore changes that VAO.
constexpr GLenum GL_ELEMENT_ARRAY_BUFFER = 0x8893;
constexpr GLenum GL_ARRAY_BUFFER_BINDING = 0x8894;
constexpr GLenum GL_VERTEX_ARRAY_BINDING = 0x85B5;
// Usage hints for glBufferData: they steer where the driver puts the data and do not limit how it
// may be used.
constexpr GLenum GL_STREAM_DRAW = 0x88E0;
constexpr GLenum GL_STATIC_DRAW = 0x88E4;
constexpr GLenum GL_DYNAMIC_DRAW = 0x88E8;

constexpr GLenum GL_FRAGMENT_SHADER = 0x8B30;
constexpr GLenum GL_VERTEX_SHADER = 0x8B31;
constexpr GLenum GL_GEOMETRY_SHADER = 0x8DD9;
constexpr GLenum GL_TESS_EVALUATION_SHADER = 0x8E87;
constexpr GLenum GL_TESS_CONTROL_SHADER = 0x8E88;
constexpr GLenum GL_COMPILE_STATUS = 0x8B81;
constexpr GLenum GL_LINK_STATUS = 0x8B82;
// Counts the terminating zero, so it is the buffer size to allocate; 0 means there is no log.
constexpr GLenum GL_INFO_LOG_LENGTH = 0x8B84;
constexpr GLenum GL_CURRENT_PROGRAM = 0x8B8D;

// Binds for reading and drawing at once. The next two set one side each, which is how a blit gets
// a different source and destination.
constexpr GLenum GL_FRAMEBUFFER = 0x8D40;
constexpr GLenum GL_READ_FRAMEBUFFER = 0x8CA8;
constexpr GLenum GL_DRAW_FRAMEBUFFER = 0x8CA9;
// Same value as GL_FRAMEBUFFER_BINDING below: both ask for the draw binding.
constexpr GLenum GL_DRAW_FRAMEBUFFER_BINDING = 0x8CA6;
constexpr GLenum GL_READ_FRAMEBUFFER_BINDING = 0x8CAA;
constexpr GLenum GL_RENDERBUFFER = 0x8D41;
// Attachment i is this value plus i, which is how the attach functions form their target.
constexpr GLenum GL_COLOR_ATTACHMENT0 = 0x8CE0;
constexpr GLenum GL_DEPTH_ATTACHMENT = 0x8D00;
constexpr GLenum GL_DEPTH_STENCIL_ATTACHMENT = 0x821A;
// The one result of glCheckFramebufferStatus that permits drawing; a null table entry gives 0,
// which differs from it.
constexpr GLenum GL_FRAMEBUFFER_COMPLETE = 0x8CD5;
constexpr GLenum GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT = 0x8CD6;
constexpr GLenum GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT = 0x8CD7;
constexpr GLenum GL_FRAMEBUFFER_BINDING = 0x8CA6;
constexpr GLenum GL_RENDERBUFFER_SAMPLES = 0x8CAB;
constexpr GLenum GL_DRAW_BUFFER = 0x0C01;
constexpr GLenum GL_READ_BUFFER = 0x0C02;
constexpr GLenum GL_DRAW_BUFFER0 = 0x8825;

// Asking for the result waits until the GPU has finished; poll GL_QUERY_RESULT_AVAILABLE first to
// avoid the stall.
constexpr GLenum GL_QUERY_RESULT = 0x8866;
constexpr GLenum GL_QUERY_RESULT_AVAILABLE = 0x8867;
// Nanoseconds spent between glBeginQuery and glEndQuery. Queries of this target cannot be nested.
constexpr GLenum GL_TIME_ELAPSED = 0x88BF;
constexpr GLenum GL_TIMESTAMP = 0x8E28;

// The complete OpenGL 4.1 core command list, in the registry's order.
#define TV_GL_COMMANDS(X) \
    /* 1.0 */ \
    X(glCullFace) X(glFrontFace) X(glHint) X(glLineWidth) X(glPointSize) X(glPolygonMode) X(glScissor) \
    X(glTexParameterf) X(glTexParameterfv) X(glTexParameteri) X(glTexParameteriv) X(glTexImage1D) \
    X(glTexImage2D) X(glDrawBuffer) X(glClear) X(glClearColor) X(glClearStencil) X(glClearDepth) \
    X(glStencilMask) X(glColorMask) X(glDepthMask) X(glDisable) X(glEnable) X(glFinish) X(glFlush) \
    X(glBlendFunc) X(glLogicOp) X(glStencilFunc) X(glStencilOp) X(glDepthFunc) X(glPixelStoref) \
    X(glPixelStorei) X(glReadBuffer) X(glReadPixels) X(glGetBooleanv) X(glGetDoublev) X(glGetError) \
    X(glGetFloatv) X(glGetIntegerv) X(glGetString) X(glGetTexImage) X(glGetTexParameterfv) \
    X(glGetTexParameteriv) X(glGetTexLevelParameterfv) X(glGetTexLevelParameteriv) X(glIsEnabled) \
    X(glDepthRange) X(glViewport) \
    /* 1.1 */ \
    X(glDrawArrays) X(glDrawElements) X(glPolygonOffset) X(glCopyTexImage1D) X(glCopyTexImage2D) \
    X(glCopyTexSubImage1D) X(glCopyTexSubImage2D) X(glTexSubImage1D) X(glTexSubImage2D) X(glBindTexture) \
    X(glDeleteTextures) X(glGenTextures) X(glIsTexture) \
    /* 1.2 */ \
    X(glDrawRangeElements) X(glTexImage3D) X(glTexSubImage3D) X(glCopyTexSubImage3D) \
    /* 1.3 */ \
    X(glActiveTexture) X(glSampleCoverage) X(glCompressedTexImage3D) X(glCompressedTexImage2D) \
    X(glCompressedTexImage1D) X(glCompressedTexSubImage3D) X(glCompressedTexSubImage2D) \
    X(glCompressedTexSubImage1D) X(glGetCompressedTexImage) \
    /* 1.4 */ \
    X(glBlendFuncSeparate) X(glMultiDrawArrays) X(glMultiDrawElements) X(glPointParameterf) \
    X(glPointParameterfv) X(glPointParameteri) X(glPointParameteriv) X(glBlendColor) X(glBlendEquation) \
    /* 1.5 */ \
    X(glGenQueries) X(glDeleteQueries) X(glIsQuery) X(glBeginQuery) X(glEndQuery) X(glGetQueryiv) \
    X(glGetQueryObjectiv) X(glGetQueryObjectuiv) X(glBindBuffer) X(glDeleteBuffers) X(glGenBuffers) \
    X(glIsBuffer) X(glBufferData) X(glBufferSubData) X(glGetBufferSubData) X(glMapBuffer) X(glUnmapBuffer) \
    X(glGetBufferParameteriv) X(glGetBufferPointerv) \
    /* 2.0 */ \
    X(glBlendEquationSeparate) X(glDrawBuffers) X(glStencilOpSeparate) X(glStencilFuncSeparate) \
    X(glStencilMaskSeparate) X(glAttachShader) X(glBindAttribLocation) X(glCompileShader) X(glCreateProgram) \
    X(glCreateShader) X(glDeleteProgram) X(glDeleteShader) X(glDetachShader) X(glDisableVertexAttribArray) \
    X(glEnableVertexAttribArray) X(glGetActiveAttrib) X(glGetActiveUniform) X(glGetAttachedShaders) \
    X(glGetAttribLocation) X(glGetProgramiv) X(glGetProgramInfoLog) X(glGetShaderiv) X(glGetShaderInfoLog) \
    X(glGetShaderSource) X(glGetUniformLocation) X(glGetUniformfv) X(glGetUniformiv) X(glGetVertexAttribdv) \
    X(glGetVertexAttribfv) X(glGetVertexAttribiv) X(glGetVertexAttribPointerv) X(glIsProgram) X(glIsShader) \
    X(glLinkProgram) X(glShaderSource) X(glUseProgram) X(glUniform1f) X(glUniform2f) X(glUniform3f) \
    X(glUniform4f) X(glUniform1i) X(glUniform2i) X(glUniform3i) X(glUniform4i) X(glUniform1fv) \
    X(glUniform2fv) X(glUniform3fv) X(glUniform4fv) X(glUniform1iv) X(glUniform2iv) X(glUniform3iv) \
    X(glUniform4iv) X(glUniformMatrix2fv) X(glUniformMatrix3fv) X(glUniformMatrix4fv) X(glValidateProgram) \
    X(glVertexAttrib1d) X(glVertexAttrib1dv) X(glVertexAttrib1f) X(glVertexAttrib1fv) X(glVertexAttrib1s) \
    X(glVertexAttrib1sv) X(glVertexAttrib2d) X(glVertexAttrib2dv) X(glVertexAttrib2f) X(glVertexAttrib2fv) \
    X(glVertexAttrib2s) X(glVertexAttrib2sv) X(glVertexAttrib3d) X(glVertexAttrib3dv) X(glVertexAttrib3f) \
    X(glVertexAttrib3fv) X(glVertexAttrib3s) X(glVertexAttrib3sv) X(glVertexAttrib4Nbv) \
    X(glVertexAttrib4Niv) X(glVertexAttrib4Nsv) X(glVertexAttrib4Nub) X(glVertexAttrib4Nubv) \
    X(glVertexAttrib4Nuiv) X(glVertexAttrib4Nusv) X(glVertexAttrib4bv) X(glVertexAttrib4d) \
    X(glVertexAttrib4dv) X(glVertexAttrib4f) X(glVertexAttrib4fv) X(glVertexAttrib4iv) X(glVertexAttrib4s) \
    X(glVertexAttrib4sv) X(glVertexAttrib4ubv) X(glVertexAttrib4uiv) X(glVertexAttrib4usv) \
    X(glVertexAttribPointer) \
    /* 2.1 */ \
    X(glUniformMatrix2x3fv) X(glUniformMatrix3x2fv) X(glUniformMatrix2x4fv) X(glUniformMatrix4x2fv) \
    X(glUniformMatrix3x4fv) X(glUniformMatrix4x3fv) \
    /* 3.0 */ \
    X(glColorMaski) X(glGetBooleani_v) X(glGetIntegeri_v) X(glEnablei) X(glDisablei) X(glIsEnabledi) \
    X(glBeginTransformFeedback) X(glEndTransformFeedback) X(glBindBufferRange) X(glBindBufferBase) \
    X(glTransformFeedbackVaryings) X(glGetTransformFeedbackVarying) X(glClampColor) \
    X(glBeginConditionalRender) X(glEndConditionalRender) X(glVertexAttribIPointer) X(glGetVertexAttribIiv) \
    X(glGetVertexAttribIuiv) X(glVertexAttribI1i) X(glVertexAttribI2i) X(glVertexAttribI3i) \
    X(glVertexAttribI4i) X(glVertexAttribI1ui) X(glVertexAttribI2ui) X(glVertexAttribI3ui) \
    X(glVertexAttribI4ui) X(glVertexAttribI1iv) X(glVertexAttribI2iv) X(glVertexAttribI3iv) \
    X(glVertexAttribI4iv) X(glVertexAttribI1uiv) X(glVertexAttribI2uiv) X(glVertexAttribI3uiv) \
    X(glVertexAttribI4uiv) X(glVertexAttribI4bv) X(glVertexAttribI4sv) X(glVertexAttribI4ubv) \
    X(glVertexAttribI4usv) X(glGetUniformuiv) X(glBindFragDataLocation) X(glGetFragDataLocation) \
    X(glUniform1ui) X(glUniform2ui) X(glUniform3ui) X(glUniform4ui) X(glUniform1uiv) X(glUniform2uiv) \
    X(glUniform3uiv) X(glUniform4uiv) X(glTexParameterIiv) X(glTexParameterIuiv) X(glGetTexParameterIiv) \
    X(glGetTexParameterIuiv) X(glClearBufferiv) X(glClearBufferuiv) X(glClearBufferfv) X(glClearBufferfi) \
    X(glGetStringi) X(glIsRenderbuffer) X(glBindRenderbuffer) X(glDeleteRenderbuffers) X(glGenRenderbuffers) \
    X(glRenderbufferStorage) X(glGetRenderbufferParameteriv) X(glIsFramebuffer) X(glBindFramebuffer) \
    X(glDeleteFramebuffers) X(glGenFramebuffers) X(glCheckFramebufferStatus) X(glFramebufferTexture1D) \
    X(glFramebufferTexture2D) X(glFramebufferTexture3D) X(glFramebufferRenderbuffer) \
    X(glGetFramebufferAttachmentParameteriv) X(glGenerateMipmap) X(glBlitFramebuffer) \
    X(glRenderbufferStorageMultisample) X(glFramebufferTextureLayer) X(glMapBufferRange) \
    X(glFlushMappedBufferRange) X(glBindVertexArray) X(glDeleteVertexArrays) X(glGenVertexArrays) \
    X(glIsVertexArray) \
    /* 3.1 */ \
    X(glDrawArraysInstanced) X(glDrawElementsInstanced) X(glTexBuffer) X(glPrimitiveRestartIndex) \
    X(glCopyBufferSubData) X(glGetUniformIndices) X(glGetActiveUniformsiv) X(glGetActiveUniformName) \
    X(glGetUniformBlockIndex) X(glGetActiveUniformBlockiv) X(glGetActiveUniformBlockName) \
    X(glUniformBlockBinding) \
    /* 3.2 */ \
    X(glDrawElementsBaseVertex) X(glDrawRangeElementsBaseVertex) X(glDrawElementsInstancedBaseVertex) \
    X(glMultiDrawElementsBaseVertex) X(glProvokingVertex) X(glFenceSync) X(glIsSync) X(glDeleteSync) \
    X(glClientWaitSync) X(glWaitSync) X(glGetInteger64v) X(glGetSynciv) X(glGetInteger64i_v) \
    X(glGetBufferParameteri64v) X(glFramebufferTexture) X(glTexImage2DMultisample) \
    X(glTexImage3DMultisample) X(glGetMultisamplefv) X(glSampleMaski) \
    /* 3.3 */ \
    X(glBindFragDataLocationIndexed) X(glGetFragDataIndex) X(glGenSamplers) X(glDeleteSamplers) \
    X(glIsSampler) X(glBindSampler) X(glSamplerParameteri) X(glSamplerParameteriv) X(glSamplerParameterf) \
    X(glSamplerParameterfv) X(glSamplerParameterIiv) X(glSamplerParameterIuiv) X(glGetSamplerParameteriv) \
    X(glGetSamplerParameterIiv) X(glGetSamplerParameterfv) X(glGetSamplerParameterIuiv) X(glQueryCounter) \
    X(glGetQueryObjecti64v) X(glGetQueryObjectui64v) X(glVertexAttribDivisor) X(glVertexAttribP1ui) \
    X(glVertexAttribP1uiv) X(glVertexAttribP2ui) X(glVertexAttribP2uiv) X(glVertexAttribP3ui) \
    X(glVertexAttribP3uiv) X(glVertexAttribP4ui) X(glVertexAttribP4uiv) \
    /* 4.0 */ \
    X(glMinSampleShading) X(glBlendEquationi) X(glBlendEquationSeparatei) X(glBlendFunci) \
    X(glBlendFuncSeparatei) X(glDrawArraysIndirect) X(glDrawElementsIndirect) X(glUniform1d) X(glUniform2d) \
    X(glUniform3d) X(glUniform4d) X(glUniform1dv) X(glUniform2dv) X(glUniform3dv) X(glUniform4dv) \
    X(glUniformMatrix2dv) X(glUniformMatrix3dv) X(glUniformMatrix4dv) X(glUniformMatrix2x3dv) \
    X(glUniformMatrix2x4dv) X(glUniformMatrix3x2dv) X(glUniformMatrix3x4dv) X(glUniformMatrix4x2dv) \
    X(glUniformMatrix4x3dv) X(glGetUniformdv) X(glGetSubroutineUniformLocation) X(glGetSubroutineIndex) \
    X(glGetActiveSubroutineUniformiv) X(glGetActiveSubroutineUniformName) X(glGetActiveSubroutineName) \
    X(glUniformSubroutinesuiv) X(glGetUniformSubroutineuiv) X(glGetProgramStageiv) X(glPatchParameteri) \
    X(glPatchParameterfv) X(glBindTransformFeedback) X(glDeleteTransformFeedbacks) \
    X(glGenTransformFeedbacks) X(glIsTransformFeedback) X(glPauseTransformFeedback) \
    X(glResumeTransformFeedback) X(glDrawTransformFeedback) X(glDrawTransformFeedbackStream) \
    X(glBeginQueryIndexed) X(glEndQueryIndexed) X(glGetQueryIndexediv) \
    /* 4.1 */ \
    X(glReleaseShaderCompiler) X(glShaderBinary) X(glGetShaderPrecisionFormat) X(glDepthRangef) \
    X(glClearDepthf) X(glGetProgramBinary) X(glProgramBinary) X(glProgramParameteri) X(glUseProgramStages) \
    X(glActiveShaderProgram) X(glCreateShaderProgramv) X(glBindProgramPipeline) X(glDeleteProgramPipelines) \
    X(glGenProgramPipelines) X(glIsProgramPipeline) X(glGetProgramPipelineiv) X(glProgramUniform1i) \
    X(glProgramUniform1iv) X(glProgramUniform1f) X(glProgramUniform1fv) X(glProgramUniform1d) \
    X(glProgramUniform1dv) X(glProgramUniform1ui) X(glProgramUniform1uiv) X(glProgramUniform2i) \
    X(glProgramUniform2iv) X(glProgramUniform2f) X(glProgramUniform2fv) X(glProgramUniform2d) \
    X(glProgramUniform2dv) X(glProgramUniform2ui) X(glProgramUniform2uiv) X(glProgramUniform3i) \
    X(glProgramUniform3iv) X(glProgramUniform3f) X(glProgramUniform3fv) X(glProgramUniform3d) \
    X(glProgramUniform3dv) X(glProgramUniform3ui) X(glProgramUniform3uiv) X(glProgramUniform4i) \
    X(glProgramUniform4iv) X(glProgramUniform4f) X(glProgramUniform4fv) X(glProgramUniform4d) \
    X(glProgramUniform4dv) X(glProgramUniform4ui) X(glProgramUniform4uiv) X(glProgramUniformMatrix2fv) \
    X(glProgramUniformMatrix3fv) X(glProgramUniformMatrix4fv) X(glProgramUniformMatrix2dv) \
    X(glProgramUniformMatrix3dv) X(glProgramUniformMatrix4dv) X(glProgramUniformMatrix2x3fv) \
    X(glProgramUniformMatrix3x2fv) X(glProgramUniformMatrix2x4fv) X(glProgramUniformMatrix4x2fv) \
    X(glProgramUniformMatrix3x4fv) X(glProgramUniformMatrix4x3fv) X(glProgramUniformMatrix2x3dv) \
    X(glProgramUniformMatrix3x2dv) X(glProgramUniformMatrix2x4dv) X(glProgramUniformMatrix4x2dv) \
    X(glProgramUniformMatrix3x4dv) X(glProgramUniformMatrix4x3dv) X(glValidateProgramPipeline) \
    X(glGetProgramPipelineInfoLog) X(glVertexAttribL1d) X(glVertexAttribL2d) X(glVertexAttribL3d) \
    X(glVertexAttribL4d) X(glVertexAttribL1dv) X(glVertexAttribL2dv) X(glVertexAttribL3dv) \
    X(glVertexAttribL4dv) X(glVertexAttribLPointer) X(glGetVertexAttribLdv) X(glViewportArrayv) \
    X(glViewportIndexedf) X(glViewportIndexedfv) X(glScissorArrayv) X(glScissorIndexed) X(glScissorIndexedv) \
    X(glDepthRangeArrayv) X(glDepthRangeIndexed) X(glGetFloati_v) X(glGetDoublei_v)

// Expands the list to GLF_glCullFace = 0, GLF_glFrontFace = 1 and so on. GLF_COUNT comes last and
// so equals the number of commands. The list may be reordered as long as every user of this header
// is rebuilt, since the names follow the same order.
enum GlFn {
#define TV_GL_ENUM(name) GLF_##name,
    TV_GL_COMMANDS(TV_GL_ENUM)
#undef TV_GL_ENUM
    GLF_COUNT
};
// Stops the build when a command is dropped from the list or added to it.
static_assert(GLF_COUNT == 478, "the OpenGL 4.1 core profile has 478 commands");

// Untyped slots: a direct user must cast to the command's exact signature, as the wrappers do.
extern void* gl_fn[GLF_COUNT];
extern const char* const gl_fn_names[GLF_COUNT];
extern int gl_fn_missing;  // names the loader left null

// Loads every entry of the table from the current context; returns how many stayed null.
int gl_entry_points_load();

// T() is zero for numbers and null for pointers. For void it is a valid expression too, which lets
// the void wrappers return it without a special case.
template <class T>
inline T gl_zero() {
    return T();
}

// Makes one wrapper. The params serve twice, as the parameter list and inside the function pointer
// type, and args passes them on. For example, glDepthFunc reads gl_fn[GLF_glDepthFunc], so a name
// absent from TV_GL_COMMANDS does not compile. The cast hides a wrong signature from the compiler,
// so params must match the GL command exactly.
#define TV_GLW(ret, name, params, args)                 \
    inline ret name params {                            \
        using Fn = ret(*) params;                       \
        Fn f = reinterpret_cast<Fn>(gl_fn[GLF_##name]); \
        if (!f) return gl_zero<ret>();                  \
        return f args;                                  \
    }

// Commands without a wrapper below are still loaded but have no function to call here. A command
// with an output pointer leaves its target untouched when the entry is null, so set the variable
// beforehand, as the name generators do with the scratch block.
TV_GLW(void, glEnable, (GLenum cap), (cap))
TV_GLW(void, glDisable, (GLenum cap), (cap))
TV_GLW(GLboolean, glIsEnabled, (GLenum cap), (cap))
TV_GLW(void, glDepthMask, (GLboolean flag), (flag))
TV_GLW(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))
TV_GLW(void, glDepthFunc, (GLenum func), (func))
TV_GLW(void, glCullFace, (GLenum mode), (mode))
TV_GLW(void, glBlendFunc, (GLenum src, GLenum dst), (src, dst))
TV_GLW(void, glPolygonOffset, (GLfloat factor, GLfloat units), (factor, units))
TV_GLW(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode))
TV_GLW(void, glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
TV_GLW(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
TV_GLW(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
TV_GLW(void, glClearDepth, (GLdouble d), (d))
TV_GLW(void, glClear, (GLbitfield mask), (mask))
TV_GLW(void, glFinish, (), ())
TV_GLW(void, glFlush, (), ())
TV_GLW(GLenum, glGetError, (), ())
TV_GLW(const GLubyte*, glGetString, (GLenum name), (name))
TV_GLW(void, glGetIntegerv, (GLenum pname, GLint* data), (pname, data))
TV_GLW(void, glGetFloatv, (GLenum pname, GLfloat* data), (pname, data))
TV_GLW(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))
TV_GLW(void, glReadPixels,
       (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels),
       (x, y, w, h, format, type, pixels))

TV_GLW(GLuint, glCreateProgram, (), ())
TV_GLW(GLuint, glCreateShader, (GLenum type), (type))
TV_GLW(void, glShaderSource, (GLuint s, GLsizei n, const GLchar* const* text, const GLint* len),
       (s, n, text, len))
TV_GLW(void, glCompileShader, (GLuint s), (s))
TV_GLW(void, glGetShaderiv, (GLuint s, GLenum pname, GLint* out), (s, pname, out))
TV_GLW(void, glGetShaderInfoLog, (GLuint s, GLsizei max, GLsizei* len, GLchar* log), (s, max, len, log))
TV_GLW(void, glDeleteShader, (GLuint s), (s))
TV_GLW(void, glAttachShader, (GLuint p, GLuint s), (p, s))
TV_GLW(void, glDetachShader, (GLuint p, GLuint s), (p, s))
TV_GLW(void, glLinkProgram, (GLuint p), (p))
TV_GLW(void, glGetProgramiv, (GLuint p, GLenum pname, GLint* out), (p, pname, out))
TV_GLW(void, glGetProgramInfoLog, (GLuint p, GLsizei max, GLsizei* len, GLchar* log), (p, max, len, log))
TV_GLW(void, glDeleteProgram, (GLuint p), (p))
TV_GLW(void, glUseProgram, (GLuint p), (p))
TV_GLW(GLint, glGetUniformLocation, (GLuint p, const GLchar* name), (p, name))
TV_GLW(void, glUniform1fv, (GLint loc, GLsizei n, const GLfloat* v), (loc, n, v))
TV_GLW(void, glUniform2fv, (GLint loc, GLsizei n, const GLfloat* v), (loc, n, v))
TV_GLW(void, glUniform3fv, (GLint loc, GLsizei n, const GLfloat* v), (loc, n, v))
TV_GLW(void, glUniform4fv, (GLint loc, GLsizei n, const GLfloat* v), (loc, n, v))
TV_GLW(void, glUniform1i, (GLint loc, GLint v), (loc, v))
TV_GLW(void, glUniformMatrix4fv, (GLint loc, GLsizei n, GLboolean transpose, const GLfloat* v),
       (loc, n, transpose, v))

TV_GLW(void, glGenVertexArrays, (GLsizei n, GLuint* out), (n, out))
TV_GLW(void, glBindVertexArray, (GLuint vao), (vao))
TV_GLW(void, glDeleteVertexArrays, (GLsizei n, const GLuint* names), (n, names))
TV_GLW(void, glGenBuffers, (GLsizei n, GLuint* out), (n, out))
TV_GLW(void, glBindBuffer, (GLenum target, GLuint b), (target, b))
TV_GLW(void, glBufferData, (GLenum target, GLsizeiptr len, const void* data, GLenum usage),
       (target, len, data, usage))
TV_GLW(void, glDeleteBuffers, (GLsizei n, const GLuint* names), (n, names))
TV_GLW(void, glEnableVertexAttribArray, (GLuint slot), (slot))
TV_GLW(void, glVertexAttribPointer,
       (GLuint slot, GLint size, GLenum type, GLboolean norm, GLsizei stride, const void* offset),
       (slot, size, type, norm, stride, offset))
TV_GLW(void, glVertexAttribDivisor, (GLuint slot, GLuint divisor), (slot, divisor))
TV_GLW(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
TV_GLW(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* offset),
       (mode, count, type, offset))
TV_GLW(void, glDrawArraysInstanced, (GLenum mode, GLint first, GLsizei count, GLsizei n),
       (mode, first, count, n))
TV_GLW(void, glDrawElementsInstanced, (GLenum mode, GLsizei count, GLenum type, const void* offset, GLsizei n),
       (mode, count, type, offset, n))

TV_GLW(void, glGenFramebuffers, (GLsizei n, GLuint* out), (n, out))
TV_GLW(void, glBindFramebuffer, (GLenum target, GLuint fb), (target, fb))
TV_GLW(void, glDeleteFramebuffers, (GLsizei n, const GLuint* names), (n, names))
TV_GLW(GLenum, glCheckFramebufferStatus, (GLenum target), (target))
TV_GLW(void, glFramebufferTexture2D, (GLenum target, GLenum att, GLenum textarget, GLuint tex, GLint level),
       (target, att, textarget, tex, level))
TV_GLW(void, glGenRenderbuffers, (GLsizei n, GLuint* out), (n, out))
TV_GLW(void, glBindRenderbuffer, (GLenum target, GLuint rb), (target, rb))
TV_GLW(void, glRenderbufferStorage, (GLenum target, GLenum ifmt, GLsizei w, GLsizei h), (target, ifmt, w, h))
TV_GLW(void, glFramebufferRenderbuffer, (GLenum target, GLenum att, GLenum rbtarget, GLuint rb),
       (target, att, rbtarget, rb))
TV_GLW(void, glGenTextures, (GLsizei n, GLuint* out), (n, out))
TV_GLW(void, glBindTexture, (GLenum target, GLuint tex), (target, tex))
TV_GLW(void, glDeleteTextures, (GLsizei n, const GLuint* names), (n, names))
TV_GLW(void, glTexParameteri, (GLenum target, GLenum pname, GLint v), (target, pname, v))
TV_GLW(void, glTexImage2D,
       (GLenum target, GLint level, GLint ifmt, GLsizei w, GLsizei h, GLint border, GLenum format, GLenum type,
        const void* data),
       (target, level, ifmt, w, h, border, format, type, data))
TV_GLW(void, glTexImage3D,
       (GLenum target, GLint level, GLint ifmt, GLsizei w, GLsizei h, GLsizei d, GLint border, GLenum format,
        GLenum type, const void* data),
       (target, level, ifmt, w, h, d, border, format, type, data))
TV_GLW(void, glTexParameterf, (GLenum target, GLenum pname, GLfloat v), (target, pname, v))
TV_GLW(void, glTexParameterfv, (GLenum target, GLenum pname, const GLfloat* v), (target, pname, v))
TV_GLW(void, glGetTexParameteriv, (GLenum target, GLenum pname, GLint* out), (target, pname, out))
TV_GLW(void, glGetTexParameterfv, (GLenum target, GLenum pname, GLfloat* out), (target, pname, out))
TV_GLW(void, glGetTexLevelParameteriv, (GLenum target, GLint level, GLenum pname, GLint* out),
       (target, level, pname, out))
TV_GLW(void, glGetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, void* out),
       (target, level, format, type, out))
TV_GLW(void, glActiveTexture, (GLenum unit), (unit))
TV_GLW(void, glGenerateMipmap, (GLenum target), (target))
TV_GLW(void, glFramebufferTextureLayer, (GLenum target, GLenum att, GLuint tex, GLint level, GLint layer),
       (target, att, tex, level, layer))
TV_GLW(void, glRenderbufferStorageMultisample,
       (GLenum target, GLsizei samples, GLenum ifmt, GLsizei w, GLsizei h), (target, samples, ifmt, w, h))
TV_GLW(void, glDeleteRenderbuffers, (GLsizei n, const GLuint* names), (n, names))
TV_GLW(void, glGetRenderbufferParameteriv, (GLenum target, GLenum pname, GLint* out), (target, pname, out))
TV_GLW(void, glDrawBuffers, (GLsizei n, const GLenum* bufs), (n, bufs))
TV_GLW(void, glDrawBuffer, (GLenum buf), (buf))
TV_GLW(void, glReadBuffer, (GLenum buf), (buf))
TV_GLW(void, glBlitFramebuffer,
       (GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1, GLbitfield mask,
        GLenum filter),
       (sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter))

TV_GLW(void, glGenQueries, (GLsizei n, GLuint* out), (n, out))
TV_GLW(void, glDeleteQueries, (GLsizei n, const GLuint* names), (n, names))
TV_GLW(void, glBeginQuery, (GLenum target, GLuint id), (target, id))
TV_GLW(void, glEndQuery, (GLenum target), (target))
TV_GLW(void, glGetQueryObjectui64v, (GLuint id, GLenum pname, GLuint64* out), (id, pname, out))

TV_GLW(const GLubyte*, glGetStringi, (GLenum name, GLuint index), (name, index))
TV_GLW(void, glCompressedTexImage2D,
       (GLenum target, GLint level, GLenum ifmt, GLsizei w, GLsizei h, GLint border, GLsizei size, const void* data),
       (target, level, ifmt, w, h, border, size, data))
#undef TV_GLW

// OpenGL window state. The drawable size is the back buffer in pixels.
struct GlWindow {
    // Set at the end of gl_window_open. A context can exist while this is still false, if
    // gl_context_ensure was called alone.
    bool open;
    int width, height;  // drawable size
    uint32_t back_fb;   // the framebuffer that stands for the back buffer
    int scale;          // the DPI scale copied at open and at each resize
    void* context;      // the main GL context, null until made
};
extern GlWindow gl_window;

// The window the context goes on: null (the default) means the window layer's game window.
struct SDL_Window;
// When set, it replaces the window layer's window for the context, sizing, swaps and fullscreen
// alike, so set it before the first gl_context_ensure.
extern SDL_Window* gl_game_window_sdl;

// Takes w and h in unscaled units. Returns false when no context could be made; once open, further
// calls return true and ignore their arguments.
bool gl_window_open(int w, int h, const char* title);
// Makes the context on the first success and keeps it. A failed call may be repeated, for example
// once a window exists. Returns false on SDL's offscreen and dummy drivers.
bool gl_context_ensure();
// A 4.1 core context on the window (win is the SDL window); loads the entry points.
void* wgl_context_create(void* win, int alpha_bits);
// Returns true only when the drawable has a new, non-empty size. The viewport is already set by
// then, and the caller can rebuild whatever depends on the size.
bool gl_resize_check();
// Ignored until there is a context. 0 swaps at once and 1 waits for a display refresh.
void gl_swap_interval(int n);
void gl_swap_buffers();
// Writes a binary PPM of the back buffer at gl_window's size and returns false if the file cannot
// be opened. Call it before the swap, after which the back buffer's contents are undefined. The
// read binding and a pack alignment of 1 stay in force afterwards.
bool gl_screenshot_ppm(const char* path);
// Takes one waiting error, prints it with the tag and returns its code, or returns 0 when there is
// none. GL can hold more than one, so a second call may report another.
int gl_check_error(const char* tag);
// Gives a framebuffer with an RGBA8 colour texture and a depth-stencil renderbuffer, both w by h.
// The framebuffer, the texture and the renderbuffer are left bound.
uint32_t gl_offscreen_fb_new(int w, int h);
// The Vulkan backend owns the drawable size while it runs the window.
void gl_drawable_set(int w, int h);

// Window operations on top of the window layer.
void window_client_size_set(int w, int h);
// Gives pixels, not the unscaled units that window_client_size_set takes, and {0, 0} without a
// window. It also refreshes window_state.
void window_client_size(int out[2]);
// Pixels per unscaled unit.
int window_scale();
void window_fullscreen_toggle();
bool window_fullscreen_on();
void window_retina_set(int on);
void window_resize_hook();

// Small GL operations of the runtime.
int32_t* gl_scratch();
// Takes unscaled units and leaves gl_window as it was; the drawable size there follows at the next
// gl_resize_check.
void gl_size_set(int w, int h);
void gl_fullscreen_toggle();
// Returns the switch as 0 or 1, so 5 gives 1.
int gl_retina_set(int on);
void gl_vsync(int n);
// In pixels, as last recorded in gl_window: the answer changes when gl_resize_check or
// gl_drawable_set runs, not at the moment the window is resized.
int gl_width();
int gl_height();
uint32_t gl_back_fb();
int gl_scale();
void gl_swap();
// Builds from a vertex and a fragment shader alone, with null for the three stages in between.
uint32_t gl_program_build_vf(const char* vs, const char* fs);
// GL answers -1 when the program has no active uniform of that name, which includes one the shader
// compiler removed; the glUniform commands ignore a location of -1.
int gl_uniform_location_of(uint32_t program, const char* name);
// The ints start at zero and number at least one, even for n of 0 or less. The caller owns the
// array and frees it with delete[].
int32_t* gl_ints_new(int n);
// Byte length for n ints or floats: 16 of them take 64 bytes.
int gl_ints_bytes(int n);
// The index counts elements, not bytes. What is stored is a real float, so the array can go to
// glUniform4fv or a vertex buffer as it is.
void gl_float_put(int32_t* array, int i, int32_t v);
// Gives back the 16.16 value. A float holds 24 significant bits, so large values lose their lowest
// ones: 16777217 returns as 16777216.
int32_t gl_float_get(const int32_t* array, int i);
// Stores v unconverted, for int fields that sit beside floats in the same array.
void gl_int_put(int32_t* array, int i, int32_t v);
int32_t gl_int_get(const int32_t* array, int i);
// Moves by bytes whatever p points to, so the fourth int of an array is at n = 12.
void* gl_ptr_add(void* p, intptr_t n);
// Same conversion as gl_float_put, with the float's bits returned in an int for callers that carry
// floats in integer variables.
int32_t gl_fixed_to_float(int32_t v);
// Expects float bits, not a number: 0x3FC00000 is 1.5 and gives 98304.
int32_t gl_float_to_fixed(int32_t v);
// The new object is left bound, so attribute and index-buffer setup can follow directly.
uint32_t gl_vao_new();
// The calling thread's current GL context, null when there is none.
void* gl_context_current();
// This and the two below return one new name without binding it, or 0 when the table entry is
// null. GL creates the object itself at the first bind.
uint32_t gl_buffer_gen();
uint32_t gl_texture_gen();
uint32_t gl_framebuffer_gen();
