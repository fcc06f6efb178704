#include "selftest/autoplay.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/camp/camp.h"
#include "game/camp/campfire.h"
#include "game/camp/camp_layout.h"
#include "game/camp/pitches.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hiker/use_dispatch.h"
#include "game/items/gear.h"
#include "game/items/album.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/items/prices.h"
#include "game/items/viewfinder.h"
#include "game/hud/hud.h"
#include "game/life/species.h"
#include "game/life/legends.h"
#include "render3d/models/actor.h"
#include "game/life/fishing.h"
#include "game/life/tracks.h"
#include "game/life/vehicles.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/quests/standing.h"
#include "game/trip/needs.h"
#include "game/trip/maps.h"
#include "render3d/gpu/camera.h"
#include "render3d/models/actor.h"
#include "render3d/models/scatter.h"
#include "render3d/scene/terrain_height.h"
#include "game/life/town.h"
#include "game/life/valley.h"
#include "game/quests/quest_table.h"
#include "game/quests/standing.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "game/trip/weather.h"
#include "platform/window.h"
#include "render3d/scene/overlay.h"
#include "runtime/app.h"
#include "runtime/devcam.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "ui/screens.h"
#include "ui/settings.h"

namespace {

struct Drawn {
    std::string text;
    int x, y, size;
};

// One input the player is giving over several frames: a key tapped, a click, typed text.
struct Gesture {
    int kind = 0;  // 0 none, 1 tap, 2 click, 3 text, 4 wheel
    int code = 0, x = 0, y = 0, frame = 0;
    std::string text;
};

struct Autoplay {
    std::string file;        // totals of the earlier runs of this trip
    int until = 9;           // chapters to finish
    double played_s = 0.0;   // game-frame seconds played in earlier runs
    int frames = 0;          // frames of this run
    std::vector<Drawn> drawn, shown;  // texts of the frame being drawn and of the last one
    uint32_t held[8] = {};   // keys the player holds down
    Gesture g;
    int chapter0 = -1;       // the chapter this run started in
    int leaving = 0;         // saving and quitting from the pause menu
    int named = 0;           // the creator's name typed
    // The step being worked on and how it is going.
    int step_key = -1;
    int step_frames = 0;
    float best_d = 1e9f;
    int no_progress = 0;
    int dodge = 0, dodge_dir = 1;
    float dodge_yaw = 0.0f;
    std::string tried;
    // A visit to a vendor: the tab to click, then the buttons in turn (a label ending in '*' matches
    // any text it begins; one ending in '+' is clicked while it shows), then the leave key.
    int visit_vendor = -1;
    std::string visit_tab;
    std::vector<std::string> visit_clicks;
    int visit_k = 0, visit_wait = 0;
    int visit_scrolls = 0, visit_repeats = 0;  // wheel notches and '+' clicks on the current label
    std::string shots;  // R3D_AUTOPLAY_SHOTS: the folder of the chapters' screenshots
    int shot_wait = 0;
    int texts_log = 0;  // R3D_AUTOPLAY_TEXTS: the texts of each new screen
    int nights_log = 0;  // R3D_AUTOPLAY_NIGHTS: the hiker's warmth and where it is, each evening half hour
    int half_hour_seen = -1;
    int last_screen = -1;
};
Autoplay ap;

const float kPi = 3.14159265358979f;

float wrap(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
}

void keep_text(const OverlayRecord& r) {
    if (r.kind == OVERLAY_REC_TEXT && r.text) ap.drawn.push_back(Drawn{r.text, (int)r.x0, (int)r.y0, r.size});
}

const Drawn* find_text(const std::string& t) {
    for (const Drawn& d : ap.shown)
        if (d.text == t) return &d;
    return nullptr;
}

// The text drawn as t, or beginning with t's stem when t ends in '*' or '+'.
const Drawn* find_label(const std::string& t) {
    if (t.empty()) return nullptr;
    const char last = t.back();
    if (last != '*' && last != '+') return find_text(t);
    const std::string stem = t.substr(0, t.size() - 1);
    for (const Drawn& d : ap.shown)
        if (d.text.compare(0, stem.size(), stem) == 0) return &d;
    return nullptr;
}

bool held(int code) { return (ap.held[code / 32] >> (code % 32)) & 1; }
void hold(int code, bool on) {
    if (on) ap.held[code / 32] |= 1u << (code % 32);
    else ap.held[code / 32] &= ~(1u << (code % 32));
}
void release_all() {
    for (uint32_t& w : ap.held) w = 0;
}

void tap(int code) { ap.g = Gesture{1, code, 0, 0, 0, ""}; }
void click_at(int x, int y) { ap.g = Gesture{2, 0, x, y, 0, ""}; }
bool click(const std::string& t) {
    const Drawn* d = find_text(t);
    if (!d) return false;
    click_at(d->x + 4, d->y + d->size / 2);
    return true;
}

// The gesture's next frame; false once it is over.
bool gesture_step() {
    Gesture& g = ap.g;
    if (g.kind == 0) return false;
    const int f = g.frame++;
    if (g.kind == 1) {
        if (f == 0) window_push_key(g.code, 1);
        else if (f == 1) window_push_key(g.code, 0);
        else g.kind = 0;
    } else if (g.kind == 2) {
        if (f == 0) window_push_motion(g.x, g.y, 0, 0);
        else if (f == 1) window_push_button(1, 1);
        else if (f == 2) window_push_button(1, 0);
        else g.kind = 0;
    } else if (g.kind == 3) {
        if (f == 0) window_push_text(g.text.c_str());
        else g.kind = 0;
    } else if (g.kind == 4) {  // the wheel by `code` notches with the pointer at (x, y)
        if (f == 0) window_push_motion(g.x, g.y, 0, 0);
        else if (f == 1) window_push_wheel(g.code);
        else g.kind = 0;
    }
    return g.kind != 0;
}

// The keys the player holds, as the window sees them: a key let go by a lost focus is pressed again.
void keys_sync() {
    uint32_t now[8];
    keyboard_state_copy(now);
    for (int code = 1; code < 200; ++code) {
        const bool want = held(code), is = (now[code / 32] >> (code % 32)) & 1;
        if (want != is) window_push_key(code, want ? 1 : 0);
    }
}

double played_hours() { return (ap.played_s + ap.frames * (double)frame_dt()) / 3600.0; }

void totals_read() {
    if (ap.file.empty()) return;
    const std::string t = file_read_text(ap.file);
    if (!t.empty()) ap.played_s = atof(t.c_str());
}

void totals_write() {
    if (ap.file.empty()) return;
    char buf[64];
    snprintf(buf, sizeof buf, "%.3f\n", ap.played_s + ap.frames * (double)frame_dt());
    file_write_atomic(ap.file, buf);
}

std::string where_now() {
    char buf[160];
    snprintf(buf, sizeof buf, "day %d %02d:%02d, played %.2f h, walked %d m, photos %d", clock_day, (int)clock_hour,
             (int)(clock_hour * 60.0f) % 60, played_hours(), (int)trip_dist, stat_photos);
    return buf;
}

[[noreturn]] void give_up(const std::string& why) {
    const int c = story_state.chapter, i = story_first_open_step();
    const std::string step = c >= 0 && c < story_state.chapter_count && i >= 0 ? story_step_label(c, i) : "-";
    printf("autoplay: cannot go on: chapter %d step \"%s\" at (%.1f, %.1f): %s (%s)\n", c + 1, step.c_str(),
           hiker_state.x, hiker_state.z, why.c_str(), where_now().c_str());
    fflush(stdout);
    _Exit(3);
}

// ---- Walking ----

// The mouse turns the camera toward a heading; the forward key walks where the camera looks.
void look_toward(float yaw) {
    const float err = wrap(yaw - hiker_state.cam_yaw);
    const float k = -229.0f / 65536.0f * (settings_sens > 0.05f ? settings_sens : 1.0f);
    int dx = (int)std::lround(err / k);
    if (dx > 400) dx = 400;
    if (dx < -400) dx = -400;
    if (dx != 0) window_push_motion(480, 270, dx, 0);
}

float bearing(float x, float z) { return std::atan2(-(x - hiker_state.x), -(z - hiker_state.z)); }
float dist_to(float x, float z) { return std::hypot(x - hiker_state.x, z - hiker_state.z); }

void stop_walking() {
    hold('w', false);
    hold('a', false);
    hold('d', false);
    hold(KEY_SHIFT, false);
}

// Ground the hiker can walk from (x, z) along a heading for 8 m: no water, no step too steep. The horse
// wants more depth of dry ground (`dry`) and takes steeper 2 m steps (`climb`).
bool walkable(float x, float z, float yaw, float dry = 0.2f, float climb = 1.1f) {
    float y = terrain_height(x, z);
    for (int k = 1; k <= 4; ++k) {
        const float px = x - std::sin(yaw) * 2.0f * (float)k, pz = z - std::cos(yaw) * 2.0f * (float)k;
        const float h = terrain_height(px, pz);
        if (h < water_level_at(px, pz) + dry || h - y > climb) return false;
        y = h;
    }
    return true;
}

// A step toward (x, z); true once within `near` metres. Where the hiker makes no headway it turns off
// along the first walkable heading either side and follows it for a few seconds.
bool walk_to(float x, float z, float near) {
    const float d = dist_to(x, z);
    if (d <= near) {
        stop_walking();
        return true;
    }
    float yaw = bearing(x, z);
    if (d < ap.best_d - 0.5f) {
        ap.best_d = d;
        ap.no_progress = 0;
    } else if (++ap.no_progress > 40 && ap.dodge == 0) {
        ap.no_progress = 0;
        ap.dodge_dir = -ap.dodge_dir;
        ap.dodge = 60 + 20 * (ap.tried.size() % 4);
        ap.dodge_yaw = yaw + ap.dodge_dir * 1.57f;
        for (float off : {0.8f, 1.57f, 2.3f, 3.0f}) {
            const float a = yaw + ap.dodge_dir * off;
            if (walkable(hiker_state.x, hiker_state.z, a)) {
                ap.dodge_yaw = a;
                break;
            }
        }
        ap.tried += " detour";
        ap.best_d = 1e9f;
    }
    if (ap.dodge > 0) {
        --ap.dodge;
        yaw = ap.dodge_yaw;
        if (ap.dodge % 30 == 15 && hiker_state.speed < 0.3f) tap(' ');
    }
    look_toward(yaw);
    hold('w', true);
    hold(KEY_SHIFT, d > 25.0f && needs.energy > 30.0f);
    return false;
}

// ---- Using things ----

Thing* nearest_of(int kind) {
    Thing* best = nullptr;
    float bd = 1e9f;
    for (Thing* t : thing_list) {
        if (!t || !t->active || t->kind != kind) continue;
        const float d = dist_to(t->x, t->z);
        if (d < bd) bd = d, best = t;
    }
    return best;
}

// Walks up to a thing and uses it: true on the frame the use key goes down with it under the aim.
bool use_thing(Thing* t) {
    if (!t) give_up("nothing to use");
    if (hold_use.thing) {  // a hold runs: the key stays down
        hold('e', true);
        return false;
    }
    if (held('e')) {
        hold('e', false);
        return true;
    }
    if (!walk_to(t->x, t->z, 1.2f) && aim_thing() != t) return false;
    stop_walking();
    look_toward(bearing(t->x, t->z));
    if (aim_thing() != t) return !walk_to(t->x, t->z, 0.5f) && false;
    hold('e', true);
    return false;
}

bool sitting() { return hiker_state.sitting != 0; }

const int kPack = 100;

Thing* vendor_thing(int v) {
    for (Thing* t : thing_list)
        if (t && t->active && t->kind == 11 && t->id == v) return t;
    return nullptr;
}

bool nearest_water(float* ox, float* oz, bool dry = false);

// Sets up a visit to vendor v (nothing when one to v runs already).
void visit(int v, const char* tab, std::vector<std::string> clicks) {
    if (ap.visit_vendor == v) return;
    ap.visit_vendor = v;
    ap.visit_tab = tab;
    ap.visit_clicks = std::move(clicks);
    ap.visit_k = 0;
    ap.visit_scrolls = ap.visit_repeats = 0;
    ap.visit_wait = 0;
}

// On the play screen: walks to the vendor and uses it, or opens the pack.
void visit_walk() {
    if (ap.visit_vendor == kPack) {
        float x = 0.0f, z = 0.0f;
        if (hiker_state.swimming && nearest_water(&x, &z, true)) {  // afloat the pack does not open
            walk_to(x, z, 0.5f);
            return;
        }
        stop_walking();
        if (hiker_state.speed < 0.2f) tap('i');
        return;
    }
    use_thing(vendor_thing(ap.visit_vendor));
}

// A button on the row of a longer job on the talk page ("@row:<button>|<title>"): clicked when the row
// shows, else the wheel turns the page to its top and then down a notch at a time (up to 60 of them).
void row_click(const std::string& label) {
    const size_t bar = label.find('|');
    const std::string button = label.substr(5, bar - 5), title = label.substr(bar + 1);
    // The page's texts are kept beyond its clip too: a row counts in the upper three quarters of the view.
    const Drawn* t = find_text(title);
    const Drawn* b = nullptr;
    const Drawn* foot = find_label("Esc leaves*");  // the footer under the page
    const int bottom = foot ? foot->y - 40 : 400;
    if (t && t->y > 100 && t->y < bottom)
        for (const Drawn& d : ap.shown)
            if (d.text == button && d.y >= t->y && d.y - t->y < 30 && (!b || d.y < b->y)) b = &d;
    ap.visit_wait = 3;
    if (b) {
        click_at(b->x + 4, b->y + b->size / 2);
        ap.tried += " clicked " + button + " on " + title;
        ap.visit_k++;
        ap.visit_scrolls = 0;
    } else if (++ap.visit_scrolls <= 60) {
        window_push_motion(480, 300, 0, 0);
        window_push_wheel(ap.visit_scrolls == 1 ? 100 : -1);  // from the top of the page, a notch at a time
    } else {
        ap.tried += " no " + button + " on " + title;
        ap.visit_k++;
        ap.visit_scrolls = 0;
    }
}

// -1 (the wheel down) for a text below the panel's footer line, 1 for one above its tabs, else 0.
int off_the_page(const Drawn* d) {
    int top = 0, bottom = 540 - 60;
    for (const Drawn& t : ap.shown) {
        if (t.text == ap.visit_tab || t.text == "Items" || t.text == "Talk") top = std::max(top, t.y + t.size * 2);
        if (t.text.find("Esc") != std::string::npos && t.y > 270) bottom = std::min(bottom, t.y - 8);
    }
    if (d->y + d->size * 2 > bottom) return -1;
    if (d->y < top) return 1;
    return 0;
}

// On the trade screen: the tab, the clicks, the leave key.
void visit_screen() {
    const bool here = screen_id == 6 ? ap.visit_vendor == kPack : ap.visit_vendor >= 0 && vendor_current == ap.visit_vendor;
    if (!here) {
        ap.visit_vendor = -1;
        tap(KEY_ESC);
        return;
    }
    if (ap.visit_wait > 0) {
        --ap.visit_wait;
        return;
    }
    const int k = ap.visit_k;
    if (k == 0) {
        if (!ap.visit_tab.empty() && !click(ap.visit_tab)) ap.tried += " no tab " + ap.visit_tab;
        ap.visit_k = 1;
        ap.visit_wait = 3;
        return;
    }
    if (k <= (int)ap.visit_clicks.size()) {
        const std::string& label = ap.visit_clicks[(size_t)k - 1];
        if (label.rfind("@row:", 0) == 0) {  // "@row:<button>|<title>": the button on a longer job's row
            row_click(label);
            return;
        }
        const Drawn* d = find_label(label);
        // A list row is drawn whole even where the list clips it: the wheel brings it into view first.
        const int dir = d ? off_the_page(d) : 0;
        if (dir != 0 && ap.visit_scrolls < 40) {
            ap.g = Gesture{4, dir, 480, 270, 0, ""};
            ap.visit_scrolls++;
            ap.visit_wait = 2;
            return;
        }
        ap.visit_scrolls = 0;
        if (d) {
            click_at(d->x + 4, d->y + d->size / 2);
            ap.tried += " clicked " + d->text;
        } else {
            ap.tried += " no " + label;
        }
        if (!d || label.back() != '+' || ++ap.visit_repeats > 12) {
            ap.visit_k++;
            ap.visit_repeats = 0;
        }
        ap.visit_wait = 3;
        return;
    }
    ap.visit_vendor = -1;
    tap(KEY_ESC);
}

// ---- The story ----

void step_begin(int key) {
    if (ap.step_key == key) return;
    ap.step_key = key;
    ap.step_frames = 0;
    ap.best_d = 1e9f;
    ap.no_progress = 0;
    ap.tried.clear();
}

void chapter_line(int c) {
    printf("autoplay: chapter %d \"%s\" done: %s\n", c + 1, story_state.title[(size_t)c].c_str(), where_now().c_str());
    fflush(stdout);
}

void arrival(int i) {
    switch (i) {
    case 0: use_thing(nearest_of(4)); break;  // firewood
    case 1:
        if (pack_counts[0] < 3) use_thing(nearest_of(4));
        else use_thing(camp_ring.thing);
        break;
    case 2: use_thing(nearest_of(5)); break;  // berries
    case 3:  // a night in the tent, after sitting out the day by the fire
        if (clock_hour > 18.6f || clock_hour < 5.0f) {
            if (sitting()) tap('x');
            else use_thing(camp_own_tent());
        } else if (!sitting()) {
            if (walk_to(camp_ring.thing->x + 2.5f, camp_ring.thing->z, 1.0f)) tap('x');
        }
        break;
    default: break;
    }
}

void trailhead(int i) {
    switch (i) {
    case 0:
        for (int v = 0; v < 3; ++v)
            if (!(story_state.talked >> v & 1)) {
                visit(v, "Talk", {});
                break;
            }
        break;
    case 1: visit(0, "Talk", {"Accept"}); break;
    case 2: visit(1, "Gear", {gear_button_label(0, nullptr)}); break;
    case 3:
        if (pack_counts[1] == 0) {
            use_thing(nearest_of(5));
            return;
        }
        visit(1, "Sell", {item_name(1), "Sell all $*"});
        break;
    default: break;
    }
    if (ap.visit_vendor >= 0) visit_walk();
}

// ---- Needs ----

// The nearest point of the lake within 300 m, by a ring search; with `dry`, the nearest ground high
// enough over the water to sit on.
bool nearest_water(float* ox, float* oz, bool dry) {
    for (float r = 3.0f; r < 300.0f; r += 3.0f) {
        const int n = (int)(r * 0.8f) + 8;
        for (int k = 0; k < n; ++k) {
            const float a = (float)k * 2.0f * kPi / (float)n;
            const float x = hiker_state.x + r * std::sin(a), z = hiker_state.z + r * std::cos(a);
            const float over = terrain_height(x, z) - water_level_at(x, z);
            if (dry ? over > 1.0f : over < -0.3f) {
                *ox = x;
                *oz = z;
                return true;
            }
        }
    }
    return false;
}

bool up_for_the_rounds();
bool walk_way(float x, float z, float near);
void use_by_way(Thing* t);

bool stays_up();
bool needs_can_wait();
void horse_keys_off();

// Off the horse before a need takes the frame, the walking keys would ride it anywhere: true while
// still in the saddle.
bool off_the_horse() {
    if (ride_mode != 1) return false;
    stop_walking();
    hold('s', false);
    const Vehicle* v = vehicle_current;
    if (ap.g.kind == 0 && (!v || std::fabs(v->speed) < 0.3f)) tap('e');
    return true;
}

// Rowed back the strokes it went out and out of the boat before the night, as at a chapter's end: true
// while still in it (a night on the water walks the hiker out).
extern int row_frames;
int slot_of(int kind);
bool off_the_boat() {
    if (ride_mode != 3) return false;
    if (held_item.kind >= 0 && ap.g.kind == 0) {
        tap('1' + slot_of(held_item.kind));
    } else if (row_frames > 0) {
        --row_frames;
        hold('s', true);
    } else {
        hold('s', false);
        if (ap.g.kind == 0) tap('x');
    }
    return true;
}

// A drink, something to eat, a rest: true while one of them takes the frame.
int needs_mode = 0;  // 0 none, 1 drinking, 2 eating, 3 resting, 4 the night in the tent, 5 warming
int rest_tries = 0;  // sit keys pressed for a rest that did not seat the hiker
bool tend_needs() {
    int& mode = needs_mode;
    if (mode == 0 && (clock_hour > 19.5f || clock_hour < 4.0f) && story_state.chapter > 0 && !up_for_the_rounds() &&
        !stays_up())
        mode = 4;
    if (mode == 4) {
        if (clock_hour > 5.0f && clock_hour < 21.0f) {
            mode = 0;
            return false;
        }
        if (off_the_horse() || off_the_boat()) return true;
        if (sitting()) tap('x');
        else use_thing(camp_own_tent());
        return true;
    }
    // Cold comes first: a drink, a meal or a rest taken where the hiker stands lets the warmth run out
    // (on the shore the ground counts as wading), so the fire goes before them.
    const bool cold = needs.warmth < 30.0f && story_state.chapter > 0 && !needs_can_wait();
    if (mode != 5 && cold && (mode != 0 || ride_mode != 1)) {
        if (mode != 0 && sitting()) tap('x');
        mode = 5;
        ap.best_d = 1e9f;
    }
    if (mode == 0) {
        if (needs_can_wait()) return false;
        if (needs.water < 35.0f) mode = 1;
        else if (needs.food < 35.0f) mode = 2;
        else if (needs.energy < 20.0f) mode = 3;
        else return false;
        ap.best_d = 1e9f;
        rest_tries = 0;
    }
    if (off_the_horse()) return true;
    // A meal or a rest waits for dry land: afloat the pack does not open and the lake chills.
    float dx = 0.0f, dz = 0.0f;
    if (hiker_state.swimming && (mode == 2 || mode == 3) && ride_mode == 0 && nearest_water(&dx, &dz, true)) {
        walk_to(dx, dz, 0.5f);
        return true;
    }
    if (mode == 5) {  // cold: by the camp fire, lit from gathered wood when it is out, until warm
        if (needs.warmth > 75.0f) {
            if (sitting()) tap('x');
            mode = 0;
            return false;
        }
        if (off_the_boat()) return true;
        if (!fire_state.lit) {
            if (sitting()) tap('x');
            else use_by_way(pack_counts[0] < 3 ? nearest_of(4) : camp_ring.thing);
        } else if (!sitting() && walk_way(camp_ring.thing->x + 2.0f, camp_ring.thing->z, 1.0f) &&
                   hiker_state.speed < 0.1f && ap.g.kind == 0) {
            tap('x');
        }
        return true;
    }
    if (mode == 1) {
        if (needs.water > 85.0f) {
            mode = 0;
            return false;
        }
        // With a vendor or a post in reach the use key goes to it: a few steps away from it first.
        if (water_can_drink() && aim_thing()) {
            const Thing* t = aim_thing();
            walk_to(hiker_state.x + (hiker_state.x - t->x) * 4.0f, hiker_state.z + (hiker_state.z - t->z) * 4.0f, 0.5f);
            return true;
        }
        if (water_can_drink()) {
            stop_walking();
            if (!held('e') && ap.g.kind == 0) tap('e');
            return true;
        }
        // The lake's nearest point; from far up the valley (no lake in 300 m), toward the camp.
        float x = camp_ring.thing->x, z = camp_ring.thing->z;
        nearest_water(&x, &z);
        walk_to(x, z, 0.5f);
        return true;
    }
    if (mode == 2) {
        if (needs.food > 75.0f) {
            mode = 0;
            return false;
        }
        if (needs.water < 15.0f) {  // thirst first
            mode = 1;
            return true;
        }
        if (pack_counts[1] > 0) {
            visit(kPack, "", {item_name(1), std::string(item_action_verb(1))});
            visit_walk();
        } else {
            use_by_way(nearest_of(5));
        }
        return true;
    }
    if (needs.energy > 70.0f || needs.food < 15.0f || needs.water < 15.0f) {  // rested, or a meal first
        if (sitting()) tap('x');
        mode = 0;
        return false;
    }
    // Where the ground will not have the hiker sit (too steep, the shore), the rest is taken at the ring.
    if (!sitting() && rest_tries > 40) {
        if (!walk_way(camp_ring.thing->x + 2.0f, camp_ring.thing->z, 1.5f)) return true;
        rest_tries = 0;
    }
    stop_walking();
    if (!sitting() && hiker_state.speed < 0.1f && ap.g.kind == 0) {
        tap('x');
        ++rest_tries;
    }
    return true;
}

// ---- Photographs ----

int camera_slot() {
    for (int n = 0; n < hud_quick_slot_count && n < 9; ++n)
        if (hud_quick_slots && hud_quick_slots[n] == 18) return n;
    return -1;
}

// Raises the camera, turns the viewfinder onto (x, y, z) with the mouse and presses the shutter:
// true once the shutter went.
int shot_frames = 0;
bool camera_wanted = false;
bool photograph_at(float x, float y, float z) {
    camera_wanted = true;
    if (screen_id == 1) {
        stop_walking();
        if (hiker_state.speed > 0.3f) return false;
        const int n = camera_slot();
        if (n < 0) give_up("no camera in the quick slots");
        tap('1' + n);
        shot_frames = 0;
        return false;
    }
    if (screen_id != 11) return false;
    const Vec3 c = camera_state.position;
    const float dx = x - c.x, dy = y - c.y, dz = z - c.z;
    const float yaw = std::atan2(-dx, -dz), pitch = std::atan2(dy, std::hypot(dx, dz));
    const float look = -0.0034942627f * (settings_sens > 0.05f ? settings_sens : 1.0f) * viewfinder_state.fov /
                       (50.0f * kPi / 180.0f);
    const float ey = wrap(yaw - viewfinder_state.yaw), ep = pitch - viewfinder_state.pitch;
    if (std::fabs(ey) > 0.01f || std::fabs(ep) > 0.01f) {
        const int mx = (int)std::lround(ey / look), my = (int)std::lround((settings_invert ? -ep : ep) / look);
        window_push_motion(480, 270, mx, my);
        if (++shot_frames < 40) return false;
    }
    tap('f');
    return true;
}

// ---- Reading the valley ----

bool print_near(float* ox, float* oz) {
    float bd = 1e9f;
    for (int k = 1; k <= 3; ++k) {
        const Layer* l = track_rings[k].layer;
        if (!l) continue;
        for (int i = 0; i < l->count; ++i) {
            const float* p = &l->inst[(size_t)i * INST_FLOATS];
            const float d = dist_to(p[0], p[2]);
            if (d < bd && terrain_height(p[0], p[2]) > water_level_at(p[0], p[2])) bd = d, *ox = p[0], *oz = p[2];
        }
    }
    return bd < 1e8f;
}

void read_tracks() {
    float x = 0.0f, z = 0.0f;
    const bool any = print_near(&x, &z);
    if (any && dist_to(x, z) < 1.8f && !aim_thing() && !vehicle_nearest()) {
        stop_walking();
        if (ap.g.kind == 0 && hiker_state.speed < 0.2f) tap('e');
        return;
    }
    if (any) walk_to(x, z, 1.0f);
    else walk_to(camp_ring.thing->x + 40.0f, camp_ring.thing->z, 2.0f);
}

// The unfilmed animal kind nearest the hiker, walked up to and photographed from 20 m.
Animal* subject = nullptr;
int lower_after = 0;  // frames until the camera goes down after a shot
int subject_tries = 0;
void photograph_new_kind(int mask_have, bool legends) {
    if (lower_after > 0) {
        --lower_after;
        camera_wanted = lower_after > 0;
        return;
    }
    if (subject && (!subject->alive || (mask_have >> subject->sp & 1) || ++subject_tries > 20 * 90)) subject = nullptr;
    if (!subject) {
        float bd = 1e9f;
        for (Animal* a : animal_list) {
            if (!a->alive || !a->actor || (mask_have >> a->sp & 1) || (a->legend != 0) != legends) continue;
            if (terrain_height(a->x, a->z) < water_level_at(a->x, a->z)) continue;
            const float d = dist_to(a->x, a->z);
            if (d < bd) bd = d, subject = a;
        }
        subject_tries = 0;
        ap.best_d = 1e9f;
        if (!subject) {
            ap.tried += " no animal to film";
            return;
        }
    }
    Animal* a = subject;
    if (dist_to(a->x, a->z) > 24.0f) {
        if (screen_id == 11) tap(KEY_ESC);
        else walk_to(a->x, a->z, 20.0f);
        return;
    }
    if (photograph_at(a->x, a->y + 0.8f, a->z)) {
        ap.tried += " photo of species " + std::to_string(a->sp);
        subject = nullptr;
        lower_after = 8;
    }
}

void reading_the_valley(int i) {
    switch (i) {
    case 0: visit(0, "Gear", {gear_button_label(15, nullptr)}); break;
    case 1: read_tracks(); return;
    case 2: photograph_new_kind(wildlife_masks.shot, false); return;
    case 3:
        for (int sn = 0; sn < 3; ++sn)
            if (!(trip_signs >> sn & 1)) {
                use_thing(thing_find(6, sn));
                return;
            }
        return;
    case 4:
        if (pack_counts[1] == 0) {
            use_thing(nearest_of(5));
            return;
        }
        visit(kPack, "", {item_name(1), "Leave as feed"});
        break;
    default: break;
    }
    if (ap.visit_vendor != -1) visit_walk();
}

// ---- The Vero ----

int slot_of(int kind) {
    for (int n = 0; n < hud_quick_slot_count && n < 9; ++n)
        if (hud_quick_slots && hud_quick_slots[n] == kind) return n;
    return -1;
}

// The tool in hand by its quick slot key (true once it is there).
bool in_hand(int kind) {
    if (held_item.kind == kind) return true;
    const int n = slot_of(kind);
    if (n < 0) give_up(std::string("no ") + item_name(kind) + " in the quick slots");
    if (ap.g.kind == 0) tap('1' + n);
    return false;
}

// The rod's keys: the cast, the strike on the bite, and the reel when the marker will be on the green.
float last_marker = -1.0f;
void fish() {
    const FishingState& f = fishing_state;
    if (ap.g.kind != 0) return;
    if (f.state == 0 || f.state == 2) {
        last_marker = -1.0f;
        tap('e');
        return;
    }
    if (f.state != 3) return;
    const float next = last_marker < 0.0f ? f.marker : f.marker + (f.marker - last_marker);
    last_marker = f.marker;
    const float w = fishing_green_width() * 0.4f;
    const bool ring = fishing_gentle() && f.kind != 3 && f.ring > 0.0f;
    if (ring || (f.run <= 0.0f && next > f.green - w && next < f.green + w)) tap('e');
}

// To a shore spot with the lake ahead, the rod in hand.
bool at_the_shore() {
    if (!in_hand(11)) return false;
    // Away from the vendors first: with one in reach the use key talks to them.
    if (fishing_state.state == 0 && aim_thing()) {
        const Thing* t = aim_thing();
        walk_to(hiker_state.x + (hiker_state.x - t->x) * 4.0f, hiker_state.z + (hiker_state.z - t->z) * 4.0f, 0.5f);
        return false;
    }
    if (fishing_state.state != 0 || (fishing_water_ahead() && hiker_state.speed < 0.1f)) {
        stop_walking();
        return true;
    }
    if (fishing_water_ahead()) {
        stop_walking();
        return false;
    }
    float x = 0.0f, z = 0.0f;
    if (!nearest_water(&x, &z)) give_up("no water in 300 m");
    walk_to(x, z, 0.5f);
    return false;
}

int row_frames = 0;
int dock_leg = 0;
void the_boat(bool fish_from_it) {
    Vehicle* boat = vehicle_mine(3);
    if (!boat) give_up("no boat at the dock");
    if (ride_mode == 0 && ap.visit_vendor != -1) {
        visit_walk();
        return;
    }
    // Below reputation 15 the boat is rented: trout sold to June for the money, more caught first
    // when there are none.
    if (ride_mode == 0 && !boat->owned && rep < 15 && money < 20) {
        dock_leg = 0;
        if (pack_counts[2] > 0) {
            visit(2, "Sell", {item_name(2), "Sell all $*"});
            visit_walk();
        } else if (at_the_shore()) {
            fish();
        }
        return;
    }
    if (ride_mode == 0) {
        row_frames = 0;
        if (held_item.kind >= 0 && ap.g.kind == 0) {  // hands free for the oars
            tap('1' + slot_of(held_item.kind));
            return;
        }
        // Out along the dock to the post of the boat's berth, and the use key there.
        Thing* post = nullptr;
        float bd = 1e9f;
        for (Thing* t : thing_list)
            if (t && t->active && t->kind == 36) {
                const float d = std::hypot(t->x - boat->x, t->z - boat->z);
                if (d < bd) bd = d, post = t;
            }
        if (!post) give_up("no berth post on the dock");
        // The gangway's foot, up the gangway to the pierhead, then the post; from the water, the foot again.
        const float sp = std::sin(dock_deck.heading), cp = std::cos(dock_deck.heading);
        auto deck_x = [&](float along, float side) { return dock_deck.x - along * sp + side * cp; };
        auto deck_z = [&](float along, float side) { return dock_deck.z - along * cp - side * sp; };
        if (hiker_state.swimming) dock_leg = 0;
        if (dock_leg == 0) {
            ap.dodge = 0;
            if (walk_to(deck_x(-3.0f, 0.0f), deck_z(-3.0f, 0.0f), 0.5f)) dock_leg = 1;
            return;
        }
        if (dock_leg == 1) {
            ap.dodge = 0;
            ap.no_progress = 0;
            if (walk_to(deck_x(5.4f, 0.0f), deck_z(5.4f, 0.0f), 0.6f)) dock_leg = 2;
            return;
        }
        // By the post the crosshair may rest on the boat itself: its prompt takes the use key then.
        if (aim_vehicle() == boat && aim_target.kind == 3) {
            stop_walking();
            if (ap.g.kind == 0 && hiker_state.speed < 0.2f) tap('e');
            return;
        }
        use_thing(post);
        return;
    }
    if (row_frames < 100) {  // a few strokes out
        ++row_frames;
        hold('w', true);
        return;
    }
    hold('w', false);
    if (!fish_from_it) return;
    if (in_hand(11)) fish();
}

void the_vero(int i) {
    switch (i) {
    case 0: visit(2, "Gear", {gear_button_label(2, nullptr)}); break;
    case 1:
        if (at_the_shore()) fish();
        return;
    case 2: the_boat(false); return;
    case 3: the_boat(true); return;
    default: break;
    }
    if (ap.visit_vendor != -1) visit_walk();
}

// ---- Ways over the map ----

// A way to a place, planned as a player reads the contour map: a 3 m grid over the terrain's heights
// around the hiker and the goal, dry ground at its length and more the steeper it climbs or falls, a
// climb past what the boots take no way at all, the lake swum at four times the cost. The hiker walks
// it a point at a time and plans again from where it is when held up (a tree, a rock the map does not
// show) or when the goal moves.
struct WayPoint {
    float x, z;
};
struct Way {
    std::vector<WayPoint> pts;
    size_t k = 0;
    float gx = 0.0f, gz = 0.0f;  // the goal it was planned to
    int since = 0;               // frames since the last point was reached
};
Way way;

const float kWayCell = 3.0f;

// The cheapest way from the hiker to the first cell `goal` accepts (a point goal steers the search
// with its distance), into way.pts; false when none lies within the searched square.
template <class Goal>
bool way_search(float minx, float minz, float maxx, float maxz, const WayPoint* toward, Goal goal) {
    const int nx = std::clamp((int)((maxx - minx) / kWayCell) + 1, 2, 600);
    const int nz = std::clamp((int)((maxz - minz) / kWayCell) + 1, 2, 600);
    const size_t n = (size_t)nx * (size_t)nz;
    std::vector<float> h(n), cost(n, 1e30f);
    std::vector<uint8_t> wet(n), shut(n, 0);
    std::vector<int> from(n, -1);
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            const float x = minx + (float)i * kWayCell, z = minz + (float)j * kWayCell;
            const size_t c = (size_t)j * nx + i;
            h[c] = terrain_height(x, z);
            wet[c] = h[c] < water_level_at(x, z) - 0.3f;
        }
    const float climb = 0.8f * std::min(gear_walk_speed(), 1.1f);
    // A cold hiker keeps out of the lake: the water chills it four times as fast as the night.
    const float swim_cost = needs.warmth < 40.0f ? 30.0f : 4.0f;
    auto cell_of = [&](float x, float z) {
        const int i = std::clamp((int)std::lround((x - minx) / kWayCell), 0, nx - 1);
        const int j = std::clamp((int)std::lround((z - minz) / kWayCell), 0, nz - 1);
        return j * nx + i;
    };
    using Open = std::pair<float, int>;
    std::vector<Open> open;
    const int start = cell_of(hiker_state.x, hiker_state.z);
    cost[(size_t)start] = 0.0f;
    open.push_back({0.0f, start});
    auto later = [](const Open& a, const Open& b) { return a.first > b.first; };
    int found = -1;
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), later);
        const int c = open.back().second;
        open.pop_back();
        if (shut[(size_t)c]) continue;
        shut[(size_t)c] = 1;
        const int ci = c % nx, cj = c / nx;
        const float cx = minx + (float)ci * kWayCell, cz = minz + (float)cj * kWayCell;
        if (goal(cx, cz, wet[(size_t)c] != 0)) {
            found = c;
            break;
        }
        for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di) {
                const int i = ci + di, j = cj + dj;
                if ((di == 0 && dj == 0) || i < 0 || j < 0 || i >= nx || j >= nz) continue;
                const size_t m = (size_t)j * nx + i;
                if (shut[m]) continue;
                const float len = kWayCell * (di != 0 && dj != 0 ? 1.4142f : 1.0f);
                const float grade = (h[m] - h[(size_t)c]) / len;
                const bool swim = wet[m] || wet[(size_t)c];
                if (!swim && grade > climb) continue;
                float step = len * (1.0f + (grade > 0.0f ? 6.0f : 2.0f) * grade * grade);
                if (swim) step = len * swim_cost;
                const float g = cost[(size_t)c] + step;
                if (g >= cost[m]) continue;
                cost[m] = g;
                from[m] = c;
                const float x = minx + (float)i * kWayCell, z = minz + (float)j * kWayCell;
                open.push_back({g + (toward ? std::hypot(x - toward->x, z - toward->z) : 0.0f), (int)m});
                std::push_heap(open.begin(), open.end(), later);
            }
    }
    if (found < 0) return false;
    std::vector<WayPoint> back;
    for (int c = found; c >= 0; c = from[(size_t)c])
        back.push_back(WayPoint{minx + (float)(c % nx) * kWayCell, minz + (float)(c / nx) * kWayCell});
    way.pts.assign(back.rbegin(), back.rend());
    way.k = 0;
    way.since = 0;
    return true;
}

