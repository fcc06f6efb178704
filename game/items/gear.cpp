/*
 * Keeps the owned tier of each equipment line, sells the next tier and turns the tiers into
 * factors for the rest of the game. The fixed data sits in gear_table, four slots to a line, while
 * the owned tiers live apart in gear_tiers, which is what gets saved. Lookups by slot build the
 * table on first use through gear_table_ensure; the factors at the end read gear_tiers alone. A
 * sale runs from gear_next_slot through the price and reputation checks into gear_buy, which
 * changes money, tier and pack together. Loading resets the tiers, reads the saved ones and then
 * consults the pack, so the pack counts must be in place first.
 */
#include "game/items/gear.h"

#include <cstdio>
#include <string>

#include "game/hiker/hiker.h"
#include "game/hud/sound_cues.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/toast.h"
#include "render3d/scene/font.h"
#include "services/telemetry.h"
#include "ui/lang.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

GearTable gear_table;
// Set at the end of gear_table_init and tested by gear_table_ensure, so that lookups build the
// table once.
static int gear_table_built = 0;

// Writes one line into the table. Null texts become empty strings, because a std::string cannot be
// built from a null pointer, and the icon cell is looked up here once and kept.
void gear_line_define(int line, int vendor, const char* key, int max_tier, const char* help, const char* where,
                      const char* name1, int price1, int rep1, const char* name2, int price2, int rep2,
                      const char* name3, int price3, int rep3, const char* name4, int price4, int rep4) {
    if (line < 0 || line >= GEAR_LINES) return;
    GearTable& g = gear_table;
    g.vendor[line] = vendor;
    g.max_tier[line] = max_tier;
    g.key[line] = key ? key : "";
    g.icon[line] = ui_icon_index(g.key[line].c_str());
    g.help[line] = help ? help : "";
    g.where[line] = where ? where : "";
    const char* names[GEAR_TIERS] = {name1, name2, name3, name4};
    const int prices[GEAR_TIERS] = {price1, price2, price3, price4};
    const int reps[GEAR_TIERS] = {rep1, rep2, rep3, rep4};
    for (int t = 0; t < GEAR_TIERS; ++t) {
        const int slot = line * GEAR_TIERS + t;
        const bool has = t < max_tier && names[t];
        g.name[slot] = has ? names[t] : "";
        g.price[slot] = has ? prices[t] : 0;
        g.rep[slot] = has ? reps[t] : 0;
    }
}

