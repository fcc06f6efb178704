// The map screen (screen 9): the square view over the valley with the photo, water and fog, the
// marks, pins and the hiker's arrow, panned by dragging and zoomed by the wheel, keys and buttons;
// beside it the column with the chapter's step, the weather, the compass and the pin editor.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/camp/camp_layout.h"
#include "game/camp/pitches.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/compass.h"
#include "game/hud/map.h"
#include "game/hud/sound_cues.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/calendar.h"
#include "game/trip/dev_scenarios.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/marks.h"
#include "party/net_role.h"
#include "party/players.h"
#include "render3d/gpu/camera.h"
#include "render3d/models/actor.h"
#include "render3d/scene/font.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/devswitch.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"
#include "party/handshake.h"

// Runs the map screen as one pass per frame: lay out the view square, take input, fix the draw
// centre, then draw the images, marks, controls and side column. World points reach the screen
// through map_screen_x and map_screen_y, so the square, zoom and draw centre in map_view must be
// set before any mark is drawn. Marks under the mouse leave their name in hover, which the tooltip
// shows at the end. The button area stored while drawing is what the next frame's input tests. Pin
// edits made in the column go straight into map_pins.
MapView map_view = {1.0f, 0.0f, 0.0f, false, false, 0, 0, 0.0f, 0.0f, {0, 0, 0, 0}, 0, 0, 0, 0.0f, 0.0f, "", {}, 0, 0};

// Bytes the editor's name field holds.
constexpr int MAP_NAME_FIELD = 22;

static float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The width of ground the view spans: 6400 m at zoom 1, 1600 m at zoom 4.
float map_view_metres() { return 6400.0f / map_view.zoom; }

// The offset from the draw centre is scaled to pixels and truncated. In an 800-pixel view at zoom
// 2, a point 400 m east lands 100 pixels right of the middle.
int map_screen_x(float x) {
    const MapView& v = map_view;
    return v.left + v.size / 2 + (int)((x - v.draw_cx) / 6400.0f * (float)v.size * v.zoom);
}

// Same scale as map_screen_x; a larger z lies further down the screen.
int map_screen_y(float z) {
    const MapView& v = map_view;
    return v.top + v.size / 2 + (int)((z - v.draw_cz) / 6400.0f * (float)v.size * v.zoom);
}

// The inverse of the screen scale: 4 m per pixel for an 800-pixel view at zoom 2. It is 0 before
// the view has a size, which avoids the division.
static float metres_per_px() { return map_view.size > 0 ? 6400.0f / map_view.zoom / (float)map_view.size : 0.0f; }

// Limits the centre, not the edges, so at the limit half of the view lies beyond the terrain
// square.
void map_pan_clamp() {
    const float h = (float)terrain_frame.half;
    map_view.cx = clampf(map_view.cx, terrain_frame.origin_x - h, terrain_frame.origin_x + h);
    map_view.cz = clampf(map_view.cz, terrain_frame.origin_z - h, terrain_frame.origin_z + h);
}

void map_centre_on(bool on_hiker) {
    map_view.cx = on_hiker ? hiker_state.x : camp_spawn.x;
    map_view.cz = on_hiker ? hiker_state.z : camp_spawn.z;
    // Stops map_view_input from putting the view back on the camp.
    map_view.centre_set = true;
}

void map_focus(bool on_hiker) {
    map_centre_on(on_hiker);
    // Only ever zooms in; a closer view than 4 is kept.
    if (map_view.zoom < 4.0f) map_view.zoom = 4.0f;
    map_pan_clamp();
}

bool map_buttons_hit(int x, int y) {
    const int* b = map_view.buttons;
    // The width stays 0 until the buttons have been drawn once, so nothing is hit before that.
    return b[2] > 0 && x >= b[0] && x < b[0] + b[2] && y >= b[1] && y < b[1] + b[3];
}

int map_scale_metres() {
    static const int steps[6] = {2000, 1000, 500, 250, 100, 50};
    const int quarter = map_view.size / 4;
    for (int m : steps)
        if ((int)((float)m / 6400.0f * (float)map_view.size * map_view.zoom) <= quarter) return m;
    return 25;
}

std::string map_scale_text(int metres) {
    // The steps from 1000 up are whole kilometres; a value such as 1500 would read "1 km".
    if (metres >= 1000) return std::to_string(metres / 1000) + " km";
    return std::to_string(metres) + " m";
}