// A way to (x, z), the square around both ends.
bool way_plan(float x, float z) {
    const float pad = 120.0f;
    way.gx = x;
    way.gz = z;
    const WayPoint to{x, z};
    return way_search(std::min(x, hiker_state.x) - pad, std::min(z, hiker_state.z) - pad, std::max(x, hiker_state.x) + pad,
                      std::max(z, hiker_state.z) + pad, &to, [&](float cx, float cz, bool) {
                          return std::hypot(cx - x, cz - z) < kWayCell;
                      });
}

// Along the planned way toward (x, z): true once within `near` metres. Short and open distances are
// walked straight.
bool walk_way(float x, float z, float near) {
    const float d = dist_to(x, z);
    if (d <= near) {
        stop_walking();
        way.pts.clear();
        return true;
    }
    const bool moved = std::hypot(x - way.gx, z - way.gz) > 8.0f;
    if (way.pts.empty() || moved || way.k >= way.pts.size() || ++way.since > 20 * 25) {
        if (!way_plan(x, z)) way.pts.clear();
        ap.best_d = 1e9f;
    }
    if (way.pts.empty() || d < 12.0f) return walk_to(x, z, near);
    // The farthest of the next few points within 3 m counts as reached.
    for (size_t k = way.k; k < way.pts.size() && k < way.k + 6; ++k)
        if (dist_to(way.pts[k].x, way.pts[k].z) < 3.0f) {
            way.k = k + 1;
            way.since = 0;
            ap.best_d = 1e9f;
            ap.no_progress = 0;
        }
    // A point 2-3 cells on, so the hiker cuts the grid's corners.
    const size_t aim = std::min(way.k + 2, way.pts.size() - 1);
    walk_to(way.pts[aim].x, way.pts[aim].z, 0.0f);
    hold(KEY_SHIFT, d > 25.0f && needs.energy > 30.0f);
    return false;
}

