// Entries and shared values of the scene modules that the start-up steps and the frame call.
#pragma once
#include <cstdint>

#include "render3d/scene/ground.h"
#include "render3d/scene/reflection.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/water.h"

struct Target;

// Sky, light, sun and moon.
#include "render3d/scene/sun.h"

// Grass.
#include "render3d/models/grass.h"

// Vegetation and ground cover.
#include "render3d/models/foliage.h"
#include "render3d/models/lod.h"
#include "render3d/models/scatter.h"
#include "render3d/models/streams.h"

// Effects between the scene and the tonemap.
#include "render3d/scene/effects.h"

// Profiler.
#include "render3d/gpu/prof.h"
