// The notice-board quests as the story reads them.
#pragma once

constexpr int QUEST_COUNT = 16;

struct QuestSlot {
    int state;  // 0 not taken, 1 active, 2 handed in
};
// Null until the quests are set up; 16 rows after it.
extern QuestSlot* quest_table;
