#include "ui/loading.h"

// Counts the steps; nothing is drawn until the overlay exists.
LoadingState loading_state = {0, 0, 0};
std::vector<std::string> loading_titles;

int loading_begin(int total) {
    loading_state = {total, 0, 1};
    loading_titles.clear();
    return 0;
}

void loading_step(const char* title) {
    loading_state.done++;
    loading_titles.push_back(title ? title : "");
}

void loading_end() { loading_state.active = 0; }
