// The automatic player (R3D_AUTOPLAY): plays the main story through the game's own input. It reads
// what it needs from the game's state and the screens' drawn texts, and puts only key, mouse and
// focus events on the system's event queue; the game's own frame does the rest. Lines "autoplay: ".
#pragma once

// R3D_AUTOPLAY's value, when it has one, names a file where the totals of earlier runs of the same
// trip are kept (a run ends at every save-and-quit). R3D_AUTOPLAY_UNTIL (a chapter number, 9 by
// default) ends the play once that many chapters are done. R3D_AUTOPLAY_NIGHTS prints a line each
// evening and night half hour and at every walk-out: the needs, the weather, the fire, where the
// hiker stands and what the player is after.
void autoplay_install();
