#include "ui/loading.h"

// Counts the steps; nothing is drawn until the overlay exists.
LoadingState loading_state = {0, 0, 0};

int loading_begin(int total) {
    loading_state = {total, 0, 1};
    return 0;
}

void loading_step(const char*) { loading_state.done++; }

void loading_end() { loading_state.active = 0; }
