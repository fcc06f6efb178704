// The 2D kit's hot paths: filled rectangles, bitmap text, glyph rasterising, cached TrueType text,
// widget layout and path search.
#include <benchmark/benchmark.h>

#include "runtime/kit/gfx2d.h"
#include "runtime/kit/tilemap.h"
#include "runtime/kit/ttf.h"
#include "runtime/kit/widget.h"

// Each benchmark prepares the kit's shared state ahead of its loop, so only the loop body is
// timed. The two TrueType benchmarks load this font from a fixed system path.
static const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

static void BM_RectFillFullFrame(benchmark::State& st) {
    for (auto _ : st) gfx2d_rectfill(0, 0, 320, 240, 0x123456);
    // Counts pixels, 320 * 240 = 76800 an iteration, so the report gives a fill rate.
    st.SetItemsProcessed(st.iterations() * 320 * 240);
}
BENCHMARK(BM_RectFillFullFrame);

static void BM_BitmapText(benchmark::State& st) {
    for (auto _ : st) gfx2d_print(0, 0, "THE LAKE IS COLD TONIGHT 0123456789", 0xFFFFFF, 2);
}
BENCHMARK(BM_BitmapText);

static void BM_RasteriseGlyph(benchmark::State& st) {
    // The library may call this function several times to settle the iteration count, so the setup
    // starts with a reset.
    ttf_reset();
    int slot = gfx2d_font_load(sans);
    int g = ttf_glyph_index(slot, '@');
    // The caller owns the returned array, so freeing it is part of the measured time.
    for (auto _ : st) delete[] ttf_rasterize(slot, g, (int)st.range(0));
}
BENCHMARK(BM_RasteriseGlyph)->Arg(16)->Arg(64)->Arg(256);

static void BM_CachedText(benchmark::State& st) {
    ttf_reset();
    int slot = gfx2d_font_load(sans);
    const char* line = "Pitch the tent by the lake, then gather wood.";
    for (auto _ : st) gfx2d_font_draw(slot, 2, 100, line, 0xFFFFFF, 16);
}
BENCHMARK(BM_CachedText);

static void BM_WidgetLayout(benchmark::State& st) {
    gfx2d_ui_reset(64);
    gfx2d_ui_set(0, UI_KIND, UI_COLUMN);
    // Widget 0 is the column and root; 1 to 63 are its buttons.
    for (int w = 1; w < 64; ++w) {
        gfx2d_ui_set(w, UI_KIND, UI_BUTTON);
        gfx2d_ui_set(w, UI_PARENT, 0);
        gfx2d_ui_text(w, "ITEM");
    }
    gfx2d_ui_root(0);
    for (auto _ : st) gfx2d_ui_layout();
}
BENCHMARK(BM_WidgetLayout);

static void BM_PathAcrossTheMap(benchmark::State& st) {
    gfx2d_map_size(96, 64);
    // Eleven walls, at x = 4, 12 and so on to 84, leave their gap at alternate ends: 4 / 8 = 0
    // starts at row 4 and leaves the top open, 12 / 8 = 1 starts at row 0 and leaves the bottom
    // open. The path has to wind between them.
    for (int x = 4; x < 92; x += 8) gfx2d_map_fill_rect(x, (x / 8) % 2 ? 0 : 4, 1, 60, '#');
    for (auto _ : st) benchmark::DoNotOptimize(gfx2d_map_path(0, 0, 95, 63, '#'));
}
BENCHMARK(BM_PathAcrossTheMap);

BENCHMARK_MAIN();
