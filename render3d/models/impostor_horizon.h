// The terrain's horizon seen from the eye, for leaving out far impostor cards the ground hides.
#pragma once

// The horizon for the eye at (ex, ey, ez): it serves while the eye stays within half a metre of
// where it was made, and its generation counts up each time it is made again; -1 when it cannot
// judge (no height field or terrain levels, or the eye under the ground).
int impostor_horizon_generation(float ex, float ey, float ez);
// Whether the drawn terrain wholly hides a far card from every eye the horizon of the last
// generation serves: the card stands at (x, z), its top at y_top, and reaches r metres to either
// side. Only ground that the terrain cannot draw lower than counts, so a card kept out this way
// shows no pixel; a list cut keeps the answer for as long as the generation holds.
bool impostor_horizon_hides_within_reach(float x, float y_top, float z, float r);
// The same for the water's mirrored view, whose camera stands at the eye's image under the water
// at level and which clips away all below clip: the card reaches from y_low to y_top.
bool impostor_horizon_hides_mirrored(float x, float y_top, float y_low, float z, float r, float ex, float ey,
                                     float ez, float level, float clip);
// Frees the horizon (made again on use, for a new eye or height field).
void impostor_horizon_release();
