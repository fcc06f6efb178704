// Test 52: the tool wheel's paging rule, its slices clockwise from the top with a dead zone, and what
// letting go does: a slice takes its tool, a tap in the middle keeps the hand, the middle held puts
// the tool away.
#include <string>

#include "game/items/items.h"
#include "game/items/radial.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

constexpr int HAND_TOOLS[6] = {11, 13, 14, 15, 17, 18};

// The paging rule on counts that give one page, an even share and a shorter last page.
struct PagingCase {
    int n, pages;
    int len[3];
};
const PagingCase PAGING[] = {
    {7, 1, {7, 0, 0}},   {12, 1, {12, 0, 0}}, {13, 2, {7, 6, 0}},
    {24, 2, {12, 12, 0}}, {25, 3, {9, 9, 7}},
};

void pointer_choose(float px, float py, float held, int count) {
    radial_state.time_open = held;
    radial_state.px = px;
    radial_state.py = py;
    int on_page = radial_page_count(count, radial_state.page);
    if (on_page < 0) on_page = 0;
    radial_state.slot = (px == 0.0f && py == 0.0f) ? -1 : radial_slot_at(px, py, on_page);
    radial_choose(count);
}

}  // namespace

int selftest52() {
    // Report-only, printed as measured: the counts are fixed and touch no game state.
    int pages = 1, even = 1, lengths = 1;
    for (const PagingCase& c : PAGING) {
        if (radial_pages(c.n) != c.pages) pages = 0;
        int biggest = 0, smallest = 1 << 30, sum = 0;
        for (int p = 0; p < c.pages; ++p) {
            const int len = radial_page_count(c.n, p);
            if (len != c.len[p]) lengths = 0;
            if (len > 12) lengths = 0;
            sum += len;
            if (len > biggest) biggest = len;
            if (len < smallest) smallest = len;
        }
        if (sum != c.n || biggest - smallest > radial_pages(c.n) - 1 || radial_page_count(c.n, c.pages) != 0) even = 0;
    }

    static const float probes[5][2] = {{0, -100}, {100, 0}, {0, 100}, {-100, 0}, {5, 5}};
    static const int want[5] = {0, 1, 2, 3, -1};
    int slot[5], clockwise = 1;
    for (int i = 0; i < 5; ++i) {
        slot[i] = radial_slot_at(probes[i][0], probes[i][1], 4);
        if (slot[i] != want[i]) clockwise = 0;
    }

    selftest_fresh_trip("tavrin");
    for (int k : HAND_TOOLS) pack_counts[k] = 1;
    radial_state.category = 0;
    radial_build(0);
    const int count = radial_state.n;
    hold_item(-1);

    radial_open();
    pointer_choose(0.0f, -120.0f, 0.1f, count);
    const int first = radial_state.page * radial_per_page(count);
    const int takes = first < radial_state.n && held_item.kind == radial_state.entries[first].kind;

    radial_open();
    pointer_choose(0.0f, 0.0f, 0.1f, count);
    const int tap = held_item.kind >= 0;

    radial_open();
    pointer_choose(0.0f, 0.0f, 0.8f, count);
    const int away = held_item.kind < 0;

    radial_state.open = 0;
    selftest_say("selftest52: pages " + std::to_string(pages) + ", shared evenly " + std::to_string(even) +
                 ", page lengths " + std::to_string(lengths) + "; slices clockwise from the top " +
                 std::to_string(clockwise) + " (" + std::to_string(slot[0]) + " " + std::to_string(slot[1]) + " " +
                 std::to_string(slot[2]) + " " + std::to_string(slot[3]) + " " + std::to_string(slot[4]) + "); " +
                 std::to_string(count) + " tools - letting go on a slice takes it " + std::to_string(takes) +
                 ", a tap keeps the hand " + std::to_string(tap) + ", the middle held puts it away " +
                 std::to_string(away));
    for (int k : HAND_TOOLS) pack_counts[k] = 0;
    return clockwise && takes && tap && away;
}
