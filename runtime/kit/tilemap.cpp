// The 2D kit's tile map, grid queries, integer angles, registers, message line and state record.
#include "runtime/kit/tilemap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/rnd.h"

// Keeps a grid of one-byte characters, 64 registers and a message in static storage, and answers
// wall, sight, reachability, route and angle questions in integer arithmetic. Cells sit at y *
// MAP_W + x whatever the active size, while the flood and path searches index their own scratch
// arrays by map_w, so the two strides must not be mixed. The blocked test treats everything
// outside the active size as wall, which keeps sight, flood and path inside the grid. Saving and
// loading share one fixed byte layout and have to change together.
static const int32_t MAP_W = 96, MAP_H = 64, MAP_CELLS = MAP_W * MAP_H;

static bool map_ready = false;
static uint8_t map_cells[MAP_CELLS];
// The size stays 0x0 until gfx2d_map_size or gfx2d_state_load sets it; until then every cell
// counts as outside.
static int32_t map_w = 0, map_h = 0;
static int32_t solid_a = 0, solid_b = 0;
static int32_t tile_px = 16;
static int32_t regs[64];
static char msg_line[96];

static void map_ensure() {
    if (map_ready) return;
    memset(regs, 0, sizeof regs);
    memset(map_cells, ' ', sizeof map_cells);
    memset(msg_line, 0, sizeof msg_line);
    map_ready = true;
}

void gfx2d_map_init() { map_ensure(); }

// Resizing erases the map, so the size has to be set before rows are written. Each side is
// clamped: (100, -5) gives 96x0.
void gfx2d_map_size(int32_t w, int32_t h) {
    map_ensure();
    map_w = w < 0 ? 0 : (w > MAP_W ? MAP_W : w);
    map_h = h < 0 ? 0 : (h > MAP_H ? MAP_H : h);
    memset(map_cells, ' ', sizeof map_cells);
}

int32_t gfx2d_map_width() { return map_w; }
int32_t gfx2d_map_height() { return map_h; }

int32_t gfx2d_map_inside(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < map_w && y < map_h; }

// Bounded by the storage, not by the active size: characters past map_w are stored but
// gfx2d_map_get does not show them. A short text leaves the rest of its row as it was.
void gfx2d_map_row(int32_t row, const char* text) {
    map_ensure();
    if (row < 0 || row >= MAP_H || !text) return;
    for (int32_t i = 0; i < MAP_W && text[i]; ++i) map_cells[row * MAP_W + i] = (uint8_t)text[i];
}

void gfx2d_map_set(int32_t x, int32_t y, int32_t c) {
    map_ensure();
    // Only the low byte is kept, so 0x141 stores 65. Writes outside the active map are dropped.
    if (gfx2d_map_inside(x, y)) map_cells[y * MAP_W + x] = (uint8_t)c;
}

int32_t gfx2d_map_get(int32_t x, int32_t y) {
    map_ensure();
    return gfx2d_map_inside(x, y) ? map_cells[y * MAP_W + x] : '#';
}

void gfx2d_map_fill(int32_t c) {
    map_ensure();
    for (int32_t y = 0; y < map_h; ++y)
        for (int32_t x = 0; x < map_w; ++x) map_cells[y * MAP_W + x] = (uint8_t)c;
}

void gfx2d_map_fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c) {
    map_ensure();
    // Only the part that can lie inside the map is visited.
    int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>((int64_t)y + h, map_h);
    // The 64-bit sum cannot overflow, and a negative width leaves x1 at or below x0, so nothing is
    // filled. With x = -2 and w = 5, columns 0 to 2 are filled.
    int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>((int64_t)x + w, map_w);
    for (int64_t r = y0; r < y1; ++r)
        for (int64_t col = x0; col < x1; ++col) map_cells[r * MAP_W + col] = (uint8_t)c;
}

void gfx2d_map_border(int32_t c) {
    map_ensure();
    // An empty map would put the last row or column at index -1 below.
    if (map_w <= 0 || map_h <= 0) return;
    for (int32_t x = 0; x < map_w; ++x) {
        map_cells[x] = (uint8_t)c;
        map_cells[(map_h - 1) * MAP_W + x] = (uint8_t)c;
    }
    for (int32_t y = 0; y < map_h; ++y) {
        map_cells[y * MAP_W] = (uint8_t)c;
        map_cells[y * MAP_W + map_w - 1] = (uint8_t)c;
    }
}

int32_t gfx2d_map_blocked(int32_t x, int32_t y, int32_t wall) {
    // Cells read back as 0..255, so wall is cut to its low byte before the comparison.
    return !gfx2d_map_inside(x, y) || gfx2d_map_get(x, y) == (wall & 255);
}

void gfx2d_map_solid_set(int32_t first, int32_t second) {
    solid_a = first;
    solid_b = second;
}

