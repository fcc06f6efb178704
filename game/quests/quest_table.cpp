/*
 * Holds the quest rows and moves them from not taken (0) through active (1) to handed in (2).
 * Progress reaches an active quest in two ways: events from play are added one by one, and
 * quests_recheck raises it to what the trip's own tallies already show. Party quests are shared: a
 * guest reports its events and hand-ins, and the host counts them and pays. quests_init has to run
 * first, since the other entry points do nothing useful while the table is null. Saving and
 * loading handle the solo and the party rows separately, chosen by the party flag.
 */
#include "game/quests/quest_table.h"

#include "game/hud/sound_cues.h"
#include "game/items/photo_roll.h"
#include "game/life/species.h"
#include "game/quests/standing.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "services/telemetry.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "party/players.h"

QuestSlot* quest_table = nullptr;


// Fills a whole row, progress and state included. The title and text pointers are stored as they
// are, so they must outlive the table; the callers pass string literals.
static void quest_def(int i, int giver, int kind, int target, int count, int base_money, int rep, int rep_needed,
                      const char* title, const char* text) {
    QuestSlot& q = quest_table[i];
    q.giver = giver;
    q.kind = kind;
    q.target = target;
    q.count = count;
    q.progress = 0;
    q.state = 0;
    // Two thirds in single precision, truncated: 30 gives 20, 200 gives 133.
    q.money = (int)((float)base_money * 0.6666667f);
    q.rep = rep;
    q.rep_needed = rep_needed;
    q.party = 0;
    q.title = title;
    q.text = text;
}

// The array is allocated on the first call and kept after that. A later call rewrites the rows in
// place, which also drops the progress made.
void quests_init() {
    if (!quest_table) quest_table = new QuestSlot[QUEST_COUNT];
    quest_def(0, 0, 0, 0, 1, 30, 10, 0, "Meadow count", "Take a photo of a mule deer.");
    quest_def(1, 0, 1, -1, 5, 25, 8, 0, "Read the ground", "Read five animal tracks.");
    quest_def(2, 0, 2, -1, 2, 45, 15, 5, "Marmot tagging", "Trap and let go two small animals (marmot, hare or fox).");
    quest_def(3, 0, 0, 3, 1, 40, 12, 5, "Fox on film", "Take a photo of a red fox. A fish scent draws them at dusk.");
    quest_def(4, 2, 4, -1, 3, 30, 8, 0, "First catch", "Catch three trout.");
    quest_def(5, 0, 0, 8, 1, 80, 15, 10, "Sky watch", "Take a photo of the golden eagle over the cliffs at midday.");
    quest_def(6, 0, 5, 1, 1, 200, 30, 20, "The Ghost Elk",
              "A white elk walks the far meadow at dawn. Follow its tracks and take a photo of it.");
    quest_def(7, 2, 6, -1, 1, 150, 25, 15, "Old Tavrin", "Catch the giant trout with the spinner, from the boat.");
    quest_def(8, 0, 0, 2, 1, 60, 14, 8, "Bear on film", "Take a photo of a black bear, from a distance you can live with.");
    quest_def(9, 0, 0, 4, 2, 30, 8, 3, "Marmots on the rocks", "Take a photo of two marmots (two photos).");
    quest_def(10, 2, 4, -1, 10, 70, 12, 10, "Ten trout", "Catch ten trout in all.");
    quest_def(11, 0, 7, -1, 3, 40, 12, 6, "Fed and calm",
              "Feed three animals (berries for the deer and the elk, fish for the rest).");
    quest_def(12, 0, 5, 2, 1, 220, 30, 30, "Old Bruin",
              "Take a photo of the huge cinnamon bear that hunts the forest at dusk.");
    quest_def(13, 0, 8, 1, 1, 110, 18, 14, "An elk for the wall",
              "Ada: \"Anyone can get a grey smudge of an elk. I want one I could put on the wall - close, well "
              "placed, and in decent light.\"");
    quest_def(14, 0, 8, 3, 1, 95, 16, 18, "The fox, properly",
              "Ada: \"A fox at a hundred metres is a rumour. Get one that fills the frame and is doing something.\"");
    quest_def(15, 0, 8, -1, 3, 140, 22, 26, "Three good photos",
              "Ada: \"Three good frames, any three animals. I am putting a board up at the station and I will not "
              "hang rubbish.\"");
    // quest_def sets party to 0, so the flags can be raised only after the rows are filled.
    quest_table[10].party = 1;
    quest_table[11].party = 1;
    trip_qdone = 0;
}

