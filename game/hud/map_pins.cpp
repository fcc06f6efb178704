// The map's lasting state for one trip: the pins with the followed one, the explored-cell grid round
// the camp spot, the explored share of the land, the compass's pins and the trip keys.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/hud/compass.h"
#include "game/hud/map.h"
#include "game/hud/sound_cues.h"
#include "game/trip/maps.h"
#include "game/trip/shore_field.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "runtime/json.h"
#include "ui/theme.h"

// Holds the pins as a dense array and the explored cells as one heap array, and moves both to and
// from the trip's JSON. The grid is anchored to camp_spawn, so a cell index has meaning only for
// the camp spot it was marked with. Marking, saving, the share in the header and the fog all read
// the same cells. On loading, map_explored_load has to run before map_pins_load, because it clears
// the pins as well. Pin indices shift on removal, and map_pin_remove corrects the followed one.
MapPins map_pins = {};
int* explored_cells = nullptr;

const char* const MAP_PINS_FULL = "The map has all the pins it will hold. Clear one first.";

// What the land count was taken for: it is stale once any of these differ.
struct LandCount {
    int count;  // 0 not yet counted
    std::string map;
    float camp_x, camp_z;
    // Compared by address and never read through.
    const float* grid;
    int cell;
};
static LandCount map_land = {0, "", 0.0f, 0.0f, nullptr, 0};

// The array is allocated on the first call and reused afterwards, so explored_cells is non-null
// from then on.
static void cells_clear() {
    if (!explored_cells) explored_cells = new int[MAP_CELLS];
    memset(explored_cells, 0, sizeof(int) * MAP_CELLS);
}

void map_pins_init() {
    map_pins = MapPins{};
    map_pins_clear();
}

// The rows keep their old contents; with count at 0 nothing reaches them until map_pin_add fills
// them again.
void map_pins_clear() {
    MapPins& p = map_pins;
    p.count = 0;
    p.selected = -1;
    p.followed = -1;
    p.icon = 0;
    p.place = 0;
    for (bool& o : p.offered) o = false;
}

void map_state_init() {
    cells_clear();
    map_pins_init();
    map_view.zoom = 1.0f;
    // Makes the next map_view_input centre the view on the camp.
    map_view.centre_set = false;
    map_view.dragging = false;
    map_images.fog_stale = true;
}

void map_state_reset() {
    cells_clear();
    map_pins_clear();
    // The cell sum of the new trip can equal the old one, so the key alone would not force a new
    // fog.
    map_images.fog_stale = true;
}

// Copies a name into a pin, cut at a character boundary when it is too long.
static void pin_name_set(MapPin& m, const char* name) {
    const char* s = name ? name : "";
    size_t n = strlen(s);
    if (n >= sizeof m.name) {
        // At most 63 bytes fit before the terminator. If byte 63 is the second byte of a two-byte
        // character, n steps back to 62 and the whole character is left out.
        n = sizeof m.name - 1;
        while (n > 0 && ((unsigned char)s[n] & 0xC0) == 0x80) --n;
    }
    memcpy(m.name, s, n);
    m.name[n] = '\0';
}

int map_pin_add(float x, float z, int icon, const char* name) {
    MapPins& p = map_pins;
    if (p.count >= MAP_PINS) {
        toast(MAP_PINS_FULL);
        return -1;
    }
    if (p.count < 0) p.count = 0;
    MapPin& m = p.pin[p.count];
    m.x = x;
    m.z = z;
    m.icon = icon;
    m.colour = 0;
    m.day = clock_day;
    pin_name_set(m, name);
    // The symbol just used becomes the one for the next mark.
    p.icon = icon;
    return p.count++;
}

void map_pin_rename(int i, const char* name) {
    if (i >= 0 && i < map_pins.count) pin_name_set(map_pins.pin[i], name);
}

void map_quick_mark() {
    std::string name = "Day " + std::to_string(clock_day) + ", " + clock_text();
    const Thing* t = nullptr;
    // A thing in reach under the aim names the pin. One out of reach but nearer than 10 m blocks
    // the fallback, so the pin keeps its day and time; with no aimed thing, or one at 10 m or
    // more, usable_thing decides.
    if (aim_target.kind == 1 && aim_target.thing && aim_target.in_reach)
        t = aim_target.thing;
    else if (!(aim_target.kind == 1 && aim_target.thing && aim_target.distance < 10.0f))
        t = usable_thing();
    if (t) {
        const std::string shown = thing_display_name(t);
        if (!shown.empty()) name = shown;
    }
    MapPins& p = map_pins;
    // Checked before the add so that the row read for the toast below is the new pin and the sound
    // plays only on success.
    if (p.count >= MAP_PINS) {
        toast(MAP_PINS_FULL);
        return;
    }
    const int icon = p.icon;
    map_pin_add(hiker_state.x, hiker_state.z, icon, name.c_str());
    // Reads the name back from the pin, so the toast shows it as stored, after any cut.
    toast(("Marked on the map: " + std::string(p.pin[p.count - 1].name)).c_str());
    sound_pickup();
}