// ---- Old Tavrin ----

// The longer jobs taken for the six side quests, the cheapest first: the night sky and the elk at first
// light count frames already taken, then the still spot, the water samples, the caches (the spinner
// with them), the marmots and the morning rounds.
const int kJobPlan[] = {3, 10, 0, 6, 2, 8, 1};
unsigned jobs_dropped = 0;  // jobs worked four game hours without an end: another is taken in their place
int job_frames[SIDE_JOB_SLOTS] = {};
int job_dropped_day[SIDE_JOB_SLOTS] = {};

// A job dropped for a day is taken up again the day after (the deer or the marmots may come then).
void jobs_retry() {
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j)
        if ((jobs_dropped >> j & 1) && clock_day > job_dropped_day[j]) {
            jobs_dropped &= ~(1u << j);
            job_frames[j] = 0;
        }
}

// Empty hands (the use key fills a bottle only with the rod away): true once nothing is held.
bool hands_free() {
    if (held_item.kind < 0) return true;
    const int n = slot_of(held_item.kind);
    if (n >= 0 && ap.g.kind == 0) tap('1' + n);
    return false;
}

// On the feet: true once the hiker stands.
bool standing() {
    if (!sitting()) return true;
    if (ap.g.kind == 0) tap('x');
    return false;
}

