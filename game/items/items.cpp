/*
 * Keeps the table of item kinds and one pack count per kind, and turns a choice on an item into
 * its effect. items_init copies the static rows into item_table, and lookups fall back to the rows
 * for kinds not yet added. pack_add limits additions through inv_room and carry_capacity, while
 * loading a trip or starting a new one writes the counts directly. items_init also empties the
 * pack, so it has to run before pack_load or pack_new_trip. item_action_verb supplies the label
 * for what item_use then does, so a new kind usually needs a case in both.
 */
#include "game/items/items.h"

#include <string>

#include "game/camp/camp_objects.h"
#include "game/camp/stations.h"
#include "game/hiker/looks.h"
#include "game/items/eating.h"
#include "game/items/gear.h"
#include "game/items/hand_tools.h"
#include "game/items/photo_roll.h"
#include "game/items/recipes.h"
#include "game/life/vehicles.h"
#include "game/quests/quests.h"
#include "game/trip/toast.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "ui/theme.h"

// Starts with count 0, which makes item_name and item_base_cap read ITEM_ROWS until kinds are
// added.
ItemTable item_table = {};
int pack_counts[ITEM_KINDS] = {};
int money = 0;
// Empty hands are -1 because 0 is a real kind, Firewood.
HeldItem held_item = {-1, 0, 0};
int jacket_worn = 0;
int gear_tiers[GEAR_LINES] = {};

// Passes on the gear's footing factor unchanged; despite the name, the result is a factor and not
// a speed.
float gear_walk_speed() { return gear_footing_factor(); }

// Kind, name, base price, base stack cap and icon key.
struct ItemRow {
    const char* name;
    int price;
    // A cap of 1 is final: carry_capacity applies its bonuses only from a base of 2 upwards.
    int cap;
    const char* icon;
};
// The position in this array is the kind number. Those numbers stand as literals in the switches
// below and are the positions in the saved "inv" array, so inserting or reordering rows would turn
// saved items into other items. Add new kinds at the end and raise ITEM_KINDS with them.
static const ItemRow ITEM_ROWS[ITEM_KINDS] = {
    {"Firewood", 3, 12, "wood"},  // 0
    {"Huckleberries", 2, 20, "berry"},  // 1
    {"Trout (raw)", 9, 10, "fish"},  // 2
    {"Trout (cooked)", 12, 10, "cooked"},  // 3
    {"Rope", 8, 6, "rope"},  // 4
    {"Cloth", 5, 8, "cloth"},  // 5
    {"Grubs", 1, 12, "grub"},  // 6
    {"Bait", 4, 12, "bait"},  // 7
    {"Berry lure", 10, 4, "lure"},  // 8
    {"Fish scent", 12, 4, "scent"},  // 9
    {"Snare trap", 24, 3, "trap"},  // 10
    {"Fishing rod", 60, 1, "rod"},  // 11
    {"Spinner lure", 45, 2, "spinner"},  // 12
    {"Axe", 55, 1, "axe"},  // 13
    {"Torch", 6, 4, "torch"},  // 14
    {"Flashlight", 35, 1, "flashlight"},  // 15
    {"Battery", 7, 8, "battery"},  // 16
    {"Radio", 48, 1, "radio"},  // 17
    {"Camera", 90, 1, "camera"},  // 18
    {"Down jacket", 120, 1, "jacket"},  // 19
    {"Hay", 4, 6, "hay"},  // 20
    {"Sample bottle", 5, 6, "bottle"},  // 21
    {"Water sample", 2, 6, "waterfull"},  // 22
    {"Bear box", 80, 1, "box"},  // 23
    {"Tarp", 40, 1, "tarp"},  // 24
    {"Supply crate", 0, 1, "crate"},  // 25
    {"Canned soda", 3, 6, "soda"},  // 26
    {"Chocolate bar", 4, 8, "choc"},  // 27
    {"Trail mix", 6, 6, "trailmix"},  // 28
    {"Coffee sachet", 5, 8, "coffee"},  // 29
    {"Wild strawberries", 3, 16, "strawberry"},  // 30
    {"Chanterelles", 6, 12, "chanterelle"},  // 31
    {"Puffball", 8, 4, "puffball"},  // 32
    {"Wild onion", 3, 10, "onion"},  // 33
    {"Yarrow", 2, 10, "yarrow"},  // 34
    {"Spruce tips", 2, 12, "spruce"},  // 35
    {"Cattail root", 4, 10, "cattail"},  // 36
    {"Freshwater mussels", 5, 10, "mussel"},  // 37
    {"Bark strips", 2, 12, "willow"},  // 38
    {"Flint", 4, 6, "flint"},  // 39
    {"Pine pitch", 5, 6, "pitch"},  // 40
    {"Clay", 2, 8, "clay"},  // 41
    {"Cooking pot", 45, 1, "pot"},  // 42
    {"Flat stone", 6, 1, "flatstone"},  // 43
    {"Smoker", 70, 1, "smoker"},  // 44
    {"Bedroll", 55, 1, "bedroll"},  // 45
    {"Camp chair", 30, 1, "chair"},  // 46
    {"Skewered trout", 14, 6, "skewer"},  // 47
    {"Trout and onion", 18, 6, "troutonion"},  // 48
    {"Mushroom stew", 20, 4, "stew"},  // 49
    {"Berry porridge", 14, 4, "porridge"},  // 50
    {"Roast root", 12, 6, "roastroot"},  // 51
    {"Mussel broth", 15, 4, "broth"},  // 52
    {"Smoked trout", 22, 8, "smokedfish"},  // 53
    {"Yarrow tea", 6, 4, "tea"},  // 54
    {"Spruce tea", 5, 4, "teatips"},  // 55
    {"Flatbread", 10, 6, "flatbread"},  // 56
    {"Burnt food", 1, 6, "skull"},  // 57
    {"Boiled water", 3, 6, "boiled"},  // 58
    {"Fire ring", 18, 2, "fire"},  // 59
    {"Morels", 16, 12, "leaf"},  // 60
    {"Shed antler", 32, 4, "paw"},  // 61
    {"Vero agate", 24, 8, "star"},  // 62
    {"Plant fiber", 2, 16, "fiber"},  // 63
    {"Birdseed", 3, 20, "bird"},  // 64
};

