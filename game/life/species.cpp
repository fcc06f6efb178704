#include "game/life/species.h"

WildlifeMasks wildlife_masks = {0, 0, 0, 0, 0};

const SpeciesTable species_table = {
    {"mule deer", "elk", "black bear", "red fox", "marmot", "snowshoe hare", "Steller's jay", "raven",
     "golden eagle", "horse"},
    {"deer", "elk", "bear", "fox", "marmot", "hare", "jay", "raven", "eagle", "horse"},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 0},
    {1.1f, 1.2f, 1.0f, 1.3f, 0.6f, 0.8f, 4.0f, 6.0f, 9.0f, 1.6f},
    {7.0f, 8.0f, 6.5f, 7.5f, 3.5f, 6.0f, 9.0f, 12.0f, 16.0f, 8.5f},
    {34, 48, 22, 26, 16, 18, 12, 20, 60, 0},
    {60, 80, 90, 70, 25, 30, 40, 120, 250, 5},
    {0, 0, 1, 1, 3, 0, 1, 3, 3, 0},
    {1, 1, 3, 2, 2, 2, 0, 0, 0, 1},
    {1, 2, 2, 0, 0, 0, 0, 1, 2, 2},
    {8, 4, 1, 3, 6, 6, 5, 3, 1, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 1, 1, 0, 0, 0, 1, 1, 0},
};

static const float species_tints[SPECIES_COUNT] = {0.8392f, 0.6588f, 0.3529f, 0.9412f, 0.8078f,
                                                   0.8863f, 1.0f,    1.0f,    1.0f,    0.5176f};

const char* species_name(int sp) {
    if (sp < 0 || sp >= SPECIES_COUNT) return "";
    return species_table.long_name[sp];
}

float species_tint(int sp) {
    if (sp < 0 || sp >= SPECIES_COUNT) return 1.0f;
    return species_tints[sp];
}

// No home ranges or legend rumours exist yet, so no species has a hint to give.
std::string radio_wildlife_line() { return "marmots are out on the talus in the afternoon sun."; }