void gfx2d_tile_size_set(int32_t pixels) {
    // Refusing sizes below 1 keeps the divisions by tile_px from dividing by zero.
    if (pixels >= 1) tile_px = pixels;
}

int32_t gfx2d_map_solid(int32_t x, int32_t y) {
    // A first character of 0 turns the whole test off, even when the second is set; after this
    // line, cells outside the map count as solid.
    if (solid_a == 0) return 0;
    if (!gfx2d_map_inside(x, y)) return 1;
    int32_t c = gfx2d_map_get(x, y);
    if (c == (solid_a & 255)) return 1;
    return solid_b != 0 && c == (solid_b & 255);
}

int32_t gfx2d_map_solid_px(int32_t px, int32_t py) { return gfx2d_map_solid(px / tile_px, py / tile_px); }

Cell gfx2d_px_to_cell(Cell p) { return Cell{p.x / tile_px, p.y / tile_px}; }

// Bresenham's line with both ends included. One pass may step on both axes, so cells can touch
// only at a corner: (0,0) to (3,1) gives (0,0), (1,0), (2,1), (3,1).
std::vector<Cell> gfx2d_line_cells(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::vector<Cell> out;
    int64_t dx = x1 > x0 ? (int64_t)x1 - x0 : (int64_t)x0 - x1;
    int64_t dy = y1 > y0 ? (int64_t)y1 - y0 : (int64_t)y0 - y1;
    int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int64_t err = dx - dy;
    int32_t x = x0, y = y0;
    out.push_back(Cell{x, y});
    while (x != x1 || y != y1) {
        // Taken once before either step, so both tests judge the same error even after the first
        // has changed err.
        int64_t e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
        out.push_back(Cell{x, y});
    }
    return out;
}

int32_t gfx2d_map_sight(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t wall) {
    // Every cell must lie inside the map, so a line that leaves it is refused before it is walked.
    if (!gfx2d_map_inside(x0, y0) || !gfx2d_map_inside(x1, y1)) return 0;
    // Both end cells are tested too, so a target standing on a wall character is not seen. A
    // diagonal step passes between two walls that meet at a corner.
    for (const Cell& c : gfx2d_line_cells(x0, y0, x1, y1))
        if (gfx2d_map_blocked(c.x, c.y, wall)) return 0;
    return 1;
}

// East, west, south, north. This order fixes the order of flood results and which of several
// equally short paths is found.
static const int32_t step_x[4] = {1, -1, 0, 0};
static const int32_t step_y[4] = {0, 0, 1, -1};

// Breadth-first, so cells come out in order of walking distance, the start first. The result is
// empty when the start is blocked.
std::vector<Cell> gfx2d_map_flood(int32_t x, int32_t y, int32_t wall) {
    std::vector<Cell> out;
    if (gfx2d_map_blocked(x, y, wall)) return out;
    std::vector<uint8_t> seen((size_t)map_w * (size_t)map_h, 0);
    std::vector<Cell> queue;
    queue.push_back(Cell{x, y});
    seen[(size_t)y * map_w + x] = 1;
    for (size_t head = 0; head < queue.size(); ++head) {
        Cell c = queue[head];
        out.push_back(c);
        for (int32_t k = 0; k < 4; ++k) {
            int32_t nx = c.x + step_x[k], ny = c.y + step_y[k];
            // The blocked test must come first: it rejects cells outside the map before they are
            // used as an index into seen.
            if (gfx2d_map_blocked(nx, ny, wall) || seen[(size_t)ny * map_w + nx]) continue;
            // Marked when queued, not when visited, so a cell reached from two neighbours enters
            // the queue once.
            seen[(size_t)ny * map_w + nx] = 1;
            queue.push_back(Cell{nx, ny});
        }
    }
    return out;
}

