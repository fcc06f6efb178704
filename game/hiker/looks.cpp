/*
 * Turns a look, a set of piece and colour indices, into what an actor shows, and converts the
 * player's look to and from JSON. A body model carries its wardrobe as named primitives; applying
 * a look hides them all, then shows and tints those whose names are built from the body letter,
 * slot, piece and a colour suffix. look_apply does this for the hiker and falls back to tinting
 * the plain model when the body model is absent, while look_actor does it for an actor passed in.
 * Palettes and body models are set up once, on first use.
 */
#include "game/hiker/looks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/camp/camp.h"
#include "game/camp/pitches.h"
#include "game/hiker/hiker.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/skin.h"

CurrentLook current_look = {{0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0}, "Sam", 0, 0, 0};

Palette palette_skin, palette_hair, palette_top, palette_pants, palette_cap, palette_shoe;
const float down_jacket_colour[3] = {0.30f, 0.52f, 0.72f};

// Each flag is set before its setup work, because looks_init and look_palettes_init call each
// other and would otherwise recurse without end.
static int looks_ready = 0;
static int palettes_ready = 0;
static int look_models_loaded = 0;
// Indexed by body, 0 for the "m" model and 1 for the "f" model; an entry stays null when its load
// failed.
static Model* look_models[2] = {nullptr, nullptr};

// These short names are part of the primitive names and of the saved JSON, so changing one breaks
// both the model lookup and existing saves. A piece's position is the index a Look holds.
static const char* const hair_m_list[WARDROBE_PIECES] = {"short",  "buzz",     "bald",    "sidepart", "afro",
                                                         "mohawk", "undercut", "manbun",  "longhair", "curly"};
// The labels run parallel to the list above, so a piece added or moved in one must be added or
// moved in the other.
static const char* const hair_m_names[WARDROBE_PIECES] = {"Short",  "Buzz cut", "Bald",    "Side part", "Afro",
                                                          "Mohawk", "Undercut", "Man bun", "Long",      "Curly"};
static const char* const hair_f_list[WARDROBE_PIECES] = {"ponytail", "bun",   "bob",   "long",  "braid",
                                                         "pigtails", "pixie", "puffs", "bangs", "wavy"};
static const char* const hair_f_names[WARDROBE_PIECES] = {"Ponytail", "Bun",       "Bob",        "Long",  "Braid",
                                                          "Pigtails", "Pixie cut", "Afro puffs", "Bangs", "Wavy"};
static const char* const top_list[WARDROBE_PIECES] = {"jacket", "tee",        "flannel", "tank", "hoodie",
                                                      "puffer", "turtleneck", "henley",  "vest", "parka"};
static const char* const top_names[WARDROBE_PIECES] = {"Jacket",        "T-shirt",    "Flannel shirt", "Tank top",
                                                       "Hoodie",        "Puffer jacket", "Turtleneck", "Henley",
                                                       "Fleece vest",   "Parka"};
static const char* const bottom_list[WARDROBE_PIECES] = {"cargo", "jeans", "shorts", "joggers", "leggings",
                                                         "skirt", "capri", "wide",   "chinos",  "rainpants"};
static const char* const bottom_names[WARDROBE_PIECES] = {"Cargo trousers", "Jeans",  "Shorts",
                                                          "Joggers",        "Leggings", "Skirt",
                                                          "Capri trousers", "Wide trousers", "Chinos",
                                                          "Rain trousers"};
// look_random picks suits by fixed positions in this list, so reordering it changes which suits
// are drawn for each body.
static const char* const suit_list[WARDROBE_PIECES] = {"sundress", "maxidress", "sweaterdress", "suit",     "overalls",
                                                       "coverall", "romper",    "snowsuit",     "ranger",   "poncho"};
static const char* const suit_names[WARDROBE_PIECES] = {"Sundress", "Maxi dress", "Sweater dress", "Suit",
                                                        "Overalls", "Coverall",   "Romper",        "Snowsuit",
                                                        "Ranger uniform", "Rain poncho"};
static const char* const shoe_list[WARDROBE_PIECES] = {"boots",   "runners",  "mountain",  "sandals", "rainboots",
                                                       "slipons", "hightops", "snowboots", "clogs",   "oxfords"};
