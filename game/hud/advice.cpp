// Advice cards: the table, the conditions, the selection of the rail and the hidden-card flags.
#include "game/quests/quest_table.h"
#include "game/hud/advice.h"

#include <cmath>
#include <cstring>

#include "game/camp/camp.h"
#include "game/camp/campfire.h"
#include "game/camp/stash.h"
#include "game/camp/stations.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/album.h"
#include "game/items/effects.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/items/recipes.h"
#include "game/life/species.h"
#include "game/life/tracks.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/trip/needs.h"
#include "game/trip/trip_state.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_play.h"
#include "render3d/models/actor.h"
#include "ui/theme.h"
#include "party/handshake.h"
#include "party/players.h"

// Indexed by card number. The Conds are allocated one by one in advice_card_add, so a pointer to
// one stays valid when the vector grows.
std::vector<Cond*> advice_cards;
int advice_built = 0;
// Holds -1 until advice_cards_init has run. advice_condition compares each entry with its own
// index, so no card can apply before the table is built.
int advice_card_no[ADVICE_TABLE_N] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

// Card numbers, most severe first. Only the first advice_rail_count entries count: a new selection
// resets the count and leaves old numbers behind it.
int advice_rail[ADVICE_RAIL_MAX] = {-1, -1, -1};
int advice_rail_count = 0;
// An index into advice_rail, not a card number. It is 0 for an empty rail as well, so check
// advice_rail_count before using it.
int advice_rail_pos = 0;
// A card number, or -1 for none. advice_select keeps it while the card still applies and moves
// advice_rail_pos to it when it is on the rail.
int advice_focus = -1;
float advice_timer = 0.0f;
// The game clock (hours since day 0) at the last call of advice_select, -1 before the first.
static double advice_clock_seen = -1.0;

// Indexed by card number, nonzero meaning hidden. These numbers go into the save, so moving a row
// of kCards would hide a different card in an existing trip.
int advice_hidden[ADVICE_FLAGS] = {};

// ---- The table

