// The trip file writer.
#pragma once

// Saves the trip now; restarts the autosave count.
void trip_save();