// Time passing on the spot: seated, the clock runs three times as fast.
void sit_and_wait() {
    stop_walking();
    if (screen_id == 11 && ap.g.kind == 0) tap(KEY_ESC);
    if (!sitting() && hiker_state.speed < 0.1f && ap.g.kind == 0 && hands_free()) tap('x');
}

// The game wants 120 m: the shore is chosen at 132 and the bottle filled from 122.
bool far_from_samples(float x, float z, float apart) {
    for (int i = 0; i < side_samples.n; ++i)
        if (std::hypot(x - side_samples.x[i], z - side_samples.z[i]) < apart) return false;
    return true;
}

// The shore to fill the next bottle at: the nearest by the way there of the dry cells beside water
// 130 m from every sample taken (within 500 m), with the water's point beside it.
struct SampleShore {
    int n = -1;  // samples taken when it was chosen
    float x = 0.0f, z = 0.0f, wx = 0.0f, wz = 0.0f;
};
SampleShore shore;

bool sample_shore_pick() {
    const float r = 500.0f, hx = hiker_state.x, hz = hiker_state.z;
    bool found = way_search(hx - r, hz - r, hx + r, hz + r, nullptr, [&](float x, float z, bool wet) {
        if (wet || !far_from_samples(x, z, 132.0f)) return false;
        for (int k = 0; k < 8; ++k) {
            const float a = (float)k * kPi / 4.0f, wx = x + 4.0f * std::sin(a), wz = z + 4.0f * std::cos(a);
            if (terrain_height(wx, wz) < water_level_at(wx, wz) - 0.4f) {
                shore = SampleShore{side_samples.n, x, z, wx, wz};
                return true;
            }
        }
        return false;
    });
    if (found) {
        way.gx = shore.x;
        way.gz = shore.z;
    }
    return found;
}

// Water samples: three bottles from Mateo, each filled at a shore 120 m from the others.
void water_samples() {
    if (pack_counts[21] < 3 - side_samples.n) {
        visit(1, "Buy", {item_name(21), "Buy $*", "Buy $*", "Buy $*"});
        visit_walk();
        return;
    }
    if (!standing() || !hands_free()) return;
    if (fishing_water_ahead() && far_from_samples(hiker_state.x, hiker_state.z, 122.0f) && !aim_thing()) {
        stop_walking();
        if (ap.g.kind == 0 && hiker_state.speed < 0.2f) tap('e');  // a drink first while thirsty, then the bottle
        return;
    }
    if (shore.n != side_samples.n && !sample_shore_pick())
        give_up("no shore 130 m from the samples within 500 m");
    if (!walk_way(shore.x, shore.z, 2.0f)) return;
    walk_to(shore.wx, shore.wz, 0.5f);  // on to the water's edge, slowly
    hold(KEY_SHIFT, false);
}

