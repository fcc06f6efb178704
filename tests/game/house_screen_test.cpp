// The house screen through the recording overlay at 1920 x 1080: the frame and its tabs, the shelf,
// the wall's frames and words, and the yard tab's shop, spots, upgrades and bed, clicked with the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/life/species.h"
#include "game/quests/house.h"
#include "game/trip/home.h"
#include "tests/game/trip_fixture.h"
#include "tests/support/ground.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "tests/support/tmpdir.h"
#include "ui/ui_record.h"

namespace {

// Drives house_screen() with a simulated mouse and checks what it draws and what it changes in
// home_state. While the fixture is set up, the overlay's record hook passes drawn texts and quads
// to keep(), which collects them in two global lists that frame() empties before it draws. The
// tests look texts up by their exact wording, judge enabled, selected or refused lines by palette
// colour, and click at the position a text was last drawn. A change therefore needs a new frame()
// before its effect can be seen in the lists.
struct Drawn {
    std::string text;
    int x, y, size;
    float r, g, b;
};
struct Box {
    int x, y, w, h;
};
std::vector<Drawn> drawn;
std::vector<Box> boxes;
// Copies the text into a std::string, so a test can look at it after the overlay is done with the
// record. Records of other kinds, and texts without a string, are passed over.
void keep(const OverlayRecord& r) {
    if (r.kind == OVERLAY_REC_TEXT && r.text)
        drawn.push_back(Drawn{r.text, (int)r.x0, (int)r.y0, r.size, r.r, r.g, r.b});
    // Quads come as two corners and are stored as a position and a size, rounded to whole pixels
    // so that tests can compare them exactly.
    if (r.kind == OVERLAY_REC_QUAD)
        boxes.push_back(Box{(int)std::lround(r.x0), (int)std::lround(r.y0), (int)std::lround(r.x1 - r.x0),
                            (int)std::lround(r.y1 - r.y0)});
}

// gtest leaves TestBody pure virtual; the empty body makes the class concrete, so HouseScreen can
// hold one as a member and borrow its SetUp.
struct FreshTrip : TripTest {
    void TestBody() override {}
};

const float PI_F = 3.14159265358979f;

struct HouseScreen : uirec::UiTest {
    FreshTrip trip;
    tvtest::TmpDir dir{"tv-house-screen"};
    tvtest::EnvGuard appdata{"APPDATA", nullptr};
    MapDef def;
    MapDef* before = nullptr;
    // Holds the height field from before the test's ground was made, for TearDown to put back.
    float* field = nullptr;
    std::unique_ptr<tvtest::Ground> ground;
    void SetUp() override {
        UiTest::SetUp();
        trip.SetUp();
        setenv("APPDATA", dir.path.c_str(), 1);
        trip_path_override.clear();
        species_init();
        home_reset();
        // A slot whose picture could not be loaded is remembered as -1, so a leftover table would
        // decide what the next test sees on the wall.
        wall_textures = WallTextures{};
        before = map_current;
        field = height_field;
        // With the sea at -100 and flat ground at 5, the house and its yard spots stand on level,
        // dry land.
        def.sea = -100.0f;
        map_current = &def;
        ground = std::make_unique<tvtest::Ground>(200, 0.0f, 0.0f, [](float, float) { return 5.0f; });
        // Spots from an earlier house are dropped before the house is placed on the new ground.
        yard_forget();
        house_place(0.0f, 0.0f, PI_F);
        house_tab = 0;
        yard_selected = 0;
        house_close_request = 0;
        // Set last, so nothing drawn or reset during the setup reaches the lists.
        overlay_record_hook = keep;
    }
    // map_current points at the fixture's own def, so the old pointer has to return before the
    // fixture is destroyed. The height field is restored after the ground is gone, so that the
    // ground's own cleanup cannot overwrite it.
    void TearDown() override {
        overlay_record_hook = nullptr;
        yard_forget();
        thing_list.clear();
        ground.reset();
        map_current = before;
        height_field = field;
    }
    // Returns the screen's own result, which is 1 in the frame that closes the house.
    int frame() {
        drawn.clear();
        boxes.clear();
        begin();
        const int r = house_screen();
        end();
        return r;
    }
    // The nth drawing of a text this frame (a shadow or a tooltip would draw it again).
    const Drawn* find(const std::string& t, int nth = 0) const {
        for (const Drawn& d : drawn)
            if (d.text == t && nth-- == 0) return &d;
        return nullptr;
    }
    int count(const std::string& t) const {
        return (int)std::count_if(drawn.begin(), drawn.end(), [&](const Drawn& d) { return d.text == t; });
    }
    bool has_part(const std::string& part) const {
        for (const Drawn& d : drawn)
            if (d.text.find(part) != std::string::npos) return true;
        return false;
    }
    // A text that was not drawn gives a null pointer and counts as false, so callers can pass
    // find() straight in.
    static bool is(const Drawn* d, int pal) {
        return d && std::fabs(d->r - ui_palette_r(pal)) < 1e-4f && std::fabs(d->g - ui_palette_g(pal)) < 1e-4f &&
               std::fabs(d->b - ui_palette_b(pal)) < 1e-4f;
    }
    // Points at the nth drawn text, presses and lets go; whether a frame closed the screen.
    int click(const std::string& t, int nth = 0) {
        // Draws once first, so that the position comes from the current layout and scroll offset.
        frame();
        const Drawn* d = find(t, nth);
        EXPECT_NE(d, nullptr) << t;
        if (!d) return 0;
        // The coordinates are copied now because d points into drawn, which the next frame()
        // clears. The point lies 3 pixels into the text and half a line down.
        const int x = d->x + 3, y = d->y + d->size / 2;
        mouse(x, y);
        // Hover, press and release take a frame each, and the results are combined since the close
        // may be reported in any of them.
        int r = frame();
        mouse(x, y, true);
        r |= frame();
        mouse(x, y);
        r |= frame();
        return r;
    }
    void scroll(int offset) {
        ui_scroll_table_make();
        ui_scroll_set(14, offset);
    }
};

}  // namespace