std::string map_zoom_text() {
    // Cuts to tenths without rounding: three steps of 1.3 from 1 give 2.197, shown as x2.1.
    const int t = (int)(map_view.zoom * 10.0f);
    return "x" + std::to_string(t / 10) + "." + std::to_string(t % 10);
}

int map_button_width(int height, const char* label) {
    // The text size is 44 percent of the button height. The second width is a minimum that keeps
    // one-character labels from making a sliver.
    const int a = text_width(height * 44 / 100, translate(label)) + ui_px(30), b = height + ui_px(12);
    return a > b ? a : b;
}

bool map_label_reserve(int x, int y, int w, int h) {
    MapView& v = map_view;
    for (int i = 0; i < v.label_n && i < 32; ++i) {
        const int* r = v.labels[i];
        // Strict comparisons let labels touch edge to edge; any real overlap refuses the new one.
        if (x < r[0] + r[2] && r[0] < x + w && y < r[1] + r[3] && r[1] < y + h) return false;
    }
    // Once the table is full, a free place is still granted but no longer recorded.
    if (v.label_n < 32) {
        int* r = v.labels[v.label_n++];
        r[0] = x;
        r[1] = y;
        r[2] = w;
        r[3] = h;
    }
    return true;
}

// ---- Input

static void place_mark(float x, float z) {
    MapPins& p = map_pins;
    // The mode ends with this one click, even when the map turns out to be full.
    p.place = 0;
    if (p.count >= MAP_PINS) {
        toast(MAP_PINS_FULL);
        return;
    }
    const int i = map_pin_add(x, z, p.icon, ("Day " + std::to_string(clock_day)).c_str());
    // Selecting the new pin opens its editor in the side column.
    p.selected = i;
    sound_pickup();
}

// Scales about the view's centre, unlike the wheel, which keeps the point under the cursor.
static void zoom_by(float factor) {
    map_view.zoom = clampf(map_view.zoom * factor, 0.5f, 8.0f);
    map_pan_clamp();
}

// Runs after the square is laid out but before the draw centre is renewed, so clicks are measured
// against the centre of the picture last drawn. The clamp at the end covers the wheel and the drag
// alike.
void map_view_input() {
    MapView& v = map_view;
    if (!v.centre_set) map_centre_on(false);
    const UiInput& in = ui_input;
    const int mx = in.mouse_x, my = in.mouse_y;
    const bool over = mx >= v.left && mx < v.left + v.size && my >= v.top && my < v.top + v.size;
    const float half_px = (float)(v.size / 2);
    if (in.wheel != 0 && over && v.size > 0) {
        // Finds the ground point under the cursor, zooms, then shifts the centre so that this
        // point stays there. In an 800-pixel view at zoom 1, a cursor 200 pixels right of the
        // middle is 1600 m away; one notch makes the zoom 1.16, the same pixels span 1379 m, and
        // the centre moves 221 m towards the cursor.
        const float w = map_view_metres();
        const float ox = ((float)(mx - v.left) - half_px) / (float)v.size * w;
        const float oz = ((float)(my - v.top) - half_px) / (float)v.size * w;
        const float px = v.cx + ox, pz = v.cz + oz;
        // From a wheel value of -7 down the factor turns negative, and the clamp brings the zoom
        // to 0.5.
        v.zoom = clampf(v.zoom * (1.0f + 0.16f * (float)in.wheel), 0.5f, 8.0f);
        const float nw = map_view_metres();
        v.cx = px - ox / w * nw;
        v.cz = pz - oz / w * nw;
    }
    if (key_code_pressed(61) || key_code_pressed(43)) v.zoom = clampf(v.zoom * 1.3f, 0.5f, 8.0f);
    if (key_code_pressed(45)) v.zoom = clampf(v.zoom / 1.3f, 0.5f, 8.0f);
    MapPins& p = map_pins;
    // With a pin selected its name field is open, so the letters that centre the view must not act
    // as shortcuts.
    if (p.selected < 0) {
        if (key_code_pressed(99)) map_focus(false);
        if (key_code_pressed(102)) map_focus(true);
    }
    // A press on the zoom and centre buttons belongs to them, not to the map under them.
    const bool on_buttons = map_buttons_hit(mx, my);
    if (in.click && over && !on_buttons) {
        if (p.place) {
            // The reverse of map_screen_x and map_screen_y, using the same draw centre.
            const float mpp = metres_per_px();
            place_mark(v.draw_cx + ((float)(mx - v.left) - half_px) * mpp,
                       v.draw_cz + ((float)(my - v.top) - half_px) * mpp);
        } else if (p.count > 0) {
            const int reach = ui_px(18);
            int hit = -1;
            for (int i = 0; i < p.count; ++i) {
                const int sx = map_screen_x(p.pin[i].x), sy = map_screen_y(p.pin[i].z);
                // No early exit: the last match wins, which is the pin drawn on top because pins
                // are drawn in index order. A click that hits none leaves the selection as it was.
                if (std::abs(sx - mx) <= reach && std::abs(sy - my) <= reach) hit = i;
            }
            if (hit >= 0) p.selected = hit;
        }
    }
    // The view square is tested only at the start, so a drag goes on when the mouse leaves it and
    // ends when the button is released.
    if (!v.dragging && in.down && over && !on_buttons) {
        v.dragging = true;
        v.drag_mx = mx;
        v.drag_my = my;
        v.drag_cx = v.cx;
        v.drag_cz = v.cz;
    } else if (v.dragging && !in.down) {
        v.dragging = false;
    }
    if (v.dragging) {
        const float mpp = metres_per_px();
        // Computed from the values saved at the press instead of added up per frame, so rounding
        // does not build up. At 8 m per pixel, moving the mouse 50 pixels right puts the centre
        // 400 m further west, and the ground follows the hand.
        v.cx = v.drag_cx - (float)(mx - v.drag_mx) * mpp;
        v.cz = v.drag_cz - (float)(my - v.drag_my) * mpp;
    }
    map_pan_clamp();
}

