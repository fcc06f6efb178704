#include "game/trip/trip_state.h"

float trip_dist = 0.0f;
int trip_wood = 0;
int trip_signs = 0;
int trip_nights = 0;
int trip_collapses = 0;
int trip_finished = 0;
int trip_fish_n = 0;
int trip_fish_big = 0;
int trip_fish_legend = 0;
int trip_tracks = 0;
int trip_qdone = 0;
int trip_fed = 0;
int trip_fire_late = 0;
int stat_photos = 0;
