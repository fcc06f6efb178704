// Legends on film and the legendary trout told to the party (kind 30).
#pragma once

// Handler of kind 30 from a peer slot, on the host and on guests.
void legend_on_caught(int slot);
// The hiker's mask and trout flag as last sent; kept for the program's life.
struct LegendSent {
    int mask;
    int trout;
};
extern LegendSent legend_sent;