static const char* const shoe_names[WARDROBE_PIECES] = {"Hiking boots", "Trail runners", "Mountain boots", "Sandals",
                                                        "Rain boots",   "Slip-ons",      "High-tops",
                                                        "Snow boots",   "Clogs",         "Oxfords"};
// The position selects the palette in actor_show_piece, so the order here and the cases there must
// agree.
static const char* const look_suffixes[6] = {".skin", ".hair", ".top", ".pants", ".shoe", ".fixed"};

// Converts 16.16 fixed point to float: 32768 becomes 0.5.
static float fx(int v) { return (float)v / 65536.0f; }

// Ignores a null palette or a row outside 0..7. The count grows to the highest row written plus
// one, so rows should be filled without gaps.
void palette_set(Palette* p, int i, int r, int g, int b) {
    if (!p || i < 0 || i >= 8) return;
    p->c[i][0] = fx(r);
    p->c[i][1] = fx(g);
    p->c[i][2] = fx(b);
    if (i + 1 > p->n) p->n = i + 1;
}

// Two-decimal colours as their 16.16 values.
static int q(float v) { return (int)(v * 65536.0f + 0.5f); }
// Goes through fixed point, so a stored colour is the nearest 1/65536 step: 0.86 becomes 56361 and
// is read back as about 0.860001.
static void pal(Palette* p, int i, float r, float g, float b) { palette_set(p, i, q(r), q(g), q(b)); }

void look_palettes_init() {
    if (palettes_ready) return;
    palettes_ready = 1;
    pal(&palette_skin, 0, 0.86f, 0.66f, 0.53f);
    pal(&palette_skin, 1, 0.71f, 0.52f, 0.39f);
    pal(&palette_skin, 2, 0.48f, 0.33f, 0.24f);
    pal(&palette_skin, 3, 0.29f, 0.19f, 0.14f);
    pal(&palette_hair, 0, 0.18f, 0.11f, 0.07f);
    pal(&palette_hair, 1, 0.06f, 0.05f, 0.05f);
    pal(&palette_hair, 2, 0.72f, 0.60f, 0.38f);
    pal(&palette_hair, 3, 0.55f, 0.24f, 0.10f);
    pal(&palette_hair, 4, 0.62f, 0.62f, 0.60f);
    pal(&palette_top, 0, 0.70f, 0.27f, 0.10f);
    pal(&palette_top, 1, 0.16f, 0.34f, 0.62f);
    pal(&palette_top, 2, 0.14f, 0.42f, 0.36f);
    pal(&palette_top, 3, 0.78f, 0.68f, 0.18f);
    pal(&palette_top, 4, 0.20f, 0.21f, 0.24f);
    pal(&palette_top, 5, 0.62f, 0.62f, 0.66f);
    pal(&palette_top, 6, 0.45f, 0.38f, 0.27f);
    pal(&palette_top, 7, 0.55f, 0.18f, 0.30f);
    pal(&palette_pants, 0, 0.19f, 0.21f, 0.27f);
    pal(&palette_pants, 1, 0.45f, 0.38f, 0.27f);
    pal(&palette_pants, 2, 0.30f, 0.30f, 0.32f);
    pal(&palette_pants, 3, 0.24f, 0.30f, 0.20f);
    pal(&palette_pants, 4, 0.16f, 0.26f, 0.42f);
    pal(&palette_pants, 5, 0.62f, 0.58f, 0.50f);
    pal(&palette_pants, 6, 0.10f, 0.10f, 0.11f);
    pal(&palette_pants, 7, 0.50f, 0.20f, 0.16f);
    // Cap index 0 means no cap, and look_apply_legacy hides the cap for it, so this row only keeps
    // the later indices in line.
    pal(&palette_cap, 0, 0.72f, 0.64f, 0.48f);
    pal(&palette_cap, 1, 0.72f, 0.64f, 0.48f);
    pal(&palette_cap, 2, 0.62f, 0.20f, 0.16f);
    pal(&palette_cap, 3, 0.18f, 0.28f, 0.52f);
    pal(&palette_cap, 4, 0.14f, 0.14f, 0.15f);
    // Fills the shoe palette too, so that either entry point leaves all the palettes ready.
    looks_init();
}