// Parallel to ITEM_ROWS, by kind. A row missing at the end would still compile and leave a null
// pointer for item_description to return, so a kind without text needs its empty string. Figures
// such as "+45 food" are plain text and are not read from the values the game applies.
static const char* const ITEM_DESCRIPTIONS[ITEM_KINDS] = {
    "Burns 60 minutes a log. Three light a fire. Mateo buys it.",  // 0
    "Eat for food; bait makings; a lure with cloth; feed for deer.",  // 1
    "Cook it at a lit fire, sell it, or leave it for a bear or a fox.",  // 2
    "A hot meal: +45 food.",  // 3
    "For snares, rods and the tarp.",  // 4
    "For torches, lures, scents and the tarp.",  // 5
    "Found under branches. With berries: bait.",  // 6
    "Halves the wait for a bite; used up per cast.",  // 7
    "Set it down: deer, marmots and hares come to it for a while.",  // 8
    "Set it down: foxes and bears come. At night, the Silver Fox.",  // 9
    "A catch-and-release snare. Small animals; medium ones with the padded snare.",  // 10
    "Hold it (1-6) at the water's edge; E casts.",  // 11
    "The only lure Old Tavrin takes. Lost in the fight.",  // 12
    "Held: more wood from a branch, and the stump splits logs.",  // 13
    "An hour of light and a little warmth. L lights it.",  // 14
    "A beam on a battery. L switches it.",  // 15
    "Insert: the emptier of the flashlight and the radio.",  // 16
    "R: the ranger's weather, sightings and reminders. Runs on a battery.",  // 17
    "Hold it; F photographs. Tags what is in the frame.",  // 18
    "Wear it: the night's cold halved.",  // 19
    "The horse eats it at the rail.",  // 20
    "E at the water's edge fills it, once you have drunk your fill.",  // 21
    "Vero water: drink it and risk the runs, boil it, or cook with it.",  // 22
    "Place it by the tent; fish inside are safe from the bear.",  // 23
    "Place it at the fire ring; rain no longer eats the fire.",  // 24
    "",  // 25
    "A jolt of energy, then twenty minutes of legs - and a flat patch after.",  // 26
    "Half an hour of walking in a wrapper. Keeps all week.",  // 27
    "The sensible one: proper food and three quarters of an hour of it.",  // 28
    "Boil it at a lit fire: forty minutes of energy, and it holds the cold off.",  // 29
    "",  // 30
    "",  // 31
    "",  // 32
    "",  // 33
    "",  // 34
    "",  // 35
    "",  // 36
    "",  // 37
    "Stripped off a willow by the water, or off a conifer with its deadwood. Four twist into two rope.",  // 38
    "",  // 39
    "",  // 40
    "",  // 41
    "",  // 42
    "",  // 43
    "",  // 44
    "",  // 45
    "",  // 46
    "",  // 47
    "",  // 48
    "",  // 49
    "",  // 50
    "",  // 51
    "",  // 52
    "",  // 53
    "",  // 54
    "",  // 55
    "",  // 56
    "",  // 57
    "",  // 58
    "Lay it anywhere: a fire away from camp, which is how the far half of the island is lived in.",  // 59
    "A survey's find: under the deadfall when you gather firewood. Ada and Mateo both pay well.",  // 60
    "A survey's find: turns up where you read elk and deer tracks. Ada pays well for them.",  // 61
    "A survey's find: at the lake's edge when you drink from it. Ada pays well for them.",  // 62
    "Pulled from dogbane stems in the open. Four twist into two rope.",  // 63
    "A handful of seed from the store. Put it down in the open and the birds come to it - which is as close as you will get to one without a long lens.",  // 64
};

