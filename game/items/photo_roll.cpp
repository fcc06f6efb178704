/*
 * A shutter press scores the scene at once into photo_eval and leaves photo_save_request set; the
 * picture itself is taken later, when photo_save_pending reads the drawn frame, scales it, writes
 * the PNG and puts the photo on the roll. Scoring, saving and registering must run in that order,
 * because both the file name and the roll entry come from photo_eval. Registering is also where a
 * photo reaches the rest of the game: best grades, wall, contracts, quests, side jobs and story.
 * The roll is saved in the trip's JSON, and loading it rebuilds the best grades and the
 * photographed species from the entries.
 */
#include "game/items/photo_roll.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/hiker/screen_router.h"
#include "game/hud/sound_cues.h"
#include "game/items/album.h"
#include "game/items/photo_score.h"
#include "game/items/png_write.h"
#include "game/life/species.h"
#include "game/quests/house.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/trip/home.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/glcheck.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/texture.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "services/telemetry.h"
#include "ui/settings.h"

PhotoRoll photo_roll;
int photo_best[10] = {};
std::vector<uint8_t> photo_grab_buffer;
std::vector<uint8_t> photo_buffer;
static int photo_roll_made = 0;

static void roll_clear() {
    PhotoRoll& r = photo_roll;
    r.count = 0;
    for (int i = 0; i < PHOTO_ROLL_MAX; ++i) {
        r.day[i] = r.mask[i] = r.legend[i] = r.sold[i] = r.grade[i] = r.tex[i] = 0;
        r.hour[i] = 0.0f;
        r.tags[i].clear();
        r.file[i].clear();
        r.why[i].clear();
    }
    // A best of 0 means no graded photo of the species yet, which photo_register uses to decide on
    // a map pin.
    for (int& b : photo_best) b = 0;
    album_state.open = album_state.cover = album_state.armed = -1;
}

// Runs its body once. The functions that write to the roll or to photo_buffer call it first, so
// the buffer has its full size before photo_downscale stores pixels in it.
void photos_init() {
    if (photo_roll_made) return;
    photo_roll_made = 1;
    photo_buffer.assign((size_t)PHOTO_W * PHOTO_H * 3, 0);
    roll_clear();
}

// Unlike photos_clear, this leaves the species and legends already counted as photographed in
// wildlife_masks.
void photos_reset() {
    photos_init();
    roll_clear();
}

void photos_clear() {
    photos_init();
    roll_clear();
    wildlife_masks.shot = 0;
    wildlife_masks.legend_shot = 0;
}

bool photo_shutter(int sign) {
    if (photo_roll.count >= PHOTO_ROLL_MAX) {
        toast("The camera's card is full.");
        return false;
    }
    // The scene is judged at the press, while the pixels are read later, so nothing may evaluate
    // again before the pending save has used photo_eval.
    photo_evaluate(sign);
    // A value of 0 or more marks a save as pending; photo_save_pending sets it back to -1.
    photo_save_request = photo_roll.count + 100;
    return true;
}

void photo_save_pending(int width, int height) {
    if (photo_save_request < 0) return;
    const std::string path = photo_save(width, height);
    photo_save_request = -1;
    // An empty path is registered too, so a photo whose file could not be written still counts for
    // quests and grades.
    photo_register(path);
}

// Without a GPU (tests) the buffer is left as it is.
bool photo_grab(int width, int height) {
    if (width <= 0 || height <= 0 || (!gpu_is_gl() && !gpu_is_vulkan())) return false;
    photo_grab_buffer.resize((size_t)width * height * 3);
    gpu_read_pixels(width, height, photo_grab_buffer.data());
    return true;
}

// Each output pixel averages a block of bx by by source pixels. A 3840 x 2160 frame gives 2 x 2
// blocks, and output columns 0, 1, 2 and 3 start at source columns 0, 2, 4 and 7. A frame smaller
// than the photo gives 1 x 1 blocks, so source pixels are repeated.
void photo_downscale(int w, int h) {
    photos_init();
    // A frame buffer too small for the given size would be read past its end; returning here keeps
    // the previous contents of photo_buffer.
    if (w <= 0 || h <= 0 || photo_grab_buffer.size() < (size_t)w * h * 3) return;
    const int bx = w / PHOTO_W > 1 ? w / PHOTO_W : 1;
    const int by = h / PHOTO_H > 1 ? h / PHOTO_H : 1;
    const uint8_t* src = photo_grab_buffer.data();
    uint8_t* dst = photo_buffer.data();
    std::vector<int> col(PHOTO_W);
    for (int j = 0; j < PHOTO_W; ++j) col[j] = (int)((int64_t)w * j / PHOTO_W);
    const int n = bx * by;
    for (int i = 0; i < PHOTO_H; ++i) {
        // The source has its bottom row first, so output row 0 reads from row h - 1 downwards.
        // With h = 2160, output row 1 starts at 2159 - 2 = 2157.
        const int f = h - 1 - (int)((int64_t)h * i / PHOTO_H);
        uint8_t* out = dst + (size_t)i * PHOTO_W * 3;
        for (int j = 0; j < PHOTO_W; ++j) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < by; ++dy) {
                const int row = f - dy < 0 ? 0 : f - dy;
                const uint8_t* line = src + (size_t)row * w * 3;
                for (int dx = 0; dx < bx; ++dx) {
                    const int c = col[j] + dx < w ? col[j] + dx : w - 1;
                    sum[0] += line[c * 3];
                    sum[1] += line[c * 3 + 1];
                    sum[2] += line[c * 3 + 2];
                }
            }
            out[j * 3] = (uint8_t)(sum[0] / n);
            out[j * 3 + 1] = (uint8_t)(sum[1] / n);
            out[j * 3 + 2] = (uint8_t)(sum[2] / n);
        }
    }
}

