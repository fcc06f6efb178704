// Frame pacing: dynamic resolution and the frame-rate cap.
#pragma once

void dynres_tick();
// Waits until the next frame is due; the result is a time callers ignore.
float frame_cap_wait();