// Kinds outside the table are ignored and a null name is stored as empty text. Adding a kind again
// overwrites it, which can invalidate a pointer item_name gave out earlier.
void item_kind_add(int kind, const char* name, int price, int cap) {
    if (kind < 0 || kind >= ITEM_KINDS) return;
    item_table.names[kind] = name ? name : "";
    item_table.price[kind] = price;
    item_table.cap[kind] = cap;
    // count is the highest kind added plus one, not a tally. Adding kind 10 to an empty table
    // gives 11, and kinds 0 to 9 would then read as blank entries instead of falling back to the
    // rows, so kinds are added upwards without gaps.
    if (kind + 1 > item_table.count) item_table.count = kind + 1;
}

void items_init() {
    item_table.count = 0;
    for (int k = 0; k < ITEM_KINDS; ++k) item_kind_add(k, ITEM_ROWS[k].name, ITEM_ROWS[k].price, ITEM_ROWS[k].cap);
    for (int k = 0; k < ITEM_KINDS; ++k) pack_counts[k] = 0;
}

int item_kind_check(int k) { return k >= 0 && k < ITEM_KINDS ? k : -1; }

// The pointer belongs to the table's string or to a literal; callers must not free it, nor keep it
// across a new item_kind_add for the same kind.
const char* item_name(int kind) {
    if (item_kind_check(kind) < 0) return "";
    // The rows stand in until items_init has run.
    return kind < item_table.count ? item_table.names[kind].c_str() : ITEM_ROWS[kind].name;
}

const char* item_description(int kind) { return item_kind_check(kind) < 0 ? "" : ITEM_DESCRIPTIONS[kind]; }

const char* item_icon_key(int kind) { return item_kind_check(kind) < 0 ? "" : ITEM_ROWS[kind].icon; }

// The first call looks up all the icons at once, even when its own kind is out of range. The
// theme's icon index must therefore be ready before that call, since later changes to it are not
// picked up.
int item_icon_cell(int kind) {
    static int cells[ITEM_KINDS];
    static int filled = 0;
    if (!filled) {
        for (int k = 0; k < ITEM_KINDS; ++k) cells[k] = ui_icon_index(ITEM_ROWS[k].icon);
        filled = 1;
    }
    return item_kind_check(kind) < 0 ? -1 : cells[kind];
}

// The listed kinds are the rod, axe, flashlight, radio, camera, jacket and bear box. Anything else
// gives true, even a number that is no kind, so check the kind first.
bool item_droppable(int kind) {
    switch (kind) {
    case 11: case 13: case 15: case 17: case 18: case 19: case 23: return false;
    default: return true;
    }
}

// Does no range check; carry_capacity rejects bad kinds before calling it.
static int item_base_cap(int kind) { return kind < item_table.count ? item_table.cap[kind] : ITEM_ROWS[kind].cap; }

