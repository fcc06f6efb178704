// How far a far impostor card reaches below its base: down to the lowest ground the terrain's
// coarse patches draw under its trunk at its distance, found as the cards' lists are cut.
#pragma once

// Metres (0 .. 40) the card of an instance at (x, y, z) reaches below y, seen from the eye at
// (ex, ey, ez); 0 without a height field or terrain levels.
float impostor_ground_below(float x, float y, float z, float ex, float ey, float ez);
// The same for n instances in the scatter layout, written into each one's last float.
void impostor_ground_fill(float* inst, int n, float ex, float ey, float ez);
// Frees the tables of cell minima (rebuilt on use, and for a new height field).
void impostor_ground_release();