TEST_F(HouseScreen, TheYardTabBuysPlacesAndTurns) {
    house_tab = 1;
    home_state.purse = 350;
    click("Buy", 0);  // the Camp chair
    // The button index is the item number: 0 is the chair at $60, 3 the ring at $120. Together
    // they take 180 from 350 and leave 170.
    click("Buy", 3);  // the Fire ring
    frame();
    EXPECT_NE(find("The purse: $170"), nullptr);
    EXPECT_TRUE(is(find("$60   owned 1, out 0"), 4));
    EXPECT_TRUE(is(find("$120   owned 1, out 0"), 12)) << "the item just bought is selected";
    EXPECT_NE(find("every finished survey pays in: bronze 100, silver 200, gold 400"), nullptr);

    click("Camp chair");
    scroll(400);
    click("Put the Camp chair here", 0);
    frame();
    // Palette 5 is the colour of a disabled button here: the one chair owned is already out.
    EXPECT_TRUE(is(find("Put the Camp chair here"), 5)) << "no chair left to put down";
    scroll(0);
    click("Fire ring");
    scroll(400);
    // Spot 1 is taken and offers no such button any more, so the second one on the screen belongs
    // to spot 3, which is yard_item[2].
    click("Put the Fire ring here", 1);
    scroll(400);
    frame();
    EXPECT_NE(find("Spot 1: Camp chair, facing 0 degrees round"), nullptr);
    EXPECT_NE(find("Spot 2: empty"), nullptr);
    EXPECT_NE(find("Spot 3: Fire ring, facing 0 degrees round"), nullptr);
    EXPECT_EQ(home_state.yard_item[0], 0);
    EXPECT_EQ(home_state.yard_item[2], 3);
    scroll(0);
    frame();
    EXPECT_NE(find("$60   owned 1, out 1"), nullptr);
    EXPECT_NE(find("$120   owned 1, out 1"), nullptr);
    EXPECT_NE(find("The yard - 8 spots in front of the door"), nullptr);

    scroll(400);
    // Four quarter turns, with the last one wrapping from 270 back to 0.
    for (int deg : {90, 180, 270, 0}) {
        click("Turn", 0);
        scroll(400);
        frame();
        EXPECT_NE(find("Spot 1: Camp chair, facing " + std::to_string(deg) + " degrees round"), nullptr) << deg;
    }
    // The chair on spot 1 has the first Store button, so the second one belongs to the ring.
    click("Store", 1);
    scroll(400);
    frame();
    EXPECT_NE(find("Spot 3: empty"), nullptr);
    EXPECT_EQ(home_state.yard_item[2], -1);
}

