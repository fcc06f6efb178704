// The 2D overlay every screen draws with.
#pragma once

// Set once overlay_init succeeded.
extern int overlay_ready;
// Builds the overlay and loads the font atlas from font_dir; 1, or 0 when it cannot be built.
int overlay_init(const char* font_dir);
