// Trip values read outside the trip code.
#pragma once

// The trip's walked distance in metres (trip key "dist").
extern float trip_dist;
// The trip's day counter, 1 the first day.
extern int clock_day;