// A thing of a job used, walked up to along a planned way from afar.
void use_by_way(Thing* t) {
    if (t && dist_to(t->x, t->z) > 10.0f && !walk_way(t->x, t->z, 8.0f)) return;
    use_thing(t);
}

// Sit still and wait: on the meadow spot without moving until the deer comes, then its photograph.
void still_spot() {
    if (side_job_state.progress[0] == 1 && side_deer && side_deer->alive) {
        // The deer called to the spot is calm: it is walked up to where it stops short.
        if (dist_to(side_deer->x, side_deer->z) > 30.0f) {
            if (screen_id == 11) tap(KEY_ESC);
            else walk_way(side_deer->x, side_deer->z, 25.0f);
            return;
        }
        if (photograph_at(side_deer->x, side_deer->y + 0.8f, side_deer->z)) {
            ap.tried += " photo of the meadow deer";
            lower_after = 8;
        }
        camera_wanted = true;
        return;
    }
    if (!standing()) return;
    if (dist_to(side_spot.x, side_spot.z) > 1.5f) {
        walk_way(side_spot.x, side_spot.z, 1.0f);
        return;
    }
    stop_walking();
}

Thing* nearest_active(const std::vector<Thing*>& list) {
    Thing* best = nullptr;
    float bd = 1e9f;
    for (Thing* t : list)
        if (t && t->active && dist_to(t->x, t->z) < bd) bd = dist_to(t->x, t->z), best = t;
    return best;
}

// The nearest elk of the valley, seen or not yet (no actor while far off).
Animal* nearest_elk() {
    Animal* best = nullptr;
    float bd = 1e9f;
    for (Animal* a : animal_list)
        if (a->alive && a->sp == 1 && !a->legend && dist_to(a->x, a->z) < bd) bd = dist_to(a->x, a->z), best = a;
    return best;
}

// An elk on film between five and seven.
void elk_at_first_light() {
    Animal* best = nearest_elk();
    if (!best) {
        sit_and_wait();
        return;
    }
    if (!standing()) return;
    const float bd = dist_to(best->x, best->z);
    // The lens reaches 80 m: the elk is filmed from 60, before it takes fright at the hiker and runs.
    if (bd > 60.0f || !best->actor || !best->actor->visible) {
        if (screen_id == 11) tap(KEY_ESC);
        else walk_way(best->x, best->z, 50.0f);
        return;
    }
    camera_wanted = true;
    if (photograph_at(best->x, best->y + 1.2f, best->z)) lower_after = 8;
}

void keep_the_fire();

// The work on a taken job that can go on at this hour; false when none can.
bool job_work(int j) {
    const float h = clock_hour;
    switch (j) {
    case 0:
        if (h < 7.0f || h > 18.5f) return false;
        still_spot();
        return true;
    case 1:  // a morning of its own, after the elk's: four markers 150 m out want the whole window
        if (!rounds_window_open() || (side_job_state.state[10] == 1 && !(jobs_dropped >> 10 & 1))) return false;
        if (!standing()) return true;
        use_by_way(nearest_active(side_markers));
        return true;
    case 2:
        if (h < 6.5f || h > 19.0f) return false;
        if (!standing()) return true;
        use_by_way(nearest_active(side_crates));
        return true;
    case 6:
        if (h < 6.5f || h > 19.0f) return false;
        water_samples();
        return true;
    case 8: {
        if (!marmot_window_open()) return false;
        if (!standing() || !hands_free()) return true;
        int best = -1;
        float bd = 1e9f;
        for (int k = 0; k < (int)animal_list.size(); ++k) {
            const Animal* a = animal_list[(size_t)k];
            // Out of sight too: a colony further off is walked to, its marmots counted once seen.
            if (!a->alive || a->sp != 4) continue;
            bool counted = false;
            for (int m : side_marmots) counted = counted || m == k;
            const float d = dist_to(a->x, a->z) + (a->actor && a->actor->visible ? 0.0f : 60.0f);
            if (!counted && d < bd) bd = d, best = k;
        }
        if (best < 0) return false;
        const Animal* a = animal_list[(size_t)best];
        if (!walk_way(a->x, a->z, 8.0f)) return true;
        look_toward(bearing(a->x, a->z));
        if (ap.g.kind == 0 && hiker_state.speed < 0.2f) tap('e');
        return true;
    }
    case 10:
        if (h <= 5.0f || h >= 7.0f) return false;
        elk_at_first_light();
        return true;
    default: return false;
    }
}

int jobs_under_way() {
    int n = 0;
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j) n += side_job_state.state[j] != 0 && !(jobs_dropped >> j & 1);
    return n;
}

// The six side quests: taken at the vendors' talk pages, worked as the hours allow, handed in.
void side_quests() {
    jobs_retry();
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j)
        if (side_job_state.state[j] == 3) {
            visit(side_job_table.giver[j], "Talk", {"@row:Hand in|" + side_job_title(j)});
            visit_walk();
            return;
        }
    if (jobs_under_way() < 6)
        for (int j : kJobPlan)
            if (side_job_state.state[j] == 0 && side_job_available(j)) {
                visit(side_job_table.giver[j], "Talk", {"@row:Take it on|" + side_job_title(j)});
                visit_walk();
                return;
            }
    // The jobs bound to an hour first, then the rest in the plan's order.
    for (int pass = 0; pass < 2; ++pass)
    for (int j : kJobPlan) {
        // The deer called to the still spot wanders off again: its photograph goes first too.
        const bool timed = j == 1 || j == 8 || j == 10 || (j == 0 && side_job_state.progress[0] == 1);
        if (timed != (pass == 0)) continue;
        if (side_job_state.state[j] != 1 || (jobs_dropped >> j & 1) || !job_work(j)) continue;
        // Four game hours of work on it; the rounds, begun again each morning, three mornings.
        if (++job_frames[j] > 20 * 60 * (j == 1 ? 10 : 4)) {
            jobs_dropped |= 1u << j;
            job_dropped_day[j] = clock_day;
            ap.tried += " dropped " + side_job_title(j);
        }
        return;
    }
    // Nothing to do at this hour: with the elk or the rounds ahead the night is sat out by the camp fire
    // (a night out in the cold walks the hiker out, or takes the morning to warm up from), and the
    // herd walked to before five.
    if (up_for_the_rounds()) {
        const bool elk = side_job_state.state[10] == 1 && !(jobs_dropped >> 10 & 1);
        const float h = clock_hour;
        if (h > 18.5f || h < (elk ? 3.8f : 5.4f)) {
            keep_the_fire();
            return;
        }
        Animal* e = elk ? nearest_elk() : nullptr;
        if (e && h < 5.0f && dist_to(e->x, e->z) > 70.0f) {
            if (standing()) walk_way(e->x, e->z, 60.0f);
            return;
        }
    }
    sit_and_wait();
}

// The morning rounds (05:30 to 09:00) start before the tent would wake the hiker (06:30): the night
// before them is spent up.
bool up_for_the_rounds() {
    if (story_state.chapter != 7 || survey_active()) return false;
    for (int j : {1, 10})  // the rounds and the elk at first light
        if (side_job_state.state[j] == 1 && !(jobs_dropped >> j & 1)) return true;
    return false;
}

int jobs_done_seen = -1;
void old_tavrin() {
    if (side_job_state.done != jobs_done_seen) {  // a side quest done is headway: the step's clock starts again
        jobs_done_seen = side_job_state.done;
        ap.step_frames = 0;
    }
    if (ap.visit_vendor != -1) {  // a visit under way goes on, whatever took the frame before
        visit_walk();
        return;
    }
    if (lower_after > 0) {
        --lower_after;
        camera_wanted = lower_after > 0;
        return;
    }
    if (side_job_state.done < 6) {
        side_quests();
        return;
    }
    if (!standing()) return;
    if (gear_tiers[2] < 3) {
        visit(2, "Gear", {gear_button_label(2, nullptr)});  // a tier a visit
        visit_walk();
        return;
    }
    if (!pack_has(ITEM_SPINNER) && !trip_fish_legend) {
        visit(2, "Buy", {item_name(ITEM_SPINNER), "Buy $*"});
        visit_walk();
        return;
    }
    if (!trip_fish_legend) {
        the_boat(true);
        return;
    }
    if (rep < 70) give_up("reputation " + std::to_string(rep) + " with every other step met");
}

// ---- The Ledger ----

void the_ledger() {
    if (ride_mode != 0 || !standing()) return;
    visit(0, "Talk", {"Hand Ada the ledger"});
    visit_walk();
}

// ---- The next survey ----

// Signing on at Ada's talk page once the story is done: the next survey starts from nothing.
void sign_on() {
    if (ride_mode != 0 || !standing()) return;
    visit(0, "Talk", {"Sign on for Survey*"});
    visit_walk();
}

// One line a survey step met, with the chapter's steps seen so far.
int survey_chapter_seen = -1, survey_done_seen = 0;
void survey_line(int c, int i) {
    printf("autoplay: survey %d chapter %d step \"%s\" met: %s\n", survey_state.survey_n, c + 1,
           story_step_label(c, i).c_str(), where_now().c_str());
    fflush(stdout);
}
void survey_lines() {
    const int c = story_state.chapter;
    if (c != survey_chapter_seen) {
        // The chapter's last steps were met with it: their lines first.
        if (survey_chapter_seen >= 0 && survey_chapter_seen < c)
            for (int i = 0; i < story_chapter_steps(survey_chapter_seen); ++i)
                if (!(survey_done_seen >> i & 1)) survey_line(survey_chapter_seen, i);
        survey_chapter_seen = c;
        survey_done_seen = 0;
    }
    const int n = story_chapter_steps(c);
    for (int i = 0; i < n; ++i)
        if (story_step_done(i) && !(survey_done_seen >> i & 1)) {
            survey_done_seen |= 1 << i;
            survey_line(c, i);
        }
}

void hand_in_jobs();
void survey_legend(int sp);

// Nights in the tent; the days between them sat out near the camp's ring (any spot the hiker can sit).
void survey_nights() {
    if (clock_hour > 18.6f || clock_hour < 5.0f) {
        if (sitting()) tap('x');
        else use_thing(camp_own_tent());
        return;
    }
    if (sitting()) return;
    if (dist_to(camp_ring.thing->x, camp_ring.thing->z) > 8.0f && !walk_way(camp_ring.thing->x, camp_ring.thing->z, 6.0f))
        return;
    stop_walking();
    if (hiker_state.speed < 0.1f && ap.g.kind == 0) tap('x');
}