// Turns a caption into a file name part: "Red Fox, Lake" becomes "red-fox-lake". A comma followed
// by a space gives one dash, other punctuation is dropped, and the text is cut at 24 characters,
// even inside a word.
std::string photo_subject_slug(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size() && out.size() < 24; ++i) {
        char c = caption[i];
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
        else if ((c == ' ' || c == ',') && !out.empty() && out.back() != '-')
            out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    // A caption with no ASCII letters or digits leaves nothing, and the name still needs a
    // subject.
    return out.empty() ? "valley" : out;
}

// Day 3 at hour 6.5 with the caption "the valley" gives "/day3_0630_the-valley.png" under the
// photos folder.
std::string photo_file_name() {
    const float hour = clock_hour;
    int hh = (int)std::floor(hour);
    int mm = (int)std::floor((hour - (float)hh) * 60.0f);
    if (mm > 59) mm = 59;
    char stamp[48];
    snprintf(stamp, sizeof stamp, "/day%d_%02d%02d_", clock_day, hh, mm);
    const std::string base = photos_dir() + stamp + photo_subject_slug(photo_eval.caption);
    // Two frames within one game minute keep both files.
    std::string path = base + ".png";
    for (int k = 2; file_exists(path) && k < 1000; ++k) path = base + "-" + std::to_string(k) + ".png";
    return path;
}

std::string photo_save(int width, int height) {
    const std::string path = photo_file_name();
    if (width <= 0 || height <= 0) return "";
    photo_grab(width, height);
    photo_downscale(width, height);
    // The caption goes into the PNG as its description, with grade word and score added only when
    // an animal was in view, since a plain view has no score.
    std::string desc = photo_eval.caption;
    if (photo_eval.mask)
        desc += std::string(" - ") + photo_grade_word(photo_eval.score) + " (" + std::to_string(photo_eval.score) +
                "/100)";
    if (!png_write(path, photo_buffer.data(), PHOTO_W, PHOTO_H, desc)) return "";
    return path;
}

// Copies photo_eval into the next free slot, then passes the photo on to everything that counts
// photos. A full roll returns before any of that happens.
void photo_register(const std::string& path) {
    photos_init();
    PhotoRoll& r = photo_roll;
    if (r.count >= PHOTO_ROLL_MAX) return;
    const PhotoEval& e = photo_eval;
    const int i = r.count;
    // 1023 keeps the low ten bits, one for each species slot in photo_best.
    const int mask = e.mask & 1023, legends = e.legends & 1023, score = e.score;
    r.day[i] = clock_day;
    r.hour[i] = clock_hour;
    r.mask[i] = mask;
    r.legend[i] = legends;
    r.sold[i] = 0;
    r.tex[i] = 0;
    r.grade[i] = score;
    r.tags[i] = e.caption;
    r.file[i] = path;
    r.why[i] = e.critique;
    for (int s = 0; s < 10; ++s) {
        if (!(mask & (1 << s))) continue;
        // Must come before the next line raises photo_best, or the first photo of a species would
        // never be recognised and pinned.
        if (settings_auto_pin && photo_best[s] == 0) photo_map_pin(s);
        if (photo_best[s] < score) photo_best[s] = score;
        photo_record_check(s, score);
        if (wall_photo_store(s, score, path))
            toast((std::string("A new best ") + species_table.long_name[s] + " - it goes up on the wall at home.")
                      .c_str());
        contract_event_photo(s, score);
    }
    r.count += 1;
    wildlife_masks.shot |= mask;
    daily_photo_mask |= mask;
    wildlife_masks.legend_shot |= legends;
    stat_photos += 1;
    telemetry_photo_taken(mask, legends, score);
    side_jobs_photo_event(mask);
    sound_shutter();
    // Bit 6 is the flag that photo_evaluate asks about through story_wants_flag(6).
    if (e.night_sky) {
        night_sky_shot = 1;
        story_flags |= 1 << 6;
        side_job_night_sky_check();
    }
    // One photo can advance three kinds of quest for a species: a legend scored 60 counts for
    // kinds 0, 8 and 5, while an ordinary animal scored 40 counts for kind 0 only.
    for (int s = 0; s < 10; ++s) {
        if (!(mask & (1 << s))) continue;
        quest_progress(0, s, 1);
        // 55 is also where photo_grade_word starts to say "good".
        if (score >= 55) quest_progress(8, s, 1);
        if (legends & (1 << s)) quest_progress(5, s, 1);
    }
    if (mask) {
        toast(("Photo: " + e.caption + " - " + photo_grade_word(score) + " (" + std::to_string(score) + ")").c_str());
        if (!e.critique.empty() && score < 90) toast(e.critique.c_str());
    } else {
        toast(("Photo: " + e.caption).c_str());
    }
    // The upper limit keeps the shift within the positive bits of an int; -1 means no sign was
    // photographed.
    if (e.sign >= 0 && e.sign < 31) trip_signs |= 1 << e.sign;
    printf("photo: %s %s %d\n", path.empty() ? "(not written)" : path.c_str(), e.caption.c_str(), score);
    fflush(stdout);
}

