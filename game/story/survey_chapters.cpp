// Survey chapters by plan: the event's chapter and the one that ends it, the year condition's three,
// the extra rule's, the legend's, the extra chapter, the long walk and the report, laid out in order.
#include <string>

#include "game/life/legends.h"
#include "game/story/story.h"
#include "game/story/surveys.h"

static const char* const RING = "the ring in front of the tent";
static const char* const ROD_WHERE = "craft one from wood and rope, or the marina";
static const char* const JOBS_WHERE = "the notice board and the vendors";
static const char* const REP_WHERE = "quests, tags, photographs";
static const char* const GEAR_TAB = "Mateo's Gear tab";

void survey_event_chapter(int event) {
    switch (event) {
    case 0:
        survey_chapter_add("The Raided Camp",
                           "A bear has been through the campground. The food is gone, the ring is "
                           "scattered, and it knows the way back.");
        survey_deed_step_add(0, "Get a fire going again", RING);
        survey_deed_step_add(1, "Find something to eat", "berries, mushrooms, the lake");
        survey_step_add(2, 1, "Sleep", "night with the bear about", "nights with the bear about",
                        "keep food off the ground");
        break;
    case 1:
        survey_chapter_add("The Early Snow",
                           "Snow came down on the basin before the aspens turned. The cold is in "
                           "everything, and you came up with a summer kit.");
        survey_deed_step_add(0, "Get a fire lit before dark", "dry branches under the trees; the ring, 3 wood");
        survey_step_add(0, 8, "Gather", "firewood", "firewood", "the snow hides the fallen branches");
        survey_step_add(2, 1, "Get through", "cold night", "cold nights", "sleep by the fire");
        break;
    case 2:
        survey_chapter_add("The Flooded Camp",
                           "The snowmelt came down all at once. The usual camp is standing in "
                           "water and the meadow is a marsh.");
        survey_deed_step_add(10, "Raise a tarp over the fire ring", "3 cloth and 2 rope; place it at the ring");
        survey_step_add(10, 1, "Keep a fire through", "hour of rain", "hours of rain",
                        "under the tarp, with wood to spare");
        survey_deed_step_add(1, "Find something to eat", "the higher ground is drier");
        break;
    case 3:
        survey_chapter_add("The Washed-Out Road",
                           "The road to the trailhead went out in a storm. What reaches the "
                           "store comes up on foot, and Mateo prices it that way.");
        survey_step_add(3, 3, "Talk to", "of the trailhead's people", "of the trailhead's people",
                        "the trailhead, behind the camp");
        survey_deed_step_add(2, "Sell something to the store", "the store is short of everything the valley gives");
        survey_deed_step_add(1, "Eat off the valley", "leave the store's prices for later");
        break;
    case 4:
        survey_chapter_add("The Dry Lightning",
                           "A dry storm went over the ridge. There is a fire ban from today, and "
                           "the nights are still cold.");
        survey_deed_step_add(1, "Find something that needs no cooking", "huckleberries near the camp");
        survey_gear_step_add(4, 1, "Get a down jacket", "sell what you gather, then Mateo's Gear tab");
        survey_step_add(2, 2, "Get through", "night without a fire", "nights without a fire",
                        "the jacket and the tent");
        break;
    case 5:
        survey_chapter_add("The Low Water",
                           "No snow last winter. The lake is down, the creek is a trickle, and the "
                           "trout have gone deep.");
        survey_deed_step_add(0, "Light the campfire", RING);
        survey_gear_step_add(2, 1, "Get a fishing rod", ROD_WHERE);
        survey_step_add(9, 1, "Catch", "trout from the low lake", "trout from the low lake",
                        "deeper water, off the dock");
        break;
    case 7:
        survey_chapter_add("The Blowdown",
                           "A wind came down off the ridge in the night and laid the forest flat along "
                           "the far shore. The way round to it is shut until the trail crew has cut "
                           "it out.");
        survey_deed_step_add(0, "Light the campfire", RING);
        survey_step_add(0, 10, "Gather", "firewood", "firewood", "the wind has left wood everywhere this side of it");
        survey_step_add(2, 1, "Sleep", "night", "nights", "the tent");
        break;
    case 8:
        survey_chapter_add("The Rockfall",
                           "A slope let go above the Overlook. The high route to the Summit is under "
                           "rock until the crew says it is safe.");
        survey_deed_step_add(0, "Light the campfire", RING);
        survey_step_add(6, 3, "Read", "track", "tracks", "the animals have moved off the slope; read where they went");
        survey_step_add(2, 1, "Sleep", "night", "nights", "the tent");
        break;
    case 9:
        survey_chapter_add("The Beetle Kill",
                           "The beetles have been through the lodgepoles. Half the forest is "
                           "standing dead, and the deadwood is brittle and gives less than it "
                           "looks.");
        survey_deed_step_add(0, "Light the campfire", RING);
        survey_step_add(0, 12, "Gather", "firewood", "firewood", "it takes twice the gathering it used to");
        survey_step_add(2, 2, "Sleep", "night", "nights", "the tent, with a fire fed often");
        break;
    default:
        survey_chapter_add("The Smoke Season",
                           "A fire two valleys over has filled the basin with smoke. The light is "
                           "brown, the views are gone, and everything with ears is nervous.");
        survey_deed_step_add(0, "Light the campfire", RING);
        survey_step_add(6, 3, "Read", "track", "tracks", "you will not see them first; read the ground");
        survey_sign_step_add(1, "Climb to the Overlook sign and see how bad it is", "above the camp, up the slope");
        survey_step_add(2, 1, "Sleep", "night in the smoke", "nights in the smoke", "the tent");
        break;
    }
}