TEST_F(HouseScreen, TheBedWaitsForTheEveningThenClosesTheHouse) {
    house_tab = 1;
    home_state.purse = 450;
    scroll(2000);
    // The bed costs 300 and leaves 150, exactly the price of the porch light, so the check below
    // covers a purse equal to the price.
    click("Buy - $300");
    EXPECT_EQ(upgrade_owned(1), 1);
    scroll(2000);
    frame();
    EXPECT_TRUE(is(find("yours"), 6));
    EXPECT_NE(find("Buy - $150"), nullptr);
    EXPECT_TRUE(is(find("Buy - $150"), 4)) << "the porch light is still within the purse";
    EXPECT_NE(find("A bed in the house - sleep in your own house: always a warm night"), nullptr);

    clock_hour = 17.0f;
    scroll(2000);
    frame();
    EXPECT_TRUE(is(find("Sleep in your bed"), 5));
    EXPECT_NE(find("after half past six in the evening"), nullptr);
    // Clicking the disabled button must neither sleep nor close the screen. At 17.0 the clock is
    // still short of 18.5, half past six.
    EXPECT_EQ(click("Sleep in your bed"), 0);

    clock_hour = 21.0f;
    scroll(2000);
    frame();
    EXPECT_EQ(find("after half past six in the evening"), nullptr);
    EXPECT_EQ(click("Sleep in your bed"), 1) << "a night in the bed closes the house";
    // The request is back at 0 once the screen has reported it, so it cannot close the next visit.
    EXPECT_EQ(house_close_request, 0);
    const std::vector<std::string> t = toast_texts();
    EXPECT_NE(std::find(t.begin(), t.end(), "You slept in your own bed, in your own house."), t.end());
}

TEST_F(HouseScreen, AReadOnlyHomeShowsTheNoticeAndDisablesEveryChange) {
    house_tab = 1;
    home_state.read_only = 1;
    // Plenty of money, and two chairs with neither put out, rule out the ordinary reasons for a
    // grey button; what remains is the read-only home.
    home_state.purse = 5000;
    home_state.owned[0] = 2;
    home_state.yard_item[1] = 2;
    // The yard item was written straight into home_state, past the screen's own buttons, so the
    // yard has to be rebuilt to match.
    yard_rebuild();
    frame();
    EXPECT_TRUE(is(find("This home was saved by a newer version of the game. Nothing here can be changed."), 7));
    // count() compares whole texts, so the upgrade buttons "Buy - $150" and "Buy - $300" are not
    // among the eight.
    ASSERT_EQ(count("Buy"), 8);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(is(find("Buy", i), 5)) << i;
    click("Buy", 0);
    EXPECT_EQ(home_state.purse, 5000);
    scroll(400);
    frame();
    ASSERT_NE(find("Put the Camp chair here"), nullptr);
    for (const char* b : {"Put the Camp chair here", "Turn", "Store"}) EXPECT_TRUE(is(find(b), 5)) << b;
    scroll(2000);
    frame();
    EXPECT_TRUE(is(find("Buy - $150"), 5));
    EXPECT_TRUE(is(find("Buy - $300"), 5));
}

