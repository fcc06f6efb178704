#include "game/quests/standing.h"

#include "game/items/items.h"

int rep = 0, party_rep = 0;

// Wide so that a point count from a file or a peer cannot overflow the sum.
static int standing_clamp(long long v) { return v <= 0 ? 0 : v >= 100 ? 100 : (int)v; }

void standing_add(int points) {
    rep = standing_clamp((long long)rep + points);
    if (points > 0) party_rep = standing_clamp((long long)party_rep + points);
}

void rep_add(int points) { rep = standing_clamp((long long)rep + points); }

void party_rep_add(int points) { party_rep = standing_clamp((long long)party_rep + points); }

int standing_get(int which) { return which == 1 ? party_rep : rep; }

void reward_pay(int kind, int m, int points) {
    // Wide too: a purse near the largest int stays there.
    const long long sum = (long long)money + m;
    money = sum > 2147483647LL ? 2147483647 : sum < -2147483647LL ? -2147483647 : (int)sum;
    if (kind == 1) {
        party_rep_add(points);
        rep_add(points / 2);
        return;
    }
    rep_add(points);
    if (points > 0) party_rep_add(points);
}

std::string reward_text(int kind, int points) {
    return "+" + std::to_string(points) + (kind == 1 ? " party rep" : " rep");
}
