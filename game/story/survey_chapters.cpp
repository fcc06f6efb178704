// Survey chapters by plan: the event's chapter and the one that ends it, the year condition's three,
// the extra rule's, the legend's, the extra chapter, the long walk and the report, laid out in order.
#include <cstddef>
#include <string>

#include "game/life/legends.h"
#include "game/story/story.h"
#include "game/story/surveys.h"

// Lays out one survey's chapters from a plan, with the wording and numbers held in tables of rows.
// survey_chapters_build_plan prepares the shared survey_build state and then calls one chapter
// function after another; those that use a table pick a row by key, add its chapter and hand its
// steps to the matching adders. The order of the calls matters, because counts rise over earlier
// ones, repeats are dropped, and the store and route tests depend on how far the plan has got.
// intro_tail carries one extra line into the next chapter added.
static const char* const RING = "the ring in front of the tent";
static const char* const ROD_WHERE = "craft one from wood and rope, or the marina";
static const char* const JOBS_WHERE = "the notice board and the vendors";
static const char* const REP_WHERE = "quests, tags, photographs";
static const char* const GEAR_TAB = "Mateo's Gear tab";

// How a row's step is added: the adder it goes through, with its numbers in the adder's order.
enum SurveyStepOp { ST_END, ST_COUNT, ST_DEED, ST_GEAR, ST_SIGN, ST_ITEM, ST_JOB, ST_STORY, ST_DAWN, ST_LEGEND };

// Filled by position. Slots a chapter row leaves out are zeroed, and ST_END is the enum's first
// value, so an omitted slot reads as the end of the list. With another op placed first in the
// enum, those slots would run as steps with null texts.
struct SurveyStepRow {
    SurveyStepOp op;
    // Their meaning goes by op: kind and base count for ST_COUNT, line and tier for ST_GEAR, item
    // and count for ST_ITEM, kind, sub-kind and count for ST_STORY. ST_JOB uses none of them and
    // the other steps use a alone.
    int a, b, c;
    const char* label;  // the verb of a counted step
    // Read only for ST_COUNT. An empty noun ends the label at the number, as in "Reach reputation
    // 20". It must be "" and not null, since it is turned into a std::string.
    const char* noun;
    const char* plural;
    const char* where;
};

struct SurveyChapterRow {
    int key;  // -1 the row for any other key; it comes last
    const char* title;
    const char* intro;
    SurveyStepRow steps[4];  // up to the first ST_END
};

// A legend's chapter: its title is the legend's name and its intro shows the look between the two
// parts (no look when after is null).
struct SurveyLegendRow {
    // Not the species of the photo step: key 0 asks for species 2, key 1 for species 1 and key 2
    // for species 3.
    int key;  // the legend's kind
    const char* before;
    const char* after;
    SurveyStepRow steps[4];
};

// The verb must leave the number out, because survey_step_add puts the final count between verb
// and noun once the tier and earlier counts have moved it. With no firewood asked for before,
// "Gather" with a base of 10 reads "Gather 10 firewood" at tier 1 and "Gather 20 firewood" at tier
// 3.
static constexpr SurveyStepRow st_count(int kind, int base, const char* verb, const char* noun, const char* plural,
                                        const char* where) {
    return {ST_COUNT, kind, base, 0, verb, noun, plural, where};
}
// The adder keeps one bit for each sub, so rows with the same sub are the same deed however they
// are worded. After event 0 has asked for deed 1 as "Find something to eat", condition 6's "Eat
// something" is dropped.
static constexpr SurveyStepRow st_deed(int sub, const char* label, const char* where) {
    return {ST_DEED, sub, 0, 0, label, "", "", where};
}
static constexpr SurveyStepRow st_gear(int line, int tier, const char* label, const char* where) {
    return {ST_GEAR, line, tier, 0, label, "", "", where};
}
static constexpr SurveyStepRow st_sign(int sign, const char* label, const char* where) {
    return {ST_SIGN, sign, 0, 0, label, "", "", where};
}
// The count is passed on unscaled at every tier, so the number written in the label has to be kept
// equal to it by hand: the row that says 6 handfuls passes 6.
static constexpr SurveyStepRow st_item(int item, int count, const char* label, const char* where) {
    return {ST_ITEM, item, count, 0, label, "", "", where};
}
static constexpr SurveyStepRow st_job(const char* label, const char* where) {
    return {ST_JOB, 0, 0, 0, label, "", "", where};
}
// Goes round the adders: nothing is scaled, capped, remembered or tested against the rule. The
// mule deer step depends on that, since its 50 would become 100 at tier 3 while the label still
// said 50/100. A row written this way for a kind that has its own adder would also slip past that
// adder's repeat test.
static constexpr SurveyStepRow st_story(int kind, int sub, int count, const char* label, const char* where) {
    return {ST_STORY, kind, sub, count, label, "", "", where};
}
static constexpr SurveyStepRow st_dawn(int sign, const char* label, const char* where) {
    return {ST_DAWN, sign, 0, 0, label, "", "", where};
}
// "Take a photo of" the legend's name.
static constexpr SurveyStepRow st_legend(int species, const char* where) {
    // The label ends in a space because the name is joined straight on to it when the step is
    // added. The name depends on the variant, so it cannot be part of a constant row.
    return {ST_LEGEND, species, 0, 0, "Take a photo of ", "", "", where};
}