void survey_event_end_chapter(int event) {
    switch (event) {
    case 0:
        survey_chapter_add("The Bear Moves On",
                           "The raids have stopped. Ada wants to know the campground is clean before she reopens it.");
        survey_step_add(11, 3, "Hand in", "job", "jobs", JOBS_WHERE);
        survey_step_add(2, 6, "Sleep", "night in the valley", "nights in the valley", "keep the fish in the bear box");
        break;
    case 1:
        survey_chapter_add("The Thaw", "The early snow is going, and under it the meadow is green again.");
        survey_step_add(7, 4, "Take a photo of", "kind of animal", "kinds of animal", "the meadow is full again");
        survey_step_add(0, 20, "Gather", "firewood", "firewood", "the thaw has uncovered the deadfall");
        break;
    case 2:
        survey_chapter_add("The Water Goes Down",
                           "The flood has drained. The camp is dry and the dock is back above "
                           "the water.");
        survey_deed_step_add(3, "Row the boat", "June's dock");
        survey_step_add(9, 5, "Catch", "trout", "trout", "the inlet runs clear again");
        break;
    case 3:
        survey_chapter_add("The Road Reopens",
                           "A grader came up the valley. Mateo has stock again and wants to know "
                           "who kept the trailhead going.");
        survey_step_add(11, 3, "Hand in", "job", "jobs", JOBS_WHERE);
        survey_step_add(12, 30, "Reach reputation", "", "", "the trailhead remembers who stayed");
        break;
    case 4:
        survey_chapter_add("The Ban Lifts", "Rain on the ridge at last. The ban is over and the kitchen opens again.");
        survey_deed_step_add(0, "Light the first fire in days", "the ring, 3 wood");
        survey_step_add(2, 6, "Sleep", "night in the valley", "nights in the valley", "the tent, by the fire");
        survey_step_add(12, 25, "Reach reputation", "", "", "quests, tags, photographs");
        break;
    case 5:
        survey_chapter_add("The Creek Comes Back",
                           "Storms up high have filled the creek, and the trout are coming "
                           "back to the shallows.");
        survey_step_add(9, 8, "Catch", "trout", "trout", "the shallows at dawn");
        survey_deed_step_add(4, "Catch a fish from the boat", "cast while sitting in it");
        break;
    case 7:
        survey_chapter_add("The Path Is Cut",
                           "The trail crew has sawn a way through the blowdown. The far shore is "
                           "open again.");
        survey_sign_step_add(2, "Walk out to the Far Shore sign", "round the lake, past the cut timber");
        survey_step_add(0, 25, "Gather", "firewood", "firewood", "the crew has left the cut rounds by the path");
        break;
    case 8:
        survey_chapter_add("The Route Reopens", "The crew has cleared the high route. The Summit is open again.");
        survey_sign_step_add(3, "Climb to the Summit sign", "high on the slope past the Overlook");
        survey_step_add(12, 30, "Reach reputation", "", "", REP_WHERE);
        break;
    case 9:
        survey_chapter_add("New Growth",
                           "Where the dead stands came down, fireweed and young aspen are coming up, and "
                           "the animals have followed them.");
        survey_step_add(7, 5, "Take a photo of", "kind of animal", "kinds of animal", "the open ground draws them out");
        survey_step_add(0, 30, "Gather", "firewood", "firewood", "the new deadfall burns the way it should");
        break;
    default:
        survey_chapter_add("The Air Clears",
                           "Wind from the west pushed the smoke out of the basin. The Bells are back.");
        // Sub-kind 7: the mask of signs 0, 1 and 2.
        story_add_step(8, 7, 1, "Take a photo of the Bells from the three signs", "Lakeshore, Overlook, Far Shore");
        survey_step_add(7, 5, "Take a photo of", "kind of animal", "kinds of animal", "they are out in the open again");
        break;
    }
}