void looks_init() {
    if (looks_ready) return;
    looks_ready = 1;
    pal(&palette_shoe, 0, 0.36f, 0.24f, 0.16f);
    pal(&palette_shoe, 1, 0.20f, 0.20f, 0.22f);
    pal(&palette_shoe, 2, 0.62f, 0.58f, 0.50f);
    pal(&palette_shoe, 3, 0.45f, 0.14f, 0.10f);
    pal(&palette_shoe, 4, 0.85f, 0.85f, 0.85f);
    look_palettes_init();
}

void looks_init_all() {
    look_palettes_init();
    looks_init();
}

// Any body other than 1 gets the "m" list, matching look_body_letter.
const char* const* wardrobe_hair_list(int body) { return body == 1 ? hair_f_list : hair_m_list; }
const char* const* wardrobe_hair_names(int body) { return body == 1 ? hair_f_names : hair_m_names; }

// Returns null for an unknown type, which callers must check before indexing.
const char* const* wardrobe_list(int body, int type) {
    switch (type) {
    case LOOK_HAIR: return wardrobe_hair_list(body);
    case LOOK_TOP: return top_list;
    case LOOK_BOTTOM: return bottom_list;
    case LOOK_SUIT: return suit_list;
    case LOOK_SHOES: return shoe_list;
    }
    return nullptr;
}

const char* const* wardrobe_names(int body, int type) {
    switch (type) {
    case LOOK_HAIR: return wardrobe_hair_names(body);
    case LOOK_TOP: return top_names;
    case LOOK_BOTTOM: return bottom_names;
    case LOOK_SUIT: return suit_names;
    case LOOK_SHOES: return shoe_names;
    }
    return nullptr;
}

// The body makes no difference, since every list has the same length; an unknown type counts 0.
int wardrobe_count(int, int type) { return type >= 0 && type <= 4 ? WARDROBE_PIECES : 0; }

const char* look_body_letter(int body) { return body == 1 ? "f" : "m"; }

// Replaces a bad index with the first entry instead of clamping: with n 10, both -1 and 10 give 0.
// It also gives 0 when n is 0, so the table itself must have a first row.
int index_or_zero(int i, int n) { return i >= 0 && i < n ? i : 0; }

// Builds the mesh name without its colour suffix: body 1, hair 2 gives "f.hair.bob". An index out
// of range names the first piece.
std::string look_part_name(int body, int type, int index) {
    static const char* const infix[5] = {".hair.", ".top.", ".bottom.", ".suit.", ".shoes."};
    looks_init();
    const char* const* list = wardrobe_list(body, type);
    // This check also keeps an unknown type from indexing infix, whose order must follow the LOOK_
    // values.
    if (!list) return "";
    return std::string(look_body_letter(body)) + infix[type] + list[index_or_zero(index, wardrobe_count(body, type))];
}

// Loads both bodies on the first call and keeps them. A failed load is not tried again, so later
// calls go on returning null for that body.
Model* look_model(int body) {
    looks_init();
    if (!look_models_loaded) {
        look_models_loaded = 1;
        static const char* const files[2] = {"hiker_m.gltf", "hiker_f.gltf"};
        static const char* const nodes[2] = {"hiker_m", "hiker_f"};
        for (int b = 0; b < 2; ++b) {
            Model* m = gltf_load("assets/kit/hiker2", files[b], nodes[b]);
            if (!m || !m->skin) {
                printf("look: no %s model (run tools/assetgen)\n", nodes[b]);
                // A model that loaded without a skin is of no use here and is discarded before its
                // pointer is dropped.
                if (m) gltf_model_discard(m);
                m = nullptr;
            }
            look_models[b] = m;
        }
    }
    return body == 0 || body == 1 ? look_models[body] : nullptr;
}

// Compares measures instead of addresses, so two loads of one model count as the same. Two nulls
// are equal, and a null never equals a model.
int model_same(const Model* a, const Model* b) {
    if (!a || !b) return !a && !b;
    return a->tris == b->tris && a->radius == b->radius && a->height == b->height && a->ymin == b->ymin &&
           a->prims.size() == b->prims.size();
}

static int prim_named(const Prim* p, const char* name) { return p->name && name && strcmp(p->name, name) == 0; }

