#include "game/hiker/pose.h"

// No skinned hiker model yet, so there is no skeleton to pose.
void hiker_pose() {}