namespace {

// A picture as the table names it: an icon key, or an item kind when key is null.
struct PicRef {
    const char* key;
    int item;
};
// Leaves the item at -1, which pic_code does not read as long as the key is set.
constexpr PicRef IC(const char* key) { return {key, -1}; }
constexpr PicRef IT(int kind) { return {nullptr, kind}; }

struct CardRow {
    // From 0 to 3. The selection takes 3 first, and rows of equal severity compete by their place
    // in the table.
    int sev;
    // Must not be null: unlike the pictures of the three steps, it goes to key_cell without a
    // test, and key_cell compares it with strcmp.
    const char* icon;
    // An item kind, or -1 when the card is about no item. It is copied as it stands, without the
    // offset that advice_item_icon adds.
    int item;
    const char* line;
    const char* title;
    const char* s1;
    // The picture for the step in s1; p2 and p3 belong to s2 and s3 in the same way.
    PicRef p1;
    const char* s2;
    PicRef p2;
    const char* s3;
    PicRef p3;
    const char* later;
};

// In card-number order: the numbers are stored in "tips_off".
const CardRow kCards[ADVICE_TABLE_N] = {
    {1, "bottle", 21, "Thirsty - drink", "Water",
     "Drink at any shore, for nothing", IC("waterfull"), "Fill a bottle there as well", IT(21),
     "Boil it in the pot to be safe", IT(58),
     "Buy or make a bottle, fill it at the shore and boil it: six bottles of boiled water travel with you."},
    {3, "bottle", 21, "You must drink now", "Water, now",
     "Drink at the nearest shore", IC("waterfull"), "Or drink from a bottle", IT(58),
     "Then rest a while", IC("tent"),
     "With no water left you soon go down; a bottle of boiled water buys the walk to a shore."},
    {1, "food", 1, "Hungry - eat something", "Food",
     "Eat at a huckleberry bush", IT(1), "Catch and cook a trout", IT(3), "Or buy food in town", IC("coin"),
     "A bush feeds you on the spot and leaves berries for the pack: carry a little food everywhere."},
    {3, "food", 1, "You must eat now", "Food, now",
     "Eat anything in the pack", IC("food"), "Find a huckleberry bush", IT(1), "Then cook a proper meal", IC("fire"),
     "With no food left you soon go down, and going down costs half the money you carry."},
    {1, "warm", -1, "Getting cold - get warm", "Warmth",
     "Stand by a lit fire", IC("fire"), "Wear the down jacket", IT(19), "Sleep the night in the tent", IC("tent"),
     "Wet clothes and night air drain warmth; a night by a lit camp fire wakes you warm."},
    {3, "warm", -1, "Freezing - get to a fire", "Warmth, now",
     "Get out of the water", IC("waterfull"), "Get to a lit fire", IC("fire"), "Or crawl into the tent",
     IC("tent"), "Cold comes fast in the lake and at night: make for the camp fire before the gauge is empty."},
    {0, "energy", -1, "Tired - sit down a while", "Rest",
     "Sit down a while", IC("chair"), "Take a log seat by the fire", IC("fire"), "Walk instead of running",
     IC("boots"), "Time runs three times as fast while you sit, and you rest all the while."},
    {2, "energy", -1, "Worn out - rest or sleep", "Rest",
     "Sit down now", IC("chair"), "Sleep in your tent", IC("tent"), "Or roll out the bedroll", IT(45),
     "Worn out you walk slowly; sitting down or a night's sleep puts it right."},
    {2, "heart", -1, "The water disagreed with you", "The runs",
     "Drink boiled water only", IT(58), "Rest until it passes", IC("tent"), "Keep eating and drinking", IC("food"),
     "Boil lake water in a pot before you drink it, and the gamble is gone."},
    {3, "heart", -1, "You are about to go down", "Last legs",
     "Eat and drink anything", IT(1), "Get to a fire", IC("fire"), "Or sleep, right now", IC("tent"),
     "Going down costs half the money you carry. The stash at camp keeps the rest safe."},
    {0, "pack", -1, "No room for more of something", "A full pack",
     "Check the pack", IC("pack"), "Use the stash at camp", IC("crate"),
     "Sell what you do not need", IC("coin"), "A bigger pack from the general store carries more of everything."},
    {0, "menu", -1, "Nothing in your hands", "The tool wheel",
     "Hold the Tool wheel key", IC("menu"), "Point at a tool and let go", IC("axe"), "Or press a number key",
     IC("info"), "A tool in the hand works at once: the rod at the shore, the axe at a tree, the camera for a frame."},
    {0, "rope", 4, "No rope - make some", "Rope",
     "Gather bark or plant fiber", IT(38), "Make rope in the pack", IC("pack"), "Four of them make two",
     IT(4), "Rope goes into snares, rods, the tarp, the axe and the bedroll: keep a few coils."},
    {0, "axe", 13, "No axe - make one", "An axe",
     "Find two flint", IT(39), "Bring a firewood and a rope", IT(0), "Make it at the work bench", IC("axe"),
     "With the axe in hand a dead tree gives more firewood."},
    {0, "rod", 11, "No rod - the lake is full of trout", "A rod",
     "Two firewood and two rope", IT(4), "Make it at the work bench", IT(11), "Cast from the shore",
     IC("waterfull"), "The rod costs nothing but wood and rope, and every trout you land is a meal."},
    {0, "pot", 42, "No pot - lake water is a gamble", "A pot",
     "Carry two clay to a lit fire", IT(41), "Make the pot there", IT(42), "Boil water in it", IT(58),
     "A pot makes lake water safe and cooks stews, porridge, broth and tea."},
    {0, "bedroll", 45, "No bedroll - sleep away from camp", "A bedroll",
     "Four cloth and a rope", IT(5), "Make it at the work bench", IC("bedroll"), "Sleep where you stand",
     IC("moon"), "With a bedroll a night away from camp costs no long walk back in the dark."},
    {2, "torch", 14, "The torch is nearly out", "Light",
     "Make a new torch", IT(14), "Firewood and cloth make one", IT(0), "Or take the flashlight",
     IC("flashlight"), "A new torch burns for an hour: carry a spare after dark."},
    {1, "flashlight", 15, "The flashlight is flat", "Batteries",
     "Carry a battery", IT(16), "Put it in from the pack", IC("pack"), "Or light a torch instead", IC("torch"),
     "The flashlight drains only while it is on: switch it off by day."},
    {0, "radio", 17, "The radio is flat", "Batteries",
     "Carry a battery", IT(16), "Put it in from the pack", IC("pack"), "Switch the radio off when done",
     IC("radio"), "The radio tells you the weather ahead, and drains only while it is on."},
    {1, "photo", 18, "The camera is full", "The roll",
     "Look through the roll", IC("photo"), "Sell the good ones to Ada", IC("coin"),
     "Forty frames is all it holds", IT(18), "The roll holds forty frames: take your time over each one."},
    {0, "photo", 18, "The camera is in the pack", "The camera",
     "Hold the Tool wheel key", IC("menu"), "Take out the camera", IT(18), "Press Photograph", IC("photo"),
     "Animals and the views from the trail signs make frames that Ranger Ada pays for."},
    {1, "fire", -1, "No fire at camp", "The fire",
     "Put wood on the ring", IT(0), "Stand at the ring and use it", IC("fire"), "Keep a few wood spare",
     IC("wood"), "Lighting the ring takes three firewood; a lit fire warms you and cooks for you."},
    {2, "fire", -1, "The fire is going out", "The fire",
     "Put wood on it", IT(0), "Stand at the ring and use it", IC("fire"), "It burns while you sleep", IC("tent"),
     "A fire banked before you sleep is a warm morning; it burns down about three wood a night."},
    {0, "wood", 0, "No firewood", "Firewood",
     "Pick up fallen branches", IC("wood"), "Break deadwood off the trees", IC("axe"), "A dozen fill a plain pack",
     IT(0), "Fallen branches come back every day, and an axe breaks more off a dead tree."},
    {1, "tarp", 24, "Rain will put the fire out", "The tarp",
     "Make a tarp", IT(24), "Pitch it over the fire ring", IC("tarp"), "It burns on in the rain",
     IC("fire"), "Three cloth and two rope make a tarp; pitched over the ring it keeps the fire alive in the rain."},
    {2, "fish", 2, "Fish in the pack draws bears", "The bear box",
     "Eat or cook the fish", IC("fire"), "Store it in the bear box", IC("box"), "Never sleep with fish",
     IC("tent"), "Eight firewood and two rope make a bear box at the bench; fish in it is safe all night."},
    {0, "crate", -1, "The stash is full", "The stash",
     "Sell what you do not need", IC("coin"), "A better crate holds more", IC("upgrade"),
     "Keep only what you use", IC("crate"), "The crate's gear tiers raise the stash from 40 to 300 things."},
    {1, "tent", -1, "It is late - sleep", "Sleeping",
     "Go to your tent", IC("tent"), "Use it to sleep", IC("moon"), "Bank the fire first", IT(0),
     "Sleeping passes the night and saves the trip."},
    {0, "fire", 3, "Raw food cooks better", "Cooking",
     "Stand at the lit fire", IC("fire"), "Open the pack and cook", IC("pack"), "Take the trout off in time", IT(3),
     "A trout cooks in six minutes at a lit fire and sells for more than a raw one."},
    {1, "cloud", -1, "Rain is coming", "Rain",
     "Pitch the tarp over the ring", IC("tarp"), "Gather firewood now", IC("wood"), "Stay near camp", IC("tent"),
     "The radio and the morning forecast tell you what the weather brings."},
    {0, "cloud", -1, "Rain - the fire needs cover", "Rain",
     "Pitch the tarp over the ring", IC("tarp"), "Put more wood on", IT(0), "Keep dry by the fire", IC("fire"),
     "Rain puts out a fire that has no tarp over it."},
    {2, "cloud", -1, "A storm - get off the water", "Storms",
     "Row for the nearest shore", IC("boat"), "Keep off open ground", IC("cloud"), "Wait it out at camp",
     IC("tent"), "A storm passes in a few hours: wait it out under cover, never on the lake."},
    {2, "cloud", -1, "Snow - the cold bites", "Snow",
     "Wear the down jacket", IT(19), "Stay close to a fire", IC("fire"), "Keep dry", IC("warm"),
     "Snow drains warmth fast: plan short walks and keep the fire fed."},
    {1, "moon", -1, "It will be dark soon", "Nightfall",
     "Head back toward camp", IC("tent"), "Carry a light", IC("torch"),
     "Light the fire before dark", IC("fire"), "Night falls at eight and lasts until six."},
    {2, "moon", -1, "It is dark - no light in hand", "Light",
     "Hold a torch or flashlight", IC("flashlight"), "Press Light", IC("torch"), "Or stay by the fire",
     IC("fire"), "A torch is one firewood and one cloth: carry two after dark."},
    {0, "sun", -1, "First light - the animals are out", "Dawn",
     "Take out the camera", IT(18), "Move quietly", IC("boots"), "Look for fresh tracks", IC("paw"),
     "Many animals feed in the open at first light: a good hour for frames."},
    {3, "paw", -1, "A bear, close", "Bears",
     "Back away, do not run", IC("boots"), "Do not carry fish near one", IC("fish"),
     "Photograph it from a distance", IC("photo"),
     "Never carry fish after dark, and use the bear box. A bear that finds food once comes back."},
    {1, "eye", -1, "Something has noticed you", "Being seen",
     "Stop and stand still", IC("eye"), "Hold Sneak to move", IC("boots"), "Keep the wind in your face",
     IC("paw"), "Animals notice noise, movement and scent; the wind indicator shows where your scent drifts."},
    {0, "paw", -1, "Tracks here - something passed", "Tracks",
     "Look down at the track", IC("paw"), "Use it to read it", IC("eye"), "Follow the way it leads",
     IC("compass"), "A track tells you what passed, which way and how long ago."},
    {0, "eye", -1, "Ada can teach you tracking", "Tracking",
     "Go to Ranger Ada's station", IC("marker"), "Buy the field guide", IC("upgrade"), "Then read the tracks",
     IC("paw"), "The field guide lets you read the ground: tracks and droppings show up around you."},
    {0, "eye", -1, "You can read the ground", "Tracking",
     "Press Tracking view", IC("eye"), "Look for the marked tracks", IC("paw"), "Use a track to read it",
     IC("info"), "Reading a track tells you what passed, which way and how long ago."},
    {0, "leaf", -1, "You can see what grows", "Foraging",
     "Press Forager's glass", IC("leaf"), "Look for the marked plants", IC("eye"), "Gather what you find",
     IC("pack"), "The hand lens shows what grows around you: mushrooms, roots and herbs for the pot."},
    {1, "photo", 18, "Something you have not photographed", "A new species",
     "Take out the camera", IT(18), "Get it in the frame", IC("photo"), "Keep your distance", IC("boots"),
     "Every species on your roll goes into the journal's records."},
    {0, "trap", 10, "A snare is waiting to be checked", "Snares",
     "Walk to your snare", IC("trap"), "Use it to let the animal go", IC("paw"), "It goes back in the pack",
     IT(10), "A snared animal is let go unharmed, and the snare comes back to the pack."},
    {0, "horse", 20, "The horse would take you further", "The horse",
     "The horse waits in town", IC("horse"), "Bring hay for it", IT(20), "Ride instead of walking",
     IC("map"), "A horse crosses the valley far faster than boots, and hay keeps it going."},
    {0, "rope", -1, "You can make something new", "The bench",
     "Open the pack", IC("pack"), "Pick what you can make", IC("rope"), "Some need a fire or the bench",
     IC("fire"), "Some recipes need a lit fire, a pot or the work bench close by."},
    {1, "quest", -1, "A job is ready to hand in", "Jobs",
     "Go back to the notice board", IC("sign"), "Hand the job in", IC("quest"), "Collect the pay", IC("coin"),
     "Jobs handed in raise your reputation, and reputation opens better gear."},
    {0, "quest", -1, "There is work on the board", "The board",
     "Go to the notice board", IC("sign"), "Take a job you can do", IC("quest"), "Follow its marker",
     IC("marker"), "Board jobs pay money and reputation; some open only once you have more standing."},
    {0, "coin", -1, "You can afford better gear", "Gear",
     "Visit a vendor in town", IC("coin"), "Open the upgrade page", IC("upgrade"), "Buy the next tier", IC("pack"),
     "Ada sells the camera's tiers, Mateo tools and clothing, June the fishing gear."},
    {1, "photo", -1, "Ada would pay for those frames", "Photographs",
     "Go to Ranger Ada", IC("marker"), "Sell her your frames", IC("photo"), "Better frames pay more", IC("coin"),
     "Ada pays more for the better frames, and for each frame only once."},
    {1, "quest", -1, "What the ledger wants is near", "The ledger",
     "Open the journal", IC("info"), "Read what the ledger wants", IC("quest"), "Follow the marker",
     IC("marker"), "The ledger is the valley's record, and filling it is the story of the trip."},
    {0, "coin", -1, "Money, and nothing spent", "Money",
     "Visit a vendor", IC("coin"), "Buy the next gear tier", IC("upgrade"), "Or leave it in the stash",
     IC("crate"), "Going down costs half the money you carry: spend it or leave it in the stash."},
    {0, "compass", -1, "No compass - the map is blank", "The compass",
     "Buy a compass in town", IC("compass"), "Your places show on the map", IC("map"),
     "Pins show on the strip", IC("marker"),
     "A better compass adds the strip, then the distances, then the radar disc."},
    {0, "sign", -1, "A trail sign - a view worth a frame", "The signs",
     "Walk up to the trail sign", IC("sign"), "Have the camera with you", IT(18), "Use the sign for its view",
     IC("photo"), "Each of the four trail signs has its own view of the Bells to photograph."},
    {2, "tent", -1, "A long way from camp, in the dark", "Getting back",
     "Open the map", IC("map"), "Follow the compass back", IC("compass"), "Or sleep on the bedroll", IT(45),
     "Walking at night is slow and cold; a bedroll lets you sleep where you stand."},
    {2, "waterfull", -1, "Swimming - it costs you fast", "Swimming",
     "Head for the nearest shore", IC("boots"), "Every stroke costs energy", IC("energy"),
     "Warm up at a fire after", IC("fire"), "Cold water takes energy and warmth fast: hire the boat for a long crossing."},
    {0, "waterfull", -1, "Wet through - you will chill", "Getting dry",
     "Get to a fire", IC("fire"), "Stand by it to dry off", IC("warm"), "Keep out of deep water", IC("boots"),
     "Wading deep soaks you, and wet clothes chill you until they dry."},
    {0, "boat", -1, "Your boat is somewhere else", "The boat",
     "Look for it on the map", IC("map"), "Walk to where you left it", IC("waterfull"), "Row it back",
     IC("boat"), "Your rowboat stays where you leave it; June at the marina hires them out."},
    {0, "bottle", -1, "Vero water is a gamble", "Clean water",
     "Drink at the shore for now", IC("waterfull"), "Make or buy a cooking pot", IT(42),
     "Boil water before drinking", IT(58), "Two clay make a pot at a lit fire; boiled water never gives you the runs."},
    {0, "boots", -1, "You are loud - they can hear you", "Moving quietly",
     "Stop running", IC("boots"), "Hold Sneak", IC("paw"), "Stand still until it calms", IC("eye"),
     "Running is loud: sneak, and animals let you come much closer."},
    {3, "heart", -1, "A teammate is down", "A hand up",
     "Get to them", IC("boots"), "Hold the use key by them", IC("info"), "They lose nothing if you reach them",
     IC("heart"), "Nobody in a party loses a trip: someone reaching you in time is all it takes."},
    {2, "info", -1, "The party is waiting on your answer", "Votes",
     "Read the question", IC("info"), "Press Vote yes or Vote no", IC("quest"), "The party waits on you",
     IC("heart"), "A vote stays open for thirty seconds."},
    {0, "pack", -1, "A teammate is within arm's reach", "Giving",
     "Open the pack", IC("pack"), "Pick what to give", IC("box"), "Give it to your teammate", IC("heart"),
     "Giving hands over food, tools and wood without a walk to the crate."},
};

// Icon keys looked up once each: a key shared by several cards gives them one cell.
struct KeyCache {
    // Keeps the pointers, not copies of the text. That suffices because the keys are string
    // literals in kCards and the cache lives only while the cards are being built.
    const char* key[64];
    int cell[64];
    int n;
};

// Linear search by text, so two literals with the same spelling share a cell even when their
// addresses differ. ui_icon_index is asked only on a miss.
int key_cell(KeyCache& c, const char* key) {
    for (int i = 0; i < c.n; ++i)
        if (std::strcmp(c.key[i], key) == 0) return c.cell[i];
    const int cell = ui_icon_index(key);
    // With 64 different keys stored, further ones still get their cell. They are just looked up
    // again each time.
    if (c.n < 64) {
        c.key[c.n] = key;
        c.cell[c.n] = cell;
        ++c.n;
    }
    return cell;
}

// Both kinds of picture end up in one int: a cell from ui_icon_index for a key, or 1000 and up for
// an item. advice_icon_missing tells the two apart by that limit.
int pic_code(KeyCache& c, const PicRef& p) { return p.key ? key_cell(c, p.key) : advice_item_icon(p.item); }

}  // namespace