// A survey step by its kind and sub-kind, with the story's own routines where they fit.
void survey_step(int i) {
    const int slot = story_state.chapter * STORY_STEPS + i;
    const int kind = story_state.kind[slot], sub = story_state.sub[slot];
    if (ap.visit_vendor != -1) {  // a visit under way goes on, whatever step set it
        visit_walk();
        return;
    }
    switch (kind) {
    case 1:
        if (sub == 0) arrival(1);  // the fire
        else if (sub == 1) arrival(2);  // something to eat
        else if (sub == 2) trailhead(3);  // a sale
        else if (sub == 12) {
            visit(0, "Talk", {"Report to Ada"});
            visit_walk();
        } else give_up("the player does not know this survey step");
        return;
    case 2: survey_nights(); return;
    case 3:
        visit(0, "Talk", {});
        visit_walk();
        return;
    case 5:
        visit(sub == 2 ? 2 : sub == 15 ? 0 : 1, "Gear", {gear_button_label(sub, nullptr)});
        visit_walk();
        return;
    case 6: read_tracks(); return;
    case 7: photograph_new_kind(wildlife_masks.shot, false); return;
    case 9:
        if (at_the_shore()) fish();
        return;
    case 11: hand_in_jobs(); return;  // jobs handed in: the boards' jobs, as for the fourth chapter's end
    case 13: survey_legend(sub); return;
    case 12: {  // reputation: the first frame of each kind, sold to Ada
        int worth = 0;
        for (int k = 0; k < photo_roll.count && k < PHOTO_ROLL_MAX; ++k) worth += photo_sale_value(k);
        if (worth > 0 && lower_after == 0) {
            visit(0, "Sell", {"Sell photos"});
            visit_walk();
        } else {
            photograph_new_kind(wildlife_masks.shot, false);
        }
        return;
    }
    default: give_up("the player does not know this survey step (kind " + std::to_string(kind) + ")");
    }
}

// ---- Weather Eye ----

// One more of an item from Ada's Buy page until the pack holds `want`: true once it does.
bool stocked(int kind, int want) {
    if (pack_counts[kind] >= want) return true;
    if (money < item_shop_price(kind)) give_up(std::string("no money for ") + item_name(kind));
    visit(0, "Buy", {item_name(kind), "Buy $*"});
    return false;
}

// Within a few metres of the camp's fire ring, not sitting.
bool by_the_ring(float near) {
    if (sitting()) {
        if (ap.g.kind == 0) tap('x');
        return false;
    }
    return walk_to(camp_ring.thing->x + 2.0f, camp_ring.thing->z, near);
}

// A tarp made on the pack's Craft page from bought cloth and rope, then placed from the Items page at
// the ring.
void raise_the_tarp() {
    if (pack_counts[24] == 0) {
        if (!stocked(5, 3) || !stocked(4, 2)) return;
        // The filter on "what you can make" keeps the tarp near the top of the page.
        visit(kPack, "Craft", {"Showing: everything", item_name(24), "Make"});
        return;
    }
    if (!by_the_ring(1.5f)) return;
    visit(kPack, "Items", {item_name(24), item_action_verb(24)});
}

// Sitting by the ring with the fire lit and wood on it whenever it burns low; wood gathered first.
int fire_wood_want = 8;
void keep_the_fire() {
    const int wood = pack_counts[0];
    if (wood < 3 || (!sitting() && wood < fire_wood_want)) {
        if (sitting() && ap.g.kind == 0) tap('x');
        else if (!sitting()) use_thing(nearest_of(4));
        return;
    }
    if (!fire_state.lit || fire_state.fuel < 30.0f) {
        if (sitting()) {
            if (ap.g.kind == 0) tap('x');
            return;
        }
        use_thing(camp_ring.thing);
        return;
    }
    if (sitting()) return;
    if (by_the_ring(1.0f) && hiker_state.speed < 0.1f && ap.g.kind == 0) tap('x');
}

// Every job on Ada's and June's boards taken, and every one that is ready handed in; then the open
// ones worked: tracks read, trout caught, animals photographed.
int board_round = 0;  // boards visited since the last hand-in
void hand_in_jobs() {
    static int done_seen = -1;
    if (trip_qdone != done_seen) {
        done_seen = trip_qdone;
        board_round = 0;
    }
    bool ready = false, open = false;
    for (int q = 0; quest_table && q < QUEST_COUNT; ++q) {
        const QuestSlot& s = quest_table[q];
        if (s.giver == 1 || s.party) continue;
        if (s.state == 1 && s.progress >= s.count) ready = true;
        if (s.state == 0 && quest_available(q)) open = true;
    }
    if (ap.visit_vendor == -1 && (ready || open || board_round < 2)) {
        const int v = board_round++ % 2 == 0 ? 0 : 2;
        visit(v, "Talk", {"Hand in+", "Accept+", "Hand in+"});
    }
    if (ap.visit_vendor != -1) {
        visit_walk();
        return;
    }
    // Nothing to hand in: the first open job worked.
    for (int q = 0; quest_table && q < QUEST_COUNT; ++q) {
        const QuestSlot& s = quest_table[q];
        if (s.state != 1 || s.progress >= s.count || s.party) continue;
        switch (s.kind) {
        case 1: read_tracks(); return;
        case 4:
            if (at_the_shore()) fish();
            return;
        case 0:
            if (s.target < 0 || !(wildlife_masks.shot >> s.target & 1)) {
                photograph_new_kind(wildlife_masks.shot, false);
                return;
            }
            break;
        default: break;
        }
    }
    give_up("no job to hand in and none the player can work");
}

void weather_eye(int i) {
    // Hands free for the pack and the fire.
    if (i < 2 && held_item.kind >= 0 && slot_of(held_item.kind) >= 0 && ap.g.kind == 0) {
        tap('1' + slot_of(held_item.kind));
        return;
    }
    switch (i) {
    case 0: raise_the_tarp(); break;
    case 1: keep_the_fire(); return;
    case 2:
    case 3: hand_in_jobs(); return;  // the jobs' reputation meets the last step
    default: break;
    }
    if (ap.visit_vendor != -1) visit_walk();
}

// With R3D_AUTOPLAY_SHOTS, the screenshot of chapter c's end, the frame as it is: true while it is
// being taken (the next frame is drawn and kept, then copied a few frames on).
bool chapter_shot(int c) {
    if (ap.shots.empty() || ap.shot_wait >= 3) return false;
    if (ap.shot_wait == 0) dev_cam.shot_frame = frames_drawn + 1;
    if (++ap.shot_wait == 3) {
        const std::string to = ap.shots + "/autoplay-chapter" + std::to_string(c) + ".ppm";
        if (!file_copy("build/valley.ppm", to)) printf("autoplay: no screenshot for %s\n", to.c_str());
    }
    return true;
}

// ---- Legends ----

void stand_up() {
    if (sitting() && ap.g.kind == 0) tap('x');
}

bool walk_dry(float x, float z, float near);

// Walks to within `near` metres of (x, z) and sits there: the time passes faster.
void wait_near(float x, float z, float near) {
    if (screen_id == 11) {
        if (ap.g.kind == 0) tap(KEY_ESC);
        return;
    }
    if (!sitting() && !walk_dry(x, z, near)) return;
    stop_walking();
    if (!sitting() && hiker_state.speed < 0.1f && ap.g.kind == 0) tap('x');
}

// Lowers the camera for a few frames after a shot; true while it does.
bool lowering() {
    if (lower_after <= 0) return false;
    --lower_after;
    camera_wanted = lower_after > 0;
    return true;
}

// Toward (x, z) on dry ground: where the lake or a wall is ahead, along the first walkable heading on
// one side (kept until the way ahead is clear again).
int dry_side = 0;
bool walk_dry(float x, float z, float near) {
    const float d = dist_to(x, z), want = bearing(x, z);
    if (d <= near || hiker_state.swimming || walkable(hiker_state.x, hiker_state.z, want)) {
        dry_side = 0;
        const bool there = walk_to(x, z, near);
        if (!there && d < near + 40.0f) hold(KEY_SHIFT, false);
        return there;
    }
    if (dry_side == 0) {
        dry_side = 1;
        for (float off = 0.3f; off < 3.1f; off += 0.3f) {
            if (walkable(hiker_state.x, hiker_state.z, want + off)) break;
            if (walkable(hiker_state.x, hiker_state.z, want - off)) {
                dry_side = -1;
                break;
            }
        }
    }
    float yaw = want + dry_side * 1.57f;
    for (float off = 0.3f; off < 3.1f; off += 0.3f)
        if (walkable(hiker_state.x, hiker_state.z, want + dry_side * off)) {
            yaw = want + dry_side * off;
            break;
        }
    look_toward(yaw);
    hold('w', true);
    hold(KEY_SHIFT, d > near + 40.0f && needs.energy > 30.0f);
    return false;
}

// A legend walked up to and photographed once it shows, from 40 m and closer after each frame that
// missed it; until it shows the hiker sits 45 m off.
int legend_shots = 0;
void film_legend(Animal* a) {
    if (lowering()) return;
    if (!a || !a->alive) {
        ap.tried += " no legend about";
        return;
    }
    if (!a->actor || !a->actor->visible) {
        legend_shots = 0;
        if (dist_to(a->x, a->z) > 50.0f && sitting()) stand_up();
        else wait_near(a->x, a->z, 45.0f);
        return;
    }
    if (sitting()) {
        stand_up();
        return;
    }
    const float reach = std::fmax(40.0f - 8.0f * (float)(legend_shots % 4), 12.0f);
    if (dist_to(a->x, a->z) > reach) {
        if (screen_id == 11) {
            if (ap.g.kind == 0) tap(KEY_ESC);
        } else {
            walk_dry(a->x, a->z, reach - 4.0f);
        }
        return;
    }
    if (photograph_at(a->x, a->y + 0.8f, a->z)) {
        ap.tried += " photo of legend " + std::to_string(a->sp);
        ++legend_shots;
        lower_after = 8;
    }
}

// The chapters whose steps are met at night keep the hiker out of the tent.
bool stays_up() {
    const int c = story_state.chapter;
    if (survey_active()) {  // of a survey's steps only a legend's keeps the hiker up
        const int i = story_first_open_step();
        return i >= 0 && c >= 0 && story_state.kind[(size_t)(c * STORY_STEPS + i)] == 13;
    }
    const bool legends_left = (wildlife_masks.legend_shot & 14) != 14;
    // A cloudy night at the Overlook is given up for the tent before the cold walks the hiker out.
    return (c == 5 && legends_left) || (c == 6 && !(story_flags >> 6 & 1) && needs.warmth > 25.0f);
}

// A legend in sight for its hour or two: a meal or a drink waits while neither is short.
bool needs_can_wait() {
    if (story_state.chapter != 5 || needs.food < 15.0f || needs.water < 15.0f || needs.energy < 10.0f) return false;
    for (const Animal* a : {legend_state.elk, legend_state.bear, legend_state.fox})
        if (a && a->alive && a->actor && a->actor->visible && !(wildlife_masks.legend_shot >> a->sp & 1) &&
            dist_to(a->x, a->z) < 150.0f)
            return true;
    return false;
}

bool legend_filmed(int sp) { return (wildlife_masks.legend_shot >> sp & 1) != 0; }
bool night_hours() { return clock_hour > 20.05f || clock_hour < 5.9f; }

// The fox's den, and the scent set down near it after dark.
void film_fox() {
    Animal* f = legend_state.fox;
    if (f && f->alive) {
        film_legend(f);
        return;
    }
    const float x = legend_has_spot(2) ? legend_spots.x[2] : hiker_state.x;
    const float z = legend_has_spot(2) ? legend_spots.z[2] : hiker_state.z;
    if (!night_hours() || dist_to(x, z) > 30.0f) {
        if (night_hours()) stand_up();
        if (night_hours() && !sitting()) walk_dry(x, z, 25.0f);
        else wait_near(x, z, 25.0f);
        return;
    }
    if (sitting()) {
        stand_up();
        return;
    }
    visit(kPack, "", {item_name(9), item_action_verb(9)});
    visit_walk();
}