void survey_condition_first(int cond) {
    switch (cond) {
    case 0:
        survey_chapter_add("A Lean Year",
                           "The berries are late and thin. Live off what the lake and the store will give you.");
        survey_gear_step_add(2, 1, "Get a fishing rod", ROD_WHERE);
        survey_step_add(9, 3, "Catch", "trout", "trout", "the lake feeds you when the meadow will not");
        survey_deed_step_add(2, "Trade something at the store", "cooked fish fetches more than raw");
        break;
    case 1:
        survey_chapter_add("A Cold Year", "The nights up here are colder than anyone at the trailhead remembers.");
        survey_gear_step_add(4, 1, "Get a down jacket", GEAR_TAB);
        survey_step_add(2, 3, "Sleep", "night by a fire", "nights by a fire", "wood in before dark");
        break;
    case 2:
        survey_chapter_add("A Wary Valley",
                           "Something has the animals on edge. They are up and gone long before you are close.");
        survey_deed_step_add(9, "Feed an animal", "leave berries or fish on the ground and wait");
        survey_step_add(7, 2, "Take a photo of", "kind of animal", "kinds of animal", "sit still, downwind");
        survey_step_add(6, 4, "Read", "track", "tracks", "the ground tells you where they went");
        break;
    case 3:
        survey_chapter_add("Slow Water",
                           "The trout are not taking. June says it is the kind of year you learn to be patient.");
        survey_gear_step_add(2, 1, "Get a fishing rod", ROD_WHERE);
        survey_step_add(9, 2, "Catch", "trout", "trout", "dawn and dusk, and wait for the bite");
        break;
    case 4:
        survey_chapter_add("A Dear Store", "Everything at the trailhead costs more this year. Sell before you buy.");
        survey_deed_step_add(2, "Sell something to a vendor", "wood, berries or fish");
        survey_step_add(3, 3, "Talk to", "of the trailhead's people", "of the trailhead's people",
                        "the trailhead, behind the camp");
        survey_step_add(12, 10, "Reach reputation", "", "", "tags, photographs, the board");
        break;
    case 5:
        survey_chapter_add("A Hard Winter Coming", "The valley is laying in for a hard winter, and so should you.");
        survey_gear_step_add(3, 1, "Get a hatchet", GEAR_TAB);
        survey_step_add(0, 15, "Gather", "firewood", "firewood", "an axe takes more from a branch");
        survey_step_add(2, 3, "Sleep", "night", "nights", "the tent, with a fire");
        break;
    case 6:
        survey_chapter_add("A Hungry Year", "You are hungrier up here this year. Every day costs more food.");
        survey_deed_step_add(1, "Eat something", "berries, mushrooms, the lake");
        survey_step_add(9, 3, "Catch", "trout", "trout", "a cooked trout is a meal");
        survey_job_step_add("Take a job from the notice board", "talk to Ada, the Talk tab");
        break;
    default:
        survey_chapter_add("A Bleak Year",
                           "Cold, and thin, and hungry. The valley will give you a living and nothing more.");
        survey_gear_step_add(4, 1, "Get a down jacket", GEAR_TAB);
        survey_step_add(0, 15, "Gather", "firewood", "firewood", "fallen branches; an axe takes more");
        survey_step_add(9, 4, "Catch", "trout", "trout", "the lake is the one thing that still gives");
        break;
    }
}