// Effects and the pack tier add up into one factor, the base cap is multiplied by it and then by
// the survey factor, and the fraction is dropped.
int carry_capacity(int kind) {
    if (item_kind_check(kind) < 0) return 0;
    float f = 1.0f + effect_sum(3);
    const int tier = gear_tiers[6];
    // The tier bonuses are about 0.3, 0.7 and 1.2, held as 65536ths that fall just above or below
    // those decimals. With no effects and a survey factor of 1, a base of 10 gives 13.00003, so
    // 13, at tier 1, but 16.99997, so 16, at tier 2. Rounder constants would change such results.
    if (tier == 1) f += 19661.0f / 65536.0f;
    else if (tier == 2) f += 45875.0f / 65536.0f;
    else if (tier >= 3) f += 78643.0f / 65536.0f;
    const int base = item_base_cap(kind);
    // Single-carry gear leaves here, so no bonus ever allows a second axe or camera.
    if (base < 2) return base;
    float room = (float)base * f;
    room *= survey_carry_factor();
    const int n = (int)room;
    // A stackable kind keeps room for at least one, even when a penalty brings the product to zero
    // or below.
    return n < 2 ? 1 : n;
}

int inv_room(int kind) {
    if (item_kind_check(kind) < 0) return 0;
    const int room = carry_capacity(kind) - pack_counts[kind];
    // The count can exceed the capacity, for instance when a carry effect ends or a loaded count
    // is larger. Nothing is thrown away then; the room is 0 until the count drops.
    return room < 0 ? 0 : room;
}

// Adds part of n when not all of it fits: with 10 Firewood and a capacity of 12, asking for 5 adds
// 2 and returns 2. A caller that moves goods must use the result, not n.
int pack_add(int kind, int n) {
    if (item_kind_check(kind) < 0 || n <= 0) return 0;
    const int room = inv_room(kind);
    const int add = n < room ? n : room;
    pack_counts[kind] += add;
    return add;
}

// All or nothing, so a count never goes below zero here. Taking 0 of a valid kind succeeds; a
// negative n is refused because it would add items past the capacity check.
bool pack_take(int kind, int n) {
    if (item_kind_check(kind) < 0 || n < 0 || pack_counts[kind] < n) return false;
    pack_counts[kind] -= n;
    return true;
}

bool pack_has(int kind) { return item_kind_check(kind) >= 0 && pack_counts[kind] > 0; }
// With n of 0 or less this is true for a valid kind, even when the pack has none of it.
bool pack_has_at_least(int kind, int n) { return item_kind_check(kind) >= 0 && pack_counts[kind] >= n; }

int pack_total() {
    int s = 0;
    for (int k = 0; k < ITEM_KINDS; ++k) s += pack_counts[k];
    return s;
}

Val pack_to_json() {
    Val arr = json_array();
    for (int k = 0; k < ITEM_KINDS; ++k) json_array_push(arr, json_int(pack_counts[k]));
    return arr;
}

void pack_from_json(const Val& arr) {
    // Anything but an array counts as having no entries, which empties the whole pack.
    const int n = json_tag(arr) == JSON_ARR ? json_len(arr) : 0;
    for (int k = 0; k < ITEM_KINDS; ++k) {
        const int c = k < n ? json_as_int(json_at(arr, k)) : 0;
        // Negative counts become 0, but large ones are not cut to the capacity; inv_room copes
        // with the excess.
        pack_counts[k] = c < 0 ? 0 : c;
    }
}

// Writes the counts without asking for room; each amount lies within its kind's base cap. The
// hand, the worn jacket and the gear tiers are left alone and need their own reset.
void pack_new_trip() {
    for (int k = 0; k < ITEM_KINDS; ++k) pack_counts[k] = 0;
    pack_counts[4] = 1;
    pack_counts[5] = 2;
    pack_counts[14] = 1;
    pack_counts[16] = 1;
    pack_counts[18] = 1;
    money = 40;
    rep = 0;
}

void pack_save(Val& trip) {
    json_object_set(trip, "inv", pack_to_json());
    json_object_set(trip, "money", json_int(money));
    json_object_set(trip, "rep", json_int(rep));
}

// A trip without "inv" keeps the pack it has.
void pack_load(const Val& trip) {
    // Only the pack depends on this key: money and reputation below are overwritten in either
    // case, with defaults when their keys are missing.
    if (json_object_has(trip, "inv")) pack_from_json(json_object_get(trip, "inv"));
    money = json_get_int(trip, "money", 40);
    rep = json_get_int(trip, "rep", 0);
}

