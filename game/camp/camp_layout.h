// The camp around the fire ring.
#pragma once

// Chooses the camp layout near the start point.
void camp_layout_choose(float x, float z, int yaw_degrees);