// Takes the name without a suffix and succeeds if the model has a primitive for at least one of
// the six.
int look_part_check(const Model* model, const std::string& mesh) {
    if (!model) return 0;
    for (const Prim* p : model->prims)
        for (const char* s : look_suffixes)
            if (prim_named(p, (mesh + s).c_str())) return 1;
    return 0;
}

// actor_tint_named divides by this, so it must never be 0.
float look_tint_scale() { return 1.0f; }

static const float* palette_rgb(const Palette* p, int i) { return p->c[index_or_zero(i, p->n)]; }

// Gives 0 without an actor or model, which lets the loops over primitives run without their own
// null checks.
static int actor_prims(const Actor* a) { return a && a->model ? (int)a->model->prims.size() : 0; }

// A missing hide list is made with everything shown.
static void actor_hide_ensure(Actor* a) {
    int n = actor_prims(a);
    // The list starts zeroed, and 0 means shown. The spare element keeps the size above zero for a
    // model without primitives.
    if (!a->hide) a->hide = new int[n + 1]();
}

// Shows the primitives named exactly name and tints them; rgb null keeps their own colours.
static void actor_show_tint(Actor* a, const char* name, const float* rgb) {
    int n = actor_prims(a);
    actor_hide_ensure(a);
    // Goes through the whole list because several primitives may share one name.
    for (int i = 0; i < n; ++i)
        if (prim_named(a->model->prims[i], name)) a->hide[i] = 0;
    if (rgb) actor_tint_named(a, name, rgb[0], rgb[1], rgb[2]);
}

// Tries all six suffixes for the mesh; a name the model lacks shows nothing, so a piece needs only
// the parts it really has.
static void actor_show_piece(Actor* a, const std::string& mesh, const Look& look, const float* override_rgb) {
    for (int s = 0; s < 6; ++s) {
        const float* rgb = nullptr;
        switch (s) {
        case 0: rgb = palette_rgb(&palette_skin, look.skin); break;
        case 1: rgb = palette_rgb(&palette_hair, look.hairc); break;
        // The override replaces the top colour alone, on a suit as well as on a separate top.
        case 2: rgb = override_rgb ? override_rgb : palette_rgb(&palette_top, look.topc); break;
        case 3: rgb = palette_rgb(&palette_pants, look.pantsc); break;
        case 4: rgb = palette_rgb(&palette_shoe, look.shoec); break;
        // Primitives ending in ".fixed" are shown in their own colours.
        default: rgb = nullptr; break;
        }
        actor_show_tint(a, (mesh + look_suffixes[s]).c_str(), rgb);
    }
}

// Rebuilds the actor's hide and tint lists from nothing, so no piece or colour of an earlier look
// remains. The lists are sized for the current model, which therefore has to be in place first.
void look_apply_to_actor(Actor* actor, const Look& look, const float* override_rgb) {
    looks_init();
    if (!actor || !actor->model) return;
    int n = actor_prims(actor);
    delete[] actor->hide;
    actor->hide = new int[n + 1];
    // Everything is hidden first, and the calls below uncover only the chosen pieces.
    for (int i = 0; i < n; ++i) actor->hide[i] = 1;
    delete[] actor->ptint;
    actor->ptint = new ActorTint[n + 1]();
    int body = look.body == 1 ? 1 : 0;
    actor_show_piece(actor, look_part_name(body, LOOK_HAIR, look.hair), look, override_rgb);
    actor_show_piece(actor, look_part_name(body, LOOK_SHOES, look.shoes), look, override_rgb);
    // A valid suit replaces both top and bottom; any other value, normally -1, means separate
    // clothes.
    if (look.suit >= 0 && look.suit < WARDROBE_PIECES) {
        actor_show_piece(actor, look_part_name(body, LOOK_SUIT, look.suit), look, override_rgb);
    } else {
        actor_show_piece(actor, look_part_name(body, LOOK_TOP, look.top), look, override_rgb);
        actor_show_piece(actor, look_part_name(body, LOOK_BOTTOM, look.bottom), look, override_rgb);
    }
}

