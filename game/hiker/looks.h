// Looks: the body, wardrobe pieces and colours of a hiker, the two hiker models that carry every
// piece, the palettes, the player's own look and its saved form.
#pragma once
#include <string>

#include "runtime/json.h"

struct Actor;
struct Model;

struct Look {
    int body;    // 0 male model, 1 female model
    int hair;    // index in that body's hair list
    int top, bottom;
    int suit;    // -1 none; a suit replaces top and bottom
    int shoes;
    int skin, hairc, topc, pantsc, shoec;  // palette indices
};

// The player's own look with its name, tent colour, cap (single-mesh model) and the down-jacket flag.
struct CurrentLook {
    Look look;
    std::string name;  // "Sam" at program start
    int tent;          // 0..7
    int cap;           // 0..4, 0 none
    int down;          // the down jacket is worn
};
extern CurrentLook current_look;

// Piece types of look_part_name and the wardrobe lookups.
enum { LOOK_HAIR = 0, LOOK_TOP = 1, LOOK_BOTTOM = 2, LOOK_SUIT = 3, LOOK_SHOES = 4 };
constexpr int WARDROBE_PIECES = 10;

struct Palette {
    int n;
    float c[8][3];
};
extern Palette palette_skin, palette_hair, palette_top, palette_pants, palette_cap, palette_shoe;
extern const float down_jacket_colour[3];

void looks_init();
void look_palettes_init();
void looks_init_all();
// A palette entry from 16.16 channels.
void palette_set(Palette* p, int i, int r, int g, int b);

// Piece names (as saved and in mesh names) and the names the creator shows.
const char* const* wardrobe_hair_list(int body);
const char* const* wardrobe_hair_names(int body);
const char* const* wardrobe_list(int body, int type);
const char* const* wardrobe_names(int body, int type);
int wardrobe_count(int body, int type);
const char* look_body_letter(int body);
int index_or_zero(int i, int n);
// "m.hair.short", "f.bottom.cargo" ...
std::string look_part_name(int body, int type, int index);

// The hiker model of a body (0 or 1), loaded on the first call; null when it cannot be had.
Model* look_model(int body);
// Same tris, radius, height, ymin and primitive count; two missing models are the same.
int model_same(const Model* a, const Model* b);
// 1 when the model has a primitive named mesh + one of the six suffixes.
int look_part_check(const Model* model, const std::string& mesh);

// Shows a look on an actor: every primitive hidden, then the chosen pieces shown and tinted;
// override (RGB) replaces the top colour of every ".top" primitive when given.
void look_apply_to_actor(Actor* actor, const Look& look, const float* override_rgb);
// An actor that shows a look; an actor of another model is replaced (and dropped from the drawn list).
Actor* look_actor(Actor* actor, const Look& look);

int look_hash(int seed, int k);
Look look_random(int seed);

// Puts current_look on the player's hiker (the single-mesh model when the two bodies are missing).
void look_apply();
void look_apply_legacy();
// The look keys of the trip file and the profile.
void look_to_json(Val* object);
// Reads the look keys into current_look (each missing or bad key takes its default), then look_apply.
void look_from_json(const Val& object);
// 1 when the hiker's actor shows current_look.
int look_shown_check();
Look look_current_record();

// Per-primitive helpers over material names.
int actor_prim_live(const Actor* actor, const char* name);
int actor_prim_tinted(const Actor* actor, const char* name);
void actor_tint_named(Actor* actor, const char* name, float r, float g, float b);
void actor_tint_palette(Actor* actor, const char* name, const Palette* p, int i);
// 16.16 channels.
void actor_tint_fixed(Actor* actor, const char* name, int r, int g, int b);
// A string member, "" when missing or not a string.
std::string look_json_text(const Val& object, const char* key);
// Index of the first equal text in a list of n, else def.
int list_index_of(const char* const* list, int n, const std::string& text, int def);
float look_tint_scale();
