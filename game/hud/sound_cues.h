// The sound cue set.
#pragma once

void sound_cues_load();