// Returns the index of the new card, which is its card number only if rows are added in table
// order to a list that began empty. The initialiser relies on the field order of Cond, so a field
// added there must be added here in the same place.
int advice_card_add(int sev, int icon, int item, const char* line, const char* title, const char* s1, const char* s2,
                    const char* s3, int i1, int i2, int i3, const char* later) {
    advice_cards.push_back(new Cond{sev, icon, item, line, title, s1, s2, s3, i1, i2, i3, later});
    return (int)advice_cards.size() - 1;
}

// Builds the cards once; later calls return at once, which lets advice_select call it every time.
// The flag is set before the work, so a nested call would not build the table twice.
void advice_cards_init() {
    if (advice_built) return;
    advice_built = 1;
    advice_cards.clear();
    // Only a starting capacity. The vector grows past it as the rows are added, and what moves
    // then is pointers, not cards.
    advice_cards.reserve(8);
    KeyCache keys{};
    for (int k = 0; k < ADVICE_TABLE_N; ++k) {
        const CardRow& r = kCards[k];
        const int icon = key_cell(keys, r.icon);
        const int i1 = pic_code(keys, r.p1), i2 = pic_code(keys, r.p2), i3 = pic_code(keys, r.p3);
        // The stored number equals k because the list was just cleared and each row adds exactly
        // one card. advice_condition refuses a card for which this does not hold.
        advice_card_no[k] = advice_card_add(r.sev, icon, r.item, r.line, r.title, r.s1, r.s2, r.s3, i1, i2, i3,
                                            r.later);
    }
}