// The event's chapter, by event; the last row for any other.
static const SurveyChapterRow EVENT_CHAPTERS[] = {
    {0, "The Raided Camp",
     "A bear has been through the campground. The food is gone, the ring is scattered, and it knows the way back.",
     {st_deed(0, "Get a fire going again", RING),
      st_deed(1, "Find something to eat", "berries, mushrooms, the lake"),
      st_count(2, 1, "Sleep", "night with the bear about", "nights with the bear about", "keep food off the ground")}},
    {1, "The Early Snow",
     "Snow came down on the basin before the aspens turned. The cold is in everything, and you came up with a summer "
     "kit.",
     {st_deed(0, "Get a fire lit before dark", "dry branches under the trees; the ring, 3 wood"),
      st_count(0, 8, "Gather", "firewood", "firewood", "the snow hides the fallen branches"),
      st_count(2, 1, "Get through", "cold night", "cold nights", "sleep by the fire")}},
    {2, "The Flooded Camp",
     "The snowmelt came down all at once. The usual camp is standing in water and the meadow is a marsh.",
     {st_deed(10, "Raise a tarp over the fire ring", "3 cloth and 2 rope; place it at the ring"),
      st_count(10, 1, "Keep a fire through", "hour of rain", "hours of rain", "under the tarp, with wood to spare"),
      st_deed(1, "Find something to eat", "the higher ground is drier")}},
    {3, "The Washed-Out Road",
     "The road to the trailhead went out in a storm. What reaches the store comes up on foot, and Mateo prices it "
     "that way.",
     {st_count(3, 3, "Talk to", "of the trailhead's people", "of the trailhead's people",
               "the trailhead, behind the camp"),
      st_deed(2, "Sell something to the store", "the store is short of everything the valley gives"),
      st_deed(1, "Eat off the valley", "leave the store's prices for later")}},
    {4, "The Dry Lightning",
     "A dry storm went over the ridge. There is a fire ban from today, and the nights are still cold.",
     {st_deed(1, "Find something that needs no cooking", "huckleberries near the camp"),
      st_gear(4, 1, "Get a down jacket", "sell what you gather, then Mateo's Gear tab"),
      st_count(2, 2, "Get through", "night without a fire", "nights without a fire", "the jacket and the tent")}},
    {5, "The Low Water", "No snow last winter. The lake is down, the creek is a trickle, and the trout have gone deep.",
     {st_deed(0, "Light the campfire", RING),
      st_gear(2, 1, "Get a fishing rod", ROD_WHERE),
      st_count(9, 1, "Catch", "trout from the low lake", "trout from the low lake", "deeper water, off the dock")}},
    {7, "The Blowdown",
     "A wind came down off the ridge in the night and laid the forest flat along the far shore. The way round to it "
     "is shut until the trail crew has cut it out.",
     {st_deed(0, "Light the campfire", RING),
      st_count(0, 10, "Gather", "firewood", "firewood", "the wind has left wood everywhere this side of it"),
      st_count(2, 1, "Sleep", "night", "nights", "the tent")}},
    {8, "The Rockfall",
     "A slope let go above the Overlook. The high route to the Summit is under rock until the crew says it is safe.",
     {st_deed(0, "Light the campfire", RING),
      st_count(6, 3, "Read", "track", "tracks", "the animals have moved off the slope; read where they went"),
      st_count(2, 1, "Sleep", "night", "nights", "the tent")}},
    {9, "The Beetle Kill",
     "The beetles have been through the lodgepoles. Half the forest is standing dead, and the deadwood is brittle and "
     "gives less than it looks.",
     {st_deed(0, "Light the campfire", RING),
      st_count(0, 12, "Gather", "firewood", "firewood", "it takes twice the gathering it used to"),
      st_count(2, 2, "Sleep", "night", "nights", "the tent, with a fire fed often")}},
    {-1, "The Smoke Season",
     "A fire two valleys over has filled the basin with smoke. The light is brown, the views are gone, and everything "
     "with ears is nervous.",
     {st_deed(0, "Light the campfire", RING),
      st_count(6, 3, "Read", "track", "tracks", "you will not see them first; read the ground"),
      st_sign(1, "Climb to the Overlook sign and see how bad it is", "above the camp, up the slope"),
      st_count(2, 1, "Sleep", "night in the smoke", "nights in the smoke", "the tent")}},
};

