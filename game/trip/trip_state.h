// Trip values read outside the trip code: the trip statistics of the trip file's stats group.
#pragma once
#include "game/trip/world_step.h"

extern float trip_dist;     // metres walked ("dist")
extern int trip_wood;       // the firewood counter: the pack's firewood ("wood")
extern int trip_signs;      // bit mask of the trail signs photographed ("signs")
extern int trip_nights;     // nights slept ("nights")
extern int trip_collapses;  // ("collapses")
extern int trip_finished;   // the arc has been finished ("finished")
extern int trip_fish_n;       // fish landed ("fish_n")
extern int trip_fish_big;     // centimetres of the biggest fish ("fish_big")
extern int trip_fish_legend;  // the legendary trout was landed ("fish_legend")
extern int trip_tracks;       // tracks read ("tracks")
extern int trip_qdone;        // quests handed in ("qdone")
extern int trip_fed;          // an animal has been fed ("fed")
extern int trip_fire_late;    // kept as read; nothing else uses it ("fire_late")
extern int stat_photos;       // photos taken ("stat_photos")

// Every trip variable to its new-trip value; the camp and world Things are the camp's to reset.
void trip_state_reset();