// Mixes a seed with a field number into a repeatable value in 0..100002. Seed 1 with k 1 gives
// 2654435 + 41480 = 2695915, whose remainder is 95837.
int look_hash(int seed, int k) {
    // 32-bit arithmetic that wraps; the remainder keeps the dividend's sign, then its magnitude.
    uint32_t a = (uint32_t)seed * 2654435u;
    uint32_t b = (uint32_t)k * (uint32_t)(977 * k + 40503);
    int32_t v = (int32_t)(a + b);
    int32_t r = v % 100003;
    return r < 0 ? -r : r;
}

// Each draw has its own field number, so one seed always gives the same look, and adding a draw
// under a new number leaves the others as they were.
Look look_random(int seed) {
    looks_init();
    auto h = [seed](int k) { return look_hash(seed, k); };
    Look l;
    l.body = h(1) & 1;
    l.hair = h(2) % wardrobe_count(l.body, LOOK_HAIR);
    l.top = h(3) % 10;
    l.bottom = h(4) % 10;
    // For body 0, leggings, skirt and capri trousers (4, 5, 6) move on three places to 7, 8 and 9,
    // so one pass is enough.
    if (l.body == 0)
        while (l.bottom == 4 || l.bottom == 5 || l.bottom == 6) l.bottom = (l.bottom + 3) % 10;
    l.suit = -1;
    // Remainders 0 to 17 pass, about 18 in 100.
    if (h(5) % 100 <= 17) {
        // Values 0..3 pick a suit that either body can draw. For 4..6, body 0 gets the romper (6),
        // and body 1 gets one of the three dresses (0..2).
        int i = h(6) % 7;
        static const int any[4] = {4, 5, 8, 9};
        if (i < 4) l.suit = any[i];
        else if (l.body == 0) l.suit = 6;
        else l.suit = i - 4;
    }
    // The remainder is 0..8, so the last pair in the list, the oxfords, is never drawn.
    l.shoes = h(7) % 9;
    l.skin = h(8) & 3;
    l.hairc = h(9) % 5;
    // Grey hair is kept about one time in three; otherwise the colour is drawn again from the
    // other four.
    if (l.hairc == 4 && h(10) % 3 != 0) l.hairc = h(11) & 3;
    l.topc = h(12) & 7;
    l.pantsc = h(13) & 7;
    l.shoec = h(14) % 5;
    return l;
}

// Returns the actor to use from now on. If the body changed, the one passed in has been removed,
// so the caller must replace its pointer. Without a body model the argument comes back untouched,
// even when null.
Actor* look_actor(Actor* actor, const Look& look) {
    Model* m = look_model(look.body);
    if (!m) return actor;
    if (actor && (!actor->model || !model_same(actor->model, m))) {
        actor_remove(actor);
        actor = nullptr;
    }
    if (!actor) {
        actor = actor_new(m);
        // The hiker poses the model's own skin directly, so another actor on that model needs a
        // copy to hold its own pose.
        actor->skin = skin_clone(m->skin);
    }
    look_apply_to_actor(actor, look, nullptr);
    return actor;
}

Look look_current_record() { return current_look.look; }

void look_apply() {
    looks_init();
    // Comes before the actor check so that the tent takes its colour even when there is no hiker.
    camp_tent_tint(camp_pitches.own);
    if (!hiker_state.actor) return;
    Model* m = look_model(current_look.look.body);
    if (!m) {
        look_apply_legacy();
        return;
    }
    // Must come before the look is applied: a model change deletes the hide and tint lists, and
    // the new ones are sized from the new model.
    hiker_set_model(m);
    look_apply_to_actor(hiker_state.actor, current_look.look, current_look.down ? down_jacket_colour : nullptr);
}

