// Valley life as the world set-up sees it: species, tracks, the town, animals, other hikers, vehicles
// and the fish shoal.
#pragma once
#include <string>
#include <vector>

#include "game/life/fishing.h"
#include "game/life/shoal.h"
#include "game/life/species.h"
#include "game/life/town.h"

struct Actor;

#include "game/life/vehicles.h"

// The town's store centre and facing under its earlier name.
using TownPoint = TownPos;
extern TownPos& town_point;

// The trade screen's page (0 Buy, 1 Sell, 2 Gear, 3 Talk) and the picked tile's kind (-1 none).
extern int vendor_page;
extern int vendor_pick;
// Opens vendor 0..2's trade screen, or refuses with a toast in winter and before the road crew.
void vendor_open(int vendor);
// Screen 7 for one frame: 1 when "Leave" is pressed.
int vendor_screen();
// The theme's icon cell of the vendor's icon, -1 when missing.
int vendor_icon(int vendor);
// "<name> is here too" for the first other party member at the same vendor, else "".
std::string vendor_fellow_line();
// The vendor's line on the Talk page.
std::string vendor_talk_line(int vendor);
// Books a sale whose money and pack change are already made.
void vendor_sell(int kind, int count);


#include "game/life/behaviour.h"
#include "game/life/birds.h"
#include "game/life/legends.h"
#include "game/life/people.h"
#include "game/life/ranges.h"
#include "game/life/senses.h"
#include "game/life/tracks.h"