// ---- Drawing

void map_mark_draw(float x, float z, int icon, int pal, const char* name, bool large) {
    const MapView& v = map_view;
    const int sx = map_screen_x(x), sy = map_screen_y(z);
    const int r = ui_px(large ? 34 : 26);
    // The tolerance of one mark size keeps marks that are partly inside; the scissor trims them at
    // the edge.
    if (sx < v.left - r || sx > v.left + v.size + r || sy < v.top - r || sy > v.top + v.size + r) return;
    ui_glow(sx, sy, r, 13, 0.7f);
    // With a negative icon index only the glow is drawn.
    if (icon >= 0) ui_icon_pal(icon, sx - r / 2, sy - r / 2, r, pal, 1.0f);
    const int mx = ui_input.mouse_x, my = ui_input.mouse_y;
    const bool in_view = mx >= v.left && mx < v.left + v.size && my >= v.top && my < v.top + v.size;
    // Marks drawn later overwrite the name, so the tooltip belongs to the topmost one. The view
    // test excludes parts of a mark that the scissor has cut off.
    if (in_view && mx >= sx - r / 2 && mx < sx - r / 2 + r && my >= sy - r / 2 && my < sy - r / 2 + r)
        map_view.hover = name ? name : "";
}

static void pin_label(int i) {
    const MapPin& m = map_pins.pin[i];
    const int sx = map_screen_x(m.x), sy = map_screen_y(m.z);
    const char* t = translate(m.name);
    int w = text_width(ui_px(16), t);
    if (w > ui_px(170)) w = ui_px(170);
    const int bx = sx - w / 2 - ui_px(6), by = sy + ui_px(18), bw = w + ui_px(12), bh = ui_px(24);
    // A label that would overlap an earlier one is left out completely; the mark itself is still
    // drawn.
    if (!map_label_reserve(bx, by, bw, bh)) return;
    ui_theme_button(bx, by, bw, bh, 13, 0.6f);
    ui_text_fit(sx - w / 2, sy + ui_px(21), ui_px(16), w, m.name, map_pin_palette(m.colour), 1.0f, false);
}

