// The 2D overlay every screen draws with: textured, tinted quads in window pixels (top-left origin,
// y down) gathered in one batch and drawn as one draw per run of quads that share an image texture
// and a scissor rectangle. Text (font.h) and white shapes need no texture change.
#pragma once
#include <cstdint>
#include <vector>

struct Mesh;

constexpr int32_t OVERLAY_QUADS = 6000;
constexpr int32_t OVERLAY_RUNS = 512;
constexpr int32_t OVERLAY_QUAD_FLOATS = 6 * 8;  // six vertices of x, y, u, v, r, g, b, a

extern bool overlay_ready;  // overlay_init succeeded; overlay_begin does nothing while false
// While set, the overlay lays out and records as ever but builds no vertices and hands nothing to the
// GPU (frames that are not drawn).
extern bool overlay_no_gpu;
extern bool overlay_open;   // between overlay_begin and overlay_end
extern uint32_t overlay_prog, overlay_prog_hdr, overlay_prog_cur;
extern Mesh* overlay_mesh;
extern uint32_t overlay_vbuf;
extern std::vector<float> overlay_verts;  // empty until overlay_init
extern int32_t overlay_quads;
// Seven int32 a run: texture, first quad, quad count, scissor x, y, w, h.
extern std::vector<int32_t> overlay_runs;
extern int32_t overlay_n_runs;
extern int32_t overlay_run_first;
extern int32_t overlay_run_tex;
extern float overlay_v_offset;             // 0 image, 4 font atlas, 8 white
extern int32_t overlay_scissor_rect[4];    // w below 1: no scissor
extern float overlay_hdr_scale;            // 0 reads as 1
extern int32_t overlay_white_tex;

// Builds the program, the mesh, the batch and the white texture and loads the font from font_dir;
// 1, or 0 when the program cannot be built.
int overlay_init(const char* font_dir);
void overlay_begin();
void overlay_end();
void overlay_flush();
void overlay_run_close();
uint32_t overlay_program_select();

void overlay_texture(int32_t tex);
void overlay_scissor(int32_t x, int32_t y, int32_t w, int32_t h);
void overlay_scissor_off();
void overlay_hdr_nits(float nits);
void overlay_hdr_reset();
// Paper white in nits of the HDR10 output, 200 when unset.
float overlay_paper_white();

// What a caller asked the overlay to draw, handed to overlay_record_hook when one is set (the tests'
// view of a frame): one record per quad, arc, disc or text, before any batching; the quads inside an
// arc, a disc or a text are not recorded again.
enum : int32_t { OVERLAY_REC_QUAD = 1, OVERLAY_REC_ARC = 2, OVERLAY_REC_DISC = 3, OVERLAY_REC_TEXT = 4 };
struct OverlayRecord {
    int32_t kind;
    float x0, y0, x1, y1;               // quad corners; arc and disc centre in x0, y0; text x, y in x0, y0
    float radius, width, start, sweep;  // arcs and discs
    int32_t segments, size;             // size: text
    float r, g, b, a;
    int32_t tex;       // the quad's texture: the white texture, the font atlas or an image
    const char* text;  // texts only, valid during the call
};
extern void (*overlay_record_hook)(const OverlayRecord& rec);
extern int32_t overlay_record_depth;

void overlay_quad(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1, float r, float g,
                  float b, float a);
void overlay_quad_corners(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float s0,
                          float t0, float s1, float t1, float r, float g, float b, float a);
void overlay_rect(int32_t x, int32_t y, int32_t w, int32_t h, float r, float g, float b, float a);
void overlay_rect_outline(int32_t x, int32_t y, int32_t w, int32_t h, int32_t thick, float r, float g, float b,
                          float a);
void overlay_image(int32_t tex, int32_t x, int32_t y, int32_t w, int32_t h, float alpha);
void overlay_image_uv(int32_t tex, int32_t x, int32_t y, int32_t w, int32_t h, float s0, float t0, float s1, float t1,
                      float r, float g, float b, float a);
void overlay_nine_slice(int32_t tex, int32_t tex_size, int32_t corner_texels, int32_t x, int32_t y, int32_t w,
                        int32_t h, int32_t corner_px, float r, float g, float b, float a);
void overlay_line(float x0, float y0, float x1, float y1, float width, float r, float g, float b, float a);
void overlay_image_rotated(int32_t tex, int32_t cx, int32_t cy, int32_t w, int32_t h, float angle, float s0,
                           float t0, float s1, float t1, float r, float g, float b, float a);
void overlay_disc(float cx, float cy, float radius, int32_t segments, float r, float g, float b, float a);
void overlay_arc(float cx, float cy, float radius, float width, float start, float sweep, int32_t segments, float r,
                 float g, float b, float a);