// The chapter that ends the event.
static const SurveyChapterRow EVENT_END_CHAPTERS[] = {
    {0, "The Bear Moves On", "The raids have stopped. Ada wants to know the campground is clean before she reopens it.",
     {st_count(11, 3, "Hand in", "job", "jobs", JOBS_WHERE),
      st_count(2, 6, "Sleep", "night in the valley", "nights in the valley", "keep the fish in the bear box")}},
    {1, "The Thaw", "The early snow is going, and under it the meadow is green again.",
     {st_count(7, 4, "Take a photo of", "kind of animal", "kinds of animal", "the meadow is full again"),
      st_count(0, 20, "Gather", "firewood", "firewood", "the thaw has uncovered the deadfall")}},
    {2, "The Water Goes Down", "The flood has drained. The camp is dry and the dock is back above the water.",
     {st_deed(3, "Row the boat", "June's dock"),
      st_count(9, 5, "Catch", "trout", "trout", "the inlet runs clear again")}},
    {3, "The Road Reopens",
     "A grader came up the valley. Mateo has stock again and wants to know who kept the trailhead going.",
     {st_count(11, 3, "Hand in", "job", "jobs", JOBS_WHERE),
      st_count(12, 30, "Reach reputation", "", "", "the trailhead remembers who stayed")}},
    {4, "The Ban Lifts", "Rain on the ridge at last. The ban is over and the kitchen opens again.",
     {st_deed(0, "Light the first fire in days", "the ring, 3 wood"),
      st_count(2, 6, "Sleep", "night in the valley", "nights in the valley", "the tent, by the fire"),
      st_count(12, 25, "Reach reputation", "", "", "quests, tags, photographs")}},
    {5, "The Creek Comes Back", "Storms up high have filled the creek, and the trout are coming back to the shallows.",
     {st_count(9, 8, "Catch", "trout", "trout", "the shallows at dawn"),
      st_deed(4, "Catch a fish from the boat", "cast while sitting in it")}},
    {7, "The Path Is Cut", "The trail crew has sawn a way through the blowdown. The far shore is open again.",
     {st_sign(2, "Walk out to the Far Shore sign", "round the lake, past the cut timber"),
      st_count(0, 25, "Gather", "firewood", "firewood", "the crew has left the cut rounds by the path")}},
    {8, "The Route Reopens", "The crew has cleared the high route. The Summit is open again.",
     {st_sign(3, "Climb to the Summit sign", "high on the slope past the Overlook"),
      st_count(12, 30, "Reach reputation", "", "", REP_WHERE)}},
    {9, "New Growth",
     "Where the dead stands came down, fireweed and young aspen are coming up, and the animals have followed them.",
     {st_count(7, 5, "Take a photo of", "kind of animal", "kinds of animal", "the open ground draws them out"),
      st_count(0, 30, "Gather", "firewood", "firewood", "the new deadfall burns the way it should")}},
    // Sub-kind 7: the mask of signs 0, 1 and 2.
    {-1, "The Air Clears", "Wind from the west pushed the smoke out of the basin. The Bells are back.",
     {st_story(8, 7, 1, "Take a photo of the Bells from the three signs", "Lakeshore, Overlook, Far Shore"),
      st_count(7, 5, "Take a photo of", "kind of animal", "kinds of animal", "they are out in the open again")}},
};

