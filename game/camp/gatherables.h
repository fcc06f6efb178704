// Gatherables: firewood branches, berry bushes and wild plants, their regrowth and their saves.
#pragma once

struct Thing;

// Builds the plant table once.
void plants_table_init();
// Whether a plant of a type may grow at (x, z).
bool plant_spot_ok(int type, float x, float z);
// A plant of a type at (x, z); null when it cannot be made.
Thing* plant_new(int type, float x, float z);
// Branches, bushes and plants over the valley round (a, b).
void gatherables_place(float a, float b);
// The gathering uses of branches, bushes and plants.
void firewood_gather(Thing* t);
void berries_pick(Thing* t);
void plant_gather(Thing* t);
// The item a plant type yields, its hold seconds and its hold label.
int plant_item(int type);
float plant_hold_seconds(int type);
const char* plant_hold_label(int type);
