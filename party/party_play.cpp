/*
 * Defines the shared party records with their starting values: nobody downed or turned in.
 */
#include "party/party_play.h"

#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/story/story.h"
#include "party/net_role.h"
#include "party/players.h"

PartyFlags party_flags = {0, 0.0f, 0};
HostSettings host_settings = {1, 1};




