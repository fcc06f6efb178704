// The map: the player's pins, the explored-cell grid round the camp spot with its trip keys, the
// relief and fog images drawn from the shore grid and the terrain, and the map screen (screen 9).
#pragma once
#include <cstdint>
#include <string>

struct Val;

// ---- Pins ----

constexpr int MAP_PINS = 32;
constexpr int MAP_PIN_NAME = 64;
struct MapPin {
    float x, z;
    int icon;    // symbol 0..7
    int colour;  // 0..4
    int day;     // clock_day when it was made
    char name[MAP_PIN_NAME];
};
struct MapPins {
    MapPin pin[MAP_PINS];  // rows 0..count-1 in the order they were added
    int count;
    int selected;  // open in the map screen's editor, -1 none
    int followed;  // shown on the compass, -1 none
    int icon;      // the symbol of the next quick mark or placed pin
    int place;     // the map screen's "Add a mark" mode
    bool offered[MAP_PINS];  // scratch of map_pin_to_compass, false between calls
};
extern MapPins map_pins;

extern const char* const MAP_PINS_FULL;

void map_state_init();
void map_pins_init();
void map_pins_clear();
// A new trip: no cell explored, no pins; the view keeps its zoom and centre.
void map_state_reset();
// Adds a pin of today; its index, or -1 with the full-table toast when the map holds 32.
int map_pin_add(float x, float z, int icon, const char* name);
// The "Mark the map" action: a pin where the hiker stands, named for what is in front of it.
void map_quick_mark();
void map_pin_remove(int i);
void map_pin_rename(int i, const char* name);
const char* map_pin_icon_key(int icon);
int map_pin_palette(int colour);
// The followed pin, then up to two nearest others within 400 m, onto the compass list.
void map_pin_to_compass();
bool map_pin_offered(int i);

// ---- Explored cells ----

constexpr int MAP_GRID = 128;
constexpr int MAP_CELLS = MAP_GRID * MAP_GRID;
constexpr float MAP_CELL_M = 100.0f;
// 0 unexplored, 1 explored; cell c + 128 r covers x from camp x - 6400 + 100 c, z likewise by r.
extern int* explored_cells;

float map_cell_x(int c);
float map_cell_z(int r);
// -1 outside the grid.
int map_cell_index(float x, float z);
// The 25 points 65 m apart round the hiker.
void map_explore_mark();
// The explored cells; 0 before the grid exists.
int map_explored_count();
// Land cells of the central 64 x 64 block, at least 1; counted again whenever the map or the camp
// spot has changed since the last count.
int map_land_count();
int map_explored_share();

void map_explored_save(Val& obj);
void map_pins_save(Val& obj);
// Clears the cells and the pins, then reads "map".
void map_explored_load(const Val& obj);
void map_pins_load(const Val& obj);

// ---- Images ----

constexpr int MAP_RELIEF_N = 512;
struct MapImages {
    int relief_tex;
    std::string relief_map;  // the map id the relief was built for
    int relief_margin;       // metres round the terrain square
    int relief_builds;       // relief images built in this run
    int fog_tex;
    uint32_t fog_key;
    bool fog_stale;  // a trip load or reset asks for a new fog whatever its key
    int fog_builds;
    // The orthophoto as the map shows it: a plain (not sRGB) copy, so that the overlay draws the
    // photograph's own colours; 0 without a photograph.
    int photo_tex;
    std::string photo_map;
};
extern MapImages map_images;

float map_smoothstep(float a, float b, float x);
void map_pixel_put(uint8_t* buf, int offset, float r, float g, float b, float a);
int map_texture_upload(const uint8_t* pixels, int width, int height);
// The relief pixels of the current map (512 x 512 RGBA); the margin it covers, or -1 when the map or
// its shore grid is missing.
int map_relief_fill(uint8_t* out);
// The fog pixels (128 x 128 RGBA).
void map_fog_fill(uint8_t* out);
uint32_t map_fog_key();
void map_relief_build();
// The photo copy for the current map, built when the map id changes; a photograph wider than
// 2048 pixels is averaged down to at most that.
void map_photo_build();
uint32_t map_fog_build();
void map_image_draw(int tex, float x0, float z0, float x1, float z1, bool clip, float brightness);

// ---- Screen ----

struct MapView {
    float zoom;
    float cx, cz;
    bool centre_set;
    bool dragging;
    int drag_mx, drag_my;
    float drag_cx, drag_cz;
    int buttons[4];  // x, y, w, h of the zoom and centre buttons, set while drawing
    int left, top, size;
    float draw_cx, draw_cz;
    std::string hover;
    int labels[32][4];
    int label_n;
    int column_h;
};
extern MapView map_view;

float map_view_metres();
int map_screen_x(float x);
int map_screen_y(float z);
int map_screen_draw();
void map_view_input();
void map_mark_draw(float x, float z, int icon, int pal, const char* name, bool large);
void map_pan_clamp();
void map_centre_on(bool on_hiker);
void map_focus(bool on_hiker);
bool map_buttons_hit(int x, int y);
int map_scale_metres();
// "1 km", "250 m".
std::string map_scale_text(int metres);
// "x2.5".
std::string map_zoom_text();
int map_button_width(int height, const char* label);
bool map_label_reserve(int x, int y, int w, int h);
void map_dev_switches();
