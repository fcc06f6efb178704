// The party's shared chapter objectives: every hiker's shared values for the current chapter's steps,
// the party's rule per step kind, the guests' reports (kind 47), the objectives' section of the world
// state and the end of the arc for guests (kind 29). The story's own callers use the declarations in
// party_play.h.
#pragma once

constexpr int PARTY_OBJ_ROWS = 12;

struct PartyObjTable {
    int rows[PARTY_OBJ_ROWS][6];  // row 0 the local hiker, row r Player slot r
    int last_sent[6];             // guest: the row 0 last reported, -1 after a clearing
    float last_clock;             // guest: net_clock of the last report
};
extern PartyObjTable party_obj_table;

// Per step the members who met it (kinds 5 and 18 only) and the number of members.
struct PartyObjCounts {
    int met[6];
    int members;
};
extern PartyObjCounts party_obj_counts;

// Clears the table when it belongs to another chapter, then takes row 0 from the local hiker.
void party_obj_refresh();
// Empties every row and the last report and gives the table to the current chapter, so that
// party_obj_refresh keeps the rows and recomputes only row 0.
void party_obj_reset();
// Recomputes party_obj_counts (host).
void party_obj_summary();
// party_obj_counts in one word: step i's count in bits 4i..4i+3, the member count from bit 24; the
// word back into party_obj_counts (the member count from bits 24..27).
int party_obj_summary_pack();
void party_obj_summary_unpack(int word);
// The focus of the objective panel: the first open step and its party value (-1 and -1 outside a
// party or without one); the value the panel shows for a step (-1 for any step but the focus).
void party_obj_focus_refresh();
int party_obj_shown_value(int i);
// The first open step and its party value; -1 and -1 when none.
int party_obj_first_step();
int party_obj_first_value();
// Host: a guest's objective report (kind 47) from a peer slot.
void party_obj_on_report(int slot);
// Guest: the host finished the arc (kind 29) from a peer slot.
void party_on_arc_done(int slot);