void survey_condition_second(int cond) {
    switch (cond) {
    case 0:
        survey_chapter_add("Thin Ground",
                           "The meadow has given what it had. Go further for food, and further for money.");
        survey_step_add(9, 8, "Catch", "trout", "trout", "the far shore fishes better");
        survey_step_add(11, 2, "Hand in", "job", "jobs", JOBS_WHERE);
        survey_step_add(12, 20, "Reach reputation", "", "", REP_WHERE);
        break;
    case 1:
        survey_chapter_add("The Cold Snap", "A week of it: frost inside the tent and ice at the shore.");
        survey_gear_step_add(4, 2, "Get the expedition parka", GEAR_TAB);
        survey_step_add(2, 6, "Survive", "night in the valley", "nights in the valley", "keep the fire fed");
        survey_step_add(12, 20, "Reach reputation", "", "", REP_WHERE);
        break;
    case 2:
        survey_chapter_add("Nothing Comes Close",
                           "The animals have learned you. Get the pictures they are not giving you.");
        survey_gear_step_add(1, 2, "Get a zoom lens", "Ada's Gear tab");
        survey_step_add(7, 4, "Take a photo of", "kind of animal", "kinds of animal", "the lens does the walking");
        survey_step_add(6, 8, "Read", "track", "tracks", "follow them to where they feed");
        break;
    case 3:
        survey_chapter_add("The Long Wait", "Patience is the only bait that works this year.");
        survey_gear_step_add(2, 2, "Fit a good reel", "the marina");
        survey_step_add(9, 6, "Catch", "trout", "trout", "the reel forgives a slow strike");
        survey_deed_step_add(4, "Catch a fish from the boat", "cast while sitting in it");
        break;
    case 4:
        survey_chapter_add("Paying Your Way",
                           "Mateo will not come down on his prices. Earn the standing that makes him.");
        survey_step_add(11, 3, "Hand in", "job", "jobs", JOBS_WHERE);
        survey_step_add(12, 30, "Reach reputation", "", "", "prices fall as the valley knows you");
        break;
    case 5:
        survey_chapter_add("The First Hard Frost", "It came early and it has not lifted.");
        survey_gear_step_add(4, 1, "Get a down jacket", GEAR_TAB);
        survey_step_add(2, 6, "Survive", "night in the valley", "nights in the valley", "wood in before dark");
        survey_step_add(0, 30, "Gather", "firewood", "firewood", "the stump splits three at a time");
        break;
    case 6:
        survey_chapter_add("Lean Days", "There is never quite enough. Learn the ground that feeds you.");
        survey_step_add(6, 5, "Read", "track", "tracks", "the animals know where the food is");
        survey_step_add(9, 8, "Catch", "trout", "trout", "cook them; a raw trout is half a meal");
        survey_step_add(11, 2, "Hand in", "job", "jobs", JOBS_WHERE);
        break;
    default:
        survey_chapter_add("The Bottom of the Year", "This is the worst of it. Hold on.");
        survey_gear_step_add(4, 2, "Get the expedition parka", GEAR_TAB);
        survey_step_add(2, 8, "Survive", "night in the valley", "nights in the valley",
                        "the fire, the jacket, the tent");
        survey_step_add(12, 25, "Reach reputation", "", "", REP_WHERE);
        break;
    }
}

