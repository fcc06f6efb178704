// The sound cue set.
#pragma once

void sound_cues_load();
// The master volume (0..1) of every sound voice.
void sound_volume_set(float volume);