static void marks_draw() {
    if (camp_ring.thing)
        map_mark_draw(camp_ring.thing->x, camp_ring.thing->z, ui_icon_index("tent"), 3, "the camp", true);
    map_mark_draw(town_point.x, town_point.z, ui_icon_index("town"), 8, "the trailhead", true);
    for (const Vehicle* b : vehicle_list)
        if (b && b->kind == 3 && b->owner == 0) {
            map_mark_draw(b->x, b->z, ui_icon_index("boat"), 8, "June's dock", false);
            // Only the first match is marked.
            break;
        }
    if (net_in_session()) {
        if (camp_pitches.made)
            for (int s = 0; s < CAMP_PITCHES; ++s) {
                const int pid = camp_pitches.slot[s].pid;
                if (pid <= 0 || s == camp_pitches.own) continue;
                // The joined name is a temporary that lives until the call ends, which is enough
                // because hover keeps its own copy.
                map_mark_draw(camp_tent_x(s), camp_tent_z(s), ui_icon_index("tent"), 5,
                              (std::string(hiker_name_by_pid(pid)) + "'s tent").c_str(), false);
            }
        for (int r = 1; r < PLY_SLOTS; ++r)
            if (ply_on(r)) map_mark_draw(ply_x(r), ply_z(r), ui_icon_index("heart"), 8, ply_name(r), false);
        for (const PartyMark& m : mark_table)
            if (m.t > 0.0f) map_mark_draw(m.x, m.z, ui_icon_index("marker"), 12, mark_label(m.pid).c_str(), false);
    }
    const int tier = gear_compass_tier();
    for (const Thing* t : thing_list) {
        if (!t || !t->active) continue;
        switch (t->kind) {
        case 6: {
            // A sign counts as seen once its grid cell is explored; from tier 2 it shows
            // regardless. Outside the grid only the tier can reveal it.
            const int k = map_cell_index(t->x, t->z);
            const bool seen = k >= 0 && explored_cells && explored_cells[k];
            if (seen || tier >= 2) {
                // An id outside the four names leaves just " sign" and avoids reading past the
                // table.
                const std::string name = std::string(t->id >= 0 && t->id < 4 ? trail_sign_names[t->id] : "") + " sign";
                map_mark_draw(t->x, t->z, ui_icon_index("sign"), 4, name.c_str(), false);
            }
            break;
        }
        case 9:
            if (t->owner <= 0) map_mark_draw(t->x, t->z, ui_icon_index("trap"), 4, "your snare", false);
            break;
        case 13:
            if (tier >= 4) map_mark_draw(t->x, t->z, ui_icon_index("cache"), 12, "a cache", false);
            break;
        case 12:
            if (t->actor && t->actor->visible) map_mark_draw(t->x, t->z, ui_icon_index("race"), 7, "a flag", false);
            break;
        default: break;
        }
    }
    // Pins follow the signs, snares and caches, so they lie on top of them.
    const MapPins& p = map_pins;
    for (int i = 0; i < p.count; ++i) {
        const MapPin& m = p.pin[i];
        map_mark_draw(m.x, m.z, ui_icon_index(map_pin_icon_key(m.icon)), map_pin_palette(m.colour), m.name,
                      i == p.selected || i == p.followed);
    }
    // Labels compete for space again each frame. The selected and followed pins reserve theirs
    // first and so win over the others, which get labels only above zoom 2.
    map_view.label_n = 0;
    for (int i = 0; i < p.count; ++i)
        if (i == p.selected || i == p.followed) pin_label(i);
    if (map_view.zoom > 2.0f)
        for (int i = 0; i < p.count; ++i)
            if (i != p.selected && i != p.followed) pin_label(i);
    const CompassPoints& c = compass_points;
    for (int i = 0; i < c.count && i < COMPASS_POINTS; ++i)
        if (c.min_tier[i] >= 2) map_mark_draw(c.x[i], c.z[i], c.icon[i], c.colour[i], c.name[i].c_str(), c.id[i] == 2);
}

static void hiker_draw() {
    const int sx = map_screen_x(hiker_state.x), sy = map_screen_y(hiker_state.z);
    ui_glow(sx, sy, ui_px(30), 3, 0.6f);
    const int arrow = ui_icon_index("arrow");
    if (arrow >= 0)
        ui_icon_rotated(arrow, sx, sy, ui_px(30), -camera_state.yaw, ui_palette_r(4), ui_palette_g(4), ui_palette_b(4),
                        1.0f);
}

static void scale_box() {
    const MapView& v = map_view;
    const int m = map_scale_metres();
    // Same formula as in map_scale_metres, so the bar stays within the quarter of the view tested
    // there.
    const int bar = (int)((float)m / 6400.0f * (float)v.size * v.zoom);
    const std::string st = map_scale_text(m), zt = map_zoom_text();
    const int tx = v.left + ui_px(14), ty = v.top + v.size - ui_px(58);
    const int sw = text_width(ui_px(18), translate(st.c_str())), zw = text_width(ui_px(16), zt.c_str());
    // The box has to hold the wider of the text row and the bar beneath it.
    int w = sw + ui_px(14) + zw;
    if (bar > w) w = bar;
    ui_box_rgba(tx - ui_px(8), ty - ui_px(6), w + ui_px(16), ui_px(52), ui_palette_r(13), ui_palette_g(13),
                ui_palette_b(13), 0.6f);
    const int after = ui_text(tx, ty, ui_px(18), st.c_str(), 4, 0.95f);
    ui_text(after + ui_px(14), ty + ui_px(2), ui_px(16), zt.c_str(), 5, 0.9f);
    overlay_rect(tx, ty + ui_px(30), bar, ui_px(4), ui_palette_r(4), ui_palette_g(4), ui_palette_b(4), 0.95f);
}

