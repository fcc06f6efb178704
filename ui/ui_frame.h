// The interface frame: its clock.
#pragma once

// Seconds of interface time.
extern float ui_clock;