// The year condition's three chapters, by condition.
static const SurveyChapterRow CONDITION_FIRST[] = {
    {0, "A Lean Year", "The berries are late and thin. Live off what the lake and the store will give you.",
     {st_gear(2, 1, "Get a fishing rod", ROD_WHERE),
      st_count(9, 3, "Catch", "trout", "trout", "the lake feeds you when the meadow will not"),
      st_deed(2, "Trade something at the store", "cooked fish fetches more than raw")}},
    {1, "A Cold Year", "The nights up here are colder than anyone at the trailhead remembers.",
     {st_gear(4, 1, "Get a down jacket", GEAR_TAB),
      st_count(2, 3, "Sleep", "night by a fire", "nights by a fire", "wood in before dark")}},
    {2, "A Wary Valley", "Something has the animals on edge. They are up and gone long before you are close.",
     {st_deed(9, "Feed an animal", "leave berries or fish on the ground and wait"),
      st_count(7, 2, "Take a photo of", "kind of animal", "kinds of animal", "sit still, downwind"),
      st_count(6, 4, "Read", "track", "tracks", "the ground tells you where they went")}},
    {3, "Slow Water", "The trout are not taking. June says it is the kind of year you learn to be patient.",
     {st_gear(2, 1, "Get a fishing rod", ROD_WHERE),
      st_count(9, 2, "Catch", "trout", "trout", "dawn and dusk, and wait for the bite")}},
    {4, "A Dear Store", "Everything at the trailhead costs more this year. Sell before you buy.",
     {st_deed(2, "Sell something to a vendor", "wood, berries or fish"),
      st_count(3, 3, "Talk to", "of the trailhead's people", "of the trailhead's people",
               "the trailhead, behind the camp"),
      st_count(12, 10, "Reach reputation", "", "", "tags, photographs, the board")}},
    {5, "A Hard Winter Coming", "The valley is laying in for a hard winter, and so should you.",
     {st_gear(3, 1, "Get a hatchet", GEAR_TAB),
      st_count(0, 15, "Gather", "firewood", "firewood", "an axe takes more from a branch"),
      st_count(2, 3, "Sleep", "night", "nights", "the tent, with a fire")}},
    {6, "A Hungry Year", "You are hungrier up here this year. Every day costs more food.",
     {st_deed(1, "Eat something", "berries, mushrooms, the lake"),
      st_count(9, 3, "Catch", "trout", "trout", "a cooked trout is a meal"),
      st_job("Take a job from the notice board", "talk to Ada, the Talk tab")}},
    {-1, "A Bleak Year", "Cold, and thin, and hungry. The valley will give you a living and nothing more.",
     {st_gear(4, 1, "Get a down jacket", GEAR_TAB),
      st_count(0, 15, "Gather", "firewood", "firewood", "fallen branches; an axe takes more"),
      st_count(9, 4, "Catch", "trout", "trout", "the lake is the one thing that still gives")}},
};

static const SurveyChapterRow CONDITION_SECOND[] = {
    {0, "Thin Ground", "The meadow has given what it had. Go further for food, and further for money.",
     {st_count(9, 8, "Catch", "trout", "trout", "the far shore fishes better"),
      st_count(11, 2, "Hand in", "job", "jobs", JOBS_WHERE),
      st_count(12, 20, "Reach reputation", "", "", REP_WHERE)}},
    {1, "The Cold Snap", "A week of it: frost inside the tent and ice at the shore.",
     {st_gear(4, 2, "Get the expedition parka", GEAR_TAB),
      st_count(2, 6, "Survive", "night in the valley", "nights in the valley", "keep the fire fed"),
      st_count(12, 20, "Reach reputation", "", "", REP_WHERE)}},
    {2, "Nothing Comes Close", "The animals have learned you. Get the pictures they are not giving you.",
     {st_gear(1, 2, "Get a zoom lens", "Ada's Gear tab"),
      st_count(7, 4, "Take a photo of", "kind of animal", "kinds of animal", "the lens does the walking"),
      st_count(6, 8, "Read", "track", "tracks", "follow them to where they feed")}},
    {3, "The Long Wait", "Patience is the only bait that works this year.",
     {st_gear(2, 2, "Fit a good reel", "the marina"),
      st_count(9, 6, "Catch", "trout", "trout", "the reel forgives a slow strike"),
      st_deed(4, "Catch a fish from the boat", "cast while sitting in it")}},
    {4, "Paying Your Way", "Mateo will not come down on his prices. Earn the standing that makes him.",
     {st_count(11, 3, "Hand in", "job", "jobs", JOBS_WHERE),
      st_count(12, 30, "Reach reputation", "", "", "prices fall as the valley knows you")}},
    {5, "The First Hard Frost", "It came early and it has not lifted.",
     {st_gear(4, 1, "Get a down jacket", GEAR_TAB),
      st_count(2, 6, "Survive", "night in the valley", "nights in the valley", "wood in before dark"),
      st_count(0, 30, "Gather", "firewood", "firewood", "the stump splits three at a time")}},
    {6, "Lean Days", "There is never quite enough. Learn the ground that feeds you.",
     {st_count(6, 5, "Read", "track", "tracks", "the animals know where the food is"),
      st_count(9, 8, "Catch", "trout", "trout", "cook them; a raw trout is half a meal"),
      st_count(11, 2, "Hand in", "job", "jobs", JOBS_WHERE)}},
    {-1, "The Bottom of the Year", "This is the worst of it. Hold on.",
     {st_gear(4, 2, "Get the expedition parka", GEAR_TAB),
      st_count(2, 8, "Survive", "night in the valley", "nights in the valley", "the fire, the jacket, the tent"),
      st_count(12, 25, "Reach reputation", "", "", REP_WHERE)}},
};

