/*
 * Turns a kind's base price into what a vendor asks and what it pays. Both start from base_price
 * and a reputation factor and end in whole dollars; the offer also weighs the price class and
 * calls item_shop_price to stay under the ask. The class of a crafted kind comes from the recipe
 * list, so recipes_init has to run first.
 */
#include "game/items/prices.h"

#include "game/items/eating.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/life/town.h"
#include "game/quests/standing.h"
#include "game/story/story.h"
#include "game/story/surveys.h"

static const float ASK_BASE = 75366.0f / 65536.0f;    // 1.15
static const float REP_STEP = 15073.0f / 65536.0f;    // 0.23
static const float OFFER_BASE = 40632.0f / 65536.0f;  // 0.62

int item_price_class(int kind) {
    switch (kind) {
    case 0: case 1: case 2: case 6: case 22:
    case 30: case 31: case 32: case 33: case 34: case 35: case 36: case 37:
    case 38: case 39: case 40: case 41: case 63:
        return 0;
    case 26: case 27: case 28: case 29: case 12: case 16: case 20: case 64:
        return 2;
    case 60: case 61: case 62:
        return 1;
    default:
        break;
    }
    if (recipe_for_output(kind) != -1) return 1;
    return food_value(kind) != 0 ? 1 : 2;
}

float price_class_factor(int cls) {
    switch (cls) {
    case 0: return 32768.0f / 65536.0f;
    case 1: return 75366.0f / 65536.0f;
    default: return 36045.0f / 65536.0f;
    }
}

static float base_price(int kind) {
    if (kind < 0 || kind >= ITEM_KINDS || kind >= item_table.count) return 0.0f;
    return (float)item_table.price[kind];
}

// Whole dollars from a float price, 0.5 added first; 1 below 2.
static int price_round(float p) {
    const int v = (int)(p + 0.5f);
    return v < 2 ? 1 : v;
}

int item_shop_price(int kind) {
    // Better reputation lowers the ask: about 1.15 of the base price at rep 0, 0.92 at rep 100.
    const float r = ASK_BASE - REP_STEP * ((float)rep / 100.0f);
    const float p = base_price(kind) * r;
    return price_round(p * survey_price_factor());
}

int item_offer_price(int kind) {
    const float r = OFFER_BASE + REP_STEP * ((float)rep / 100.0f);
    const float p = base_price(kind) * r;
    const float c = price_class_factor(item_price_class(kind));
    const float w = wanted_price_factor(kind);
    const int v = price_round(p * (c * w));
    if (vendor_current >= 0 && vendor_current < VENDORS && vendor_sells(vendor_current, kind)) {
        // At rep 100, with the survey and wanted factors at 1, a class 1 kind of base price 100
        // would bring 98 against an ask of 92, so 91 is paid. An ask of 1 is matched, which keeps
        // the offer from falling to 0.
        const int q = item_shop_price(kind);
        if (v < q) return v;
        return q == 1 ? 1 : q - 1;
    }
    return v;
}
