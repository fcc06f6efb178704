// The toast line: the player's one-line messages.
#pragma once

// Queues a line of player-facing English text for 5 s.
void toast(const char* text);