// Comes after the event's ending, so its counts rise over all the earlier ones. At tier 1 with no
// extra rule, event 0, condition 1 and extra 2, nights run 1, 3, 6, 8, 10 and 12: the extra
// chapter's 4 is lifted to 6 + 2, the ending's 6 to 8 + 2, and the 12 here just meets 10 + 2. Caps
// matter at higher tiers: condition 2's base of 7 for kind 7 doubles to 14 at tier 3 and is cut to
// 9, or gives no step if 9 was asked for before.
static const SurveyChapterRow CONDITION_THIRD[] = {
    {0, "The Second Lean Spell", "Just as the meadow came back, it failed again.",
     {st_count(9, 15, "Catch", "trout", "trout", "every shore of the lake"),
      st_count(14, 2, "Finish", "side quest", "side quests", "the vendors' longer jobs")}},
    {1, "Deep Cold", "Now it is truly cold, and the nights are long.",
     {st_gear(8, 2, "Carry a headlamp", GEAR_TAB),
      st_count(2, 12, "Survive", "night in the valley", "nights in the valley", "the parka and a fed fire"),
      st_count(12, 50, "Reach reputation", "", "", REP_WHERE)}},
    {2, "The Shy Season", "They have gone to ground. Read them before they read you.",
     {st_gear(9, 1, "Carry a spotting scope", "Ada's Gear tab"),
      st_sign(3, "Reach the Summit sign", "high on the slope past the Overlook"),
      st_count(7, 7, "Take a photo of", "kind of animal", "kinds of animal", "every habitat, every hour"),
      st_count(6, 15, "Read", "track", "tracks", "the far meadow and the talus")}},
    {3, "Dead Water", "Nothing has taken a fly in days. June says there is one rod that still works.",
     {st_gear(2, 3, "Get the guide's rod", "the marina, tier 3"),
      st_count(9, 12, "Catch", "trout", "trout", "from the boat, far out")}},
    {4, "Nothing Cheap", "The prices went up again. Standing is the only currency left.",
     {st_count(11, 6, "Hand in", "job", "jobs", JOBS_WHERE),
      st_count(12, 55, "Reach reputation", "", "", REP_WHERE),
      st_count(14, 2, "Finish", "side quest", "side quests", "the vendors' longer jobs")}},
    {5, "Winter Proper", "The winter the valley was waiting for is here.",
     {st_gear(8, 1, "Carry a light for the long nights", GEAR_TAB),
      st_count(2, 12, "Survive", "night in the valley", "nights in the valley", "the tent, the fire, the parka"),
      st_count(0, 50, "Gather", "firewood", "firewood", "a felling axe earns its price now")}},
    {6, "Short Rations", "Another stretch of too little. You know the ground now; use it.",
     {st_count(9, 14, "Catch", "trout", "trout", "the smoker keeps a catch for days"),
      st_count(14, 2, "Finish", "side quest", "side quests", "the vendors' longer jobs"),
      st_count(12, 45, "Reach reputation", "", "", REP_WHERE)}},
    {-1, "Worse Before Better", "It was not over. The valley has one more bad stretch in it.",
     {st_gear(5, 2, "Get real boots", GEAR_TAB),
      st_count(2, 14, "Survive", "night in the valley", "nights in the valley", "you know how by now"),
      st_count(12, 60, "Reach reputation", "", "", REP_WHERE)}},
};

