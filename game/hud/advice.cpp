#include "game/hud/advice.h"

int advice_hidden[ADVICE_CARDS] = {};

void advice_hidden_clear() {
    for (int& f : advice_hidden) f = 0;
}

Val advice_hidden_to_json() {
    Val arr = json_array();
    for (int i = 0; i < ADVICE_CARDS; ++i)
        if (advice_hidden[i]) json_array_push(arr, json_int(i));
    return arr;
}

// No cards are chosen or drawn yet.
void advice_select(float) {}
void advice_hud_cards(int) {}
