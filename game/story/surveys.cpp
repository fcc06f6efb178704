#include "game/story/surveys.h"

// No survey runs yet.
int survey_debris_laid = -1;