// ---- item actions

static bool item_placeable(int kind) {
    switch (kind) {
    case 8: case 9: case 10: case 23: case 24: case 42: case 43: case 44: case 45: case 46: case 59: return true;
    default: return false;
    }
}

// The first match wins, so raw trout, the snacks and the two teas get their words before the
// general food and drink tests. Empty text means there is nothing to do with the kind, and the
// pack screen then draws no action button.
const char* item_action_verb(int kind) {
    if (kind == 2) return station_usable(1) ? "Cook at fire" : "Eat raw";
    if (kind == 26 || kind == 54 || kind == 55) return "Drink";
    if (kind == 29) return "Brew at fire";
    if (kind == 27 || kind == 28 || food_value(kind) > 0) return "Eat";
    if (drink_value(kind) > 0) return "Drink";
    if (item_placeable(kind)) return "Place";
    if (kind == 16) return "Insert";
    if (kind == 19) return jacket_worn ? "Take off" : "Wear";
    if (kind == 20) return "Feed horse";
    if (kind == 21) return "";
    if (kind == 64) return "Scatter";
    if (is_hand_tool(kind)) return held_item.kind == kind ? "Put away" : "Hold";
    return "";
}

// Does not test in general whether the pack holds the kind: the jacket case, for one, toggles
// regardless. Callers offer only carried kinds, as the pack screen's list does.
void item_use(int kind) {
    if (item_kind_check(kind) < 0) return;
    if (kind == 2) {
        // Raw trout becomes the best dish possible right now: skewered trout (47) is tried first,
        // then cooked trout (3), and it is eaten raw only when neither recipe can be made. A
        // negative recipe index means no recipe has that output.
        const int skewer = recipe_for_output(47), cooked = recipe_for_output(3);
        if (skewer >= 0 && recipe_can_make(skewer)) recipe_make(skewer);
        else if (cooked >= 0 && recipe_can_make(cooked)) recipe_make(cooked);
        else food_eat(kind);
        return;
    }
    // Snacks leave here before the food_value test, so they go through drink_snack and not
    // food_eat.
    if (kind == 26 || kind == 27 || kind == 28 || kind == 29) {
        drink_snack(kind);
        return;
    }
    if (item_placeable(kind)) {
        camp_object_place(kind);
        return;
    }
    if (food_value(kind) > 0 || drink_value(kind) > 0) {
        food_eat(kind);
        return;
    }
    switch (kind) {
    case 16: battery_insert(); return;
    case 19:
        jacket_worn = !jacket_worn;
        // Runs after the flag has flipped, so that the look is applied for the new state.
        look_apply();
        if (jacket_worn) toast("Warm. The jacket holds the heat in.");
        return;
    case 20: horse_feed(); return;
    case 64:
        if (pack_has(64) && pack_take(64, 1)) animal_feed(64);
        return;
    default:
        if (is_hand_tool(kind)) hold_item(kind);
        return;
    }
}

// Gives up exactly one item. The four feed kinds go to animal_feed; for the others the item simply
// leaves the pack with a toast. It does not consult item_droppable, so the caller must, as the
// pack screen does.
void item_leave_as_feed(int kind) {
    if (!pack_has(kind)) return;
    pack_take(kind, 1);
    if (kind == 1 || kind == 2 || kind == 3 || kind == 64) {
        animal_feed(kind);
        return;
    }
    toast((std::string("Dropped ") + item_name(kind) + ".").c_str());
}

// The camera only has to be in the pack, not in the hand, to photograph a sign.
void camera_check(int sign) {
    if (!pack_has(18)) {
        toast("You have no camera.");
        return;
    }
    photo_shutter(sign);
}

void progress_recheck() {
    quests_recheck();
    side_jobs_recheck();
    story_recheck();
}

int effect_icons_draw(int kind) {
    // Indexed by effect kind: entry 3, "pack", belongs to the same effect that carry_capacity
    // sums.
    static const char* const keys[9] = {"energy", "warm", "food", "pack", "eye", "leaf", "boots", "waterfull", "cross"};
    return kind >= 0 && kind < 9 ? ui_icon_index(keys[kind]) : -1;
}