// The extra rule's chapter, by rule.
static const SurveyChapterRow RULE_CHAPTERS[] = {
    {0, "Boil Everything",
     "Ada has posted the creek: giardia. This survey, every drop from the lake or the inlet goes through the pot "
     "first. The snowmelt pools up on the talus are still clean.",
     {st_item(21, 1, "Make a sample bottle", "clay, fired at the campfire"),
      st_item(58, 2, "Carry 2 bottles of boiled water",
              "fill a bottle at the shore, then boil it in the pot at a lit fire")}},
    {1, "Travel Light",
     "The trail crew took the big packs down the valley. This survey, everything you carry fits in half the room.",
     {st_gear(6, 2, "Get a 50 litre pack", "Mateo's Gear tab; it is still half what it would be"),
      st_count(0, 10, "Gather", "firewood", "firewood", "more trips - the pack will not do it in one")}},
    {2, "Live Off the Valley",
     "Mateo and June will not open until the road crew has been through. Until chapter 3, whatever you eat, burn and "
     "carry, the valley gives you.",
     {st_count(0, 10, "Gather", "firewood", "firewood", "fallen branches and dead trees"),
      st_item(1, 6, "Carry 6 handfuls of berries", "the huckleberry bushes; eat one, keep the rest"),
      st_item(4, 2, "Make 2 lengths of rope from bark or fiber",
              "bark off a tree or dogbane in the open, then the pack")}},
    {3, "No Fires This Year",
     "Ada has banned fires for the whole survey. Warmth has to come from what you wear and where you sleep, and food "
     "from what needs no cooking.",
     {st_gear(4, 1, "Get a down jacket", GEAR_TAB),
      st_count(2, 2, "Get through", "night without a fire", "nights without a fire",
               "the jacket, the tent, a full stomach")}},
    {4, "Read the Ground",
     "The legends do not show on anybody's compass this survey. The ground is the only thing that will lead you to "
     "them.",
     {st_count(6, 6, "Read", "track", "tracks", "prints on the meadow and at the forest edge; E to read them")}},
    {5, "What It Is Doing",
     "Ada is judging frames on behaviour this survey. A small animal doing something beats a big one doing nothing.",
     {st_deed(9, "Feed an animal", "leave berries or fish on the ground and wait"),
      st_story(17, 0, 50, "Take a photo of a mule deer at 50/100 or better",
               "drinking or feeding, and not yet aware of you")}},
    {6, "The Night Shift",
     "The animals have gone nocturnal this survey. By day they lie up; the valley wakes when the sun goes down, and "
     "the moon decides how much of it you see.",
     {st_gear(8, 1, "Carry a light", GEAR_TAB),
      st_count(7, 2, "Take a photo of", "kind of animal", "kinds of animal", "dusk, dawn, and nights with a moon")}},
    {-1, "A Census by Ear",
     "Ada is counting by calls this survey. What you hear is logged as surely as what you photograph.",
     {st_count(22, 2, "Hear", "different animal call", "different animal calls",
               "jays in the forest, ravens on the cliffs, marmots on the talus, elk at dawn and dusk")}},
};

// The extra chapter.
static const SurveyChapterRow EXTRA_CHAPTERS[] = {
    {0, "The Rut", "The bulls are coming into the rut. Be in the valley when it happens.",
     {st_story(15, 0, 1, "Be in the valley for the rut", "the turn of the season; listen for the bulls"),
      st_count(7, 3, "Take a photo of", "kind of animal", "kinds of animal", "the bulls are careless now")}},
    {1, "The Run", "The trout will stack at the inlet for a week. Be ready with a rod.",
     {st_story(15, 1, 1, "Fish the spawning run", "high summer or the turn; the inlet"),
      st_count(9, 10, "Catch", "trout", "trout", "they take anything while it lasts")}},
    {2, "Bear Nights", "A bear will work the shore for a few nights. Keep the camp clean through it.",
     {st_story(15, 2, 1, "Live through a bear on the campground", "any season but winter"),
      st_count(2, 4, "Sleep", "night in the valley", "nights in the valley", "fish in the bear box, not the pack")}},
    {-1, "The Wet Week", "Rain is coming for a week, and the mushrooms will follow it.",
     {st_story(15, 4, 1, "Sit out a week of rain", "early season to the turn"),
      st_count(10, 2, "Keep a fire through", "hour of rain", "hours of rain", "under the tarp")}},
};
// The legend's chapter, by kind.
static const SurveyLegendRow LEGEND_CHAPTERS[] = {
    {0, "The talk at the trailhead is of ", ". Ada wants the photograph that proves it.",
     {st_legend(2, "the forest before 8:00 or after 17:30; look for torn logs"),
      st_count(6, 6, "Read", "track", "tracks", "the big prints go into the forest")}},
    {1, "Somebody saw ", " on the far meadow, at first light and never after.",
     {st_legend(1, "a meadow it keeps for days, 4:45 to 7:30; find its bed in track view"),
      st_dawn(2, "Be at the Far Shore sign at first light", "05:00 to 08:00"),
      st_count(6, 6, "Read", "track", "tracks", "prints on the meadow; E to read them")}},
    {2, "At the edge of the firelight: ", ", and then gone.",
     {st_legend(3, "a fish scent near its den after dark"),
      st_deed(9, "Feed an animal", "leave fish on the ground and wait")}},
    {-1, "June has seen the giant trout under the far shore again.", nullptr,
     {st_gear(2, 3, "Get the guide's rod", "the marina, tier 3"),
      st_deed(11, "Catch Old Tavrin", "the spinner, from the boat")}},
};