Thing* my_snare() {
    for (Thing* t : thing_list)
        if (t && t->active && t->kind == 9 && t->owner == 0) return t;
    return nullptr;
}

// A snare set 20 m from a grazing deer, a wait out of its sight, the use key on the full snare; an empty
// one taken up again after two hours and set by another deer.
float snare_wait_x = 0.0f, snare_wait_z = 0.0f, snare_set_at = 0.0f;
void snare_a_deer() {
    Thing* s = my_snare();
    if (s && s->id > 0) {
        if (sitting()) stand_up();
        else use_thing(s);
        return;
    }
    if (s) {
        const float waited = std::fmod(clock_hour - snare_set_at + 24.0f, 24.0f);
        if (waited > 2.0f) {
            if (sitting()) stand_up();
            else use_thing(s);  // nothing came: back into the pack
            return;
        }
        wait_near(snare_wait_x, snare_wait_z, 4.0f);
        return;
    }
    if (sitting()) {
        stand_up();
        return;
    }
    Animal* deer = nullptr;
    float bd = 1e9f;
    for (Animal* a : animal_list) {
        if (!a->alive || a->legend || a->sp != 0) continue;
        if (terrain_height(a->x, a->z) < water_level_at(a->x, a->z)) continue;
        const float d = dist_to(a->x, a->z) + (std::hypot(a->x - camp_ring.thing->x, a->z - camp_ring.thing->z) > 400.0f ? 500.0f : 0.0f);
        if (d < bd) bd = d, deer = a;
    }
    if (!deer) {
        ap.tried += " no deer";
        return;
    }
    if (ap.visit_vendor == -1 && !walk_dry(deer->x, deer->z, 40.0f)) return;
    if (ap.visit_vendor == -1) {
        // The place to wait: 60 m on, away from the deer, on dry ground.
        const float away = std::atan2(hiker_state.x - deer->x, hiker_state.z - deer->z);
        snare_wait_x = hiker_state.x;
        snare_wait_z = hiker_state.z;
        for (float off : {0.0f, 0.6f, -0.6f, 1.2f, -1.2f, 1.8f, -1.8f}) {
            const float x = hiker_state.x + 60.0f * std::sin(away + off), z = hiker_state.z + 60.0f * std::cos(away + off);
            if (terrain_height(x, z) > water_level_at(x, z) + 0.3f) {
                snare_wait_x = x;
                snare_wait_z = z;
                break;
            }
        }
        snare_set_at = clock_hour;
    }
    look_toward(bearing(deer->x, deer->z));
    visit(kPack, "", {item_name(10), item_action_verb(10)});
    visit_walk();
}

// Ada's padded snare, then a snare and a fish scent from her Buy page while the steps want them.
bool legends_kit() {
    if (gear_tiers[4] < 1) {  // the nights out want a jacket
        visit(1, "Gear", {gear_button_label(4, nullptr)});
    } else if (!jacket_worn && pack_counts[19] > 0) {
        visit(kPack, "", {item_name(19), "Wear"});
    } else if (gear_tiers[7] < 2) {
        visit(0, "Gear", {gear_button_label(7, nullptr)});
    } else if (!(story_flags >> 5 & 1) && pack_counts[10] == 0 && !my_snare()) {
        visit(0, "Buy", {item_name(10), "Buy $*"});
    } else if (!legend_filmed(3) && pack_counts[9] == 0 && !(legend_state.fox && legend_state.fox->alive)) {
        visit(0, "Buy", {item_name(9), "Buy $*"});
    } else {
        return true;
    }
    if (sitting()) {
        stand_up();
        return false;
    }
    visit_walk();
    return false;
}

// Whichever legend is about at this hour, the snare by day, else a wait by the next legend's ground.
void legends(int i) {
    (void)i;
    if (ap.visit_vendor != -1) {
        visit_walk();
        return;
    }
    if (ap.visit_vendor == -1 && !legends_kit()) return;
    const float h = clock_hour;
    Animal* elk = legend_state.elk;
    Animal* bear = legend_state.bear;
    if (!legend_filmed(1) && elk && elk->alive && h > 3.0f && h < 7.5f) film_legend(elk);
    else if (!legend_filmed(2) && bear && bear->alive && (h < 8.0f || h > 17.0f) && !(h > 20.0f && !legend_filmed(3)))
        film_legend(bear);
    else if (!legend_filmed(3) && (h > 19.0f || h < 3.0f)) film_fox();
    else if (!(story_flags >> 5 & 1) && ((h > 8.0f && h < 17.0f) || (my_snare() && my_snare()->id > 0))) snare_a_deer();
    else if (!legend_filmed(2) && bear && bear->alive && h > 8.0f && h < 17.5f) wait_near(bear->x, bear->z, 60.0f);
    else if (!legend_filmed(1) && elk && elk->alive) wait_near(elk->x, elk->z, 45.0f);
    else if (!legend_filmed(3)) film_fox();
    else wait_near(camp_ring.thing->x + 2.5f, camp_ring.thing->z, 2.0f);
}

// A legend of a survey step at its hours, with the story's legend routines: the elk at dawn, the bear
// at dusk and dawn, the fox after dark; between them a wait by its ground.
void survey_legend(int sp) {
    if (ap.visit_vendor != -1) {
        visit_walk();
        return;
    }
    const float h = clock_hour;
    Animal* a = sp == 1 ? legend_state.elk : sp == 2 ? legend_state.bear : legend_state.fox;
    if (sp == 3) film_fox();
    else if (a && a->alive && ((sp == 1 && h > 3.0f && h < 7.5f) || (sp == 2 && (h < 8.0f || h > 17.0f)))) film_legend(a);
    else if (a && a->alive) wait_near(a->x, a->z, sp == 2 ? 60.0f : 45.0f);
    else wait_near(camp_ring.thing->x + 2.5f, camp_ring.thing->z, 2.0f);
}

// ---- The High Route ----

const int kHay = 20;

bool rideable(float x, float z, float yaw) { return walkable(x, z, yaw, 0.5f, 1.6f); }

// The horse's keys toward (x, z): forward, and the turn keys onto the first rideable heading.
int ride_side = 0, ride_stuck = 0, ride_back = 0;
void ride_toward(float x, float z) {
    const Vehicle* v = vehicle_current;
    if (!v) return;
    const float want = std::atan2(-(x - v->x), -(z - v->z));
    float yaw = want;
    if (!rideable(v->x, v->z, want)) {
        if (ride_side == 0) ride_side = rideable(v->x, v->z, want - 0.6f) ? -1 : 1;
        for (float off = 0.3f; off < 3.1f; off += 0.3f)
            if (rideable(v->x, v->z, want + ride_side * off)) {
                yaw = want + ride_side * off;
                break;
            }
    } else {
        ride_side = 0;
    }
    const float err = wrap(yaw - v->yaw);
    // Stopped against the rail, a wall or a tree: back off a few metres turning away, then on again.
    if (ride_back > 0) {
        --ride_back;
        hold('w', false);
        hold('s', true);
        hold('a', ride_side >= 0);
        hold('d', ride_side < 0);
        return;
    }
    hold('s', false);
    ride_stuck = std::fabs(v->speed) < 0.2f ? ride_stuck + 1 : 0;
    if (ride_stuck > 20) {
        ride_stuck = 0;
        ride_back = 50;
        ride_side = ride_side >= 0 ? -1 : 1;
        ap.tried += " backed the horse";
        return;
    }
    hold('a', err > 0.05f);
    hold('d', err < -0.05f);
    hold('w', std::fabs(err) < 1.2f || std::fabs(v->speed) < 0.5f);
    hold(KEY_SHIFT, false);
}

// The way the hiker walked up to the Summit sign, a point every 8 m, for the horse to follow.
struct TrailPoint {
    float x, z;
};
std::vector<TrailPoint> summit_trail;
size_t trail_k = 0;
int ride_check = 0;  // frames since the horse's place was last noted
float ride_was_x = 0.0f, ride_was_z = 0.0f;

void trail_keep() {
    if (!summit_trail.empty() && std::hypot(summit_trail.back().x - hiker_state.x, summit_trail.back().z - hiker_state.z) < 8.0f)
        return;
    if (!hiker_state.swimming) summit_trail.push_back(TrailPoint{hiker_state.x, hiker_state.z});
}

// Hay from Mateo's Buy page when the horse is hungry, the hire and the mount at the rail, the ride.
void ride_to_the_summit() {
    Vehicle* horse = vehicle_mine(1);
    const Thing* sign = thing_find(6, 3);
    if (!horse || !sign) give_up("no horse at the rail or no Summit sign");
    if (ride_mode == 1) {
        // Up the way the hiker walked: the next point of it, or the sign after the last.
        const Vehicle* v = vehicle_current;
        while (trail_k < summit_trail.size() && std::hypot(summit_trail[trail_k].x - v->x, summit_trail[trail_k].z - v->z) < 5.0f)
            ++trail_k;
        // Held up for half a minute where the hiker got through (between trees): on for the point after.
        if (++ride_check >= 600) {
            if (std::hypot(v->x - ride_was_x, v->z - ride_was_z) < 3.0f && trail_k < summit_trail.size()) {
                trail_k += 2;
                ap.tried += " skipped a bend";
            }
            ride_check = 0;
            ride_was_x = v->x, ride_was_z = v->z;
        }
        if (trail_k < summit_trail.size()) ride_toward(summit_trail[trail_k].x, summit_trail[trail_k].z);
        else ride_toward(sign->x, sign->z);
        return;
    }
    // On foot: the ride starts at the point of the walked way nearest the horse.
    trail_k = 0;
    float bd = 1e9f;
    for (size_t k = 0; k < summit_trail.size(); ++k) {
        const float d = std::hypot(summit_trail[k].x - horse->x, summit_trail[k].z - horse->z);
        if (d < bd) bd = d, trail_k = k;
    }
    if (horse->owned && horse->food < 10.0f && pack_counts[kHay] == 0) {
        visit(1, "Buy", {item_name(kHay), "Buy $*"});
        visit_walk();
        return;
    }
    if (held_item.kind >= 0 && ap.g.kind == 0) {  // hands free for the reins
        tap('1' + slot_of(held_item.kind));
        return;
    }
    if (held('e')) {
        hold('e', false);
        return;
    }
    if (!walk_dry(horse->x, horse->z, 1.8f) && aim_vehicle() != horse) return;
    stop_walking();
    look_toward(bearing(horse->x, horse->z));
    if (horse->owned && horse->food < 10.0f) {
        visit(kPack, "", {item_name(kHay), item_action_verb(kHay)});
        visit_walk();
        return;
    }
    if (aim_vehicle() == horse && ap.g.kind == 0) tap('e');
    else if (aim_vehicle() != horse) walk_to(horse->x, horse->z, 1.0f);
}

// The stars from beside the Overlook sign: the viewfinder turned up into a clear sky after 22:00.
void stars_from_the_overlook() {
    const Thing* sign = thing_find(6, 1);
    if (!sign) give_up("no Overlook sign");
    if (lowering()) return;
    const bool dark = clock_hour > 22.1f || clock_hour < 3.9f;
    if (!dark || weather_state.state != 0) {
        wait_near(sign->x + 3.0f, sign->z, 3.0f);
        return;
    }
    if (dist_to(sign->x, sign->z) > 12.0f) {
        stand_up();
        if (!sitting()) walk_dry(sign->x + 3.0f, sign->z, 3.0f);
        return;
    }
    if (sitting()) {
        stand_up();
        return;
    }
    const Vec3 c = camera_state.position;
    if (photograph_at(c.x + 6.0f, c.y + 14.0f, c.z)) {
        ap.tried += " stars";
        lower_after = 8;
    }
}