void quests_reset() {
    if (!quest_table) return;
    for (int i = 0; i < QUEST_COUNT; ++i) quest_table[i].state = quest_table[i].progress = 0;
}

static bool quest_index_ok(int i) { return quest_table && i >= 0 && i < QUEST_COUNT; }

// The standing is read from meter 1 for a party quest and meter 0 for a solo one. Reaching the
// threshold exactly is enough: quest 2 opens at 5.
int quest_available(int i) {
    if (!quest_index_ok(i)) return 0;
    const QuestSlot& q = quest_table[i];
    return q.state == 0 && standing_get(q.party ? 1 : 0) >= q.rep_needed ? 1 : 0;
}

static void quest_toast(const std::string& text, bool chime) {
    toast(text.c_str());
    if (chime) sound_chime();
}

// The caller must offer only quests that are open, as quest_board does. The state has to be 1
// before quests_recheck, which skips other rows; that call credits what was done earlier. With
// three trout already landed, "First catch" goes straight to 3/3, and its ready toast follows the
// one for accepting.
void quest_accept(int i) {
    if (!quest_index_ok(i)) return;
    QuestSlot& q = quest_table[i];
    if (q.party && party_guest()) party_task_report(1, i, 0, 0);
    q.state = 1;
    telemetry_quest_event("quest_accepted", i);
    quest_toast(std::string("Quest: ") + q.title, true);
    quests_recheck();
}

// Adds an event to the active quests of the kind that match the target; which picks solo (0), party (1)
// or both (-1) quests.
static void quest_count_event(int kind, int target, int amount, int which, const char* ready) {
    for (int i = 0; i < QUEST_COUNT; ++i) {
        QuestSlot& q = quest_table[i];
        if (q.state != 1 || q.kind != kind) continue;
        if (which >= 0 && q.party != which) continue;
        if (q.target >= 0 && q.target != target) continue;
        // Summed in 64 bits so that a large amount cannot overflow, then brought back into the int
        // range. At 2 of 3 an amount of 5 gives 7, which the next test cuts to 3.
        const long long p = (long long)q.progress + amount;
        q.progress = p > 2147483647LL ? 2147483647 : p < -2147483647LL ? -2147483647 : (int)p;
        if (q.progress >= q.count) {
            q.progress = q.count;
            quest_toast(std::string(ready) + q.title, true);
        }
    }
}

// A guest counts the event for its solo quests only and leaves the party quests to the host, which
// gets the report. In other games both sorts are counted here.
void quest_progress(int kind, int target, int amount) {
    if (!quest_table) return;
    const bool guest = party_guest();
    if (guest) party_task_report(3, kind, target, amount);
    quest_count_event(kind, target, amount, guest ? 0 : -1, "Quest ready to turn in: ");
}

void party_quest_progress(int kind, int target, int amount) {
    if (!quest_table) return;
    // A guest's report is outside input: only the game's own kinds and targets and a positive amount
    // count; the progress stops at the goal.
    if (kind < 0 || kind > 8 || target < -1 || target > 9 || amount < 1) return;
    // The 1 limits the count to party quests, so a guest's event does not advance the host's solo
    // ones.
    quest_count_event(kind, target, amount, 1, "Party quest ready to turn in: ");
}

// The trip's total for an objective, counted from trip state and not from quest progress. Kinds 2
// and 3 fall to the default 0, so quests_recheck cannot raise them and they advance through events
// alone.
int quest_tally(int kind, int target) {
    switch (kind) {
    case 1: return trip_tracks;
    case 4: return trip_fish_n;
    case 6: return trip_fish_legend ? 1 : 0;
    // Counts distinct bits, so setting the same one again adds nothing: a mask of 11 (binary 1011)
    // gives 3.
    case 7: return __builtin_popcount((unsigned)wildlife_masks.fed_mask);
    case 0:
    case 5:
    case 8: {
        // Keeps the shift below within the species bits; -1 passes because it is handled without a
        // shift.
        if (target < -1 || target >= SPECIES_COUNT) return 0;
        const PhotoRoll& r = photo_roll;
        // The count is clamped so that the loop stays inside the roll's arrays.
        const int n = r.count < 0 ? 0 : r.count > PHOTO_ROLL_MAX ? PHOTO_ROLL_MAX : r.count;
        int t = 0;
        for (int p = 0; p < n; ++p) {
            const int mark = kind == 5 ? r.legend[p] : r.mask[p];
            // With target -1 a frame counts once however many bits it has. A mark of 10 (binary
            // 1010) counts for targets 1 and 3 but not for 2.
            t += target < 0 ? mark != 0 : (mark >> target) & 1;
        }
        return t;
    }
    default: return 0;
    }
}