void map_pin_remove(int i) {
    MapPins& p = map_pins;
    if (i < 0 || i >= p.count) return;
    // Closing the gap keeps the order of adding. The followed index moves along: with pin 5
    // followed, removing pin 2 makes it 4, and removing pin 5 itself ends the following.
    for (int k = i; k + 1 < p.count; ++k) p.pin[k] = p.pin[k + 1];
    --p.count;
    if (p.selected >= p.count) p.selected = -1;
    if (p.followed == i)
        p.followed = -1;
    else if (p.followed > i)
        --p.followed;
}

const char* map_pin_icon_key(int icon) {
    static const char* const keys[8] = {"marker", "paw", "fish", "berry", "bottle", "tent", "photo", "star"};
    // Loaded pins are not range-checked, so an unknown icon falls back to the marker here.
    return icon >= 0 && icon < 8 ? keys[icon] : "marker";
}

int map_pin_palette(int colour) {
    static const int pal[5] = {3, 8, 6, 12, 7};
    return colour >= 0 && colour < 5 ? pal[colour] : 3;
}

bool map_pin_offered(int i) { return i >= 0 && i < MAP_PINS && map_pins.offered[i]; }

void map_pin_to_compass() {
    MapPins& p = map_pins;
    if (p.count <= 0) return;
    if (p.followed >= 0 && p.followed < p.count) {
        const MapPin& f = p.pin[p.followed];
        compass_point_add(f.x, f.z, ui_icon_index(map_pin_icon_key(f.icon)), map_pin_palette(f.colour), 1, 1,
                          f.name);
    }
    for (int pass = 0; pass < 2; ++pass) {
        int best = -1;
        // The comparison is strict: a pin at exactly 400 m is left out, and of two equally near
        // pins the earlier one wins.
        float best_d = 400.0f;
        for (int i = 0; i < p.count; ++i) {
            if (i == p.followed || p.offered[i]) continue;
            const float dx = p.pin[i].x - hiker_state.x, dz = p.pin[i].z - hiker_state.z;
            const float d = std::sqrt(dx * dx + dz * dz);
            if (d < best_d) {
                best_d = d;
                best = i;
            }
        }
        if (best < 0) break;
        // Makes the second pass skip this pin and take the next nearest.
        p.offered[best] = true;
        const MapPin& m = p.pin[best];
        compass_point_add(m.x, m.z, ui_icon_index(map_pin_icon_key(m.icon)), map_pin_palette(m.colour), 2, 0, m.name);
    }
    for (bool& o : p.offered) o = false;
}

// ---- Explored cells

float map_cell_x(int c) { return camp_spawn.x - 6400.0f + MAP_CELL_M * (float)c; }
float map_cell_z(int r) { return camp_spawn.z - 6400.0f + MAP_CELL_M * (float)r; }

int map_cell_index(float x, float z) {
    // Floor rather than truncation: a point 50 m west of the grid gives -0.5, which floors to -1
    // and is rejected, while truncation would put it in column 0.
    const float fc = std::floor((x - camp_spawn.x + 6400.0f) / MAP_CELL_M);
    const float fr = std::floor((z - camp_spawn.z + 6400.0f) / MAP_CELL_M);
    // Compared as floats so that far or non-finite points never reach an int conversion.
    if (!(fc >= 0.0f && fc < (float)MAP_GRID && fr >= 0.0f && fr < (float)MAP_GRID)) return -1;
    return (int)fc + MAP_GRID * (int)fr;
}

void map_explore_mark() {
    if (!explored_cells) cells_clear();
    // The 65 m step is shorter than a cell, so no cell between the outer points is skipped. The
    // 260 m span marks 3 or 4 cells along each axis.
    static const float off[5] = {-130.0f, -65.0f, 0.0f, 65.0f, 130.0f};
    for (float dz : off)
        for (float dx : off) {
            const int k = map_cell_index(hiker_state.x + dx, hiker_state.z + dz);
            if (k >= 0) explored_cells[k] = 1;
        }
}

int map_explored_count() {
    if (!explored_cells) return 0;
    int n = 0;
    for (int k = 0; k < MAP_CELLS; ++k) n += explored_cells[k] != 0;
    return n;
}

// Samples the low corner of the cell, whereas map_fog_fill tests its centre.
static bool cell_is_land(int c, int r) { return shore_distance(map_cell_x(c), map_cell_z(r)) <= 0.0f; }

