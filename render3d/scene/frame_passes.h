// Entries and shared values of the scene modules that the start-up steps and the frame call.
// They are declared weak: while a module is not in the build its entry is null and the step or
// pass that would call it does nothing. A module that lands replaces its lines here by its own
// header, so that the link pulls it in.
#pragma once
#include <cstdint>

#include "render3d/scene/ground.h"
#include "render3d/scene/reflection.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/water.h"

struct Target;

#define R3D_WEAK __attribute__((weak))

// Sky, light, sun and moon.
#include "render3d/scene/sun.h"

// Grass.
#include "render3d/models/grass.h"

// Vegetation, ground cover and grass.
void foliage_programs_init() R3D_WEAK;
void scatter_view_update() R3D_WEAK;
void streams_update() R3D_WEAK;
void foliage_prepass() R3D_WEAK;
void scatter_draw() R3D_WEAK;
extern int scatter_no_trees R3D_WEAK;
extern int scatter_no_blades R3D_WEAK;
extern int scatter_no_cards R3D_WEAK;
extern int lod_debug R3D_WEAK;

// Effects between the scene and the tonemap.
void volumetric_pass() R3D_WEAK;
void dof_pass() R3D_WEAK;
void ssao_pass() R3D_WEAK;
void bloom_pass() R3D_WEAK;

// Profiler.
void prof_init() R3D_WEAK;
void prof_frame_begin() R3D_WEAK;
void prof_frame_record() R3D_WEAK;
void prof_phase(const char* name) R3D_WEAK;
void prof_pass_begin(const char* name) R3D_WEAK;
void prof_pass_end() R3D_WEAK;
void prof_collect() R3D_WEAK;
void prof_bake_add(int64_t us) R3D_WEAK;

// Calls an entry when it is in the build.
#define R3D_CALL(fn, ...) \
    do {                  \
        if (fn) fn(__VA_ARGS__); \
    } while (0)
// Writes a shared flag when its module is in the build.
#define R3D_SET(var, value) \
    do {                    \
        if (&var) var = (value); \
    } while (0)