// A* with a plain scan of the whole map for the best open cell instead of a heap; the cost grows
// with map area times cells expanded.
std::vector<Cell> gfx2d_map_path(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t wall) {
    std::vector<Cell> out;
    if (gfx2d_map_blocked(x0, y0, wall) || gfx2d_map_blocked(x1, y1, wall)) return out;
    const int32_t n = map_w * map_h;
    std::vector<int32_t> g((size_t)n, 1000000000), parent((size_t)n, -1);
    std::vector<uint8_t> open((size_t)n, 0), closed((size_t)n, 0);
    int32_t start = y0 * map_w + x0, goal = y1 * map_w + x1;
    g[(size_t)start] = 0;
    open[(size_t)start] = 1;
    for (;;) {
        int32_t best = -1;
        int64_t best_f = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (!open[(size_t)i]) continue;
            int32_t cx = i % map_w, cy = i / map_w;
            // Steps made so far plus the four-way distance left, which never overestimates with
            // unit steps. That is why the first arrival at the goal is shortest and closed cells
            // need no reopening.
            int64_t f = (int64_t)g[(size_t)i] + iabs(cx - x1) + iabs(cy - y1);
            // The strict comparison lets the lowest index win a tie, which keeps the path
            // repeatable.
            if (best < 0 || f < best_f) {
                best = i;
                best_f = f;
            }
        }
        if (best < 0) return out;
        if (best == goal) {
            // The start's parent is -1, which ends the walk back; the cells come out goal first
            // and are then reversed.
            for (int32_t i = goal; i >= 0; i = parent[(size_t)i]) out.push_back(Cell{i % map_w, i / map_w});
            std::reverse(out.begin(), out.end());
            return out;
        }
        open[(size_t)best] = 0;
        closed[(size_t)best] = 1;
        int32_t bx = best % map_w, by = best / map_w;
        for (int32_t k = 0; k < 4; ++k) {
            int32_t nx = bx + step_x[k], ny = by + step_y[k];
            if (gfx2d_map_blocked(nx, ny, wall)) continue;
            int32_t ni = ny * map_w + nx;
            if (closed[(size_t)ni]) continue;
            if (g[(size_t)best] + 1 < g[(size_t)ni]) {
                g[(size_t)ni] = g[(size_t)best] + 1;
                parent[(size_t)ni] = best;
                open[(size_t)ni] = 1;
            }
        }
    }
}

// Makes 64 random tries, then scans row by row, so a rare character is still found; in that case
// the answer is the first match from the top left, not a random one.
Cell gfx2d_map_random_cell(int32_t c) {
    c &= 255;
    for (int32_t t = 0; t < 64; ++t) {
        int32_t x = rnd_below(map_w);
        int32_t y = rnd_below(map_h);
        if (gfx2d_map_inside(x, y) && gfx2d_map_get(x, y) == c) return Cell{x, y};
    }
    for (int32_t y = 0; y < map_h; ++y)
        for (int32_t x = 0; x < map_w; ++x)
            if (gfx2d_map_get(x, y) == c) return Cell{x, y};
    return Cell{-1, -1};
}

// Best effort: after 40 redraws the last cell is returned whatever its distance. The squared
// distance must exceed (radius - 1) squared, so radius 5 asks for at least 17.
Cell gfx2d_map_random_cell_far(int32_t c, Cell p, int32_t radius) {
    Cell cell = gfx2d_map_random_cell(c);
    int64_t lim = ((int64_t)radius - 1) * ((int64_t)radius - 1);
    for (int32_t t = 0; t < 40; ++t) {
        int64_t dx = (int64_t)cell.x - p.x, dy = (int64_t)cell.y - p.y;
        if (dx * dx + dy * dy > lim) return cell;
        cell = gfx2d_map_random_cell(c);
    }
    return cell;
}

// Negating as unsigned avoids signed overflow; the lowest int32_t comes back unchanged and still
// negative.
int32_t iabs(int32_t n) { return n < 0 ? (int32_t)(0u - (uint32_t)n) : n; }

static int64_t fx_mul(int64_t a, int64_t b) { return (a * b) >> 16; }

// Approximates the arc tangent with a cubic in the ratio r, then turns 16.16 radians into degrees.
// Straight south, r is -65536 and angle is 51472 - 12865 + 64337 = 102944, which gives 90.
int32_t gfx2d_angle_to(Cell a, Cell b) {
    int64_t dx = ((int64_t)b.x - a.x) * 65536, dy = ((int64_t)b.y - a.y) * 65536;
    if (dx == 0 && dy == 0) return 0;
    // The added 1 keeps both divisors below above zero.
    int64_t q = (dy < 0 ? -dy : dy) + 1;
    int64_t r, base;
    if (dx >= 0) {
        r = (int64_t)(((__int128)(dx - q) * 65536) / (dx + q));
        base = 51472;
    } else {
        r = (int64_t)(((__int128)(dx + q) * 65536) / (q - dx));
        base = 154416;
    }
    int64_t r3 = fx_mul(fx_mul(r, r), r);
    int64_t angle = base + (12865 * r3) / 65536 - (64337 * r) / 65536;
    // The ratio used the size of dy only, so directions above the horizontal are mirrored here and
    // come out negative.
    if (dy < 0) angle = -angle;
    return (int32_t)((angle * 3754936) >> 32);
}

// sin(2 pi k / 256) x 65536, rounded.
static int32_t sin_table[256];
static bool sin_ready = false;