// A buy whose home cannot be written (its file's write cannot land) is undone and refused, on the
// screen's own line and in a toast; a damaged home kept read-only gives its own reason.
TEST_F(HouseScreen, ABuyThatCannotBeSavedIsRefusedOnTheScreen) {
    // A directory now occupies the name the save needs for its temporary file, so the write fails
    // while the home itself stays writable.
    ASSERT_TRUE(mkdir_p(home_path() + ".tmp"));
    house_tab = 1;
    // 350 covers both the chair at 60 and the porch light at 150, so a refusal cannot come from
    // lack of money.
    home_state.purse = 350;
    click("Buy", 0);
    scroll(2000);
    click("Buy - $150");
    EXPECT_EQ(home_state.purse, 350);
    EXPECT_EQ(home_state.owned[0], 0);
    EXPECT_EQ(upgrade_owned(0), 0);
    const char* refused = "The home could not be saved, so nothing was bought.";
    frame();
    EXPECT_TRUE(is(find(refused), 7));
    const std::vector<std::string> t = toast_texts();
    EXPECT_NE(std::find(t.begin(), t.end(), refused), t.end());
    house_open();
    frame();
    EXPECT_EQ(find(refused), nullptr) << "a new visit starts without it";

    // Status 2 marks a damaged home, for which the screen shows the stored message in place of the
    // sentence about a newer version.
    home_state.read_only = 1;
    home_state.status = 2;
    home_state.message = "The home file is damaged and no copy of it could be kept, so it is left as it is and not saved.";
    scroll(0);
    frame();
    EXPECT_TRUE(is(find(home_state.message), 7));
    EXPECT_EQ(find("This home was saved by a newer version of the game. Nothing here can be changed."), nullptr);
}

TEST_F(HouseScreen, AnEmptyHouseAtFullHd) {
    frame();
    EXPECT_NE(find("Your house"), nullptr);
    EXPECT_NE(find("0 on the shelf, 0 on the wall"), nullptr);
    EXPECT_NE(find("Nothing on it yet. Finish one of Ada's surveys and its trophy stands here for good."), nullptr);
    EXPECT_EQ(find("the frame is missing"), nullptr);
    const Drawn* shelf = find("The shelf");
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->x, 376);
    EXPECT_EQ(shelf->y, 224) << "the content under the tabs";
    for (int i = 0; i < 10; ++i) {
        const Drawn* name = find(species_table.long_name[i]);
        ASSERT_NE(name, nullptr) << i;
        EXPECT_TRUE(is(name, 5));
        // Five frames to a row, 236 apart and 220 wide, which leaves gaps of 16. Slot 7 is the
        // third of the second row, at 376 + 236 * 2 = 848.
        EXPECT_EQ(name->x, 376 + 236 * (i % 5)) << i;
        const int frames = (int)std::count_if(boxes.begin(), boxes.end(), [&](const Box& b) {
            // The frame's top lies 129 above the name and it is 123 high, so the name starts 6
            // pixels below it.
            return b.x == 376 + 236 * (i % 5) && b.y == name->y - 129 && b.w == 220 && b.h == 123;
        });
        EXPECT_EQ(frames, 1) << "the empty frame of slot " << i;
    }
    // The panel at (340, 70); "Leave" at (850, 932), 220 x 48; the hint under the panel's right half.
    EXPECT_NE(std::find_if(boxes.begin(), boxes.end(),
                           [](const Box& b) { return b.x == 850 && b.y == 932 && b.w == 220 && b.h == 48; }),
              boxes.end());
    EXPECT_NE(std::find_if(boxes.begin(), boxes.end(),
                           [](const Box& b) { return b.x == 340 && b.y == 70 && b.w == 1240 && b.h == 940; }),
              boxes.end());
    const Drawn* hint = find("Esc leaves");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->y, 944);
    EXPECT_EQ(click("Leave"), 1);
}

