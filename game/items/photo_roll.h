// The shutter, the photo files and the roll: a save request from any shutter, the frame grabbed and
// scaled to 1600 x 900, written as a PNG into the photos folder, and recorded on the roll of 40 with
// everything a photo sets off in the rest of the game; the roll's trip keys.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/json.h"

constexpr int PHOTO_ROLL_MAX = 40;
constexpr int PHOTO_W = 1600;
constexpr int PHOTO_H = 900;

struct PhotoRoll {
    int count;
    int day[PHOTO_ROLL_MAX];
    float hour[PHOTO_ROLL_MAX];
    int mask[PHOTO_ROLL_MAX];
    int legend[PHOTO_ROLL_MAX];
    int sold[PHOTO_ROLL_MAX];
    int grade[PHOTO_ROLL_MAX];
    std::string tags[PHOTO_ROLL_MAX];  // the caption
    std::string file[PHOTO_ROLL_MAX];  // empty when writing failed
    std::string why[PHOTO_ROLL_MAX];   // the critique
    int tex[PHOTO_ROLL_MAX];           // 0 not loaded yet, -1 missing, else a texture
};
extern PhotoRoll photo_roll;
// The best grade on film per species.
extern int photo_best[10];
// The frame as read back (bottom row first) and the photo (top row first, 1600 x 900 x 3).
extern std::vector<uint8_t> photo_grab_buffer;
extern std::vector<uint8_t> photo_buffer;

// With 40 photos a toast and 0; else evaluates and sets the save request.
bool photo_shutter(int sign);
// The screen router's step at the start of its 2D pass: saves and registers a pending photo.
void photo_save_pending(int width, int height);
bool photo_grab(int width, int height);
void photo_downscale(int width, int height);
std::string photo_subject_slug(const std::string& caption);
std::string photo_file_name();
// The written file's path, or empty.
std::string photo_save(int width, int height);
void photo_register(const std::string& path);
void photos_init();
void photos_reset();
// An empty roll: no photos, no best grades, and no species or legend counted as photographed.
void photos_clear();
void photos_to_json(Val& trip);
void photos_from_json(const Val& trip);
// A ".png" through the PNG reader, anything else through the PPM reader; 0 when it cannot be read.
int image_texture_load(const std::string& path);
// "6:05": hours without a leading zero, minutes as two digits.
std::string hour_text(float hour);