// Item pictures are kept apart from atlas cells by the offset: kind 21 becomes 1021. An item kind
// of -1 would give 999, which falls on the atlas side, so pass only real kinds.
int advice_item_icon(int kind) { return kind + 1000; }

// Negative codes are missing. From 1000 on, the codes up to 1064 exist, which are item kinds 0 to
// 64, so 1065 is missing. Below 1000 the code must be smaller than the number of loaded icons, and
// with no icons loaded every such code is missing.
bool advice_icon_missing(int code) {
    if (code < 0) return true;
    if (code >= 1000) return code > 1064;
    return ui_icon_count() == 0 || code >= ui_icon_count();
}

// ---- The partial tests

static float hiker_dist2(float x, float z) {
    // Height is ignored and no root is taken, so callers compare the result with a squared radius.
    const float dx = x - hiker_state.x, dz = z - hiker_state.z;
    return dx * dx + dz * dz;
}

bool advice_pack_has_tool() {
    // The kinds the cards treat as tools: rod, axe, torch, flashlight, radio and camera. A new
    // hand tool has to be added here, or the empty-hand card will not count it.
    for (int k : {11, 13, 14, 15, 17, 18})
        if (pack_counts[k] > 0) return true;
    return false;
}

bool advice_pack_kind_full() {
    // One kind at its limit is enough. Kinds with none in the pack are passed over, so a capacity
    // of 0 for something not carried does not raise the card.
    for (int k = 0; k < ITEM_KINDS; ++k)
        if (pack_counts[k] > 0 && carry_capacity(k) - pack_counts[k] < 1) return true;
    return false;
}