void survey_condition_third(int cond) {
    switch (cond) {
    case 0:
        survey_chapter_add("The Second Lean Spell", "Just as the meadow came back, it failed again.");
        survey_step_add(9, 15, "Catch", "trout", "trout", "every shore of the lake");
        survey_step_add(14, 2, "Finish", "side quest", "side quests", "the vendors' longer jobs");
        break;
    case 1:
        survey_chapter_add("Deep Cold", "Now it is truly cold, and the nights are long.");
        survey_gear_step_add(8, 2, "Carry a headlamp", GEAR_TAB);
        survey_step_add(2, 12, "Survive", "night in the valley", "nights in the valley", "the parka and a fed fire");
        survey_step_add(12, 50, "Reach reputation", "", "", REP_WHERE);
        break;
    case 2:
        survey_chapter_add("The Shy Season", "They have gone to ground. Read them before they read you.");
        survey_gear_step_add(9, 1, "Carry a spotting scope", "Ada's Gear tab");
        survey_sign_step_add(3, "Reach the Summit sign", "high on the slope past the Overlook");
        survey_step_add(7, 7, "Take a photo of", "kind of animal", "kinds of animal", "every habitat, every hour");
        survey_step_add(6, 15, "Read", "track", "tracks", "the far meadow and the talus");
        break;
    case 3:
        survey_chapter_add("Dead Water",
                           "Nothing has taken a fly in days. June says there is one rod that still works.");
        survey_gear_step_add(2, 3, "Get the guide's rod", "the marina, tier 3");
        survey_step_add(9, 12, "Catch", "trout", "trout", "from the boat, far out");
        break;
    case 4:
        survey_chapter_add("Nothing Cheap", "The prices went up again. Standing is the only currency left.");
        survey_step_add(11, 6, "Hand in", "job", "jobs", JOBS_WHERE);
        survey_step_add(12, 55, "Reach reputation", "", "", REP_WHERE);
        survey_step_add(14, 2, "Finish", "side quest", "side quests", "the vendors' longer jobs");
        break;
    case 5:
        survey_chapter_add("Winter Proper", "The winter the valley was waiting for is here.");
        survey_gear_step_add(8, 1, "Carry a light for the long nights", GEAR_TAB);
        survey_step_add(2, 12, "Survive", "night in the valley", "nights in the valley",
                        "the tent, the fire, the parka");
        survey_step_add(0, 50, "Gather", "firewood", "firewood", "a felling axe earns its price now");
        break;
    case 6:
        survey_chapter_add("Short Rations", "Another stretch of too little. You know the ground now; use it.");
        survey_step_add(9, 14, "Catch", "trout", "trout", "the smoker keeps a catch for days");
        survey_step_add(14, 2, "Finish", "side quest", "side quests", "the vendors' longer jobs");
        survey_step_add(12, 45, "Reach reputation", "", "", REP_WHERE);
        break;
    default:
        survey_chapter_add("Worse Before Better", "It was not over. The valley has one more bad stretch in it.");
        survey_gear_step_add(5, 2, "Get real boots", GEAR_TAB);
        survey_step_add(2, 14, "Survive", "night in the valley", "nights in the valley", "you know how by now");
        survey_step_add(12, 60, "Reach reputation", "", "", REP_WHERE);
        break;
    }
}

