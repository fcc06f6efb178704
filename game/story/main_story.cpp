// The main story: nine chapters from making camp to handing Ada the ledger, and where the compass and
// the objective guide point for its first open step.
#include <string>

#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hud/compass.h"
#include "game/items/gear.h"
#include "game/life/town.h"
#include "game/life/valley.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "ui/theme.h"

// "<vendor>'s Gear tab, $" and the price of the line's first tier.
static std::string gear_tab_text(const char* vendor, int line) {
    // The price is read when the chapters are defined and becomes part of the hint text. Wrapping
    // vendor in a std::string is what lets the + join the pieces.
    return std::string(vendor) + "'s Gear tab, $" + std::to_string(gear_tier_price(line, 1));
}

// Steps carry no chapter number, so each belongs to the chapter added just before it.
// story_guide_targets picks targets by chapter and step position, so inserting or reordering
// anything here means changing its switch as well.
void main_story_define() {
    story_add_chapter("Arrival",
                      "You arrive at the east shore with a tent, a pack and an appetite. Make camp before dark.", 20, 4);
    // The arguments are kind, sub, the count needed, the text and a hint. The 5 in the text is
    // typed separately from the count, so change both together.
    story_add_step(0, 0, 5, "Gather 5 firewood", "fallen branches lie around the camp; an axe takes more");
    // Steps of kind 1 are told apart by their sub number alone. The numbers 0 to 11 are each used
    // once across the chapters, in no particular order, so a new step of this kind needs a number
    // of its own.
    story_add_step(1, 0, 1, "Light the campfire", "the fire ring in front of the tent, 3 wood");
    story_add_step(1, 1, 1, "Eat something", "huckleberry bushes near the camp");
    story_add_step(2, 0, 1, "Sleep the night", "your tent or a bedroll, after 18:30");

    story_add_chapter("The Trailhead",
                      "Behind the camp the trail climbs to the store, the ranger's board and June's dock. Introduce "
                      "yourself.",
                      40, 6);
    // The guide recognises this step by its kind, 3, and not by its position. The count of 3
    // matches the three vendors whose talked bits it checks.
    story_add_step(3, 0, 3, "Meet Ada, Mateo and June", "the trailhead, 150 m behind the camp");
    story_add_step(4, 0, 1, "Take a job from the notice board", "talk to a vendor, the Talk tab");
    // For kind 5 the sub is the gear line, so it must agree with the line passed to gear_tab_text,
    // here 0 in both places.
    story_add_step(5, 0, 1, "Buy a compass at the store", gear_tab_text("Mateo", 0));
    story_add_step(1, 2, 1, "Sell something to a vendor", "wood, berries or fish");

    story_add_chapter("Reading the Valley",
                      "Ada wants a census. Learn the ground: the tracks, the animals, the three views of the Bells.", 60,
                      10);
    story_add_step(5, 15, 1, "Get Ada's field guide", gear_tab_text("Ada", 15));
    story_add_step(6, 0, 5, "Read 5 animal tracks", "prints on the meadow; the use key reads them");
    story_add_step(7, 0, 4, "Take a photo of 4 kinds of animal", "hold the camera, F");
    story_add_step(8, 7, 1, "Take a photo of the Bells from the three signs", "Lakeshore, Overlook, Far Shore");
    story_add_step(1, 9, 1, "Feed an animal", "leave berries or fish on the ground and wait");

    story_add_chapter("The Vero", "June says the lake gives up its trout to those who wait. Get on the water.", 80, 12);
    story_add_step(5, 2, 1, "Get a fishing rod", "the marina, or craft one from wood and rope");
    story_add_step(9, 0, 5, "Catch 5 trout", "cast at the water's edge, strike on the bite");
    story_add_step(1, 3, 1, "Row the boat", "June's dock; free at rep 15");
    story_add_step(1, 4, 1, "Catch a fish from the boat", "cast while sitting in it");

    story_add_chapter("Weather Eye", "The season turns. Rain kills a bare fire; a tarp over the ring keeps the night.",
                      100, 14);
    story_add_step(1, 10, 1, "Craft a tarp and raise it over the fire ring", "3 cloth and 2 rope; place it at the ring");
    story_add_step(10, 0, 1, "Keep a fire burning through an hour of rain",
                   "under the tarp, with wood to spare; with the tarp up, rain comes within a day");
    story_add_step(11, 0, 3, "Hand in 3 jobs", "the notice board and the vendors");
    story_add_step(12, 0, 25, "Reach reputation 25", "quests, tags, feeding, photographs");

    story_add_chapter("Legends", "Three animals the valley talks about. Ada would pay anything for their pictures.", 160,
                      18);
    // The sub numbers of the three legends run 1, 3, 2 and do not follow step order. The guide
    // goes by position instead: step 0 is the elk and step 2 the bear.
    story_add_step(13, 1, 1, "Take a photo of the Ghost Elk",
                   "a meadow it keeps for days, 4:45 to 7:30; find its bed in track view");
    story_add_step(13, 3, 1, "Take a photo of the Silver Fox", "a fish scent near its den after dark");
    story_add_step(13, 2, 1, "Take a photo of Old Bruin", "the forest before 8:00 or after 17:30; look for torn logs");
    story_add_step(1, 5, 1, "Trap and let go a fox or a deer", "the padded snare, from Ada");

    story_add_chapter("The High Route",
                      "Above the Overlook the ridge goes on to a fourth sign. Nobody goes up there without boots.", 180,
                      20);
    story_add_step(5, 5, 2, "Get real boots", "Mateo's Gear tab, tier 2");
    story_add_step(8, 8, 1, "Take a photo of the Bells from the Summit sign", "high on the slope past the Overlook");
    story_add_step(1, 6, 1, "Take a photo of the stars from the Overlook", "after 22:00 on a clear night");
    story_add_step(1, 7, 1, "Ride the horse to the Summit sign", "hire it at the rail; hay from the store");

    story_add_chapter("Old Tavrin", "The giant trout under the far shore. June has seen it once. Nobody has landed it.",
                      240, 24);
    story_add_step(5, 2, 3, "Get the guide's rod", "the marina, tier 3");
    story_add_step(1, 11, 1, "Catch Old Tavrin", "the spinner, from the boat");
    story_add_step(12, 0, 70, "Reach reputation 70", "");
    story_add_step(14, 0, 6, "Finish 6 side quests", "the vendors' longer jobs");

    story_add_chapter("The Ledger", "Ada's ledger has every animal, every view and every catch. Yours now.", 500, 30);
    story_add_step(1, 8, 1, "Bring the ledger to Ada", "the notice board");
}