void gear_table_init() {
    static const char* survey_where =
        "Survey gear: Ada has them only on the surveys the station has been sent some for, and they go back with "
        "the run.";
    gear_line_define(0, 1, "compass", 4,
                     "Bearings on the HUD, and the heading of tracks you read; then quest markers; then animals as "
                     "blips; then the legends.",
                     "Mateo keeps compasses at the general store. The radars are ranger issue, and Ada wants to know "
                     "you first.",
                     "Compass", 22, 0, "Bearing compass", 65, 14, "Tracker radar", 190, 34, "Ranger's radar", 420, 62);
    gear_line_define(1, 0, "camera", 3, "How far the frame reaches for a tag, and what Ada pays for it.",
                     "Ada sells the camera at the ranger station, and buys the photographs back.", "Camera", 0, 0,
                     "Zoom lens", 150, 18, "Long lens", 380, 44, nullptr, 0, 0);
    gear_line_define(2, 2, "rod", 3,
                     "Fish bite sooner and the fight is forgiving; the guide's rod finds the big ones.",
                     "June has rods at the marina, or make one at the bench from two wood and two rope.",
                     "Fishing rod", 38, 0, "Good reel", 105, 14, "Guide's rod", 320, 40, nullptr, 0, 0);
    gear_line_define(3, 1, "axe", 2, "Wood per branch, and the stump splits more.",
                     "Mateo stocks axes, or make a flint one at the bench from flint, wood and rope.", "Hatchet", 34,
                     0, "Felling axe", 145, 22, nullptr, 0, 0, nullptr, 0, 0);
    gear_line_define(4, 1, "jacket", 2, "How much of the night's cold the jacket keeps out.",
                     "Mateo keeps down jackets behind the counter.", "Down jacket", 78, 0, "Expedition parka", 340,
                     34, nullptr, 0, 0, nullptr, 0, 0);
    gear_line_define(5, 1, "boots", 3,
                     "Walking speed and the energy each kilometre costs; the best boots hold on scree.",
                     "Mateo fits boots. Yours are already worn through.", "Trail shoes", 28, 0, "Boots", 105, 16,
                     "Mountaineering boots", 330, 42, nullptr, 0, 0);
    gear_line_define(6, 1, "pack", 3, "How much of everything fits in the pack.",
                     "Mateo takes your pack in part exchange.", "Daypack", 26, 0, "50 litre pack", 115, 20,
                     "Expedition pack", 340, 46, nullptr, 0, 0);
    gear_line_define(7, 0, "trap", 2,
                     "The padded snare holds a fox or a deer for tagging, not only the small ones.",
                     "Ada issues the snare licence free - snares themselves you make from wood and rope - and sells "
                     "the padded snare to anyone she trusts.",
                     "Snare licence", 0, 0, "Padded snare", 105, 28, nullptr, 0, 0, nullptr, 0, 0);
    gear_line_define(8, 1, "flashlight", 3, "The battery lasts longer and the beam goes wider.",
                     "Mateo sells the flashlight and what goes in it.", "Flashlight", 24, 0, "Headlamp", 78, 12,
                     "Lantern", 210, 32, nullptr, 0, 0);
    gear_line_define(9, 0, "eye", 1,
                     "Read an animal at three times the distance you could photograph it: what it is, and what it is "
                     "doing, before you have committed to the walk.",
                     "Ada keeps one at the station for anyone doing her census properly.", "Spotting scope", 260, 38,
                     nullptr, 0, 0, nullptr, 0, 0, nullptr, 0, 0);
    gear_line_define(10, 0, "camera", 1,
                     "A camera that is not being held frames better. Stand still, or sit, and the framing penalty "
                     "goes.",
                     "Ada sells the station's spare.", "Tripod", 180, 26, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0, 0);
    gear_line_define(11, 2, "boat", 1,
                     "A boat of your own that goes in the pack. The lake stops being a wall and becomes the shortest "
                     "way across.",
                     "June builds them over the winter and sells them in the spring.", "Packraft", 300, 40, nullptr, 0,
                     0, nullptr, 0, 0, nullptr, 0, 0);
    // This line and the next belong to vendor 0 like other station gear, but gear_page_lines and
    // gear_buy also ask gear_line_offered before showing or selling them.
    gear_line_define(12, 0, "bottle", 1,
                     "Raw water from the lake or a shelving shore is safe to drink, even with giardia in the creek.",
                     survey_where, "Water filter", 90, 10, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0, 0);
    gear_line_define(13, 0, "box", 1,
                     "Fish in the pack survive the night: a bear cannot open it, even on a bear night.", survey_where,
                     "Bear canister", 70, 8, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0, 0);
    // The capacities appear here only as words in the help text; the table has no field for them,
    // so a change of capacity has to be repeated in this sentence.
    gear_line_define(14, 1, "box", 3,
                     "How much the stash crate at your tent holds: 40 things, then 90, 160 and 300.",
                     "Mateo sells bigger crates for the camp. The one you have holds forty things.", "Bigger crate",
                     55, 5, "Double crate", 140, 18, "Camp locker", 320, 38, nullptr, 0, 0);
    gear_line_define(15, 0, "paw", 3,
                     "How far you read the ground, how old a trail you can still follow, and whether the sign names "
                     "the animal that left it.",
                     "Ada sells the field guide at the ranger station; the loupe and the notebook are hers to hand on "
                     "once she trusts you.",
                     "Field guide", 30, 0, "Tracker's loupe", 120, 20, "Ranger's notebook", 300, 45, nullptr, 0, 0);
    gear_line_define(16, 1, "berry", 3,
                     "How far you see what grows - herbs, mushrooms, berries, clay, flint, fiber, deadwood - and "
                     "whether the glass names each one.",
                     "Mateo keeps a hand lens at the store; the better glasses come with knowing what to ask for.",
                     "Hand lens", 26, 0, "Forager's glass", 110, 18, "Botanist's glass", 280, 42, nullptr, 0, 0);
    gear_table_built = 1;
    // Building the table also wipes the owned tiers. A caller that already has tiers must save
    // them around the call, as gear_table_ensure does.
    for (int& t : gear_tiers) t = 0;
}

// Builds the table late without losing progress: the owned tiers are copied out, zeroed by
// gear_table_init and copied back. Without the copy, the first lookup after loading a trip would
// erase its gear.
static void gear_table_ensure() {
    if (!gear_table_built) {
        int keep[GEAR_LINES];
        for (int i = 0; i < GEAR_LINES; ++i) keep[i] = gear_tiers[i];
        gear_table_init();
        for (int i = 0; i < GEAR_LINES; ++i) gear_tiers[i] = keep[i];
    }
}

// The camera's first tier is owned from the start. gear_from_json begins here as well, so a trip
// without a "gear" entry still has the camera.
void gear_reset() {
    for (int& t : gear_tiers) t = 0;
    gear_tiers[1] = 1;
}

