// Tile map queries, paths, angles, registers and the state record of the 2D kit.
#include "runtime/kit/tilemap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runtime/rnd.h"
#include "support/tmpdir.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

// Checks the kit's shared tile map through its public calls: edits and solidity first, then the
// line, flood and path searches built on cells, then angle arithmetic, and last the registers,
// message and saved state. The map, registers, message and random generator live outside the
// tests, so the map tests start from a fixture that resets the map, and tests set the size before
// placing cells because resizing clears them. This helper turns cell lists into pairs, which can
// be compared and printed.
Cells cells(const std::vector<Cell>& v) {
    Cells out;
    for (const Cell& c : v) out.push_back({c.x, c.y});
    return out;
}

struct TileMap : ::testing::Test {
    void SetUp() override {
        gfx2d_map_init();
        // With no solid character set, SolidTests can show that nothing is solid at first.
        gfx2d_map_solid_set(0, 0);
    }
};

TEST_F(TileMap, SizeEditsAndCellTests) {
    // Sizes are clamped to the map's storage: 200 becomes 96 and -5 becomes 0. With no cells left,
    // even (0,0) is outside and reads as a wall.
    gfx2d_map_size(200, -5);
    EXPECT_EQ(gfx2d_map_width(), 96);
    EXPECT_EQ(gfx2d_map_height(), 0);
    EXPECT_FALSE(gfx2d_map_inside(0, 0));
    EXPECT_EQ(gfx2d_map_get(0, 0), '#');

    gfx2d_map_size(5, 4);
    EXPECT_EQ(gfx2d_map_get(4, 3), ' ');
    EXPECT_EQ(gfx2d_map_get(-1, 0), '#');
    EXPECT_EQ(gfx2d_map_get(5, 0), '#');
    // Outside cells block whatever character is asked about, not just '#'.
    EXPECT_TRUE(gfx2d_map_blocked(-1, 2, 'x'));
    EXPECT_TRUE(gfx2d_map_blocked(0, 4, 'x'));
    gfx2d_map_border('W');
    // The rectangle starts at column -2 and is 4 wide, so it is clipped to columns 0 and 1. It
    // comes after the border and overwrites the left edge on rows 1 and 2.
    gfx2d_map_fill_rect(-2, 1, 4, 2, '.');
    gfx2d_map_set(3, 2, 'k');
    // Column 7 is outside a width of 5, so this write must be dropped.
    gfx2d_map_set(7, 2, 'k');
    const char* want[] = {"WWWWW", "..  W", ".. kW", "WWWWW"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(gfx2d_map_get(x, y), want[y][x]) << x << "," << y;
    // A row is written whole, even past the current width.
    gfx2d_map_row(1, "abcdefgh");
    EXPECT_EQ(gfx2d_map_get(4, 1), 'e');
    gfx2d_map_size(8, 4);
    EXPECT_EQ(gfx2d_map_get(7, 1), ' ') << "resizing clears every cell";
    gfx2d_map_row(0, "abcdefgh");
    gfx2d_map_size(96, 64);
    gfx2d_map_fill('z');
    EXPECT_EQ(gfx2d_map_get(95, 63), 'z');
}

TEST_F(TileMap, SolidTests) {
    gfx2d_map_size(4, 4);
    EXPECT_EQ(gfx2d_map_solid(-5, -5), 0) << "nothing is solid without a solid character";
    gfx2d_map_solid_set('#', 0);
    // The same outside cell becomes solid once '#' is, in line with the '#' that outside cells
    // read as.
    EXPECT_EQ(gfx2d_map_solid(-5, -5), 1);
    gfx2d_map_set(1, 1, '#');
    gfx2d_map_set(2, 1, 'T');
    EXPECT_EQ(gfx2d_map_solid(1, 1), 1);
    EXPECT_EQ(gfx2d_map_solid(2, 1), 0);
    gfx2d_map_solid_set('#', 'T');
    EXPECT_EQ(gfx2d_map_solid(2, 1), 1);
    EXPECT_EQ(gfx2d_map_solid(0, 0), 0);
    gfx2d_map_set(0, 0, '#');
    EXPECT_EQ(gfx2d_map_solid_px(-15, 3), 1) << "pixels -15..-1 fall in cell 0";
    EXPECT_EQ(gfx2d_map_solid_px(17, 16), 1);
    // 40 / 16 is cell 2, and (2,2) was left blank.
    EXPECT_EQ(gfx2d_map_solid_px(40, 40), 0);
    // Division by 16 truncates toward zero, so -20 gives -1 where rounding down would give -2.
    Cell c = gfx2d_px_to_cell(Cell{33, -20});
    EXPECT_EQ(c.x, 2);
    EXPECT_EQ(c.y, -1);
}

TEST_F(TileMap, LinesAndSight) {
    EXPECT_EQ(cells(gfx2d_line_cells(0, 0, 2, 1)), (Cells{{0, 0}, {1, 0}, {2, 1}}));
    EXPECT_EQ(cells(gfx2d_line_cells(3, 3, 3, 3)), (Cells{{3, 3}}));
    // The list runs from the first point to the second, so a leftward line comes out in descending
    // x.
    EXPECT_EQ(cells(gfx2d_line_cells(2, 0, 0, 0)), (Cells{{2, 0}, {1, 0}, {0, 0}}));
    gfx2d_map_size(6, 6);
    EXPECT_EQ(gfx2d_map_sight(0, 0, 5, 3, '#'), 1);
    gfx2d_map_set(5, 3, '#');
    EXPECT_EQ(gfx2d_map_sight(0, 0, 5, 3, '#'), 0) << "a wall on the target cell";
    EXPECT_EQ(gfx2d_map_sight(0, 0, 6, 0, '#'), 0) << "a line that leaves the map";
    gfx2d_map_set(2, 2, '#');
    EXPECT_EQ(gfx2d_map_sight(0, 2, 4, 2, '#'), 0);
    EXPECT_EQ(gfx2d_map_sight(0, 1, 4, 1, '#'), 1);
}

TEST_F(TileMap, FloodFill) {
    gfx2d_map_size(5, 5);
    std::vector<Cell> all = gfx2d_map_flood(2, 2, '#');
    ASSERT_EQ(all.size(), 25u);
    // The start comes first, then its right neighbour, then its left. Callers that depend on the
    // visiting order are pinned here.
    EXPECT_EQ(cells({all[0], all[1], all[2]}), (Cells{{2, 2}, {3, 2}, {1, 2}}));
    gfx2d_map_row(0, " #   ");
    gfx2d_map_row(1, "#    ");
    // Walls at (1,0) and (0,1) shut the corner in; (1,1) is open, but the flood doesn't move
    // diagonally.
    EXPECT_EQ(cells(gfx2d_map_flood(0, 0, '#')), (Cells{{0, 0}}));
    // A start on a wall or outside the map gives an empty list.
    EXPECT_TRUE(gfx2d_map_flood(1, 0, '#').empty());
    EXPECT_TRUE(gfx2d_map_flood(9, 0, '#').empty());
    // 25 cells less the two walls and the closed corner leaves 22.
    EXPECT_EQ(gfx2d_map_flood(4, 4, '#').size(), 22u);
}

TEST_F(TileMap, Paths) {
    gfx2d_map_size(3, 3);
    // Both ends are included. Among several shortest routes, this one goes right before it goes
    // down.
    EXPECT_EQ(cells(gfx2d_map_path(0, 0, 2, 2, '#')), (Cells{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}));
    EXPECT_EQ(cells(gfx2d_map_path(1, 1, 1, 1, '#')), (Cells{{1, 1}}));
    EXPECT_TRUE(gfx2d_map_path(0, 0, 3, 0, '#').empty());
    // These are the goal's two side neighbours within the map; (1,1) touches it only diagonally,
    // which doesn't count as a step.
    gfx2d_map_set(2, 1, '#');
    gfx2d_map_set(1, 2, '#');
    EXPECT_TRUE(gfx2d_map_path(0, 0, 2, 2, '#').empty()) << "walled-off goal";
    gfx2d_map_set(2, 2, '#');
    EXPECT_TRUE(gfx2d_map_path(0, 0, 2, 2, '#').empty()) << "goal on a wall";

    // Around a wall on a larger map: the path is shortest and steps one cell at a time.
    gfx2d_map_size(7, 5);
    gfx2d_map_row(0, "       ");
    gfx2d_map_row(1, " ##### ");
    gfx2d_map_row(2, "     # ");
    gfx2d_map_row(3, " ### # ");
    gfx2d_map_row(4, "     # ");
    // The wall in column 5 forces a detour: 2 steps left, 2 up, 6 right along the top row and 4
    // down make 14 steps, hence 15 cells.
    std::vector<Cell> p = gfx2d_map_path(2, 2, 6, 4, '#');
    ASSERT_EQ(p.size(), 15u);
    for (size_t i = 1; i < p.size(); ++i) {
        EXPECT_EQ(iabs(p[i].x - p[i - 1].x) + iabs(p[i].y - p[i - 1].y), 1);
        EXPECT_NE(gfx2d_map_get(p[i].x, p[i].y), '#');
    }
}

TEST_F(TileMap, RandomCells) {
    gfx2d_map_size(10, 10);
    // {-1, -1} means that no cell holds the character, so callers must test for it before using
    // the result.
    EXPECT_EQ(gfx2d_map_random_cell('g').x, -1);
    EXPECT_EQ(gfx2d_map_random_cell('g').y, -1);
    gfx2d_map_set(7, 3, 'g');
    for (int i = 0; i < 5; ++i) {
        Cell c = gfx2d_map_random_cell('g');
        EXPECT_EQ(c.x, 7);
        EXPECT_EQ(c.y, 3);
    }
    gfx2d_map_fill('.');
    rnd_seed(5);
    for (int i = 0; i < 50; ++i) {
        Cell c = gfx2d_map_random_cell_far('.', Cell{0, 0}, 6);
        // Compares squared distances to avoid a root; anything more than 5 cells from the origin
        // passes.
        EXPECT_GT(c.x * c.x + c.y * c.y, 25);
    }
}

TEST(KitAngles, AngleToMovePolarDirAndDiff) {
    struct To {
        // y grows downward, so 90 degrees points down the screen. Results are whole degrees and
        // may be negative: 53.13 gives 53, and straight up gives -91, not -90.
        int x, y, deg;
    } to[] = {{10, 0, 0}, {0, 10, 90}, {-10, 0, 180}, {10, 10, 45}, {3, 4, 53}, {0, -10, -91}, {0, 0, 0}};
    for (const To& t : to) EXPECT_EQ(gfx2d_angle_to(Cell{0, 0}, Cell{t.x, t.y}), t.deg) << t.x << "," << t.y;
    EXPECT_EQ(gfx2d_angle_to(Cell{5, 5}, Cell{8, 9}), 53);

    struct Polar {
        // The fixed results include the integer rounding: a move of 100 ends at 99 at 0 degrees
        // but at -100 at 180, so opposite moves don't cancel exactly.
        int deg, x, y;
    } polar[] = {{0, 99, 0}, {90, -1, 99}, {180, -100, -1}, {270, 0, -100}};
    for (const Polar& p : polar) {
        Cell c = gfx2d_move_polar(Cell{0, 0}, p.deg, 100);
        EXPECT_EQ(c.x, p.x) << p.deg;
        EXPECT_EQ(c.y, p.y) << p.deg;
    }
    struct Dir {
        // The signs match the polar results above: x is -1 at 90 degrees, so the direction there
        // is (-1, 1) rather than straight down.
        int deg, x, y;
    } dirs[] = {{0, 1, 0}, {45, 1, 1}, {90, -1, 1}, {180, -1, -1}, {270, 0, -1}};
    for (const Dir& d : dirs) {
        Cell c = gfx2d_dir_of(d.deg);
        EXPECT_EQ(c.x, d.x) << d.deg;
        EXPECT_EQ(c.y, d.y) << d.deg;
    }
    struct Diff {
        // The shortest turn from a to b, above -180 and up to 180. 10 to 350 is 340 - 360 = -20,
        // and an exact half turn comes out as +180 either way.
        int a, b, d;
    } diffs[] = {{10, 350, -20}, {0, 180, 180}, {0, -180, 180}, {0, 540, 180}, {350, 10, 20}, {0, 181, -179}};
    for (const Diff& d : diffs) EXPECT_EQ(gfx2d_angle_diff(d.a, d.b), d.d) << d.a << "," << d.b;
    EXPECT_EQ(iabs(-7), 7);
    EXPECT_EQ(iabs(7), 7);
}

TEST_F(TileMap, RegistersAndMessage) {
    gfx2d_reg_set(63, -9);
    // Registers run from 0 to 63; writes beyond them are dropped and reads give 0.
    gfx2d_reg_set(64, 5);
    gfx2d_reg_set(-1, 5);
    EXPECT_EQ(gfx2d_reg_get(63), -9);
    EXPECT_EQ(gfx2d_reg_get(64), 0);
    EXPECT_EQ(gfx2d_reg_get(-1), 0);
    std::string longtext(200, 'm');
    gfx2d_msg_set(longtext.c_str());
    // The message keeps 95 characters, leaving room for the terminator in its 96 bytes.
    EXPECT_EQ(std::string(gfx2d_msg()), std::string(95, 'm'));
    gfx2d_msg_set("camp");
    EXPECT_STREQ(gfx2d_msg(), "camp");
}

TEST_F(TileMap, StateFileRoundTrip) {
    tvtest::TmpDir tmp("kit");
    std::string path = tmp / "state.bin";
    gfx2d_map_size(12, 7);
    gfx2d_map_row(0, "#..#");
    gfx2d_map_set(11, 6, 'Q');
    // Row 63 lies below the current height of 7 but within storage, so it can still be written.
    gfx2d_map_row(63, "last row");
    for (int i = 0; i < 64; ++i) gfx2d_reg_set(i, i * 1000 - 7);
    gfx2d_msg_set("the lake is cold");
    rnd_seed(424242);
    rnd_next();
    uint32_t st = rnd_state;
    std::vector<int32_t> seq;
    for (int i = 0; i < 5; ++i) seq.push_back(rnd_next());
    // Drawing the expected numbers moved the generator on; rewinding makes the saved state the one
    // that produces seq.
    rnd_state = st;

    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    gfx2d_state_save(f);
    fclose(f);
    f = fopen(path.c_str(), "rb");
    // Larger than the record, so a save that writes too much shows up in n.
    std::vector<uint8_t> bytes(7000);
    size_t n = fread(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    // 16 bytes of header, 64 registers of 4 bytes up to 272, 64 rows of 96 cells up to 6416, then
    // 96 bytes of message.
    ASSERT_EQ(n, 6512u);
    // Builds the value byte by byte, so the check fixes the file's byte order and not the host's.
    auto le = [&](size_t at) {
        return (uint32_t)bytes[at] | (uint32_t)bytes[at + 1] << 8 | (uint32_t)bytes[at + 2] << 16 |
               (uint32_t)bytes[at + 3] << 24;
    };
    EXPECT_EQ(le(0), st);
    EXPECT_EQ(le(4), 12u);
    EXPECT_EQ(le(8), 7u);
    EXPECT_EQ(le(12), 1u);
    EXPECT_EQ((int32_t)le(16 + 4 * 63), 62993);
    // Rows are stored at the full 96 cells whatever the current width, so cell (11,6) is at 272 +
    // 576 + 11 = 859.
    EXPECT_EQ(bytes[272 + 6 * 96 + 11], 'Q');
    // The explicit length of 17 keeps the terminator in the comparison.
    EXPECT_EQ(std::string((const char*)&bytes[6416], 17), std::string("the lake is cold\0", 17));

    // Scramble everything, then load it back.
    gfx2d_map_size(3, 3);
    for (int i = 0; i < 64; ++i) gfx2d_reg_set(i, 0);
    gfx2d_msg_set("x");
    rnd_seed(1);
    f = fopen(path.c_str(), "rb");
    gfx2d_state_load(f);
    fclose(f);
    EXPECT_EQ(gfx2d_map_width(), 12);
    EXPECT_EQ(gfx2d_map_height(), 7);
    EXPECT_EQ(gfx2d_map_get(0, 0), '#');
    EXPECT_EQ(gfx2d_map_get(1, 0), '.');
    EXPECT_EQ(gfx2d_map_get(11, 6), 'Q');
    for (int i = 0; i < 64; ++i) EXPECT_EQ(gfx2d_reg_get(i), i * 1000 - 7);
    EXPECT_STREQ(gfx2d_msg(), "the lake is cold");
    // Nothing between the load and this loop may draw a random number, or the sequence would be
    // shifted.
    for (int32_t v : seq) EXPECT_EQ(rnd_next(), v);

    // Sizes beyond the map and an unterminated message are kept in bounds.
    for (int k = 0; k < 4; ++k) bytes[4 + k] = 0xFF;  // width -1
    // The height's other three bytes are already 0, so this one byte makes it 200, which loads as
    // 64.
    bytes[8] = 200;                                    // height 200
    // Fills the whole message field so that no terminator is left; the load must still yield 95
    // characters and an end.
    memset(&bytes[6416], 'z', 96);
    f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, 6512, f);
    fclose(f);
    f = fopen(path.c_str(), "rb");
    gfx2d_state_load(f);
    fclose(f);
    EXPECT_EQ(gfx2d_map_width(), 0);
    EXPECT_EQ(gfx2d_map_height(), 64);
    EXPECT_EQ(std::string(gfx2d_msg()), std::string(95, 'z'));
}

}  // namespace
