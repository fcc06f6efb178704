// Tracks: three rings of 400 footprints (hoof, paw, bear) drawn as decal layers, and reading the
// nearest one; the heading of the last sign read.
#pragma once

struct Layer;
struct Model;

constexpr int TRACK_MAX = 400;

// One ring per track kind 1..3 (kind 0 none).
struct TrackRing {
    Model* model;
    Layer* layer;  // null when the model is missing: its tracks are dropped
    int species[TRACK_MAX];
    float hour[TRACK_MAX];
    float heading[TRACK_MAX];
    int legend[TRACK_MAX];
    int write;  // ring position
};
extern TrackRing track_rings[4];
// The track found by the last track_nearest: kind and slot, -1 none.
extern int track_cur_kind, track_cur_slot;
// The heading of the last animal sign read and whether one was read.
extern float sign_heading;
extern int sign_heading_set;

void tracks_init();
// Ignored for a kind outside 1..3, a kind without a layer or a species outside 0..9.
void track_lay(int kind, float x, float z, float heading, int species, int legend);
void track_lay_at(int kind, float x, float z, float heading, int species, int legend, float hour);
// The footprint size of a species' track.
float track_size(int species, int legend);
// The nearest track strictly within 2 m of the local hiker becomes current.
bool track_nearest();
void track_read();
// "Fresh", "Recent" or "Old" for an age in hours.
const char* track_age_word(float hours);