TEST_F(HouseScreen, TheShelfShowsEightTrophiesWithTheirSurveysAndGrades) {
    struct T {
        const char* title;
        int grade, n, day;
    } trophies[] = {{"The Ledger", 0, 1, 0},   {"Second", 1, 2, 23}, {"Third", 2, 0, 9},
                    {"Fourth", 0, 4, 1},       {"Fifth", 1, 5, 2},   {"Sixth", 2, 6, 3},
                    {"Seventh", 0, 7, 4},      {"Eighth", 1, 8, 5},  {"Ninth", 2, 9, 6}};
    for (const T& t : trophies) {
        HomeTrophy h{};
        h.title = t.title;
        h.grade = t.grade;
        h.n = t.n;
        h.day = t.day;
        home_state.trophies.push_back(h);
    }
    home_state.ledger_signed = 1;
    home_state.ledger_day = 4;
    frame();
    // The heading counts all nine trophies although the shelf has room for eight tiles.
    EXPECT_NE(find("9 on the shelf, 0 on the wall"), nullptr);
    EXPECT_NE(find("the ledger, signed on day 4"), nullptr);
    EXPECT_NE(find("Eighth"), nullptr);
    EXPECT_EQ(find("Ninth"), nullptr) << "eight tiles at most";
    EXPECT_TRUE(is(find("Survey 1, bronze"), 3)) << "no days part at day 0";
    EXPECT_TRUE(is(find("Survey 2, silver, 23 days"), 4));
    EXPECT_TRUE(is(find("Survey 3, gold, 9 days"), 12)) << "numbered by its place when its number is 0";
    const Drawn* fifth = find("Fifth");
    ASSERT_NE(fifth, nullptr);
    // The fifth title is back in the first column, so a row holds four tiles. Its height is one
    // tile of 110 and a gap of 14 below the first row at 264.
    EXPECT_EQ(fifth->x, 376 + 70);
    EXPECT_EQ(fifth->y, 264 + 110 + 14) << "the second row";
    EXPECT_EQ(find("Nothing on it yet. Finish one of Ada's surveys and its trophy stands here for good."), nullptr);
}

TEST_F(HouseScreen, TheWallWordsAndColoursFollowTheScore) {
    struct Case {
        int score;
        const char* word;
        int pal;
    } cases[] = {{90, "one for the wall", 12}, {75, "fine", 6}, {74, "good", 8}, {30, "fair", 4}, {29, "a record shot", 5}};
    wall_textures.tex.assign(WALL_SLOTS, 0);
    for (int i = 0; i < 5; ++i) {
        home_state.wall_score[i] = cases[i].score;
        home_state.wall_day[i] = 3 + i;
        // A number other than 0 stands for a picture already loaded, so the screen does not look
        // for a file for these five.
        wall_textures.tex[i] = 40 + i;  // loaded before
    }
    // This slot keeps texture 0 and has no file, so the screen tries to load it and shows the
    // missing frame. It still counts as the sixth picture, because the score fills a slot.
    home_state.wall_score[7] = 50;  // no picture on disk
    frame();
    for (int i = 0; i < 5; ++i) {
        const std::string line =
            std::string(cases[i].word) + " " + std::to_string(cases[i].score) + "/100, day " + std::to_string(3 + i);
        EXPECT_TRUE(is(find(line), cases[i].pal)) << line;
        EXPECT_TRUE(is(find(species_table.long_name[i]), 4));
    }
    EXPECT_EQ(count("the frame is missing"), 1);
    EXPECT_EQ(wall_textures.tex[7], -1) << "tried once";
    EXPECT_NE(find("0 on the shelf, 6 on the wall"), nullptr);
}

TEST_F(HouseScreen, TheHouseOpensOnTheTabItWasLeftOn) {
    frame();
    click("The yard");
    EXPECT_EQ(house_tab, 1);
    EXPECT_NE(find("To buy"), nullptr);
    // Opening the house again must leave house_tab as it was; the frame below then draws the yard
    // and not the shelf.
    house_open();
    EXPECT_EQ(screen_id, 13);
    frame();
    EXPECT_NE(find("To buy"), nullptr);
    EXPECT_EQ(find("The shelf"), nullptr);
}
