// The hiker's procedural pose.
#pragma once

// Poses the hiker's skeleton from its state; nothing without a skin.
void hiker_pose();