float advice_alert_max() {
    // Stays 0 when no living animal is within 90, so callers can compare the result with a
    // threshold directly. Card 38 asks for more than 60, and card 60 for more than 25 while
    // running.
    float best = 0.0f;
    for (const Animal* a : animal_list)
        if (a && a->alive && hiker_dist2(a->x, a->z) <= 90.0f * 90.0f && a->alert > best) best = a->alert;
    return best;
}

bool advice_bear_within(float r) {
    // Species 2 is the one the bear card is about. The distance test is strict: with r at 40, a
    // squared distance of 1600 is already outside.
    for (const Animal* a : animal_list)
        if (a && a->alive && a->sp == 2 && hiker_dist2(a->x, a->z) < r * r) return true;
    return false;
}

// One bit per species, joined over the first n frames: frames with masks 1 and 4 give 5, so
// species 0 and 2 are on the roll. A count above PHOTO_ROLL_MAX is cut to it, which keeps the loop
// inside the array, and zero or less gives an empty mask.
int advice_roll_subjects(int n) {
    if (n > PHOTO_ROLL_MAX) n = PHOTO_ROLL_MAX;
    int mask = 0;
    for (int i = 0; i < n; ++i) mask |= photo_roll.mask[i];
    return mask;
}

bool advice_new_species_within(float r) {
    // Without a camera (kind 18) in the pack the card would be no use, and the animals need not be
    // walked.
    if (animal_list.empty() || pack_counts[18] <= 0) return false;
    const int shot = advice_roll_subjects(photo_roll.count);
    for (const Animal* a : animal_list) {
        // Animals without a visible model are skipped, so the card does not tell of one that is
        // not being drawn.
        if (!a || !a->alive || !a->actor || !a->actor->visible) continue;
        // Only species 0 to 30 have a bit that can be tested in an int. The range check comes
        // first because a shift by a negative or too large amount is undefined; a species outside
        // it counts as not photographed yet.
        if (a->sp >= 0 && a->sp < 31 && (shot >> a->sp & 1)) continue;
        if (hiker_dist2(a->x, a->z) < r * r) return true;
    }
    return false;
}