// Off the horse (walked out from the saddle too) the back-off key comes up.
void horse_keys_off() {
    if (ride_mode != 1 && ride_back > 0) {
        hold('s', false);
        ride_back = 0;
    }
}

void the_high_route(int i) {
    if (ap.visit_vendor != -1) {
        visit_walk();
        return;
    }
    if (gear_tiers[5] < 2) {
        if (sitting()) stand_up();
        else visit(1, "Gear", {gear_button_label(5, nullptr)});
        if (ap.visit_vendor != -1) visit_walk();
        return;
    }
    (void)i;
    const bool night = clock_hour > 21.0f || clock_hour < 4.0f;
    if (!(story_flags >> 6 & 1) && (night || (trip_signs >> 3 & 1 && story_flags >> 7 & 1))) {
        if (ride_mode == 1 && ap.g.kind == 0) tap('e');  // off the horse first
        else if (ride_mode != 1) stars_from_the_overlook();
        return;
    }
    if (!(trip_signs >> 3 & 1)) {
        if (ride_mode == 1) {
            if (ap.g.kind == 0) tap('e');
            return;
        }
        Thing* summit = thing_find(6, 3);
        if (!summit) give_up("no Summit sign");
        trail_keep();
        if (sitting()) stand_up();
        else if (dist_to(summit->x, summit->z) > 3.0f) walk_dry(summit->x, summit->z, 2.5f);
        else use_thing(summit);
        return;
    }
    if (!(story_flags >> 7 & 1)) {
        if (sitting()) stand_up();
        else ride_to_the_summit();
        return;
    }
    if (ride_mode == 1 && ap.g.kind == 0) tap('e');
}

void play() {
    const int c = story_state.chapter;
    if (ap.chapter0 < 0) ap.chapter0 = c;
    if (!settings_look_always) {
        tap('m');
        return;
    }
    // Chapters past the story's nine: the next survey, signed on for once the ledger is signed.
    const bool to_survey = !survey_active() && ap.until > story_state.chapter_count;
    if (survey_active() && c >= story_state.chapter_count) {
        printf("autoplay: finished survey %d \"%s\", grade %s: %s\n", survey_state.survey_n,
               survey_title(survey_state.survey_n).c_str(), survey_grade_word(survey_grade()), where_now().c_str());
        totals_write();
        fflush(stdout);
        _Exit(0);
    }
    if (to_survey && c >= story_state.chapter_count && c == ap.chapter0) {
        sign_on();
        return;
    }
    if (!to_survey && !survey_active() && (c >= ap.until || c >= story_state.chapter_count)) {
        release_all();
        if (c > ap.chapter0 && chapter_shot(c)) return;
        if (c > ap.chapter0) chapter_line(c - 1);
        printf("autoplay: finished %d chapters: %s\n", c, where_now().c_str());
        totals_write();
        fflush(stdout);
        _Exit(0);
    }
    if (survey_active() && c < ap.chapter0) ap.chapter0 = c;  // signed on: the survey's chapters count from 1
    if (c > ap.chapter0 && ride_mode == 3) {  // rowed back to the dock first
        Vehicle* boat = vehicle_mine(3);
        (void)boat;
        if (held_item.kind >= 0 && ap.g.kind == 0) tap('1' + slot_of(held_item.kind));
        else if (row_frames > 0) {
            --row_frames;
            hold('s', true);
        } else {
            hold('s', false);
            if (ap.g.kind == 0) tap('x');
        }
        return;
    }
    if (c > ap.chapter0) {  // a chapter done: save and quit from the pause menu, continue next run
        release_all();
        if (chapter_shot(c)) return;
        if (survey_active()) survey_lines();
        if (!ap.leaving) chapter_line(c - 1);  // once, though the viewfinder takes an Esc of its own
        ap.leaving = 1;
        release_all();
        tap(KEY_ESC);
        return;
    }
    camera_wanted = false;
    horse_keys_off();
    if (ap.visit_vendor == -1 && tend_needs()) {
        if (screen_id == 11 && ap.g.kind == 0) tap(KEY_ESC);
        return;
    }
    const int i = story_first_open_step();
    step_begin((survey_active() ? 1000 : 0) + c * 16 + i);
    if (++ap.step_frames > 20 * 60 * 40) give_up("no step met in 40 minutes of play:" + ap.tried);
    if (survey_active()) {
        survey_lines();
        survey_step(i);
        if (screen_id == 11 && !camera_wanted && ap.g.kind == 0) tap(KEY_ESC);
        return;
    }
    switch (c) {
    case 0: arrival(i); break;
    case 1: trailhead(i); break;
    case 2: reading_the_valley(i); break;
    case 3: the_vero(i); break;
    case 4: weather_eye(i); break;
    case 5: legends(i); break;
    case 6: the_high_route(i); break;
    case 7: old_tavrin(); break;
    case 8: the_ledger(); break;
    default: give_up("the player does not know this chapter yet");
    }
    if (screen_id == 11 && !camera_wanted && ap.g.kind == 0) tap(KEY_ESC);
}

void title() {
    if (!find_text("New trip")) return;
    if (saved_trip.present && saved_trip.can_continue) click("Continue the trip");
    else click("New trip");
}

void creator() {
    const Drawn* name = find_text("Name");
    if (!name) return;
    if (ap.named == 0) {
        click_at(name->x + 4, name->y + name->size / 2);
        ap.named = 1;
    } else if (ap.named < 20) {
        tap(KEY_BACKSPACE);
        ap.named++;
    } else if (ap.named == 20) {
        ap.g = Gesture{3, 0, 0, 0, 0, "Wren"};
        ap.named++;
    } else {
        click("Start the trip");
    }
}

void pause_menu() {
    if (ap.leaving) {
        totals_write();
        click("Quit to desktop");
    } else {
        tap(KEY_ESC);
    }
}

// The evening's and night's half hours, and every walk-out: how warm the hiker is, where and how.
void night_line() {
    const int half = clock_day * 48 + (int)(clock_hour * 2.0f);
    const bool night = clock_hour > 17.5f || clock_hour < 8.0f;
    if (screen_id != 4 && (!night || half == ap.half_hour_seen)) return;
    if (screen_id == 4 && ap.half_hour_seen == -2) return;
    ap.half_hour_seen = screen_id == 4 ? -2 : half;
    const Thing* tent = camp_own_tent();
    std::string jobs;
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j)
        jobs += (char)('0' + side_job_state.state[j]) + std::string(jobs_dropped >> j & 1 ? "x" : "");
    printf("autoplay: night %s%s: side jobs %s, warmth %.0f food %.0f water %.0f energy %.0f, weather %d x%.2f chill %.1f cold %.2f, "
           "jacket %d, sit %d/%d, fire %d fuel %.0f at %.1f m, tent %.0f m, ride %d swim %d, screen %d, wood %d, rep %d $%d, "
           "walk-outs %d, jobs %d, at (%.0f, %.0f) %.2f over water, deck %d, tarp %d, need mode %d, vendor %d%s\n",
           where_now().c_str(), screen_id == 4 ? " WALKED OUT" : "", jobs.c_str(), needs.warmth, needs.food, needs.water, needs.energy,
           weather_state.state, weather_state.intensity, weather_chill(), cold_rate_mult(), jacket_worn, hiker_state.sitting,
           hiker_state.sit_kind, fire_state.lit, fire_state.fuel, nearest_fire_distance(), tent ? dist_to(tent->x, tent->z) : -1.0f,
           ride_mode, hiker_state.swimming, screen_id, pack_counts[0], rep, money, trip_collapses, side_job_state.done,
           hiker_state.x, hiker_state.z, hiker_state.y - water_level_at(hiker_state.x, hiker_state.z),
           dock_deck_height(hiker_state.x, hiker_state.z) > -1000.0f, tarp_up, needs_mode, ap.visit_vendor,
           ap.tried.size() > 120 ? ap.tried.substr(ap.tried.size() - 120).c_str() : ap.tried.c_str());
}

// After the frame: what the player saw decides the next frame's input.
void autoplay_frame() {
    ap.shown.swap(ap.drawn);
    ap.drawn.clear();
    ap.frames += 1;
    if (!window_state.focused) window_push_focus();
    keys_sync();
    if (gesture_step()) return;
    if (ap.texts_log && screen_id != ap.last_screen) {
        std::string all;
        for (const Drawn& d : ap.shown) all += " | " + d.text;
        printf("autoplay: screen %d:%s\n", screen_id, all.c_str());
    }
    ap.last_screen = screen_id;
    if (ap.nights_log) night_line();
    if (ap.texts_log && ap.frames % 1200 == 0) {
        const int i = story_first_open_step();
        const Vehicle* b = vehicle_mine(3);
        printf("autoplay: at chapter %d step %d (%.1f, %.1f, y %.1f swim %d ride %d boat %.1f %.1f) screen %d, %s; tried%s\n",
               story_state.chapter + 1, i + 1, hiker_state.x, hiker_state.z, hiker_state.y, hiker_state.swimming, ride_mode,
               b ? b->x : 0.0f, b ? b->z : 0.0f, screen_id, where_now().c_str(),
               ap.tried.size() > 300 ? ap.tried.substr(ap.tried.size() - 300).c_str() : ap.tried.c_str());
    }
    switch (screen_id) {
    case 0: title(); break;
    case 6:
    case 7: visit_screen(); break;
    case 11: play(); break;
    case 8: creator(); break;
    case 1: play(); break;
    case 2: pause_menu(); break;
    case 4: click("Wake at the camp"); break;
    case 14: click("Back to the valley"); break;  // the survey's summary
    case 5:  // the summary screens: the story's ledger has only the way back
        if (!click("Continue")) click("Back to the valley");
        break;
    default: tap(KEY_ESC); break;
    }
}

}  // namespace

void autoplay_install() {
    if (!dev_switch_set("R3D_AUTOPLAY")) return;
    const char* v = dev_switch_value("R3D_AUTOPLAY");
    if (v && *v && std::string(v) != "1") ap.file = v;
    if (dev_switch_set("R3D_AUTOPLAY_UNTIL")) ap.until = decimal_int(dev_switch_value("R3D_AUTOPLAY_UNTIL"));
    setvbuf(stdout, nullptr, _IOLBF, 0);
    ap.texts_log = dev_switch_set("R3D_AUTOPLAY_TEXTS");
    ap.nights_log = dev_switch_set("R3D_AUTOPLAY_NIGHTS");
    if (dev_switch_set("R3D_AUTOPLAY_SHOTS")) {
        ap.shots = dev_switch_value("R3D_AUTOPLAY_SHOTS");
        mkdir("build", 0755);
    }
    totals_read();
    // The player's pushes are the window's only input: the display is shared with other programs.
    window_input_pushes_only();
    overlay_record_hook = keep_text;
    frame_hook_add(autoplay_frame, 7);
    printf("autoplay: on, %d chapters to play\n", ap.until);
}
