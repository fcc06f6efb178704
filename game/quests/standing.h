// The two standing meters, reputation and party reputation (each 0..100), and the rewards that pay
// money and points on them. Every meter change in the game goes through these operations.
#pragma once
#include <string>

// The standing meters, 0..100.
extern int rep, party_rep;

// Reputation += points, then party reputation += points only when points > 0; each clamped.
void standing_add(int points);
// Reputation alone, clamped.
void rep_add(int points);
// Party reputation alone, clamped.
void party_rep_add(int points);
// Party reputation for which 1, reputation otherwise.
int standing_get(int which);
// Money += money; kind 1 pays points to party reputation and points / 2 (toward zero) to reputation,
// any other kind points to reputation and, when positive, to party reputation.
void reward_pay(int kind, int money, int points);
// "+P party rep" for kind 1, "+P rep" otherwise.
std::string reward_text(int kind, int points);
