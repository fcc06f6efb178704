// What the town's vendors ask and pay: the ask from the base price, reputation and the survey's
// multipliers; the offer from reputation, the price class and the open vendor's week, capped below
// the ask for a kind that vendor stocks.
#pragma once

// 0 raw gatherables, 1 finds, dishes and foods, 2 store goods and other kit.
int item_price_class(int kind);
// 0.5, 1.15, else 0.55.
float price_class_factor(int cls);
// What a vendor asks for one (at least 1).
int item_shop_price(int kind);
// What the open vendor (vendor_current) pays for one (at least 1).
int item_offer_price(int kind);
