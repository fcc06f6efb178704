// Sleep and the night: solo the hiker sleeps through to 06:30; in a party sleeping is a vote.
#pragma once

// Results of the last night, read by the morning text.
extern int warm_night, hungry_night;

// False (with a toast) before 18:30 and after 05:00; true when the hiker slept or turned in.
bool sleep_now();
// One night's effects on the needs, the pack and the records; the result is hungry.
bool night_pass();
// The morning line.
void night_outcome();
// The clock half of a solo night: the fire out, 06:30, the sky.
void night_skip();
