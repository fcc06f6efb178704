#include "game/trip/valley_events.h"

#include "game/story/story.h"

ValleyEvent valley_event = {-1, 0, 3, 0};

// No event rolls yet.
void valley_event_roll() {}

float rut_wariness_term() {
    float t = 1.0f;
    if (survey_state.mode == 1) {
        t *= survey_state.ev_wariness;
        if (survey_condition_active()) t *= survey_state.cond_wariness;
    }
    return t;
}

bool fires_allowed() { return valley_event.cur != 3 && !(survey_state.mode == 1 && survey_state.extra == 3); }