// A tier's slot in the 68-entry lists, the line's best for a tier above its max; -1 below tier 1.
static int gear_slot(int line, int tier) {
    if (line < 0 || line >= GEAR_LINES || tier < 1) return -1;
    const int max = gear_table.max_tier[line];
    // A line with no tiers would otherwise give line x 4 - 1, which is the last slot of the line
    // before it.
    if (max < 1) return -1;
    return line * GEAR_TIERS + (tier > max ? max : tier) - 1;
}

// The line is checked before the tier, so a bad line gives "" even for tier 0. The returned
// pointer belongs to the table's string and holds only until that slot is defined again.
const char* gear_tier_name(int line, int tier) {
    gear_table_ensure();
    if (line < 0 || line >= GEAR_LINES) return "";
    if (tier < 1) return "none";
    const int slot = gear_slot(line, tier);
    return slot < 0 ? "" : gear_table.name[slot].c_str();
}

// A tier above the max gets the price of the best one. A result of 0 can mean a free tier as well
// as no tier at all.
int gear_tier_price(int line, int tier) {
    gear_table_ensure();
    const int slot = gear_slot(line, tier);
    return slot < 0 ? 0 : gear_table.price[slot];
}

static int gear_owned(int line) { return line >= 0 && line < GEAR_LINES ? gear_tiers[line] : 0; }

// The next tier's slot, -1 when the owned tier is at or above the max.
static int gear_next_slot(int line) {
    gear_table_ensure();
    if (line < 0 || line >= GEAR_LINES) return -1;
    const int next = gear_tiers[line] + 1;
    // Owned tiers are not capped on loading, so the next tier may lie well past the max; that
    // counts as nothing left to buy.
    if (next > gear_table.max_tier[line]) return -1;
    return gear_slot(line, next < 1 ? 1 : next);
}

const char* gear_next_name(int line) {
    const int s = gear_next_slot(line);
    return s < 0 ? "" : gear_table.name[s].c_str();
}
// Gives 0 both for a free tier and when no tier is left, so code that has to tell them apart
// checks gear_next_slot first.
int gear_next_price(int line) {
    const int s = gear_next_slot(line);
    return s < 0 ? 0 : gear_table.price[s];
}
int gear_next_rep(int line) {
    const int s = gear_next_slot(line);
    return s < 0 ? 0 : gear_table.rep[s];
}

int gear_survey_line() { return survey_active() ? survey_state.gear_line : -1; }

bool gear_line_offered(int line) { return !survey_gear_line_hidden(line); }

// The slot test must come first: at the max tier the next price and reputation are both 0, which
// the comparison below would accept. Whether the line is on offer is not asked here but in
// gear_buy and gear_page_lines.
bool gear_can_buy(int line) {
    if (gear_next_slot(line) < 0) return false;
    return rep >= gear_next_rep(line) && money >= gear_next_price(line);
}

// Every refusal comes before the first change, so a result of 0 leaves money, tiers and pack as
// they were. With camera tier 1, 200 money and 20 reputation, the zoom lens (150, needs 18) leaves
// 50 money and tier 2.
int gear_buy(int line) {
    if (gear_next_slot(line) < 0 || !gear_line_offered(line)) return 0;
    // Read before the tier goes up, since afterwards gear_next_price would answer for the tier
    // after this one; the telemetry needs the price paid.
    const int price = gear_next_price(line);
    if (money < price || rep < gear_next_rep(line)) return 0;
    money -= price;
    gear_tiers[line] += 1;
    const int tier = gear_tiers[line];
    int tool = -1;
    // Maps a line to the pack item that stands for it. gear_from_pack holds the same pairs the
    // other way round, so the two have to change together.
    switch (line) {
    case 1: tool = 18; break;
    case 2: tool = 11; break;
    case 3: tool = 13; break;
    case 4: tool = 19; break;
    case 8: tool = 15; break;
    default: break;
    }
    // Only an empty count is filled, so upgrading a tool already carried does not add a second
    // one.
    if (tool >= 0 && pack_counts[tool] == 0) pack_counts[tool] = 1;
    if (line == 7 && tier == 1 && pack_counts[10] < carry_capacity(10)) pack_counts[10] += 1;
    const std::string name = gear_tier_name(line, tier);
    toast((name + ": yours.").c_str());
    Val props = json_object();
    telemetry_common_props(props);
    json_object_set(props, "gear", json_str(name));
    json_object_set(props, "tier", json_int(tier));
    json_object_set(props, "cost", json_int(price));
    telemetry_event("gear_bought", props);
    sound_chime();
    return 1;
}

