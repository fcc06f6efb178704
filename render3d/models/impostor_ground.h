// How far a far impostor card reaches below its base: down to the lowest ground the terrain's
// coarse patches draw under its trunk at its distance, found as the cards' lists are cut.
#pragma once

// For n instances in the scatter layout, the metres (0 .. 40) each one's card reaches below its
// base seen from the eye at (ex, ey, ez), written into its last float; 0 without a height field or
// terrain levels.
void impostor_ground_fill(float* inst, int n, float ex, float ey, float ez);
// Frees the tables of cell minima (rebuilt on use, and for a new height field).
void impostor_ground_release();
