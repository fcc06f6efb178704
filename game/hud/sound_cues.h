// The sound cue set.
#pragma once

void sound_cues_load();
// The next footstep clip of the ground under the hiker.
void sound_footstep();
// The splash clip at a world position.
void sound_splash_at(float x, float z);