bool advice_snare_waiting() {
    // No distance is tested, so a snare at the far end of the valley counts as much as one
    // underfoot.
    for (const Thing* t : thing_list)
        if (t && t->kind == 9 && t->active && t->id > 0 && t->owner <= 0) return true;
    return false;
}

// The range test comes first, so a recipe with a negative kind fails here instead of reading
// outside pack_counts.
static bool pack_holds(int kind, int n) { return kind >= 0 && kind < ITEM_KINDS && pack_counts[kind] >= n; }

// Counts the learned recipes that could be made at this moment, where the hiker stands: the parts
// in the pack, the station usable and room for the result. The card only asks whether the count is
// above 0.
int advice_craftable_count() {
    int n = 0;
    for (const Recipe* r : recipe_list) {
        if (!r || !r->learned) continue;
        if (!pack_holds(r->a, r->an)) continue;
        // A negative kind here means no such part and skips the test. The first part has no such
        // exception: a negative one fails in pack_holds and rules the recipe out.
        if (r->b >= 0 && !pack_holds(r->b, r->bn)) continue;
        if (r->c >= 0 && !pack_holds(r->c, r->cn)) continue;
        if (!station_usable(r->station)) continue;
        // The whole batch must fit: with a capacity of 10, 9 carried and 2 made, 10 is less than
        // 11 and the recipe is left out. Room that the used parts would free is not counted.
        if (r->out < 0 || r->out >= ITEM_KINDS || carry_capacity(r->out) < r->n + pack_counts[r->out]) continue;
        ++n;
    }
    return n;
}

// A taken notice-board job whose count is reached, ready to hand in.
bool advice_job_ready() {
    // The table pointer is tested in the loop condition, so before a table exists the loop does
    // not run and the answer is false. Progress past the count is ready as well.
    for (int i = 0; quest_table && i < QUEST_COUNT; ++i)
        if (quest_table[i].state == 1 && quest_table[i].progress >= quest_table[i].count) return true;
    return false;
}

bool advice_job_on_board() {
    for (int i = 0; quest_table && i < QUEST_COUNT; ++i)
        if (quest_available(i)) return true;
    return false;
}

bool advice_gear_affordable() {
    for (int i = 0; i < GEAR_LINES; ++i) {
        const int t = gear_tiers[i];
        // A line at its top tier has nothing left to buy. The check against GEAR_TIERS also keeps
        // the slot below from running into the next line's row.
        if (t < 0 || t >= gear_table.max_tier[i] || t >= GEAR_TIERS) continue;
        const int slot = i * GEAR_TIERS + t;
        // Money and reputation must both suffice for the same purchase; enough of each on two
        // different lines does not count.
        if (money >= gear_table.price[slot] && rep >= gear_table.rep[slot]) return true;
    }
    return false;
}

int advice_roll_value() {
    int sum = 0;
    // Capped for the same reason as in advice_roll_subjects: the count must not lead past the last
    // frame.
    const int n = photo_roll.count < PHOTO_ROLL_MAX ? photo_roll.count : PHOTO_ROLL_MAX;
    for (int i = 0; i < n; ++i) sum += photo_sale_value(i);
    return sum;
}

bool advice_sign_near() {
    for (const Thing* t : thing_list) {
        if (!t || t->kind != 6 || !t->active) continue;
        // A sign whose bit is set in trip_signs is passed over, so the card goes quiet for it. An
        // id outside 0 to 30 has no bit to test and is judged by distance alone.
        if (t->id >= 0 && t->id < 31 && (trip_signs >> t->id & 1)) continue;
        // 900 is 30 squared, to match the squared distance.
        if (hiker_dist2(t->x, t->z) < 900.0f) return true;
    }
    return false;
}

// ---- The conditions

static int pack_sum() {
    int s = 0;
    for (int c : pack_counts) s += c;
    return s;
}


// The fire's fuel, in game minutes, below which a lit fire counts as going out: enough warning to
// fetch a log across a few selections.
static const float FIRE_LOW_MINUTES = 30.0f;

