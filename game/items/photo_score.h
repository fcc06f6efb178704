// Photo scoring: what the camera sees (animals in view within the lens's reach and not hidden by
// ground or trees), the score of one animal from size, placement, light and behaviour, the grade
// words and critique, the caption's further subjects, and the map pin of a first photo.
#pragma once
#include <cstdint>
#include <string>

struct Animal;

// A decimal tuning constant as its nearest 16.16 fixed-point value, as a float.
constexpr float fx16(double v) { return (float)((double)(int64_t)(v * 65536.0 + (v < 0 ? -0.5 : 0.5)) / 65536.0); }

// The parts of the most recently scored animal.
struct PhotoParts {
    float size;   // 0..40
    float frame;  // placement 0..20
    float light;  // 0..20
    float doing;  // behaviour 0..20 (40 under "Judged on Behaviour")
    int valid;    // set by the first score
};
extern PhotoParts photo_parts;

// The result of the last evaluation.
struct PhotoEval {
    std::string caption;   // subjects joined by ", "; "the valley" when nothing was named
    int mask;              // species bits with an animal in view
    int legends;           // species bits whose in-view animal is a legend
    int score;             // best score, 0 when none
    std::string critique;  // of the best-scoring animal; empty when none scored above 0
    int sign;              // trail sign index passed in, -1 none
    int night_sky;
};
extern PhotoEval photo_eval;

float photo_subject_size(const Animal& a);
float photo_frame_fill(const Animal& a, float distance);
int photo_size_points(float fill);
// sx, sy: the subject's screen position as fractions from the top-left corner.
int photo_placement_points(float sx, float sy, float fill);
int photo_light_points(const Animal& a);
int photo_behaviour_points(const Animal& a);
// Fills photo_parts and returns the total.
int photo_score(const Animal& a);
const char* photo_grade_word(int score);
// The palette entry of the grade.
int photo_grade_colour(int score);
std::string photo_critique();
bool photo_line_of_sight(float x, float y, float z);
// The point or the point 0.55 m above it is visible.
bool photo_sight_or_above(float x, float y, float z);
bool photo_in_view(float x, float y, float z, float max_distance);
// Fills photo_eval; returns sign.
int photo_evaluate(int sign);
// Pins the first in-view animal of the species on the map.
void photo_map_pin(int species);
