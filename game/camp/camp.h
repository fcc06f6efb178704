// The camp as the hiker sees it.
#pragma once

// Reading the ground and looking at what grows; at most one is on.
struct SensesState {
    int ground, grows;
    float fade;
};
extern SensesState senses_state;