// Says whether card n applies right now, from the live game state and without changing anything
// here. The case labels are card numbers, that is rows of kCards, so a row and its case must move
// together. The limits here decide when a card shows; the numbers in the card texts are only words
// and have to be kept in step by hand.
bool advice_condition(int n) {
    // On another screen no card applies, so an advice_select that runs there empties the rail and
    // drops the focus.
    if (screen_id != 1) return false;
    if (n < 0 || n >= ADVICE_TABLE_N || advice_card_no[n] != n) return false;
    const Needs& d = needs;
    // When the party plays without thirst, the cards about water stay silent, including the one
    // about having no pot.
    const bool thirst = party_thirst_on() != 0;
    switch (n) {
    // The mild and the urgent card share the limit 15 and cannot both hold: water at 15 gives card
    // 0, at 14.9 card 1. Food, warmth and energy are split in the same way, the last two at 20.
    case 0: return thirst && d.water >= 15.0f && d.water < 40.0f;
    case 1: return thirst && d.water < 15.0f;
    case 2: return d.food >= 15.0f && d.food < 40.0f;
    case 3: return d.food < 15.0f;
    case 4: return d.warmth >= 20.0f && d.warmth < 45.0f;
    case 5: return d.warmth < 20.0f;
    case 6: return d.energy >= 20.0f && d.energy < 45.0f;
    case 7: return d.energy < 20.0f;
    case 8: return effect_sum(8) < 0.0f;
    case 9: return collapse_countdown.left > 0.0f;
    case 10: return pack_sum() >= 1 && advice_pack_kind_full();
    // A negative kind means an empty hand.
    case 11: return held_item.kind < 0 && advice_pack_has_tool();
    // Waits until the makings are in the pack: with neither kind 38 nor kind 63 carried, the lack
    // of rope alone raises nothing.
    case 12: return pack_counts[4] == 0 && (pack_counts[38] > 0 || pack_counts[63] > 0);
    // Several cards wait for day 2, so the first day is not filled with advice about things not
    // yet owned.
    case 13: return clock_day > 1 && pack_counts[13] <= 0;
    case 14: return clock_day > 1 && pack_counts[11] <= 0;
    case 15: return pack_counts[42] <= 0 && pack_counts[41] > 0;
    case 16: return pack_counts[45] <= 0 && pack_counts[5] > 0 && pack_counts[4] > 0;
    // Only the torch in the hand and burning is meant; a spare in the pack neither raises this
    // card nor stops it.
    case 17: return held_item.light_on && held_item.kind == 14 && tool_state.torch < 6.0f;
    case 18: return pack_counts[15] > 0 && tool_state.flash < 15.0f;
    case 19: return pack_counts[17] > 0 && tool_state.radio < 10.0f;
    // Comes at the 38th frame. With the roll of forty that the card's text names, two frames are
    // left then.
    case 20: return photo_roll.count > 37;
    case 21: return clock_day == 1 && held_item.kind != 18 && pack_counts[18] > 0;
    // More than 2 means at least three, the amount the card says lighting the ring takes. With
    // less wood the card would ask for something that cannot be done.
    case 22: return !fire_state.lit && nearest_fire_distance() < 12.0f && trip_wood > 2;
    case 23: return fire_state.lit && fire_state.fuel < FIRE_LOW_MINUTES;
    // Both stores must be empty: wood at camp or a single piece in the pack keeps the card away.
    case 24: return trip_wood == 0 && pack_counts[0] == 0;
    case 25:
        return !tarp_up && (weather_state.forecast == 2 || weather_state.forecast == 3) && pack_counts[24] > 0;
    case 26: return (pack_counts[2] > 0 || pack_counts[3] > 0) && is_night();
    case 27: return stash_room_left() == 0;
    // The hours run across midnight, so the two tests are joined with or: 23.0 passes the first
    // and 2.0 the second. The evening and dawn cards lie within one day and use and.
    case 28: return clock_hour > 21.5f || clock_hour < 3.5f;
    case 29: return pack_counts[2] > 0 && fire_state.lit;
    // Needs weather state 0 now, so this card gives way to cards 31 and 32 once the weather has
    // turned.
    case 30: return weather_state.state == 0 && (weather_state.forecast == 2 || weather_state.forecast == 3);
    case 31: return weather_state.state == 2;
    case 32: return weather_state.state == 3;
    case 33: return weather_state.state == 4;
    // Ends at 20, when night falls by the card's own text; from then on card 35 takes over if no
    // light is on.
    case 34: return clock_hour > 18.0f && clock_hour < 20.0f;
    case 35: return !held_item.light_on && is_night();
    case 36: return clock_hour > 5.0f && clock_hour < 7.5f;
    case 37: return advice_bear_within(40.0f);
    case 38: return advice_alert_max() > 60.0f;
    case 39: return track_nearest();
    // Cards 40 and 41 split on the same gear line: without its first tier the advice is to buy it,
    // with it to use it. Card 41 ends once a track has been counted in trip_tracks, and is silent
    // while the ground view is on.
    case 40: return clock_day > 1 && gear_tiers[15] <= 0;
    case 41: return gear_tiers[15] > 0 && trip_tracks == 0 && !senses_state.ground;
    case 42: return !senses_state.grows && gear_tiers[16] > 0;
    case 43: return advice_new_species_within(80.0f);
    case 44: return advice_snare_waiting();
    // Only on foot, from day 3, and more than 700 from the nearest fire, where a ride would save a
    // real walk.
    case 45: return ride_mode == 0 && clock_day >= 3 && nearest_fire_distance() > 700.0f;
    case 46: return advice_craftable_count() > 0;
    case 47: return advice_job_ready();
    case 48: return clock_day > 1 && advice_job_on_board();
    case 49: return advice_gear_affordable();
    case 50: return advice_roll_value() > 0;
    case 51: return false;
    case 52: return money > 120;
    case 53: return gear_compass_tier() == 0 && clock_day > 1;
    case 54: return advice_sign_near();
    case 55: return is_night() && nearest_fire_distance() > 300.0f;
    case 56: return hiker_state.swimming && d.energy < 55.0f;
    // Not swimming, but standing less than 0.7 above the local water level, which includes wading
    // below it: with the water at 10, a height of 10.5 passes and 10.8 does not.
    case 57: return !hiker_state.swimming && hiker_state.y < hiker_state.water_here + 0.7f;
    case 58: return false;
    case 59: return pack_counts[42] <= 0 && thirst && d.water < 60.0f;
    // Running alone is not enough: some animal within 90 must already be more than 25 alert, so
    // running through empty country brings no advice.
    case 60: return hiker_state.run_blend > 0.5f && advice_alert_max() > 25.0f;
    // The three party cards test the session first, so a trip alone ends the test there without
    // asking about teammates or votes.
    case 61: return net_in_session() && downed_nearest() != 0;
    case 62: return net_in_session() && vote_state.left > 0.0f;
    // Here 0 is a valid answer and -1 means nobody, unlike downed_nearest above, where 0 means
    // nobody.
    case 63: return net_in_session() && party_hiker_at_hand() >= 0 && pack_sum() > 0;
    default: return false;
    }
}

