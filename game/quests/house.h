// The house at the trailhead: the photo wall, the yard's pieces on their spots in front of the door,
// the yard's flames and fire, the house upgrades and the bed, and the house screen with its shelf,
// wall and yard tab. What is owned and placed lives in the home profile and is saved at once.
#pragma once
#include <string>
#include <vector>

struct Actor;
struct Thing;

constexpr int WALL_SLOTS = 10;
constexpr int YARD_ITEM_COUNT = 8;
constexpr int YARD_SPOTS = 8;
// Yard Things: 1000 + spot, the porch light 1008.
constexpr int YARD_ID_FIRST = 1000, YARD_ID_PORCH = 1008;

struct YardItems {
    int made;
    const char* name[YARD_ITEM_COUNT];
    const char* key[YARD_ITEM_COUNT];
    int price[YARD_ITEM_COUNT];
    int seat[YARD_ITEM_COUNT];
};
extern YardItems yard_items;

struct HousePos {
    float x, z, heading;
};
extern HousePos house_pos;

struct YardSpots {
    int made;  // set by the first house_place
    int count;
    float x[YARD_SPOTS], z[YARD_SPOTS], heading[YARD_SPOTS];
};
extern YardSpots yard_spots;

struct YardFlames {
    int made;
    std::vector<Actor*> actors;
    std::vector<Thing*> things;
};
extern YardFlames yard_flames;
extern float yard_flame_clock;
// Set only while the bed's night is slept.
extern int own_bed_night;

// The wall pictures' textures: empty until the house screen draws the wall; 0 not loaded, -1 failed.
struct WallTextures {
    std::vector<int> tex;
    int replaced[WALL_SLOTS];  // a store's old texture, released when the new picture loads
};
extern WallTextures wall_textures;

// ---- The photo wall
std::string wall_dir();
std::string wall_photo_path(int n);
// 1 when the photo now hangs in the slot and the home was saved.
int wall_photo_store(int slot, int score, const std::string& source_path);
int wall_count();
const char* trophy_grade_word(int grade);
int trophy_grade_colour(int grade);

// ---- The yard
void yard_items_init();
void yard_item_define(int index, const char* name, const char* key, int price, int seat);
int yard_item_at(const Thing* t);
int yard_placed_count(int item);
int yard_unplaced_count(int item);
int upgrade_owned(int n);
const char* upgrade_name(int n);
int upgrade_price(int n);
const char* upgrade_blurb(int n);
float house_distance();
Thing* yard_fire_ring();
int torch_post_lit();
// Metres to the burning yard fire ring, 1000 when none burns.
float porch_torch_distance();
int yard_fire_near();
const char* yard_thing_name(const Thing* t);

int yard_buy(int item);
int yard_place(int spot, int item);
int yard_turn(int spot);
int yard_store(int spot);
int house_upgrade_buy(int n);
int house_bed_sleep();

void house_place(float x, float z, float heading);
void yard_rebuild();
void yard_flames_tick(float dt);
// The world's Things and actors were dropped: the yard keeps no pointer into them.
void yard_forget();

// ---- The house screen
extern int house_tab;
extern int yard_selected;
extern int house_close_request;
// The last change the home file could not keep, shown on the house screen until it closes.
extern std::string house_refusal;
void house_open();
int house_screen();
void yard_screen(int x, int y, int w, int h);