void gear_from_pack() {
    static const int tools[][2] = {{18, 1}, {11, 2}, {13, 3}, {19, 4}, {15, 8}, {10, 7}};
    for (const auto& t : tools)
        if (pack_counts[t[0]] > 0 && gear_tiers[t[1]] == 0) gear_tiers[t[1]] = 1;
}

// A tier is identified only by its position in the array. Inserting or reordering lines would hand
// saved tiers to the wrong equipment, so new lines belong at the end.
void gear_to_json(Val& trip) {
    Val a = json_array();
    for (int t : gear_tiers) json_array_push(a, json_int(t));
    json_object_set(trip, "gear", std::move(a));
}

void gear_from_json(const Val& trip) {
    gear_reset();
    if (json_object_has(trip, "gear")) {
        const Val& a = json_object_get(trip, "gear");
        const int n = json_len(a);
        // A shorter saved array leaves the remaining lines at their reset values, and entries past
        // the table are ignored.
        for (int i = 0; i < GEAR_LINES && i < n; ++i) {
            const int t = json_as_int(json_at(a, i));
            gear_tiers[i] = t < 0 ? 0 : t;
        }
    }
    // Runs last, when the saved tiers are in, because it fills only the lines that are still 0.
    gear_from_pack();
}

// The caller's array needs room for GEAR_LINES entries, as there is no size argument. A negative
// vendor takes every vendor's lines, but lines not on offer are still left out.
int gear_page_lines(int vendor, int* lines) {
    gear_table_ensure();
    int n = 0;
    for (int line = 0; line < GEAR_LINES; ++line) {
        if (vendor >= 0 && gear_table.vendor[line] != vendor) continue;
        if (!gear_line_offered(line)) continue;
        lines[n++] = line;
    }
    return n;
}

// Missing reputation hides the price: the zoom lens shows "rep 18" at reputation 10 and "$150"
// from 18 on. Meant for a line below its max, since at the max the zero price would read as
// "free".
std::string gear_button_label(int line, bool* enabled) {
    std::string label = translate(gear_next_name(line));
    label += "  ";
    if (rep < gear_next_rep(line)) label += translate("rep ") + std::to_string(gear_next_rep(line));
    else if (gear_next_price(line) == 0) label += translate("free");
    else label += "$" + std::to_string(gear_next_price(line));
    if (enabled) *enabled = gear_can_buy(line);
    return label;
}

// Draws the rows and handles the purchase in the same pass. The list of lines is fixed before the
// loop, and each row copies its owned tier first, so a row bought now finishes with its old tier
// and shows the new one at the next draw.
void gear_upgrade_screen(int x, int y, int width, int vendor) {
    gear_table_ensure();
    int lines[GEAR_LINES];
    const int n = gear_page_lines(vendor, lines);
    const float fade = ui_fade;
    const int W = width;
    int top = y;
    for (int i = 0; i < n; ++i) {
        const int line = lines[i];
        const int owned = gear_owned(line), max = gear_table.max_tier[line];
        ui_theme_button(x, top, W, ui_px(88), 1, 0.55f * fade);
        const float a = fade * (owned > 0 ? 1.0f : 0.62f);
        if (gear_table.icon[line] >= 0) ui_icon_pal(gear_table.icon[line], x + ui_px(16), top + ui_px(18), ui_px(52), 4, a);
        // An unowned line shows the name of its first tier, read straight from the slot, because
        // gear_tier_name would answer "none" for tier 0.
        const char* title = owned > 0 ? gear_tier_name(line, owned) : gear_table.name[line * GEAR_TIERS].c_str();
        ui_text(x + ui_px(84), top + ui_px(8), ui_px(24), title, owned > 0 ? 4 : 5, a);
        ui_pips(x + ui_px(84), top + ui_px(42), ui_px(12), owned > max ? max : owned, max);
        const std::string text = owned > 0 ? gear_table.help[line] : "Not owned. " + gear_table.where[line];
        const float* c = ui_palette[5];
        // The text starts 18 UI pixels further right for each pip and is narrowed by the same
        // amount, so it ends 350 from the row's right edge for any max tier, clear of the button
        // that starts at 330.
        text_draw_wrapped(x + ui_px(84 + 10 + 18 * max), top + ui_px(38), ui_px(17), W - ui_px(84 + 360 + 18 * max),
                          translate(text.c_str()), c[0], c[1], c[2], a);
        // The page for all vendors passes -1 and gets no buttons, which makes it read-only.
        if (vendor >= 0 && owned < max) {
            bool enabled = false;
            const std::string label = gear_button_label(line, &enabled);
            if (ui_button(x + W - ui_px(330), top + ui_px(20), ui_px(316), ui_px(48), label.c_str(),
                          ui_icon_index("upgrade"), enabled, enabled))
                gear_buy(line);
        }
        if (owned >= max) ui_text_right(x + W - ui_px(20), top + ui_px(32), ui_px(22), "best there is", 6, fade);
        top += ui_px(GEAR_ROW_PX);
    }
    if (n == 0) ui_text(x + ui_px(14), y, ui_px(24), "Nothing to upgrade here.", 5, fade);
}

