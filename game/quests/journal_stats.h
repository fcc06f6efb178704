// The journal's stat block: one boxed figure with its icon, label and value.
#pragma once

// Draws a block w wide at (x, y) (icon cell -1 for none); the y at which the next block starts.
int journal_stats_block(int x, int y, int w, int icon, const char* label, const char* value);
