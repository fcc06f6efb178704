#include "game/items/items.h"

#include "game/camp/stations.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "ui/theme.h"

ItemTable item_table = {};
int pack_counts[ITEM_KINDS] = {};
int money = 0;
HeldItem held_item = {-1, 0, 0};
int jacket_worn = 0;
int gear_tiers[GEAR_LINES] = {};
TimedEffects timed_effects = {};

float effect_sum(int kind) {
    float s = 0.0f;
    for (int i = 0; i < timed_effects.count && i < EFFECT_SLOTS; ++i)
        if (timed_effects.kind[i] == kind && timed_effects.delay[i] < 655.0f / 65536.0f) s += timed_effects.mag[i];
    return s;
}

void effects_clear() { timed_effects.count = 0; }

// Nothing adds effects yet, so there is nothing to run down.
void effects_tick(float) {}


int radial_open = 0;  // the wheel is not built yet and never opens

static void effect_remove(int slot) {
    TimedEffects& e = timed_effects;
    for (int i = slot; i + 1 < e.count; ++i) {
        e.kind[i] = e.kind[i + 1];
        e.mag[i] = e.mag[i + 1];
        e.minutes[i] = e.minutes[i + 1];
        e.meal[i] = e.meal[i + 1];
        e.delay[i] = e.delay[i + 1];
        e.label[i] = e.label[i + 1];
    }
    e.count -= 1;
}

// Adding only: the three-meal limit is not kept yet.
void effect_add(int kind, float magnitude, float minutes, int meal, const char* label) {
    TimedEffects& e = timed_effects;
    const std::string text = label ? label : "";
    for (int i = 0; i < e.count; ++i) {
        if (e.kind[i] == kind && e.label[i] == text) {
            e.mag[i] = magnitude;
            e.minutes[i] = minutes;
            return;
        }
    }
    if (e.count >= EFFECT_SLOTS) {
        int least = 0;
        for (int i = 1; i < e.count; ++i)
            if (e.minutes[i] < e.minutes[least]) least = i;
        effect_remove(least);
    }
    int slot = e.count++;
    e.kind[slot] = kind;
    e.mag[slot] = magnitude;
    e.minutes[slot] = minutes;
    e.meal[slot] = meal ? 1 : 0;
    e.delay[slot] = 0.0f;
    e.label[slot] = text;
}


float gear_walk_speed() {
    int t = gear_tiers[GEAR_BOOTS];
    float f = t >= 3 ? 1.25f : (t == 2 ? 1.05f : 0.9f);
    return f * (1.0f + effect_sum(6));
}

// Kind, name, base price, base stack cap and icon key.
struct ItemRow {
    const char* name;
    int price;
    int cap;
    const char* icon;
};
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

void item_kind_add(int kind, const char* name, int price, int cap) {
    if (kind < 0 || kind >= ITEM_KINDS) return;
    item_table.names[kind] = name ? name : "";
    item_table.price[kind] = price;
    item_table.cap[kind] = cap;
    if (kind + 1 > item_table.count) item_table.count = kind + 1;
}

void items_init() {
    item_table.count = 0;
    for (int k = 0; k < ITEM_KINDS; ++k) item_kind_add(k, ITEM_ROWS[k].name, ITEM_ROWS[k].price, ITEM_ROWS[k].cap);
    for (int k = 0; k < ITEM_KINDS; ++k) pack_counts[k] = 0;
}

int item_kind_check(int k) { return k >= 0 && k < ITEM_KINDS ? k : -1; }

const char* item_name(int kind) {
    if (item_kind_check(kind) < 0) return "";
    // The rows stand in until items_init has run.
    return kind < item_table.count ? item_table.names[kind].c_str() : ITEM_ROWS[kind].name;
}

const char* item_description(int kind) { return item_kind_check(kind) < 0 ? "" : ITEM_DESCRIPTIONS[kind]; }

const char* item_icon_key(int kind) { return item_kind_check(kind) < 0 ? "" : ITEM_ROWS[kind].icon; }

int item_icon_cell(int kind) {
    static int cells[ITEM_KINDS];
    static int filled = 0;
    if (!filled) {
        for (int k = 0; k < ITEM_KINDS; ++k) cells[k] = ui_icon_index(ITEM_ROWS[k].icon);
        filled = 1;
    }
    return item_kind_check(kind) < 0 ? -1 : cells[kind];
}

bool item_droppable(int kind) {
    switch (kind) {
    case 11: case 13: case 15: case 17: case 18: case 19: case 23: return false;
    default: return true;
    }
}

