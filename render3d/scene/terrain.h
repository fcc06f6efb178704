// The terrain height field and its height queries.
#pragma once

// Height in metres at world x, z; 0 while no height field is built.
float terrain_height_bilinear(float x, float z);
