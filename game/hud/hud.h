// The HUD as the trip sees it: the frame drawn over the playing screen and its pieces, the particles,
// night birds, the explored map, and the sound cues.
#pragma once

#include <string>

#include "game/hud/map.h"
#include "game/hud/sound_cues.h"

void particles_fire_emit(float dt);
void particles_update(float dt);
// Spark particles at a world point.
void particles_sparks(float x, float y, float z, int count);

// ---- Frame, scale and layout ----

// -1 until the first HUD frame, then 1 when R3D_NOHUD is honoured, else 0.
extern int hud_nohud;
// Seconds of every HUD frame since the program started; never reset.
extern float hud_clock;
// margin + px(108), written every frame right after the compass strip.
extern int hud_below_compass_y;
struct HudProjected {
    float x, y, w;
};
// The last point world_to_screen projected.
extern HudProjected hud_projected;
// The needs stack rows of the last hud_stack_layout.
extern int hud_row_chips, hud_row_rest, hud_row_effects, hud_row_gauges;


// The whole HUD over the playing screen, once a frame after ui_frame_begin.
void hud_draw();
// s, shrunk to W / 1700 when a 1700-design-pixel layout would overflow the window.
float hud_fit_scale(float s);
// max(px(24), H div 40).
int hud_top_margin();
bool hud_details_held();
// Lays out the needs stack from the bottom margin upward; the top of the gauge block's frame.
int hud_stack_layout(int effects, int resting, int chips);
int hud_chip_count();
int hud_right_column_y();
int hud_wind_box_h();
int hud_gauge_size();
int hud_gauge_row_h();
int hud_gauge_count();
float hud_label_alpha();
// Projects a world point (metres) into hud_projected; false behind the camera or 200 px off screen.
bool world_to_screen(float x, float y, float z);

// ---- Layout record: the rectangles the pieces of the last HUD frame took ----

enum HudPiece {
    HUD_PIECE_TOP_LINE, HUD_PIECE_COMPASS, HUD_PIECE_OBJECTIVE, HUD_PIECE_BANNER, HUD_PIECE_WARNING,
    HUD_PIECE_TRACKER, HUD_PIECE_NEEDS, HUD_PIECE_WIND, HUD_PIECE_ADVICE, HUD_PIECE_STATUS, HUD_PIECE_HELD,
    HUD_PIECE_RADAR, HUD_PIECE_PROMPT, HUD_PIECE_TOAST, HUD_PIECE_KEYS, HUD_PIECE_FPS, HUD_PIECE_COUNT
};
struct HudRect {
    int piece, x, y, w, h;
};
static const int HUD_LAYOUT_MAX = 48;
// Cleared at the start of each HUD frame; a piece adds the rectangles it takes as it draws.
extern HudRect hud_layout[HUD_LAYOUT_MAX];
extern int hud_layout_count;
void hud_layout_add(int piece, int x, int y, int w, int h);
const char* hud_piece_name(int piece);
// The free span [*left, *right) of the band of rows y .. y + h around x0 .. x1: bounded by the
// recorded rectangles in that band that end left of x0 and those that begin right of x1.
void hud_layout_free_span(int y, int h, int x0, int x1, int* left, int* right);
// Every pair of recorded rectangles of two different pieces that overlap, as "a|b" texts.
std::string hud_layout_overlaps();

// ---- Needs ----

extern float hud_needs_alpha;
extern float hud_calm_time;
// Smoothed gauge values; null until the first gauge asks.
extern float* hud_gauge_values;

float hud_gauge_smooth(int index, float value, float dt);
void hud_need_gauge(int x, int y, int index, int icon, float value, int palette, float dt);
void hud_needs_panel(int m, float dt, bool details);
void hud_need_hints(int m);
void hud_cold_vignette();

// ---- Held strip, quick slots, key hints, toasts ----

extern int* hud_quick_slots;  // room for 66, null until first use
extern int hud_quick_slot_count;

void hud_quick_slots_build();
// Holds (or holsters) quick slot n from 0; nothing past the carried tools.
void hud_quick_slot_select(int n);
// The tool's charge 0..1, -1 for a kind without one.
float tool_charge_fraction(int kind);
void hud_held_strip(int m, bool details);
bool hud_hints_shown(bool details);
// One key chip at (x, y); the x where the next starts.
int hud_key_chip(int x, int y, const char* key, const char* label);
void hud_key_hints(int m, bool details);
void hud_toast_list(int m);

// ---- Centre: crosshair, prompt, hold ring, breath ----

void hud_crosshair();
void hud_breath_bar();
// 45 s, more with the breath effects.
float hud_breath_max();
void hud_action_prompt(int m);
// Splits "[K] action" into key and action; false for a text that does not start with "[".
bool hud_prompt_split(const char* text, char* key, int key_len, char* action, int action_len);
void hud_prompt_chip(const char* text, int y);
void hud_hold_progress();

// ---- Pieces drawn at their place in the frame ----

void particles_draw();
void lightning_flash_draw();
void advice_target_marker();
// The terrain leaves the straight line from the camera to the point open (six samples, 0.1 m slack).
bool camera_sees_point(float x, float y, float z);
// The glint's half size in pixels at d metres: 420 / max(d, 1.5), at most 54.
int glint_half_size(float d);
void people_tags_draw();
// The icon cell of a person kind's tag (boots outside 0..4), -1 without the key.
int person_tag_icon(int kind);
float people_tag_alpha(float d);
void map_points();
void hud_top_line(int m);
// The top line's weather word (clear weather by the hour) and the season of a day.
const char* hud_weather_word(int state, float hour);
const char* hud_season_word(int day);
void compass_strip_draw();
void hud_banner();
// The tracker's change signature, seconds left open, and its backdrop's smoothed height.
extern std::string hud_tracker_sig;
extern float hud_tracker_open;
extern int hud_tracker_h;
void hud_tracker(int m, bool details, float dt);
void hud_wind_indicator();
// The wind box's state, kept between frames.
struct HudWind {
    float alert;       // shown alert 0..100: rises at once, falls smoothly
    float alpha;       // the box's fade
    std::string name;  // the subject's name
    int move;          // 2 fleeing or backing off, 1 watching, 0 otherwise
    int side;          // +1 scent drifts to the subject, -1 the wind comes from it, 0 across
    float dist;        // metres to the subject
};
extern HudWind hud_wind;
const char* hud_wind_text();
int hud_wind_icon();
void compass_target_arrow();
