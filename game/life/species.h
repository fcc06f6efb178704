// The ten species of the valley's wildlife, and the wildlife masks the trip keeps.
#pragma once
#include <string>

constexpr int SPECIES_COUNT = 10;

// One column per field, indexed by species 0..9.
struct SpeciesTable {
    const char* long_name[SPECIES_COUNT];   // display name; folded into the trip fingerprint
    const char* model_node[SPECIES_COUNT];  // node of the species' model
    int bird[SPECIES_COUNT];
    float walk_speed[SPECIES_COUNT];  // m/s; a bird's flying speed
    float run_speed[SPECIES_COUNT];
    float notice_dist[SPECIES_COUNT];  // metres
    float roam[SPECIES_COUNT];         // metres
    int habitat[SPECIES_COUNT];        // 0 meadow, 1 forest, 2 shore, 3 rock
    int track_kind[SPECIES_COUNT];     // 0 none, 1 hoof, 2 paw, 3 bear
    int size_class[SPECIES_COUNT];     // 0 small, 1 medium, 2 large
    int census[SPECIES_COUNT];         // > 0 a wild species of the life list
    float base_scale[SPECIES_COUNT];
    int meat_eater[SPECIES_COUNT];
};
extern const SpeciesTable species_table;

// The long name of a species; "" outside 0..9.
const char* species_name(int sp);
// The brightness factor of a species' colour; 1 for the birds and outside the table.
float species_tint(int sp);
// The radio's line on the wildlife about; "" when there is nothing to tell.
std::string radio_wildlife_line();

// Bit masks by species or legend (trip keys "shot", "legend_shot", "seen", "fed_mask",
// "legends_party").
struct WildlifeMasks {
    int shot;           // species photographed
    int legend_shot;    // legends filmed by the hiker
    int seen;           // species seen
    int fed_mask;       // species fed
    int legends_party;  // legends filmed by the party
};
extern WildlifeMasks wildlife_masks;