// The steps of one row in order; legend names the legend for an ST_LEGEND step.
static void survey_row_steps_add(const SurveyStepRow (&steps)[4], const std::string& legend) {
    // A refused step is not reported and the loop goes on: with rule 3 and event 2, the tarp step
    // is added, the hour of rain is dropped and the meal step still follows.
    for (const SurveyStepRow& s : steps) {
        switch (s.op) {
        case ST_END: return;
        case ST_COUNT: survey_step_add(s.a, s.b, s.label, s.noun, s.plural, s.where); break;
        case ST_DEED: survey_deed_step_add(s.a, s.label, s.where); break;
        case ST_GEAR: survey_gear_step_add(s.a, s.b, s.label, s.where); break;
        case ST_SIGN: survey_sign_step_add(s.a, s.label, s.where); break;
        case ST_ITEM: survey_item_step_add(s.a, s.b, s.label, s.where); break;
        case ST_JOB: survey_job_step_add(s.label, s.where); break;
        case ST_STORY: story_add_step(s.a, s.b, s.c, s.label, s.where); break;
        case ST_DAWN: survey_dawn_step_add(s.a, s.label, s.where); break;
        // The table chapters pass an empty legend, so an ST_LEGEND row works only in
        // LEGEND_CHAPTERS; elsewhere its label would stop after "photo of".
        case ST_LEGEND: survey_legend_step_add(s.a, s.label + legend, s.where); break;
        }
    }
}

// The row of key, or the table's last row when no row has it.
template <typename Row, size_t N>
static const Row& survey_row_of(const Row (&rows)[N], int key) {
    // Stops before the last row, whose key is never compared. Event 6 has no row of its own, so it
    // gets the smoke season in one table and its ending in the other. A row added below the last
    // would become the fallback itself, and of two rows with the same key the first wins.
    for (size_t i = 0; i + 1 < N; ++i)
        if (rows[i].key == key) return rows[i];
    return rows[N - 1];
}

template <size_t N>
static void survey_table_chapter(const SurveyChapterRow (&rows)[N], int key) {
    const SurveyChapterRow& row = survey_row_of(rows, key);
    // Has to come before the steps, because it raises the chapter number that the store tests
    // read. With rule 2 the condition's first chapter is number 3; steps added ahead of this call
    // would still see 2, and a trade or trout step would be dropped.
    survey_chapter_add(row.title, row.intro);
    survey_row_steps_add(row.steps, "");
}

void survey_event_chapter(int event) { survey_table_chapter(EVENT_CHAPTERS, event); }
// Event 4's ending can ask for the campfire, deed 0, because its opening chapter left that deed
// out and the bit is still free; under rule 3 the step is dropped all the same.
void survey_event_end_chapter(int event) { survey_table_chapter(EVENT_END_CHAPTERS, event); }
// Condition 4 overlaps with event 3. Unless rule 2 held the sale back, deed 2 is already spent,
// and the three people would have to become 4, above the cap of 3. Both steps drop out and only
// the reputation step is left.
void survey_condition_first(int cond) { survey_table_chapter(CONDITION_FIRST, cond); }
void survey_condition_second(int cond) { survey_table_chapter(CONDITION_SECOND, cond); }
void survey_condition_third(int cond) { survey_table_chapter(CONDITION_THIRD, cond); }
// Firewood counts run on through this chapter too: at tier 1, event 1 asks for 8, so rule 2's base
// of 10 is lifted to 8 + 6 = 14.
void survey_rule_chapter(int rule) { survey_table_chapter(RULE_CHAPTERS, rule); }
void survey_extra_chapter(int extra) { survey_table_chapter(EXTRA_CHAPTERS, extra); }

// Uses three texts for one kind and variant: title heads the chapter, look goes into the intro and
// name completes the label of the photo step. The last row has no photo step, so name does not
// appear there.
void survey_legend_chapter(int kind, int variant) {
    const std::string title = legend_display_name(kind, variant);
    const std::string name = legend_variant_name(kind, variant);
    const std::string look = legend_variant_look(kind, variant);
    const SurveyLegendRow& row = survey_row_of(LEGEND_CHAPTERS, kind);
    // The null test guards the joining, since adding a null pointer to a std::string is undefined.
    // The last row is the one without an after.
    survey_chapter_add(title, row.after ? row.before + look + row.after : std::string(row.before));
    survey_row_steps_add(row.steps, name);
}

