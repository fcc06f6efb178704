// The monotonic microsecond clock and the precise sleep of the frame-rate cap.
#pragma once
#include <cstdint>

// Microseconds since an arbitrary fixed origin; never decreases. Any thread.
uint64_t clock_us();
// CPU time of the whole process, every thread's, in microseconds.
uint64_t clock_cpu_us();
// Blocks for about us microseconds (0 or less returns at once). Callers that need the deadline
// to the microsecond sleep short of it and finish by spinning on clock_us.
void sleep_precise(int64_t us);
// The fall-back when the precise timer cannot be used: whole milliseconds, truncated, so waits
// below 1 ms return at once.
void sleep_whole_ms(int64_t us);