// Progress is raised and not lowered: a row already at or above the tally is left alone. For a
// goal of 3, progress 1 and tally 7 give 3 and a toast, which appears only when this call crosses
// the goal.
void quests_recheck() {
    if (!quest_table) return;
    for (int i = 0; i < QUEST_COUNT; ++i) {
        QuestSlot& q = quest_table[i];
        if (q.state != 1) continue;
        const int t = quest_tally(q.kind, q.target);
        if (q.progress >= t) continue;
        const int old = q.progress;
        q.progress = t < q.count ? t : q.count;
        if (old < q.count && q.progress >= q.count) quest_toast(std::string("Quest ready to turn in: ") + q.title, true);
    }
}

// The caller must pass an active quest whose goal is reached, as quest_board does.
void quest_hand_in(int i) {
    if (!quest_index_ok(i)) return;
    QuestSlot& q = quest_table[i];
    // A guest only sends the report: its own row stays as it is, and nothing is paid or saved on
    // this path.
    if (q.party && party_guest()) {
        party_task_report(2, i, 0, 0);
        quest_toast(std::string(q.title) + ": handed in for the party.", false);
        return;
    }
    q.state = 2;
    reward_pay(q.party, q.money, q.rep);
    if (q.party)
        party_task_announce(q.money, q.rep / 2, std::string(q.title) + " (party): +$" + std::to_string(q.money));
    trip_qdone += 1;
    telemetry_quest_event("quest_completed", i);
    quest_toast(std::string(q.title) + ": $" + std::to_string(q.money) + " and thanks.", true);
    // Saved last, after the state, the reward and trip_qdone have changed.
    if (autosave_enabled()) trip_save();
}

std::string quest_label(int i) {
    if (!quest_index_ok(i)) return "";
    const QuestSlot& q = quest_table[i];
    std::string s = q.title;
    if (q.party) s += " (party)";
    if (q.state == 1) s += "  (" + std::to_string(q.progress) + "/" + std::to_string(q.count) + ")";
    return s;
}

// Kind 7 has no case of its own and gets the berry through the default.
int quest_icon(int i) {
    if (!quest_index_ok(i)) return -1;
    switch (quest_table[i].kind) {
    case 0:
    case 5:
    case 8: return ui_icon_index("photo");
    case 1: return ui_icon_index("paw");
    case 2: return ui_icon_index("trap");
    case 4:
    case 6: return ui_icon_index("fish");
    default: return ui_icon_index("berry");
    }
}

// ---- trip keys

void quests_save(Val& obj, const char* key, int party) {
    // A flat array of 32 numbers, with quest i at 2i and 2i + 1, so quest 10 is at 20 and 21. The
    // zeros for the other flag's rows keep these positions fixed.
    Val arr = json_array();
    for (int i = 0; i < QUEST_COUNT; ++i) {
        const bool mine = quest_table && quest_table[i].party == party;
        json_array_push(arr, json_int(mine ? quest_table[i].state : 0));
        json_array_push(arr, json_int(mine ? quest_table[i].progress : 0));
    }
    json_object_set(obj, key, std::move(arr));
}

void quests_load(const Val& obj, const char* key, int party) {
    if (!quest_table) return;
    // Cleared before the checks, so a missing key or a short array leaves the rows at zero. Rows
    // of the other flag are untouched, so the solo and party loads do not disturb each other.
    for (int i = 0; i < QUEST_COUNT; ++i)
        if (quest_table[i].party == party) quest_table[i].state = quest_table[i].progress = 0;
    if (obj.tag != JSON_OBJ || !json_object_has(obj, key)) return;
    const Val& arr = json_object_get(obj, key);
    if (arr.tag != JSON_ARR) return;
    const int n = json_len(arr);
    // Both numbers of a pair must be present: with 21 entries quests 0 to 9 load and quest 10
    // stays at zero.
    for (int i = 0; i < QUEST_COUNT && 2 * i + 1 < n; ++i) {
        if (quest_table[i].party != party) continue;
        quest_table[i].state = json_as_int(json_at(arr, 2 * i));
        quest_table[i].progress = json_as_int(json_at(arr, 2 * i + 1));
    }
}

void quests_save_solo(Val& obj) { quests_save(obj, "quests", 0); }
void quests_load_solo(const Val& obj) { quests_load(obj, "quests", 0); }
void quests_save_party(Val& obj) { quests_save(obj, "party_quests", 1); }

void quests_load_party(const Val& obj) {
    const bool own = obj.tag == JSON_OBJ && json_object_has(obj, "party_quests");
    quests_load(obj, own ? "party_quests" : "quests", 1);
}