static int item_base_cap(int kind) { return kind < item_table.count ? item_table.cap[kind] : ITEM_ROWS[kind].cap; }

int carry_capacity(int kind) {
    if (item_kind_check(kind) < 0) return 0;
    float f = 1.0f + effect_sum(3);
    const int tier = gear_tiers[6];
    if (tier == 1) f += 19661.0f / 65536.0f;
    else if (tier == 2) f += 45875.0f / 65536.0f;
    else if (tier >= 3) f += 78643.0f / 65536.0f;
    const int base = item_base_cap(kind);
    if (base < 2) return base;
    float room = (float)base * f;
    room *= survey_state.mode == 1 && survey_state.extra == 1 ? 0.5f : 1.0f;
    const int n = (int)room;
    return n < 2 ? 1 : n;
}

int inv_room(int kind) {
    if (item_kind_check(kind) < 0) return 0;
    const int room = carry_capacity(kind) - pack_counts[kind];
    return room < 0 ? 0 : room;
}

int pack_add(int kind, int n) {
    if (item_kind_check(kind) < 0 || n <= 0) return 0;
    const int room = inv_room(kind);
    const int add = n < room ? n : room;
    pack_counts[kind] += add;
    return add;
}

bool pack_take(int kind, int n) {
    if (item_kind_check(kind) < 0 || n < 0 || pack_counts[kind] < n) return false;
    pack_counts[kind] -= n;
    return true;
}

bool pack_has(int kind) { return item_kind_check(kind) >= 0 && pack_counts[kind] > 0; }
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
    const int n = json_tag(arr) == JSON_ARR ? json_len(arr) : 0;
    for (int k = 0; k < ITEM_KINDS; ++k) {
        const int c = k < n ? json_as_int(json_at(arr, k)) : 0;
        pack_counts[k] = c < 0 ? 0 : c;
    }
}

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

void pack_load(const Val& trip) {
    pack_from_json(json_object_get(trip, "inv"));
    money = json_get_int(trip, "money", 40);
    rep = json_get_int(trip, "rep", 0);
}

std::vector<Recipe*> recipe_list;

int recipe_count() { return (int)recipe_list.size(); }

static const Recipe* recipe_at(int r) { return r >= 0 && r < recipe_count() ? recipe_list[r] : nullptr; }

bool recipe_has_inputs(int r) {
    const Recipe* p = recipe_at(r);
    if (!p) return false;
    if (!pack_has_at_least(p->a, p->an)) return false;
    if (p->b >= 0 && !pack_has_at_least(p->b, p->bn)) return false;
    if (p->c >= 0 && !pack_has_at_least(p->c, p->cn)) return false;
    return true;
}

bool recipe_can_make(int r) {
    const Recipe* p = recipe_at(r);
    if (!p || !p->learned || !recipe_has_inputs(r) || !station_usable(p->station)) return false;
    return item_kind_check(p->out) >= 0 && carry_capacity(p->out) >= pack_counts[p->out] + p->n;
}

// Made at once into the pack; the stations' timed dishes are not built yet.
bool recipe_make(int r) {
    if (!recipe_can_make(r)) return false;
    const Recipe* p = recipe_list[r];
    if (p->minutes > 0) return false;
    pack_take(p->a, p->an);
    if (p->b >= 0) pack_take(p->b, p->bn);
    if (p->c >= 0) pack_take(p->c, p->cn);
    pack_add(p->out, p->n);
    return true;
}

float recipe_hold_seconds(int r) {
    const Recipe* p = recipe_at(r);
    if (!p) return 0.0f;
    if (p->out == 4) return 170394.0f / 65536.0f;
    if (p->out == 5) return 2.0f;
    return 0.0f;
}

const char* station_phrase(int station) {
    switch (station) {
    case 1: return "at a lit fire";
    case 2: return "in the pot";
    case 3: return "on the flat stone";
    case 4: return "in the smoker";
    case 5: return "at the work bench";
    default: return "";
    }
}

const char* recipe_group_name(int tier) {
    switch (tier) {
    case 0: return "Tools";
    case 1: return "Camp";
    case 2: return "Bait and lures";
    case 3: return "Cooking";
    case 4: return "Brewing";
    default: return "";
    }
}

// Item actions are not built yet: no kind has a verb, and leaving one only drops it.
const char* item_action_verb(int) { return ""; }
void item_use(int) {}
void item_leave_as_feed(int kind) { pack_take(kind, 1); }