// One target of the first open step: id 2, colour 3 and min tier 2 unless said.
static void target_at(float x, float z, const char* icon, const char* name, int colour = 3, int min_tier = 2) {
    compass_point_add(x, z, ui_icon_index(icon), colour, min_tier, 2, name);
}

static void target_thing(const Thing* t, const char* icon, const char* name) {
    // A null thing adds no point, so callers can pass a lookup result straight in.
    if (t) target_at(t->x, t->z, icon, name);
}

static void target_trailhead() { target_at(town_point.x, town_point.z, "quest", "trailhead"); }

static void target_legend(const Animal* a, const char* name) {
    // The position is read from the animal at each call, so the point follows it as it moves. A
    // missing or dead legend adds nothing, and the minimum tier is 4 where other targets use 2.
    if (a && a->alive) target_at(a->x, a->z, "legend", name, 12, 4);
}

// Finds the first open step and adds compass points for that step alone. It adds none when the
// chapter index is out of range or no step is open, and some steps have no target on purpose of
// the switch below.
void story_guide_targets() {
    const StoryState& s = story_state;
    if (s.chapter < 0 || s.chapter >= s.chapter_count) return;
    const int i = story_first_open_step();
    if (i < 0) return;
    // Steps of all chapters share flat arrays with STORY_STEPS places per chapter, so step 3 of
    // chapter 2 sits at 2 * STORY_STEPS + 3.
    const int slot = s.chapter * STORY_STEPS + i;
    const int kind = s.kind[slot], sub = s.sub[slot];
    // An active survey takes over the guide completely, and none of the chapter's own targets are
    // added beside it.
    if (survey_active()) {
        survey_guide_first_step();
        return;
    }
    // Case numbers are the order of the story_add_chapter calls and i is the step's position
    // within its chapter, both counted from 0.
    switch (s.chapter) {
    case 0:  // Arrival
        if (i == 0) target_thing(thing_nearest_of_kind(4), "wood", "firewood");
        else if (i == 1 || i == 3) target_thing(camp_ring.thing, "fire", "camp");
        else if (i == 2) target_thing(thing_nearest_of_kind(5), "berry", "berries");
        break;
    case 1:  // The Trailhead
        if (kind == 3) {
            bool offered = false;
            for (int v = 0; v < 3; ++v) {
                // Bit v of talked is set once vendor v has been met: with talked 5 (binary 101)
                // only vendor 1 still gets a point. Several vendors can be marked at once.
                if (s.talked >> v & 1) continue;
                const Thing* t = thing_find(11, v);
                if (!t) continue;
                // The size test keeps a short name list from being read past its end; the point is
                // then added with an empty name.
                target_at(t->x, t->z, "quest", v < (int)vendor_names.size() ? vendor_names[(size_t)v].c_str() : "");
                offered = true;
            }
            // Reached with no point added when none of the unmet vendors has a thing on the map,
            // so the trailhead stands in for them.
            if (!offered) target_trailhead();
        } else {
            target_trailhead();
        }
        break;
    case 2:  // Reading the Valley
        survey_step_targets(kind, sub);
        break;
    case 3:  // The Vero
        // The step is not looked at: the boat is the target throughout the chapter, and without
        // one there is no point.
        if (const Vehicle* b = vehicle_mine(3)) target_at(b->x, b->z, "boat", "the dock");
        break;
    case 4:  // Weather Eye
    // Both chapters point to the trailhead whichever step is open.
    case 8:  // The Ledger
        target_trailhead();
        break;
    case 5:  // Legends
        // The fox and the snare steps, 1 and 3, get no point, so the player has only their hints
        // to go by.
        if (i == 0) target_legend(legend_state.elk, "the Ghost Elk");
        else if (i == 2) target_legend(legend_state.bear, "Old Bruin");
        break;
    case 6:  // The High Route
        if (i == 0) target_trailhead();
        else if (i == 1 || i == 3) target_thing(thing_find(6, 3), "sign", "Summit");
        else if (i == 2) target_thing(thing_find(6, 1), "moon", "Overlook");
        break;
    case 7:  // Old Tavrin
        // Only buying the rod has a place to point to. The catch, the reputation and the side
        // quests add nothing.
        if (i == 0) target_trailhead();
        break;
    default: break;
    }
}