int32_t fx_sin(int32_t rad) {
    if (!sin_ready) {
        for (int32_t k = 0; k < 256; ++k) sin_table[k] = (int32_t)std::lround(std::sin(2.0 * M_PI * k / 256.0) * 65536.0);
        sin_ready = true;
    }
    // Table position in 32.32: rad x 2^40 / (2 pi x 2^16) = rad x 2^24 / (2 pi).
    int64_t pos = (int64_t)rad * 2670177;
    // The shift rounds down and the mask wraps, so negative angles and angles beyond a full turn
    // find their table entry, and frac is never negative.
    int32_t i = (int32_t)((pos >> 32) & 255);
    int64_t frac = pos & 0xFFFFFFFFLL;
    int64_t a = sin_table[i], b = sin_table[(i + 1) & 255];
    return (int32_t)(a + (((b - a) * frac) >> 32));
}

Cell gfx2d_move_polar(Cell p, int32_t deg, int32_t dist) {
    // The angle is not reduced first, and 1144 per degree is rounded: 360 gives 411840 against
    // about 411775 for a full circle, so the error grows with each turn.
    int32_t rad = (int32_t)((int64_t)deg * 1144);
    int64_t s = fx_sin(rad), c = fx_sin((int32_t)((int64_t)rad + 102944));
    return Cell{(int32_t)(p.x + ((c * dist) >> 16)), (int32_t)(p.y + ((s * dist) >> 16))};
}

static int32_t dir_component(int32_t v) {
    // The sign of floor(10 x value): at least 0.1 is +1, negative is -1.
    int64_t t = (int64_t)v * 10;
    if (t >= 65536) return 1;
    if (t < 0) return -1;
    return 0;
}

Cell gfx2d_dir_of(int32_t deg) {
    int32_t rad = (int32_t)((int64_t)deg * 1144);
    return Cell{dir_component(fx_sin((int32_t)((int64_t)rad + 102944))), dir_component(fx_sin(rad))};
}

int32_t gfx2d_angle_diff(int32_t a, int32_t b) {
    // The remainder keeps the sign of the difference, so it starts within -359..359 and is folded
    // into -179..180. From 350 to 10 it is -340, which becomes 20.
    int64_t d = ((int64_t)b - a) % 360;
    if (d >= 181) d -= 360;
    if (d < -179) d += 360;
    return (int32_t)d;
}

int32_t gfx2d_reg_get(int32_t i) {
    map_ensure();
    return i >= 0 && i < 64 ? regs[i] : 0;
}

void gfx2d_reg_set(int32_t i, int32_t value) {
    map_ensure();
    if (i >= 0 && i < 64) regs[i] = value;
}

// Keeps at most 95 bytes and the terminator; null clears the message. Bytes after the terminator
// keep their old values and still go into the state record.
void gfx2d_msg_set(const char* text) {
    map_ensure();
    size_t n = text ? strnlen(text, 95) : 0;
    memcpy(msg_line, text ? text : "", n);
    msg_line[n] = 0;
}

const char* gfx2d_msg() {
    map_ensure();
    return msg_line;
}

// Low byte first whatever the machine's byte order, so a record reads the same everywhere.
static void put_u32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

static uint32_t get_u32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Writes 272 header bytes, 6144 cells and 96 message bytes. The solid characters and the tile size
// are not part of the record.
void gfx2d_state_save(FILE* f) {
    map_ensure();
    uint8_t head[16 + 256];
    put_u32(head, rnd_state);
    put_u32(head + 4, (uint32_t)map_w);
    put_u32(head + 8, (uint32_t)map_h);
    // The loader skips this word.
    put_u32(head + 12, 1);
    for (int32_t i = 0; i < 64; ++i) put_u32(head + 16 + 4 * i, (uint32_t)regs[i]);
    fwrite(head, 1, sizeof head, f);
    fwrite(map_cells, 1, sizeof map_cells, f);
    fwrite(msg_line, 1, sizeof msg_line, f);
}

void gfx2d_state_load(FILE* f) {
    map_ensure();
    uint8_t head[16 + 256];
    memset(head, 0, sizeof head);
    // A short record fills in what it held; the header's missing rest reads as zeros.
    size_t got = fread(head, 1, sizeof head, f);
    rnd_state = get_u32(head);
    int32_t w = (int32_t)get_u32(head + 4), h = (int32_t)get_u32(head + 8);
    // Clamped as in gfx2d_map_size, because every cell index relies on these limits and the record
    // may hold any value.
    map_w = w < 0 ? 0 : (w > MAP_W ? MAP_W : w);
    map_h = h < 0 ? 0 : (h > MAP_H ? MAP_H : h);
    for (int32_t i = 0; i < 64; ++i) regs[i] = (int32_t)get_u32(head + 16 + 4 * i);
    got += fread(map_cells, 1, sizeof map_cells, f);
    got += fread(msg_line, 1, sizeof msg_line, f);
    (void)got;
    // Forces a terminator, since the 96 bytes read may not contain one.
    msg_line[95] = 0;
}