void survey_rule_chapter(int rule) {
    switch (rule) {
    case 0:
        survey_chapter_add("Boil Everything",
                           "Ada has posted the creek: giardia. This survey, every drop from the lake or the inlet goes "
                           "through the pot first. The snowmelt pools up on the talus are still clean.");
        survey_item_step_add(21, 1, "Make a sample bottle", "clay, fired at the campfire");
        survey_item_step_add(58, 2, "Carry 2 bottles of boiled water",
                             "fill a bottle at the shore, then boil it in the pot at a lit fire");
        break;
    case 1:
        survey_chapter_add("Travel Light",
                           "The trail crew took the big packs down the valley. This survey, "
                           "everything you carry fits in half the room.");
        survey_gear_step_add(6, 2, "Get a 50 litre pack", "Mateo's Gear tab; it is still half what it would be");
        survey_step_add(0, 10, "Gather", "firewood", "firewood", "more trips - the pack will not do it in one");
        break;
    case 2:
        survey_chapter_add("Live Off the Valley",
                           "Mateo and June will not open until the road crew has been "
                           "through. Until chapter 3, whatever you eat, burn and carry, the "
                           "valley gives you.");
        survey_step_add(0, 10, "Gather", "firewood", "firewood", "fallen branches and dead trees");
        survey_item_step_add(1, 6, "Carry 6 handfuls of berries", "the huckleberry bushes; eat one, keep the rest");
        survey_item_step_add(4, 2, "Make 2 lengths of rope from bark or fiber",
                             "bark off a tree or dogbane in the open, then the pack");
        break;
    case 3:
        survey_chapter_add("No Fires This Year",
                           "Ada has banned fires for the whole survey. Warmth has to come from what you wear and where "
                           "you sleep, and food from what needs no cooking.");
        survey_gear_step_add(4, 1, "Get a down jacket", GEAR_TAB);
        survey_step_add(2, 2, "Get through", "night without a fire", "nights without a fire",
                        "the jacket, the tent, a full stomach");
        break;
    case 4:
        survey_chapter_add("Read the Ground",
                           "The legends do not show on anybody's compass this survey. The ground is "
                           "the only thing that will lead you to them.");
        survey_step_add(6, 6, "Read", "track", "tracks", "prints on the meadow and at the forest edge; E to read them");
        break;
    case 5:
        survey_chapter_add("What It Is Doing",
                           "Ada is judging frames on behaviour this survey. A small animal doing "
                           "something beats a big one doing nothing.");
        survey_deed_step_add(9, "Feed an animal", "leave berries or fish on the ground and wait");
        story_add_step(17, 0, 50, "Take a photo of a mule deer at 50/100 or better",
                       "drinking or feeding, and not yet aware of you");
        break;
    case 6:
        survey_chapter_add("The Night Shift",
                           "The animals have gone nocturnal this survey. By day they lie up; the "
                           "valley wakes when the sun goes down, and the moon decides how much of "
                           "it you see.");
        survey_gear_step_add(8, 1, "Carry a light", GEAR_TAB);
        survey_step_add(7, 2, "Take a photo of", "kind of animal", "kinds of animal",
                        "dusk, dawn, and nights with a moon");
        break;
    default:
        survey_chapter_add("A Census by Ear",
                           "Ada is counting by calls this survey. What you hear is logged as surely "
                           "as what you photograph.");
        survey_step_add(22, 2, "Hear", "different animal call", "different animal calls",
                        "jays in the forest, ravens on the cliffs, marmots on the talus, elk at dawn and dusk");
        break;
    }
}

void survey_legend_chapter(int kind, int variant) {
    const std::string title = legend_display_name(kind, variant);
    const std::string name = legend_variant_name(kind, variant);
    const std::string look = legend_variant_look(kind, variant);
    switch (kind) {
    case 0:
        survey_chapter_add(title,
                           "The talk at the trailhead is of " + look + ". Ada wants the photograph that proves it.");
        survey_legend_step_add(2, "Take a photo of " + name,
                               "the forest before 8:00 or after 17:30; look for torn logs");
        survey_step_add(6, 6, "Read", "track", "tracks", "the big prints go into the forest");
        break;
    case 1:
        survey_chapter_add(title, "Somebody saw " + look + " on the far meadow, at first light and never after.");
        survey_legend_step_add(1, "Take a photo of " + name,
                               "a meadow it keeps for days, 4:45 to 7:30; find its bed in track view");
        survey_dawn_step_add(2, "Be at the Far Shore sign at first light", "05:00 to 08:00");
        survey_step_add(6, 6, "Read", "track", "tracks", "prints on the meadow; E to read them");
        break;
    case 2:
        survey_chapter_add(title, "At the edge of the firelight: " + look + ", and then gone.");
        survey_legend_step_add(3, "Take a photo of " + name, "a fish scent near its den after dark");
        survey_deed_step_add(9, "Feed an animal", "leave fish on the ground and wait");
        break;
    default:
        survey_chapter_add(title, "June has seen the giant trout under the far shore again.");
        survey_gear_step_add(2, 3, "Get the guide's rod", "the marina, tier 3");
        survey_deed_step_add(11, "Catch Old Tavrin", "the spinner, from the boat");
        break;
    }
}

