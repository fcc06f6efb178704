#include "game/trip/trip_state.h"

float trip_dist = 0.0f;
int trip_wood = 0;
int trip_signs = 0;
int trip_nights = 0;
int trip_collapses = 0;
int trip_finished = 0;
int trip_photos = 0;
int trip_fish = 0;
int trip_quests = 0;
int trip_legends = 0;