// The palettes hold colours as the creator's swatches show them; the model shader multiplies its
// tint into linear light, so each channel is decoded from sRGB first (else the hiker shows a far
// paler colour than the swatch picked: skin near white, the rust jacket a light orange).
static float look_tint_linear(float c) {
    // Dark values use the straight part of the curve and the rest the power: 0.62 becomes about
    // 0.342.
    if (c <= 0.04045f) return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The tints set in this code all pass through here, so the decoding happens exactly once. Callers
// hand in swatch colours, not linear ones.
void actor_tint_named(Actor* actor, const char* name, float r, float g, float b) {
    if (!actor) return;
    float k = look_tint_scale();
    actor_tint_mesh(actor, name, look_tint_linear(r / k), look_tint_linear(g / k), look_tint_linear(b / k));
}

void actor_tint_palette(Actor* actor, const char* name, const Palette* p, int i) {
    const float* c = palette_rgb(p, i);
    actor_tint_named(actor, name, c[0], c[1], c[2]);
}

// The channels are 16.16 values, where 65536 is full strength.
void actor_tint_fixed(Actor* actor, const char* name, int r, int g, int b) {
    actor_tint_named(actor, name, fx(r), fx(g), fx(b));
}

// Colours the plain hiker model, which has a single outfit, so only the colour indices, the cap
// and the down jacket have an effect.
void look_apply_legacy() {
    Actor* a = hiker_state.actor;
    if (!a || !a->model) return;
    const Look& l = current_look.look;
    actor_tint_palette(a, "hk_skin", &palette_skin, l.skin);
    actor_tint_palette(a, "hk_hair", &palette_hair, l.hairc);
    if (current_look.down)
        actor_tint_fixed(a, "hk_jacket", q(down_jacket_colour[0]), q(down_jacket_colour[1]), q(down_jacket_colour[2]));
    else
        actor_tint_palette(a, "hk_jacket", &palette_top, l.topc);
    actor_tint_palette(a, "hk_pants", &palette_pants, l.pantsc);
    actor_tint_palette(a, "hk_cap", &palette_cap, current_look.cap);
    // The cap loop below writes to the hide list, which may not exist yet.
    actor_hide_ensure(a);
    int n = actor_prims(a);
    for (int i = 0; i < n; ++i)
        if (prim_named(a->model->prims[i], "hk_cap")) a->hide[i] = current_look.cap == 0;
}

// Returns 1 or 0, not an index. A missing tint list counts as untinted and a missing hide list as
// shown, and the search goes on past a primitive that fails the test.
static int actor_prim_index_live(const Actor* a, const char* name, int need_tint, int need_shown) {
    int n = actor_prims(a);
    for (int i = 0; i < n; ++i) {
        if (!prim_named(a->model->prims[i], name)) continue;
        int tinted = a->ptint && a->ptint[i].on;
        int shown = !(a->hide && a->hide[i]);
        if ((!need_tint || tinted) && (!need_shown || shown)) return 1;
    }
    return 0;
}

int actor_prim_live(const Actor* actor, const char* name) { return actor_prim_index_live(actor, name, 1, 1); }
int actor_prim_tinted(const Actor* actor, const char* name) { return actor_prim_index_live(actor, name, 1, 0); }

// A missing key and a value that is not a string give the same result, so callers cannot tell them
// apart.
std::string look_json_text(const Val& object, const char* key) {
    if (!json_object_has(object, key)) return "";
    const Val& v = json_object_get(object, key);
    return v.tag == JSON_STR ? v.txt : "";
}

int list_index_of(const char* const* list, int n, const std::string& text, int def) {
    for (int i = 0; i < n; ++i)
        if (text == list[i]) return i;
    return def;
}

// The type must be one of the five LOOK_ slots, since the list is indexed without a null check.
static const char* piece_or_first(int body, int type, int i) {
    return wardrobe_list(body, type)[index_or_zero(i, wardrobe_count(body, type))];
}

// Pieces are saved by name and colours by index, so palettes must keep their order while piece
// lists may be rearranged. The plain keys "hair", "jacket" and "pants" hold colours; the "look_"
// keys hold the pieces.
void look_to_json(Val* object) {
    looks_init();
    const CurrentLook& c = current_look;
    const Look& l = c.look;
    int body = l.body == 0 || l.body == 1 ? l.body : 0;
    Val& o = *object;
    json_object_set(o, "name", json_str(c.name));
    json_object_set(o, "skin", json_int(l.skin));
    json_object_set(o, "hair", json_int(l.hairc));
    json_object_set(o, "jacket", json_int(l.topc));
    json_object_set(o, "pants", json_int(l.pantsc));
    json_object_set(o, "cap", json_int(c.cap));
    json_object_set(o, "down", json_int(c.down ? 1 : 0));
    json_object_set(o, "look_body", json_int(body));
    json_object_set(o, "look_hair", json_str(piece_or_first(body, LOOK_HAIR, l.hair)));
    json_object_set(o, "look_top", json_str(piece_or_first(body, LOOK_TOP, l.top)));
    json_object_set(o, "look_bottom", json_str(piece_or_first(body, LOOK_BOTTOM, l.bottom)));
    json_object_set(o, "look_suit", json_str(l.suit >= 0 && l.suit < WARDROBE_PIECES ? suit_list[l.suit] : ""));
    json_object_set(o, "look_shoes", json_str(piece_or_first(body, LOOK_SHOES, l.shoes)));
    json_object_set(o, "look_shoe_colour", json_int(l.shoec));
    json_object_set(o, "tent_colour", json_int(c.tent));
}

// A value out of range becomes 0 and is not clamped: 9 with a limit of 4 gives 0.
static int int_in(const Val& o, const char* key, int hi) {
    int v = json_get_int(o, key, 0);
    return v >= 0 && v <= hi ? v : 0;
}

// Overwrites the whole current look and applies it at once. A missing key resets its field to the
// default, except the name, which is kept.
void look_from_json(const Val& o) {
    looks_init();
    CurrentLook& c = current_look;
    Look& l = c.look;
    if (json_object_has(o, "name")) c.name = look_json_text(o, "name");
    // Each limit is the last row of its palette, so adding a colour means raising the limit here
    // as well.
    l.skin = int_in(o, "skin", 3);
    l.hairc = int_in(o, "hair", 4);
    l.topc = int_in(o, "jacket", 7);
    l.pantsc = int_in(o, "pants", 7);
    c.cap = int_in(o, "cap", 4);
    c.down = json_get_int(o, "down", 0) != 0;
    l.body = int_in(o, "look_body", 1);
    // The body has to be read first because it decides which hair list the name is looked up in.
    l.hair = list_index_of(wardrobe_hair_list(l.body), WARDROBE_PIECES, look_json_text(o, "look_hair"), 0);
    l.top = list_index_of(top_list, WARDROBE_PIECES, look_json_text(o, "look_top"), 0);
    l.bottom = list_index_of(bottom_list, WARDROBE_PIECES, look_json_text(o, "look_bottom"), 0);
    l.shoes = list_index_of(shoe_list, WARDROBE_PIECES, look_json_text(o, "look_shoes"), 0);
    // The default is -1 where the other slots use 0, so text that names no suit means none is
    // worn.
    l.suit = list_index_of(suit_list, WARDROBE_PIECES, look_json_text(o, "look_suit"), -1);
    l.shoec = int_in(o, "look_shoe_colour", 4);
    c.tent = int_in(o, "tent_colour", 7);
    look_apply();
}

// Tells whether the hiker's actor really shows the current look, by testing its tint and hide
// lists against the expected primitive names. Shoes are not part of the test.
int look_shown_check() {
    const Actor* a = hiker_state.actor;
    if (!a) return 0;
    const Look& l = current_look.look;
    int body = l.body == 1 ? 1 : 0;
    Model* m = look_model(body);
    if (!m) {
        // On the plain model only the tints are tested, since its outfit cannot change.
        return actor_prim_tinted(a, "hk_skin") && actor_prim_tinted(a, "hk_hair") && actor_prim_tinted(a, "hk_jacket") &&
               actor_prim_tinted(a, "hk_pants");
    }
    if (!model_same(a->model, m)) return 0;
    // The full name repeats the slot as its colour suffix, as in "m.hair.short.hair".
    if (!actor_prim_live(a, (look_part_name(body, LOOK_HAIR, l.hair) + ".hair").c_str())) return 0;
    // A suit stands in for top and bottom, so its ".top" primitive decides the result alone.
    if (l.suit >= 0 && l.suit < WARDROBE_PIECES)
        return actor_prim_live(a, (look_part_name(body, LOOK_SUIT, l.suit) + ".top").c_str());
    if (!actor_prim_live(a, (look_part_name(body, LOOK_TOP, l.top) + ".top").c_str())) return 0;
    return actor_prim_live(a, (look_part_name(body, LOOK_BOTTOM, l.bottom) + ".pants").c_str());
}