void survey_extra_chapter(int extra) {
    switch (extra) {
    case 0:
        survey_chapter_add("The Rut", "The bulls are coming into the rut. Be in the valley when it happens.");
        story_add_step(15, 0, 1, "Be in the valley for the rut", "the turn of the season; listen for the bulls");
        survey_step_add(7, 3, "Take a photo of", "kind of animal", "kinds of animal", "the bulls are careless now");
        break;
    case 1:
        survey_chapter_add("The Run", "The trout will stack at the inlet for a week. Be ready with a rod.");
        story_add_step(15, 1, 1, "Fish the spawning run", "high summer or the turn; the inlet");
        survey_step_add(9, 10, "Catch", "trout", "trout", "they take anything while it lasts");
        break;
    case 2:
        survey_chapter_add("Bear Nights",
                           "A bear will work the shore for a few nights. Keep the camp clean through it.");
        story_add_step(15, 2, 1, "Live through a bear on the campground", "any season but winter");
        survey_step_add(2, 4, "Sleep", "night in the valley", "nights in the valley",
                        "fish in the bear box, not the pack");
        break;
    default:
        survey_chapter_add("The Wet Week", "Rain is coming for a week, and the mushrooms will follow it.");
        story_add_step(15, 4, 1, "Sit out a week of rain", "early season to the turn");
        survey_step_add(10, 2, "Keep a fire through", "hour of rain", "hours of rain", "under the tarp");
        break;
    }
}

void survey_long_walk_chapter() {
    survey_chapter_add("The Long Way Round", "Ada wants the ground nobody has walked this year.");
    survey_step_add(16, 25, "Walk", "percent of the island", "percent of the island",
                    "the map shows what you have not seen");
    const int d = survey_step_count(21, 400);
    if (d > 0)
        story_add_step(21, 0, d, "Sleep a night " + std::to_string(d) + " m or more from your first camp",
                       "a bedroll from the pack, or the far cabin");
    survey_deed_step_add(7, "Ride the horse to the Summit sign", "hire it at the rail; hay from the store");
}

int survey_chapters_build_plan(int n, const SurveyPlan& plan) {
    SurveyBuild& b = survey_build;
    survey_tier_set(plan.tier);
    b.rule = plan.rule;
    b.event = plan.event;
    b.route_open = false;

    b.intro_tail = survey_season_line();
    survey_event_chapter(plan.event);
    if (plan.rule == 2) survey_rule_chapter(2);
    b.intro_tail = survey_census_line(n);
    survey_condition_first(plan.cond);
    b.intro_tail.clear();
    if (plan.rule >= 0 && plan.rule <= 7 && plan.rule != 2) survey_rule_chapter(plan.rule);
    b.intro_tail = survey_nights_line();
    survey_condition_second(plan.cond);
    int e = story_chapter_count();
    survey_legend_chapter(plan.legend, plan.variant);
    b.intro_tail.clear();
    if (n <= 2) {
        b.route_open = true;
    } else {
        survey_extra_chapter(plan.extra);
        b.intro_tail = survey_best_frame_line(n);
        b.route_open = true;
        survey_event_end_chapter(plan.event);
        e = story_chapter_count();
        b.intro_tail.clear();
        if (n > 5) {
            survey_condition_third(plan.cond);
            survey_long_walk_chapter();
        }
    }
    survey_chapter_add("The Report", "Take it all back to Ada.");
    survey_deed_step_add(12, "Report to Ada", "the ranger's notice board");
    return e - 1;
}

int survey_chapters_build(int n) { return survey_chapters_build_plan(n, survey_plan_of(n)); }