void photos_to_json(Val& trip) {
    const PhotoRoll& r = photo_roll;
    Val arr = json_array();
    for (int i = 0; i < r.count; ++i) {
        Val p = json_object();
        json_object_set(p, "day", json_int(r.day[i]));
        // Hours are stored as whole thousandths, so 6.5 is written as 6500 and photos_from_json
        // divides it back.
        json_object_set(p, "hour", json_int((int)(r.hour[i] * 1000.0f)));
        json_object_set(p, "mask", json_int(r.mask[i]));
        json_object_set(p, "legend", json_int(r.legend[i]));
        json_object_set(p, "sold", json_int(r.sold[i]));
        json_object_set(p, "tags", json_str(r.tags[i]));
        json_object_set(p, "file", json_str(r.file[i]));
        json_object_set(p, "grade", json_int(r.grade[i]));
        json_object_set(p, "why", json_str(r.why[i]));
        json_array_push(arr, std::move(p));
    }
    json_object_set(trip, "photos", std::move(arr));
    json_object_set(trip, "cover", json_int(album_state.cover));
}

// A value that is not a string reads as empty text instead of being converted.
static std::string text_of(const Val& obj, const char* key) {
    const Val& v = json_object_get(obj, key);
    return json_tag(v) == JSON_STR ? json_as_text(v) : std::string();
}

// Replaces the roll with the trip's photos. A "photos" value that is not an array leaves it empty,
// entries that are not objects are skipped, and reading stops at 40 photos.
void photos_from_json(const Val& trip) {
    photos_init();
    roll_clear();
    PhotoRoll& r = photo_roll;
    int cover = json_get_int(trip, "cover", -1);
    const Val& arr = json_object_get(trip, "photos");
    const int n = json_tag(arr) == JSON_ARR ? json_len(arr) : 0;
    for (int k = 0; k < n && r.count < PHOTO_ROLL_MAX; ++k) {
        const Val& p = json_at(arr, k);
        if (json_tag(p) != JSON_OBJ) continue;
        const int i = r.count++;
        r.day[i] = json_get_int(p, "day", 1);
        r.hour[i] = (float)json_get_int(p, "hour", 0) / 1000.0f;
        // Species bits beyond the ten species name nothing.
        r.mask[i] = json_get_int(p, "mask", 0) & 1023;
        r.legend[i] = json_get_int(p, "legend", 0) & 1023;
        r.sold[i] = json_get_int(p, "sold", 0);
        // An entry without a grade counts as 40, which reads as "fair".
        r.grade[i] = json_get_int(p, "grade", 40);
        r.tags[i] = text_of(p, "tags");
        // The path is text from the trip data, so it goes through the confining step before it is
        // kept for later loading.
        r.file[i] = trip_photo_path_confine(text_of(p, "file"));
        r.why[i] = text_of(p, "why");
        // Texture handles belong to the running session and are not saved, so each photo starts as
        // not loaded.
        r.tex[i] = 0;
        wildlife_masks.shot |= r.mask[i];
        for (int s = 0; s < 10; ++s)
            if ((r.mask[i] & (1 << s)) && photo_best[s] < r.grade[i]) photo_best[s] = r.grade[i];
    }
    // A cover index that points at no loaded photo becomes -1, no cover.
    album_state.cover = cover >= 0 && cover < r.count ? cover : -1;
}

int image_texture_load(const std::string& path) {
    if (path.empty() || (!gpu_is_gl() && !gpu_is_vulkan())) return 0;
    const std::string ext = ext_lower(path_ext(path));
    if (ext != "png") return ppm_read(path.c_str(), 1);
    return tex_from_png_flat(path.c_str());
}

std::string hour_text(float hour) {
    int hh = (int)std::floor(hour);
    // The fraction of the hour is cut down to whole minutes, so 17.75 gives "17:45"; the limit
    // below keeps float error from ever showing 60.
    int mm = (int)std::floor((hour - (float)hh) * 60.0f);
    if (mm > 59) mm = 59;
    char t[24];
    snprintf(t, sizeof t, "%d:%02d", hh, mm);
    return t;
}