// Kinds 16 and 21 appear in no other chapter, so nothing lifts their counts: 25, 38 or 50 percent
// and 400, 600 or 800 m for tiers 1, 2 and 3, all below the caps of 70 and 1500.
void survey_long_walk_chapter() {
    survey_chapter_add("The Long Way Round", "Ada wants the ground nobody has walked this year.");
    survey_step_add(16, 25, "Walk", "percent of the island", "percent of the island",
                    "the map shows what you have not seen");
    // Calls survey_step_count directly, so the test for 0 that survey_step_add makes has to be
    // made here. The same d goes into the label and the step's count, which keeps them equal.
    const int d = survey_step_count(21, 400);
    if (d > 0)
        story_add_step(21, 0, d, "Sleep a night " + std::to_string(d) + " m or more from your first camp",
                       "a bedroll from the pack, or the far cabin");
    // Deed 7 is refused while event 8 keeps the Summit shut. The plan calls this chapter after the
    // route has opened, so the step goes in.
    survey_deed_step_add(7, "Ride the horse to the Summit sign", "hire it at the rail; hay from the store");
}

// n sets the length. Up to 2, the plan goes from the legend straight to the report; from 3 it
// gains the extra chapter and the event's ending, and from 6 the condition's third chapter and the
// long walk. With a rule from 0 to 7 that makes 6, 8 or 10 chapters, and one fewer without.
int survey_chapters_build_plan(int n, const SurveyPlan& plan) {
    SurveyBuild& b = survey_build;
    // Must come before the assignments below, since it puts rule and event back to -1 and
    // route_open to true.
    survey_tier_set(plan.tier);
    b.rule = plan.rule;
    b.event = plan.event;
    b.route_open = false;

    // survey_chapter_add joins this line to the intro of the next chapter and clears it, so a tail
    // is set just before the chapter meant to carry it. An empty line adds nothing, not even a
    // space.
    b.intro_tail = survey_season_line();
    survey_event_chapter(plan.event);
    // Rule 2 goes second because the store stays closed for two chapters and the intro promises a
    // change at chapter 3. After event 3, the sale refused in chapter 1 still has its bit, so
    // condition 0 or 4 can ask for it in chapter 3.
    if (plan.rule == 2) survey_rule_chapter(2);
    // Set after rule 2's chapter, which would otherwise take the line meant for the condition's.
    b.intro_tail = survey_census_line(n);
    survey_condition_first(plan.cond);
    b.intro_tail.clear();
    // A rule outside 0 to 7 gets no chapter, so it is rule 7 that reaches the table's last row
    // from here. A rule's limits hold before its own chapter is laid out, because b.rule was set
    // at the start: rule 3 already drops the campfire step from the event's chapter.
    if (plan.rule >= 0 && plan.rule <= 7 && plan.rule != 2) survey_rule_chapter(plan.rule);
    b.intro_tail = survey_nights_line();
    survey_condition_second(plan.cond);
    // Counted before the legend's chapter goes in. This value stands for plans with n up to 2,
    // which have no ending for the event; longer plans count again below.
    int e = story_chapter_count();
    // The route is still shut here. Under event 7, legend 1's dawn visit to sign 2 is dropped, and
    // the chapter keeps its photo and its tracks.
    survey_legend_chapter(plan.legend, plan.variant);
    b.intro_tail.clear();
    if (n <= 2) {
        b.route_open = true;
    } else {
        survey_extra_chapter(plan.extra);
        b.intro_tail = survey_best_frame_line(n);
        // Has to come before the ending: event 7 closes with a walk to sign 2 and event 8 with a
        // climb to sign 3, and both would be refused while the route is shut.
        b.route_open = true;
        survey_event_end_chapter(plan.event);
        e = story_chapter_count();
        b.intro_tail.clear();
        if (n > 5) {
            // After event 8, condition 2's Summit sign is a repeat of the one its ending has just
            // asked for, and drops out.
            survey_condition_third(plan.cond);
            survey_long_walk_chapter();
        }
    }
    // Comes last, so it has the highest price: as the tenth chapter its k is 9, which gives 255
    // and 21 at tier 1 and 510 and 21 at tier 3.
    survey_chapter_add("The Report", "Take it all back to Ada.");
    // No other chapter asks for sub 12 and no rule refuses it, so the report keeps its step in
    // every plan.
    survey_deed_step_add(12, "Report to Ada", "the ranger's notice board");
    // One less than the count taken last, which was after the event's ending when n is above 2 and
    // after the condition's second chapter otherwise. Counting from 0, that is the place of that
    // chapter in the story.
    return e - 1;
}

int survey_chapters_build(int n) { return survey_chapters_build_plan(n, survey_plan_of(n)); }
