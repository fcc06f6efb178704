// Sun and moon over the day.
#pragma once

struct SunState {
    float dir[3];  // unit vector towards the sun
    float rot0, hour0, path;
    int on;
};
extern SunState sun_state;

// Fixes the daily arc from the start-up values (radians, hours, radians).
void sun_path_setup(float rot0, float hour0, float path_angle);