// Does no range check, so pass only constant line numbers. The factors below compare with >=, so a
// saved tier above the max mostly acts like the best one.
static int tier_of(int line) { return gear_tiers[line]; }

int gear_compass_tier() { return tier_of(0); }
float gear_lens_reach() {
    const int t = tier_of(1);
    return t >= 3 ? 160.0f : t == 2 ? 115.0f : 80.0f;
}
// The fractions over 65536 come to about 1.35 for tier 2 and 1.8 for tier 3.
float gear_photo_pay_factor() {
    const int t = tier_of(1);
    return t >= 3 ? 117965.0f / 65536.0f : t == 2 ? 88474.0f / 65536.0f : 1.0f;
}
// About 0.75 at tier 2 and 0.55 at tier 3; a rod of tier 1 gives the same 1.0 as no rod.
float gear_fight_factor() {
    const int t = tier_of(2);
    return t >= 3 ? 36045.0f / 65536.0f : t == 2 ? 49152.0f / 65536.0f : 1.0f;
}
// The base is about 0.12, 0.14 or 0.17, raised by the active effects of kind 5: at tier 3 an
// effect sum of 0.5 gives 0.17 x 1.5 = 0.255.
float gear_bite_factor() {
    const int t = tier_of(2);
    const float f = t >= 3 ? 11141.0f / 65536.0f : t == 2 ? 9175.0f / 65536.0f : 7864.0f / 65536.0f;
    return f * (1.0f + effect_sum(5));
}
// Grows by about 0.12 a tier, from 0 without a rod to 0.36 with the guide's rod.
float gear_big_fish_chance() { return 7864.0f / 65536.0f * (float)tier_of(2); }
// Owning the jacket is not enough, it must be worn. Once worn it cuts 0.5, or about 0.72 from tier
// 2.
float gear_jacket_cold_cut() {
    if (!jacket_worn) return 0.0f;
    return tier_of(4) >= 2 ? 47186.0f / 65536.0f : 0.5f;
}
// About 1.07, 1.14 and 1.22 for the three tiers, against 1.0 without boots.
float gear_stride_factor() {
    const int t = tier_of(5);
    return t >= 3 ? 79954.0f / 65536.0f : t == 2 ? 74711.0f / 65536.0f : t == 1 ? 70124.0f / 65536.0f : 1.0f;
}
// Falls as the boots improve, to about 0.92, 0.82 and 0.70.
float gear_energy_factor() {
    const int t = tier_of(5);
    return t >= 3 ? 45875.0f / 65536.0f : t == 2 ? 53740.0f / 65536.0f : t == 1 ? 60293.0f / 65536.0f : 1.0f;
}
// Trail shoes grip no better than none, both about 0.9; the next tiers give 1.05 and 1.25. Active
// effects of kind 6 scale the result.
float gear_footing_factor() {
    const int t = tier_of(5);
    const float f = t >= 3 ? 81920.0f / 65536.0f : t == 2 ? 68813.0f / 65536.0f : 58982.0f / 65536.0f;
    return f * (1.0f + effect_sum(6));
}
bool gear_padded_snare() { return tier_of(7) >= 2; }
// Charge lost per game hour of light, taken by tools_tick from a full 100: about 7 hours at 14,
// 12.5 at 8 and nearly 17 at 6.
float gear_battery_drain() {
    const int t = tier_of(8);
    return t >= 3 ? 6.0f : t == 2 ? 8.0f : 14.0f;
}
// Tier 3 returns -2, the same cone value hand_light_update passes for the torch.
float gear_beam_cone() {
    const int t = tier_of(8);
    return t >= 3 ? -2.0f : t == 2 ? 47186.0f / 65536.0f : 56361.0f / 65536.0f;
}
float gear_sight_reach() { return tier_of(9) > 0 ? 210.0f : 70.0f; }
// Owning the tripod is not enough: the hiker must also sit or move slower than about 0.15.
bool gear_tripod_steady() { return tier_of(10) > 0 && (hiker_state.sitting || hiker_state.speed < 9830.0f / 65536.0f); }
