// The ten species of the valley's wildlife, the animal record and the animal list, spawning, the
// habitat test and the ring-spot search every placer of animals shares, and the wildlife masks.
#pragma once
#include <string>
#include <vector>

struct Actor;
struct Model;
struct Skin;
struct Thing;

constexpr int SPECIES_COUNT = 10;
constexpr int ANIMAL_VARIANTS = 12;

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
extern SpeciesTable species_table;

// One wild animal; allocated by animal_new and never freed.
struct Animal {
    int sp;
    float thirst, hunger;  // 0..100
    int rg;                // home range index, -1 none
    float scat_t;          // game minutes until it may drop droppings
    Thing* spot;           // the range spot or bush it is going to or using
    Actor* actor;
    Skin* sk;  // its own skin copy, null for an unskinned model
    float x, y, z, yaw;
    float speed;
    int state;    // 0..14
    float timer;  // seconds left in the state; may run below 0
    float home_x, home_z;
    float tx, tz;
    int variant;  // 0..11
    int legend;
    float scale;
    float calm;   // game minutes of noticing nothing
    float phase;  // gait angle 0..2 pi
    int pose_due;  // near a hiker since the last drawn frame: posed when a frame is drawn
    int alive;
    float fly_h, bank;
    float track_d;  // metres since the last track
    int fed;
    float alert;  // 0..100
    float sus_x, sus_z;
    float spook;  // game minutes of heightened wariness
    float resume;
    float seen;  // decaying peak of alert
    int nid;     // party id
    Thing* target;  // the bait, lure or snare it is going to or at
    // The party copy.
    int sent, net_on;
    float net_t;
    float nx, ny, nz, nyaw;
    int nvis, moved;
    float lx, lz, lyaw;
    int lstate;
};

// Every animal in spawning order; never shortened.
extern std::vector<Animal*> animal_list;
// The spot the last successful range_ring_spot found.
extern float spot_x, spot_z;

void species_init();
void species_def(int sp, const char* long_name, const char* model_node, int bird, float walk_speed, float run_speed,
                 float notice_dist, float roam, int habitat, int track_kind, int size_class, int census,
                 float base_scale, int meat_eater);
// The species' model, loaded on first use; null when it cannot be loaded or sp is outside 0..9.
Model* species_model(int sp);
// The long name of a species; "" outside 0..9.
const char* species_name(int sp);
// The brightness factor of a species' colour; 1 for the birds and outside the table.
float species_tint(int sp);
// One colour variant factor (channel 0 red, 1 green, 2 blue); a variant outside 0..11 reads as 0.
float species_variant_factor(int variant, int channel);
// One advance of the shared random state: (low 31 bits mod 10000) / 10000.
float rand_unit();

// A legend's own name or the species' long name.
const char* animal_name(const Animal* a);
// A new animal with a random heading, variant and size and the next party id; null without a model.
Animal* animal_spawn(int sp, float x, float z, int legend);
// The constructor, also used for a guest's copies of the host's animals: a species outside 0..9 makes
// nothing, a variant outside 0..11 reads as 0.
Animal* animal_new(int sp, float x, float z, int legend, float yaw, int variant, float scale, int nid);
// Whether the ground at (x, z) suits a habitat kind.
bool habitat_ok(int habitat, float x, float z);
// Up to 60 tries in the ring between the radii; the spot found is left in spot_x, spot_z.
bool range_ring_spot(int habitat, float x, float z, float inner, float outer);
// Living animals of a species that are not legends, and the sum over the species.
int species_animal_count(int sp);
int animals_total();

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
