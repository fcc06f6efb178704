// The trailhead town: its site and layout, the dock with its walkable deck, the far cabin, bench and
// splitting stump, the three vendors with their figures, stock, buying rules and weekly wanted lists.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Actor;

constexpr int VENDORS = 3;

// 0 "Ranger Ada", 1 "Mateo (general store)", 2 "June (marina)".
extern std::vector<std::string> vendor_names;
// The vendor figures in the order they are made: Mateo, Ada, June.
extern std::vector<Actor*> vendor_figure_actors;

// The store centre and the town's facing (radians); the town faces along (sin yaw, cos yaw).
struct TownPos {
    float x, z, yaw;
};
extern TownPos town_pos;

// The dock: built flag, dock point, deck reference height (water level + 0.02) and heading P.
struct DockDeck {
    int built;
    float x, z;
    float ref;
    float heading;
};
extern DockDeck dock_deck;

// The dock of the current map as its search left it: water found (ground more than 0.3 m under the
// mirrored level), the lowest ground over that level the probes saw (negative under water), built
// flag, dock point, deck base level (level + 0.02) and yaw.
struct DockState {
    int found;
    float lowest;
    int built;
    float x, z;
    float base;
    float yaw;
};
extern DockState dock_state;

// The dock point and heading the berths are laid out from.
struct TownDock {
    float x, z, heading;
    int present;
};
extern TownDock town_dock;

// The hitching rail the rail bays are laid out from.
struct TownRail {
    float x, z, yaw;
};
extern TownRail town_rail;

// Each vendor's stock in Buy-page order, ended by -1; built once by vendor_stock_init.
extern std::vector<std::vector<int>> vendor_stock;

// The weekly draw: three wanted kinds and one overstocked kind per vendor (-1 empty).
struct WantedState {
    int* table;      // VENDORS x 3, null until first use
    int* overstock;  // VENDORS
    int week;        // -1 before the first draw
    uint32_t gen;    // 31-bit generator state
};
extern WantedState wanted_state;

// The vendor whose trade screen is open, -1 none.
extern int vendor_current;

// The town's Things, pieces, figures, colliders and dock around the start point (yaw in radians).
void town_build(float start_x, float start_z, float start_yaw);
// One node of the town kit standing on the terrain less the sink, with a column collider when radius > 0.
void town_piece(const char* node, float x, float z, float yaw, float sink, float radius);
// A vendor's posed figure with the Thing that opens its trade screen.
void vendor_figures(int vendor, float x, float z, float yaw);
// The walkable height of the dock deck at (x, z); -100000 off the deck or before a dock is built.
float dock_deck_height(float x, float z);

void vendor_stock_init();
int vendor_sells(int vendor, int kind);
int vendor_buys(int vendor, int kind);

// Redraws the wanted tables when the current week differs from the one drawn.
void weekly_wanted();
int wanted_has(int vendor, int kind);
int wanted_overstock_is(int vendor, int kind);
// 1.5 wanted, 0.6 overstocked, else 1.0, for the vendor whose screen is open.
float wanted_price_factor(int kind);
// The wanted kinds' names joined by ", ", or "nothing in particular this week".
std::string wanted_text(int vendor);
