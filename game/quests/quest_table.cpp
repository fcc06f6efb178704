#include "game/quests/quest_table.h"

// No quests are built yet.
QuestSlot* quest_table = nullptr;