// ---- The selection

// More game time between two HUD frames than play moves the clock in a frame: a night slept, a
// collapse or a load. The rail chosen before says nothing of the new hour.
static const double ADVICE_CLOCK_JUMP = 0.25;

// Called with the time since the last call, it rebuilds the rail about once per second of dt and
// otherwise only counts down. Conditions are therefore not evaluated on each frame, and a card can
// stay on the rail for up to a second after its cause has gone.
void advice_select(float dt) {
    // Must come first: the loops below run over advice_cards, which is empty before the first
    // call.
    advice_cards_init();
    // Day and hour in one number, so midnight is no jump: day 2 at 23.9 is 71.9 and day 3 at 0.1
    // is 72.1, a step of 0.2. The hour alone would seem to leap back by almost a day.
    const double clock = (double)clock_day * 24.0 + (double)clock_hour;
    // The absolute value catches a load into an earlier hour as well. Clearing the timer makes the
    // subtraction below reach zero or less, so the new rail is chosen in this same call.
    if (advice_clock_seen >= 0.0 && std::fabs(clock - advice_clock_seen) > ADVICE_CLOCK_JUMP) advice_timer = 0.0f;
    // Stored before the early return. Otherwise the ordinary steps between two selections would
    // add up and could pass for a jump.
    advice_clock_seen = clock;
    advice_timer -= dt;
    if (advice_timer > 0.0f) return;
    advice_timer = 1.0f;
    advice_rail_count = 0;
    const int n_cards = (int)advice_cards.size();
    // One pass over the cards per severity, stopping as soon as the rail is full, so milder
    // conditions are often not evaluated at all. If cards 2, 23, 30 and 37 apply, 37 enters first
    // with severity 3, then 23 with 2, then 2 with 1; card 30, also severity 1, finds no room.
    for (int sev = 3; sev >= 0 && advice_rail_count < ADVICE_RAIL_MAX; --sev)
        for (int k = 0; k < n_cards && advice_rail_count < ADVICE_RAIL_MAX; ++k)
            if (advice_cards[k]->sev == sev && !advice_hidden_get(k) && advice_condition(k))
                advice_rail[advice_rail_count++] = k;
    // The new rail may be shorter than the old one, and a position past its end would read a stale
    // card number.
    if (advice_rail_pos >= advice_rail_count) advice_rail_pos = 0;
    if (advice_focus == -1) return;
    // The focus depends on the card's condition, not on its place on the rail. A focused card
    // crowded out by more severe ones keeps the focus and leaves advice_rail_pos as it was.
    if (advice_condition(advice_focus) && !advice_hidden_get(advice_focus)) {
        for (int i = 0; i < advice_rail_count; ++i)
            if (advice_rail[i] == advice_focus) advice_rail_pos = i;
    } else {
        // Dropped for good: if the condition comes back later, the card returns to the rail
        // without the focus.
        advice_focus = -1;
    }
}

// ---- The hidden cards

bool advice_hidden_get(int n) { return n >= 0 && n < ADVICE_FLAGS && advice_hidden[n] != 0; }

void advice_hidden_set(int n, int on) {
    // A number out of range is ignored, which the loader relies on for numbers read from a save.
    // Any nonzero value is stored as 1.
    if (n >= 0 && n < ADVICE_FLAGS) advice_hidden[n] = on != 0;
}

int advice_hidden_count() {
    int n = 0;
    for (int f : advice_hidden) n += f != 0;
    return n;
}

void advice_hidden_clear() {
    for (int& f : advice_hidden) f = 0;
}

Val advice_hidden_to_json() {
    // Only the numbers of the hidden cards are written: with cards 3 and 7 hidden the result is
    // [3, 7], and with none an empty array.
    Val arr = json_array();
    for (int i = 0; i < ADVICE_FLAGS; ++i)
        if (advice_hidden[i]) json_array_push(arr, json_int(i));
    return arr;
}

void advice_hidden_from_json(const Val& value) {
    // Cleared before the type is looked at, so a missing or wrong value leaves no card hidden
    // instead of keeping the flags of the trip played before.
    advice_hidden_clear();
    if (json_tag(value) != JSON_ARR) return;
    for (int i = 0; i < json_len(value); ++i) {
        const Val& e = json_at(value, i);
        int n = -1;
        // A whole number is the card number itself, while the other number type comes back scaled
        // by 65536: 196608 gives card 3. Entries of another type are skipped without ending the
        // loop.
        if (json_tag(e) == JSON_INT)
            n = json_as_int(e);
        else if (json_tag(e) == JSON_NUM)
            n = json_as_int(e) / 65536;
        else
            continue;
        // Numbers outside the flag array are dropped by the setter, and a repeated number just
        // sets the same flag again.
        advice_hidden_set(n, 1);
    }
}