int map_land_count() {
    LandCount& l = map_land;
    // Counting takes 4096 shore lookups, so the result is kept. The minimum of 1 lets an all-water
    // block count as already counted and keeps map_explored_share from dividing by zero.
    const bool same = l.count > 0 && l.map == map_current_id && l.camp_x == camp_spawn.x &&
                      l.camp_z == camp_spawn.z && l.grid == shore_grid.d && l.cell == shore_grid.cell;
    if (same) return l.count;
    int n = 0;
    // Rows and columns 32 to 95 cover 3200 m on each side of the camp.
    for (int r = 32; r <= 95; ++r)
        for (int c = 32; c <= 95; ++c) n += cell_is_land(c, r);
    l = LandCount{n < 1 ? 1 : n, map_current_id, camp_spawn.x, camp_spawn.z, shore_grid.d, shore_grid.cell};
    return l.count;
}

int map_explored_share() {
    const int land = map_land_count();
    if (!explored_cells) return 0;
    int a = 0;
    for (int r = 32; r <= 95; ++r)
        for (int c = 32; c <= 95; ++c)
            if (explored_cells[c + MAP_GRID * r] && cell_is_land(c, r)) ++a;
    // Uses the same block and land test as the count. The percentage is rounded down: 512 of 2048
    // cells give 25, and 20 of 2048 still give 0.
    const int share = a * 100 / land;
    return share > 100 ? 100 : share;
}

// ---- Trip keys

void map_explored_save(Val& obj) {
    std::string text((size_t)MAP_CELLS, '0');
    if (explored_cells)
        for (int k = 0; k < MAP_CELLS; ++k)
            if (explored_cells[k]) text[(size_t)k] = '1';
    json_object_set(obj, "map", json_str(text));
}

// Thousandths of a metre, truncated toward zero; kept inside 32 bits.
static int32_t thousandths(float v) {
    const double t = (double)v * 1000.0;
    // Written with a negation so that NaN also lands here and becomes the lower limit, since
    // converting it to an integer would be undefined.
    if (!(t > -2147483647.0)) return t > 0.0 ? 2147483647 : -2147483647;
    if (t > 2147483647.0) return 2147483647;
    return (int32_t)t;
}

void map_pins_save(Val& obj) {
    Val pins = json_array();
    for (int i = 0; i < map_pins.count && i < MAP_PINS; ++i) {
        // Six values per pin in one flat array; map_pins_load reads them by position, so the order
        // must match there.
        const MapPin& m = map_pins.pin[i];
        json_array_push(pins, json_int(thousandths(m.x)));
        json_array_push(pins, json_int(thousandths(m.z)));
        json_array_push(pins, json_int(m.icon));
        json_array_push(pins, json_int(m.colour));
        json_array_push(pins, json_int(m.day));
        json_array_push(pins, json_str(m.name));
    }
    json_object_set(obj, "pins", std::move(pins));
    json_object_set(obj, "pin_active", json_int(map_pins.followed));
}

void map_explored_load(const Val& obj) {
    cells_clear();
    map_pins_clear();
    map_images.fog_stale = true;
    const Val& map = json_object_get(obj, "map");
    if (map.tag != JSON_STR) return;
    // A shorter text leaves the remaining cells unexplored, and anything beyond the grid is
    // ignored.
    const size_t n = map.txt.size() < (size_t)MAP_CELLS ? map.txt.size() : (size_t)MAP_CELLS;
    for (size_t k = 0; k < n; ++k)
        if (map.txt[k] == '1') explored_cells[k] = 1;
}

// An integer value as stored; a real (a hand-edited file) counts by its whole part, anything else as 0.
static int32_t int_of(const Val& v) {
    if (v.tag == JSON_INT || v.tag == JSON_BOOL) return v.num;
    // Reals are held in 65536ths: 163840 stands for 2.5 and gives 2.
    if (v.tag == JSON_NUM) return v.num / 65536;
    return 0;
}

void map_pins_load(const Val& obj) {
    map_pins_clear();
    if (!json_object_has(obj, "pins")) return;
    const Val& pins = json_object_get(obj, "pins");
    if (pins.tag != JSON_ARR) return;
    // An incomplete last group is dropped: 13 values give 2 pins.
    int groups = json_len(pins) / 6;
    if (groups > MAP_PINS) groups = MAP_PINS;
    for (int g = 0; g < groups; ++g) {
        MapPin& m = map_pins.pin[g];
        m.x = (float)int_of(json_at(pins, 6 * g)) / 1000.0f;
        m.z = (float)int_of(json_at(pins, 6 * g + 1)) / 1000.0f;
        m.icon = int_of(json_at(pins, 6 * g + 2));
        m.colour = int_of(json_at(pins, 6 * g + 3));
        m.day = int_of(json_at(pins, 6 * g + 4));
        const Val& name = json_at(pins, 6 * g + 5);
        pin_name_set(m, name.tag == JSON_STR ? name.txt.c_str() : "");
    }
    map_pins.count = groups;
    const int active = json_get_int(obj, "pin_active", -1);
    // An index outside the loaded pins means that none is followed.
    map_pins.followed = active >= 0 && active < groups ? active : -1;
}
