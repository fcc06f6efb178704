// Suites on the generated "tavrin" with its camp and the item, effect and recipe tables: the map is
// built once per suite, and the flat test world and the camp's tables are put back for the suites
// after it.
#pragma once
#include <gtest/gtest.h>

#include "game/camp/campfire.h"
#include "game/camp/camp_layout.h"
#include "game/camp/stations.h"
#include "game/camp/world_things.h"
#include "game/items/effects.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/life/valley.h"
#include "game/life/vehicles.h"
#include "game/trip/maps.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/terrain_height.h"

namespace tavrintest {

inline MapDef* saved_map = nullptr;
inline float* saved_field = nullptr;

// True when "tavrin" was built.
// What a suite that switches to the valley itself puts back with camp_leave.
inline void valley_save() {
    saved_map = map_current;
    saved_field = height_field;
}

inline bool camp_enter() {
    maps_register();
    model_kit_dir = "assets/kit";
    valley_save();
    map_current = nullptr;
    camp_ring = {};
    testing::internal::CaptureStdout();
    const int ok = map_switch("tavrin");
    testing::internal::GetCapturedStdout();
    items_init();
    effects_init();
    recipes_init();
    return ok == 1;
}

inline void camp_leave() {
    map_current = saved_map;
    height_field = saved_field;
    thing_list.clear();
    animal_list.clear();
    range_list.clear();
    vehicles_init();  // the valley's dock boat and horse rail
    camp_ring = {};
    campfire_reset();
    stations_init();
    stations_clear();
}

}  // namespace tavrintest