static void view_buttons() {
    MapView& v = map_view;
    const int h = ui_px(34), gap = ui_px(6), y = v.top + ui_px(12);
    static const char* const labels[4] = {"-", "+", "you", "camp"};
    // Laid out from the right edge leftwards, so the row reads "camp", "you", "+", "-" on screen.
    int right = v.left + v.size - ui_px(12), left = right;
    for (int k = 0; k < 4; ++k) {
        const int w = map_button_width(h, labels[k]);
        left = right - w;
        // The images and marks of this frame are already drawn, so a press shows in the next one.
        if (ui_button(left, y, w, h, labels[k], -1, true, false)) {
            switch (k) {
            case 0: zoom_by(1.0f / 1.3f); break;
            case 1: zoom_by(1.3f); break;
            case 2: map_focus(true); break;
            default: map_focus(false); break;
            }
        }
        right = left - gap;
    }
    // After the loop left is the edge of the last button placed. The stored area covers the whole
    // row including the gaps, so a press between two buttons does not drag the map.
    v.buttons[0] = left;
    v.buttons[1] = y;
    v.buttons[2] = v.left + v.size - ui_px(12) - left;
    v.buttons[3] = h;
}

static const char* tier_text(int t) {
    // The thresholds go with marks_draw, which shows signs from tier 2 and caches from tier 4;
    // change them together.
    if (t <= 0) return "no compass: the camp, the trailhead and what you have walked";
    switch (t) {
    case 1: return "bearings; the signs once seen";
    case 2: return "quest markers and the signs with distances";
    case 3: return "animals within 120 m as blips";
    default: return "the legends, tracks and caches; animals to 260 m";
    }
}

static int wrapped(int x, int y, int size, int w, const char* text, int pal, float a) {
    return text_draw_wrapped(x, y, size, w, translate(text), ui_palette_r(pal), ui_palette_g(pal), ui_palette_b(pal),
                             a);
}

static void divider(int x, int y, int w, float a) {
    overlay_rect(x, y, w, ui_px(2), ui_palette_r(2), ui_palette_g(2), ui_palette_b(2), a);
}

// The editor of the selected pin; the top of its two buttons.
static int pin_editor(int x, int y, int w) {
    MapPins& p = map_pins;
    // The caller must have checked the index: it is used on the pin array without another test.
    const int i = p.selected;
    MapPin& m = p.pin[i];
    const int pal = map_pin_palette(m.colour);
    std::string name = ui_text_field(x, y, w, ui_px(46), "Name", m.name, MAP_NAME_FIELD);
    // A stored name longer than the field stays whole until the field returns something different.
    if (name != m.name) {
        // Several characters typed in one frame may run past the field's room: cut at a character.
        if (name.size() > (size_t)MAP_NAME_FIELD) {
            // With a two-byte character over bytes 21 and 22, n falls from 22 to 21 and the
            // character goes as a whole.
            size_t n = MAP_NAME_FIELD;
            while (n > 0 && ((unsigned char)name[n] & 0xC0) == 0x80) --n;
            name.resize(n);
        }
        map_pin_rename(i, name.c_str());
    }
    y += ui_px(52);
    const int box = ui_option_box_width(w);
    const int side = x + w - ui_px(18) - box - ui_px(38);
    // An icon outside 0 to 7, possible after a load, is passed to the row as 0, and the row's
    // answer is stored back in the pin.
    int icon = ui_option_row(x, y, w, ui_px(46), "Symbol", m.icon >= 0 && m.icon < 8 ? m.icon : 0, 8,
                             map_pin_icon_key(m.icon));
    m.icon = icon;
    ui_icon_pal(ui_icon_index(map_pin_icon_key(icon)), side, y + (ui_px(46) - ui_px(28)) / 2, ui_px(28), pal, ui_fade);
    y += ui_px(52);
    const int colour = m.colour >= 0 && m.colour < 5 ? m.colour : 0;
    m.colour = ui_option_row(x, y, w, ui_px(46), "Colour", colour, 5, (std::to_string(colour + 1) + " of 5").c_str());
    // Looked up again so that the swatch shows a new colour at once; the symbol above used the
    // colour from before this row and follows a frame later.
    const int npal = map_pin_palette(m.colour);
    ui_box_rgba(side, y + (ui_px(46) - ui_px(18)) / 2, ui_px(24), ui_px(18), ui_palette_r(npal), ui_palette_g(npal),
                ui_palette_b(npal), ui_fade);
    // The next quick mark or placed pin takes this pin's symbol.
    p.icon = m.icon;
    y += ui_px(56);
    const int bw = w / 2 - ui_px(6);
    const bool followed = p.followed == i;
    if (ui_button(x, y, bw, ui_px(40), followed ? "Stop following" : "Follow this one", -1, true, false)) {
        // Only one pin can be followed, so following this one replaces any other.
        p.followed = followed ? -1 : i;
        sound_click();
    }
    if (ui_button(x + w - bw, y, bw, ui_px(40), "Rub it out", -1, true, false)) {
        // The rows behind move down, so m now refers to the next pin or to an unused row and must
        // not be used below this call. Clearing the selection keeps the editor from opening on the
        // pin that moved up.
        map_pin_remove(i);
        p.selected = -1;
        sound_click();
    }
    return y;
}

