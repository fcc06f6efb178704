// The generated interface images: the atlases name every icon the game looks up, in dense cells
// of the sizes the theme reads, each cell holding a picture; the files are valid PNGs and the
// generator writes them byte for byte the same every time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "render3d/gpu/png.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "support/tmpdir.h"

namespace {

// Root of the assets that the build has already generated. These tests read from it and never
// write to it.
const std::string kRun = TV_RUN_DIR;

// Every icon name the interface, the HUD, the wheel, the journal, the map and the quests look up.
const char* const kNames[] = {
    "tent",  "boots",  "heart", "marker", "menu",    "cross",   "quest",   "coin",   "star",      "arrow",
    "check", "info",   "town",  "eye",    "radio",   "photo",   "wood",    "fish",   "legend",    "flower",
    "sun",   "leaf",   "snow",  "cloud",  "rain",    "wind",    "moon",    "paw",    "fire",      "sign",
    "upgrade", "boat", "horse", "pack",   "book",    "lock",    "clock",   "sneak",  "torch",     "jacket",
    "warm",  "energy", "food",  "compass", "map",    "axe",     "trap",    "rope",   "bottle",    "box",
    "berry", "race",   "cache", "tarp",   "waterfull", "bedroll", "chair", "crate",  "flashlight", "pot",
    "rod",   "bird",   "camera", "battery",
};

// The zero sizes and the empty pixel list double as the failed read, so a test has to check the
// channels or the size before it indexes into the pixels.
struct Image {
    int w = 0, h = 0, ch = 0;
    std::vector<uint8_t> px;
};

// The reader returns a buffer the caller must free and leaves the dimensions in globals.
// Everything is copied out at once, before another read can overwrite those globals.
Image image(const std::string& path) {
    Image im;
    uint8_t* p = png_read(path.c_str());
    if (!p) return im;
    im.w = img_w;
    im.h = img_h;
    im.ch = img_channels;
    // The cast comes first so that the whole product is computed in size_t and not in int.
    im.px.assign(p, p + (size_t)img_w * img_h * img_channels);
    free(p);
    return im;
}

// Texels of a cell with alpha above half, and whether all of them are white.
int cell_ink(const Image& im, int x0, int y0, int size, bool* white) {
    // Expects four channels and a cell that lies wholly inside the image, as nothing here is
    // bounds-checked. With no solid texel at all the result is 0 and white stays true, so callers
    // judge the colour together with the count.
    int n = 0;
    *white = true;
    for (int y = y0; y < y0 + size; y++)
        for (int x = x0; x < x0 + size; x++) {
            const uint8_t* p = &im.px[((size_t)y * im.w + x) * 4];
            // Faint edge texels are left out of both answers, so soft outlines neither add to the
            // count nor spoil the white test.
            if (p[3] < 128) continue;
            n++;
            if (p[0] != 255 || p[1] != 255 || p[2] != 255) *white = false;
        }
    return n;
}

TEST(UiAssets, IconAtlasNamesEveryIconInDenseCells) {
    std::string text;
    ASSERT_TRUE(file_read_all(kRun + "/assets/kit/ui/icons.json", &text)) << "run the asset generator";
    Val root = json_parse(text);
    EXPECT_EQ(json_get_int(root, "cols", 0), 9);
    const Val& index = json_object_get(root, "index");
    int n = json_len(index);
    // The atlas is a grid of 9 by 9, and more names than 81 could not have a cell each.
    ASSERT_LE(n, 81);
    std::set<int> cells;
    std::set<std::string> names;
    for (int i = 0; i < n; i++) {
        cells.insert(json_as_int(json_at(index, i)));
        names.insert(json_key_at(index, i));
    }
    // Sets drop duplicates, so n different cells whose lowest is 0 and whose highest is n - 1 must
    // fill the range without a hole.
    EXPECT_EQ((int)cells.size(), n) << "one name a cell";
    EXPECT_EQ(*cells.begin(), 0);
    EXPECT_EQ(*cells.rbegin(), n - 1) << "cells 0..n-1 with no gaps";
    // This check runs one way: the atlas may hold names missing from the list, but each listed
    // name must be in the atlas.
    for (const char* name : kNames) EXPECT_TRUE(names.count(name)) << name;

    Image im = image(kRun + "/assets/kit/ui/icons.png");
    ASSERT_EQ(im.ch, 4);
    ASSERT_EQ(im.w, im.h) << "a square grid";
    int cell = im.w / 9;
    // The division drops a remainder, so this makes sure that the side is a multiple of 9 and the
    // cells fall on whole pixels.
    EXPECT_EQ(cell * 9, im.w);
    for (int i = 0; i < 81; i++) {
        bool white;
        // Cells are numbered along the rows: cell 10 is column 1 of row 1.
        int ink = cell_ink(im, (i % 9) * cell, (i / 9) * cell, cell, &white);
        if (i < n) {
            // At least a twentieth and at most nine tenths of a cell may be solid. A cell of 64
            // pixels would need more than 204 and fewer than 3686 of its 4096 texels.
            EXPECT_GT(ink, cell * cell / 20) << "cell " << i << " holds a shape";
            EXPECT_LT(ink, cell * cell * 9 / 10) << "cell " << i << " is not a filled square";
            EXPECT_TRUE(white) << "cell " << i << ": white shapes, tinted when drawn";
        } else {
            EXPECT_EQ(ink, 0) << "unnamed cell " << i;
        }
    }
}

TEST(UiAssets, ItemSheetHasAPictureForEveryKind) {
    std::string text;
    ASSERT_TRUE(file_read_all(kRun + "/assets/kit/ui/items.json", &text));
    Val root = json_parse(text);
    EXPECT_EQ(json_get_int(root, "cols", 0), 8);
    EXPECT_EQ(json_get_int(root, "rows", 0), 9);
    // Kinds 0 to 64 fill 65 of the 72 cells. The last seven, 65 to 71, must stay empty.
    EXPECT_EQ(json_get_int(root, "count", 0), 65);
    Image im = image(kRun + "/assets/kit/ui/items.png");
    ASSERT_EQ(im.ch, 4);
    int cell = im.w / 8;
    EXPECT_EQ(im.h, cell * 9);
    for (int k = 0; k < 72; k++) {
        bool white;
        int ink = cell_ink(im, (k % 8) * cell, (k / 8) * cell, cell, &white);
        if (k <= 64) {
            EXPECT_GT(ink, cell * cell / 12) << "kind " << k;
            // One solid texel that is not white is enough, which tells these coloured pictures
            // apart from the white icons.
            EXPECT_FALSE(white) << "kind " << k << " is drawn in colour";
        } else {
            EXPECT_EQ(ink, 0) << "cell " << k << " after the last kind";
        }
    }
}

TEST(UiAssets, NineSlicesGlowGradientAndAppImages) {
    struct Case {
        const char* file;
        int w, h;
    };
    for (const Case& c : {Case{"assets/kit/ui/panel.png", 96, 96}, Case{"assets/kit/ui/button.png", 64, 64},
                          Case{"assets/app/icon.png", 256, 256}, Case{"assets/app/backdrop.png", 1920, 1080}}) {
        Image im = image(kRun + "/" + c.file);
        EXPECT_EQ(im.w, c.w) << c.file;
        // A file that cannot be read gives 0 by 0 and fails here under its own name.
        EXPECT_EQ(im.h, c.h) << c.file;
    }
    Image button = image(kRun + "/assets/kit/ui/button.png");
    ASSERT_EQ(button.ch, 4);
    // Index 3 is the alpha of the top left texel. The other offsets are (row * width + column) * 4
    // + 3, so row 32 and column 0 is the middle of the left edge.
    EXPECT_EQ(button.px[3], 0) << "the corner is rounded away";
    EXPECT_EQ(button.px[(32 * 64 + 0) * 4 + 3], 255) << "the edge's middle is solid";
    EXPECT_EQ(button.px[(32 * 64 + 32) * 4 + 3], 255);
    Image glow = image(kRun + "/assets/kit/ui/glow.png");
    ASSERT_EQ(glow.ch, 4);
    EXPECT_GT(glow.px[((size_t)glow.h / 2 * glow.w + glow.w / 2) * 4 + 3], 200);
    EXPECT_EQ(glow.px[3], 0);
    Image grad = image(kRun + "/assets/kit/ui/grad.png");
    ASSERT_EQ(grad.ch, 4);
    EXPECT_GT(grad.px[3], 250);
    // Both ends are read from the first row: nearly solid at its first texel and nearly clear at
    // its last.
    EXPECT_LT(grad.px[(size_t)(grad.w - 1) * 4 + 3], 5) << "left to right";
}

TEST(UiAssets, FilesAreValidPngs) {
    // The shell returns a non-zero status when it cannot find the tool, and the test is then
    // skipped, not failed.
    if (system("command -v pngcheck >/dev/null 2>&1") != 0) GTEST_SKIP() << "pngcheck is not installed";
    for (const char* f : {"kit/ui/icons.png", "kit/ui/items.png", "kit/ui/panel.png", "kit/ui/button.png",
                          "kit/ui/glow.png", "kit/ui/grad.png", "app/icon.png", "app/backdrop.png"}) {
        // The verdict is the exit status. Normal output is thrown away while the error stream
        // stays visible.
        std::string cmd = "pngcheck -q " + kRun + "/assets/" + f + " >/dev/null";
        EXPECT_EQ(system(cmd.c_str()), 0) << f;
    }
}

TEST(UiAssets, GeneratorRepeatsItselfByteForByte) {
    // The second run goes to a folder of its own, so the files it is compared with are not
    // overwritten by the comparison.
    tvtest::TmpDir dir("uiassets");
    std::string cmd = std::string(TV_BINARY_DIR) + "/tools/assetgen " + dir.path + " ui >/dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0);
    for (const char* f : {"kit/ui/icons.json", "kit/ui/icons.png", "kit/ui/items.json", "kit/ui/items.png",
                          "kit/ui/panel.png", "kit/ui/button.png", "kit/ui/glow.png", "kit/ui/grad.png",
                          "app/icon.png", "app/backdrop.png"}) {
        std::string a, b;
        ASSERT_TRUE(file_read_all(dir.path + "/assets/" + f, &a)) << f;
        ASSERT_TRUE(file_read_all(kRun + "/assets/" + f, &b)) << f;
        // Compared as a plain condition, because an equality macro would print both binary files
        // in full when they differ.
        EXPECT_TRUE(a == b) << f << " differs between two runs";
    }
}

}  // namespace
