// Trip values read outside the trip code: the trip statistics of the trip file's stats group.
#pragma once
#include "game/trip/world_step.h"

extern float trip_dist;     // metres walked ("dist")
extern int trip_wood;       // the firewood counter: the pack's firewood ("wood")
extern int trip_signs;      // bit mask of the trail signs photographed ("signs")
extern int trip_nights;     // nights slept ("nights")
extern int trip_collapses;  // ("collapses")
extern int trip_finished;   // the arc has been finished ("finished")
extern int trip_photos;   // photographs taken ("stat_photos")
extern int trip_fish;     // fish landed ("fish_n")
extern int trip_quests;   // quests handed in ("qdone")
extern int trip_legends;  // legends photographed, one bit each ("legend_shot")