static void right_column(int x, int top, int w, int bottom) {
    MapView& v = map_view;
    const float fade = ui_fade;
    // The content height is known only after drawing, so the list is given the height of the
    // previous frame.
    const int off = ui_scroll_list(26, x, top, w, bottom - top, v.column_h);
    const int tw = w - ui_px(18);
    // Heights are measured from the scrolled start, which makes column_h independent of the scroll
    // position.
    const int base = top - off;
    int y = base;
    const int chapter = story_state.chapter;
    ui_text_fit(x, y, ui_px(24), tw, story_chapter_heading(chapter).c_str(), 3, fade, false);
    y += ui_px(32);
    y = wrapped(x, y, ui_px(20), tw, story_open_step_label().c_str(), 4, fade);
    y = wrapped(x, y, ui_px(18), tw, story_open_step_where().c_str(), 5, fade);
    y = side_jobs_panel_draw(x, y + ui_px(16));
    y += ui_px(10);
    divider(x, y, tw, 0.5f * fade);
    y += ui_px(14);
    // The wider of the two translated labels sets the column, so both values line up in any
    // language.
    const int col = std::max(text_width(ui_px(20), translate("Weather")), text_width(ui_px(20), translate("Compass"))) +
                    ui_px(16);
    ui_text(x, y, ui_px(20), "Weather", 5, fade);
    const int ws = weather_state.state;
    ui_icon_pal(weather_icon(ws), x + col, y - ui_px(4), ui_px(28), 4, fade);
    ui_text(x + col + ui_px(36), y, ui_px(20), weather_state_name(ws), 4, fade);
    y += ui_px(30);
    const std::string forecast =
        std::string(translate("forecast: ")) + translate(weather_forecast_text());
    y = text_draw_wrapped(x, y, ui_px(18), tw, forecast.c_str(), ui_palette_r(5), ui_palette_g(5), ui_palette_b(5),
                          fade);
    y += ui_px(14);
    ui_text(x, y, ui_px(20), "Compass", 5, fade);
    const int tier = gear_compass_tier();
    const int after = ui_pips(x + col, y + ui_px(4), ui_px(12), tier, 4);
    const char* tier_name = tier > 0 ? gear_tier_name(0, tier) : "none";
    // gear_tier_name may give null, which would otherwise reach the text drawing.
    ui_text(after + ui_px(10), y, ui_px(20), tier_name ? tier_name : "none", 4, fade);
    y += ui_px(30);
    y = wrapped(x, y, ui_px(18), tw, tier_text(tier), 5, fade);
    y += ui_px(20);
    divider(x, y, tw, 0.5f * fade);
    y += ui_px(14);
    MapPins& p = map_pins;
    // The "/32" is written out and has to change together with MAP_PINS.
    const std::string marks = std::string(translate("Your marks  (")) + std::to_string(p.count) + "/32)";
    const char* add = p.place ? "click the map..." : "Add a mark";
    int aw = text_width(ui_px(34) * 44 / 100, translate(add)) + ui_px(36);
    // At most half the column, so a long translation still leaves room for the count on its left.
    if (aw > tw / 2) aw = tw / 2;
    ui_text_fit(x, y, ui_px(20), tw - aw - ui_px(8), marks.c_str(), 5, fade, false);
    if (ui_button(x + tw - aw, y - ui_px(8), aw, ui_px(34), add, -1, p.count < MAP_PINS, p.place != 0)) {
        p.place = !p.place;
        // Closes the editor, so the help text shows while a place is being chosen.
        p.selected = -1;
    }
    y += ui_px(38);
    if (p.selected >= 0 && p.selected < p.count) {
        // The editor returns the top of its button row; 50 covers the 40-high buttons and 10 of
        // space.
        v.column_h = pin_editor(x, y, tw) + ui_px(50) - base;
    } else {
        // Drops an index that no longer points at a pin.
        p.selected = -1;
        std::string help;
        if (p.count > 0)
            help = translate("Click a mark on the map to name it, recolour it, follow it on the compass or rub it out.");
        else
            help = std::string(translate("Nothing marked yet. ")) + binding_text(ACT_MARK_MAP) +
                   translate(" in the valley drops a mark where you stand, named for whatever you are looking at; "
                             "click one here to name it yourself.");
        y = text_draw_wrapped(x, y, ui_px(18), tw, help.c_str(), ui_palette_r(5), ui_palette_g(5), ui_palette_b(5),
                              fade);
        v.column_h = y + ui_px(10) - base;
    }
    ui_scroll_end();
}

