// Advice cards: the cards the player has hidden for good.
#pragma once
#include "runtime/json.h"

constexpr int ADVICE_CARDS = 128;

// One flag per card number 0..127, non-zero = hidden.
extern int advice_hidden[ADVICE_CARDS];

void advice_hidden_clear();
// The numbers of the hidden cards, ascending.
Val advice_hidden_to_json();

// Picks the card to show; draws the advice rail.
void advice_select(float dt);
void advice_hud_cards(int margin);
