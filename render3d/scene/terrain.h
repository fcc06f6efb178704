// The terrain height field and its height queries.
#pragma once
#include "render3d/scene/terrain_height.h"