static void tooltip() {
    const std::string& t = map_view.hover;
    if (t.empty()) return;
    const char* s = translate(t.c_str());
    int w = text_width(ui_px(20), s) + ui_px(24);
    if (w > ui_px(420)) w = ui_px(420);
    const int h = ui_px(34), mx = ui_input.mouse_x, my = ui_input.mouse_y;
    int x = mx + ui_px(14);
    // Moves to the left of the cursor when the right side has no room.
    if (x + w > ui_screen_w() - ui_px(8)) x = mx - ui_px(14) - w;
    int y = my - ui_px(18);
    if (y < ui_px(8)) y = ui_px(8);
    ui_box_rgba(x, y, w, h, ui_palette_r(13), ui_palette_g(13), ui_palette_b(13), 0.9f);
    ui_text_fit(x + ui_px(12), y + ui_px(6), ui_px(20), w - ui_px(24), t.c_str(), 4, 1.0f, false);
}

int map_screen_draw() {
    MapView& v = map_view;
    const int W = ui_screen_w(), H = ui_screen_h();
    const float fade = ui_fade;
    overlay_rect(0, 0, W, H, 0.0f, 0.0f, 0.0f, 0.6f * fade);
    const int ph = H - ui_px(80);
    // The panel is its height plus 420 wide, giving a roughly square view beside the column; a
    // narrow window limits it.
    int pw = ph + ui_px(420);
    if (pw > W - ui_px(48)) pw = W - ui_px(48);
    const int px = (W - pw) / 2, py = (H - ph) / 2;
    ui_panel(px, py, pw, ph, fade);
    const int ix = px + ui_px(36), iy = py + ui_px(30), iw = pw - ui_px(72);

    // Header: icon, map name, status line, divider.
    ui_icon_pal(ui_icon_index("map"), ix, iy + ui_px(2), ui_px(34), 3, fade);
    const std::string status = std::to_string(map_explored_share()) + translate("% walked   day ") +
                               std::to_string(clock_day) + ", " + clock_text() + "   " + cal_date_text();
    int sw = text_width(ui_px(21), status.c_str());
    // The status may take at most 55 percent of the header, and the map name is fitted into what
    // is left.
    if (sw > iw * 55 / 100) sw = iw * 55 / 100;
    ui_text_fit(ix + iw - sw, iy + ui_px(8), ui_px(21), sw, status.c_str(), 5, fade, false);
    const int name_x = ix + ui_px(34) + ui_px(14);
    ui_text_fit(name_x, iy, ui_px(34), ix + iw - sw - ui_px(24) - name_x, mapdef_name(), 4, fade, false);
    overlay_rect(ix, iy + ui_px(34) + ui_px(14), iw, ui_px(2), ui_palette_r(2), ui_palette_g(2), ui_palette_b(2),
                 0.6f * fade);

    // The view square.
    v.left = ix;
    v.top = iy + ui_px(34) + ui_px(28);
    v.size = (py + ph - ui_px(84)) - v.top - ui_px(16);
    // Leaves 380 for the column and 30 for the gap. The smaller of this and the free height sets
    // the square.
    const int most = iw - ui_px(380) - ui_px(30);
    if (v.size > most) v.size = most;
    // The view's scale divides by the size, so it must not reach zero in a tiny window.
    if (v.size < 1) v.size = 1;
    // Has to be emptied before the marks are drawn, or the name of a mark the mouse has left would
    // stay.
    v.hover.clear();
    map_view_input();
    // Fixes the centre after input, so that images, marks and labels of this frame agree.
    v.draw_cx = v.cx;
    v.draw_cz = v.cz;

    // The builds come before the drawing because relief_margin, used below for the relief's
    // extent, is set there.
    map_relief_build();
    map_photo_build();
    map_fog_build();
    const MapImages& im = map_images;
    if (im.relief_tex)
        overlay_image_uv(im.relief_tex, v.left, v.top, v.size, v.size, 1.0f / 1024.0f, 1.0f / 1024.0f, 1.0f / 1024.0f,
                         1.0f / 1024.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    else
        overlay_rect(v.left, v.top, v.size, v.size, 0.035f, 0.08f, 0.15f, 1.0f);
    overlay_scissor(v.left, v.top, v.size, v.size);
    const float th = (float)terrain_frame.half, tx0 = terrain_frame.origin_x, tz0 = terrain_frame.origin_z;
    // Bottom to top: the photo, the water, which is clear over dry land, then the fog. Another
    // order would hide the photo or draw water over the fog.
    map_image_draw(im.photo_tex ? im.photo_tex : (int)ortho_tex, tx0 - th, tz0 - th, tx0 + th, tz0 + th, true, 1.15f);
    const float rh = th + (float)im.relief_margin;
    map_image_draw(im.relief_tex, tx0 - rh, tz0 - rh, tx0 + rh, tz0 + rh, true, 1.0f);
    // The extent is the explored grid's: 128 cells of 100 m centred on the camp.
    map_image_draw(im.fog_tex, camp_spawn.x - 6400.0f, camp_spawn.z - 6400.0f, camp_spawn.x + 6400.0f,
                   camp_spawn.z + 6400.0f, true, 1.0f);
    marks_draw();
    hiker_draw();
    overlay_scissor_off();
    overlay_rect_outline(v.left, v.top, v.size, v.size, ui_px(2), ui_palette_r(2), ui_palette_g(2), ui_palette_b(2),
                         0.9f);
    // Drawn after the marks, so the scale and the buttons are not covered by them.
    scale_box();
    view_buttons();

    const int cx = v.left + v.size + ui_px(30);
    right_column(cx, v.top, ix + iw - cx, py + ph - ui_px(84) - ui_px(12));
    // Comes after the column, which would otherwise cover a tooltip reaching over it.
    tooltip();
    return ui_panel_footer(px, py, pw, ph, "Drag to pan - wheel or +/- to zoom - C: the camp - F: you", "Close") != 0;
}

// ---- Developer switches

void map_dev_switches() {
    MapView& v = map_view;
    if (dev_switch_set("R3D_MAPZOOM"))
        v.zoom = clampf((float)dev_switch_int_value(dev_switch_value("R3D_MAPZOOM")) / 10.0f, 0.5f, 8.0f);
    // Must precede the pan, which is added to the camp position. It also marks the centre as set,
    // so the first input keeps the result.
    map_centre_on(false);
    if (dev_switch_set("R3D_MAPPAN")) {
        const std::string s = dev_switch_value("R3D_MAPPAN");
        const size_t comma = s.find(',');
        v.cx += (float)dev_switch_int_value(s.substr(0, comma).c_str());
        // Without a comma the whole value is the x offset and z stays on the camp.
        if (comma != std::string::npos) v.cz += (float)dev_switch_int_value(s.substr(comma + 1).c_str());
    }
    if (dev_switch_set("R3D_MAPPINS")) {
        const int n = dev_switch_int_value(dev_switch_value("R3D_MAPPINS"));
        for (int i = 0; i < n && i < 10000; ++i) {
            // Spreads the pins eastward in three rows: number 4 lies 150 m east of the camp spot
            // and 5 m along z.
            const int k = map_pin_add(camp_spawn.x + 60.0f * (float)i - 90.0f,
                                      camp_spawn.z + 45.0f * (float)(i % 3) - 40.0f, i % 8,
                                      ("Huckleberries by the long rock " + std::to_string(i)).c_str());
            // Beyond 32 pins the add returns -1, and there is no row to colour.
            if (k >= 0) map_pins.pin[k].colour = i % 5;
        }
        if (map_pins.count > 0) map_pins.selected = map_pins.followed = 0;
    }
}
