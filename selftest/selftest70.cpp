// Test 70: the item picture sheet against the item table, what the pack lets the hiker drop, and a
// full pack refusing a branch at the use key.
#include <string>

#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hiker/use_dispatch.h"
#include "game/items/items.h"
#include "party/party_play.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

// Compares the picture sheet's count with the item table, counts which gear can be dropped, and
// tries to gather a branch with a full pack. The branch part moves the firewood count from zero to
// capacity and reads the free room and the prompt at both ends before pressing use. What the press
// did is copied out before the shared hold state is cleared, and only then judged. A fresh trip at
// the end discards the changed pack.
constexpr int K_FIREWOOD = 0, K_BERRIES = 1;

// The sheet's picture count, 0 without the file or the member.
int sheet_count() {
    // The parser works on this string's own buffer, so the string has to outlive the parse. An
    // unreadable file and a missing member both give 0, which cannot match the item table.
    std::string text;
    if (!file_read_all("assets/kit/ui/items.json", &text)) return 0;
    JP jp{text.data(), 0, (int32_t)text.size(), 0};
    return json_get_int(json_parse_value(&jp), "count", 0);
}

}  // namespace

int selftest70() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    int pass = 1;

    const int pictures = sheet_count();
    selftest_say("selftest70: the item sheet has " + selftest_str(pictures) + " pictures for " + selftest_str(ITEM_KINDS) + " items");
    if (pictures != ITEM_KINDS) {
        selftest_say("selftest70: the sheet and the item table disagree - regenerate the asset tree (tools/assetgen)");
        pass = 0;
    }

    // Fishing rod, axe, flashlight, radio, camera and down jacket stay in the pack.
    const int gear[6] = {11, 13, 15, 17, 18, 19};
    int droppable = 0;
    for (int k : gear) droppable += item_droppable(k) ? 1 : 0;
    const int food_too = item_droppable(K_BERRIES) && item_droppable(K_FIREWOOD) ? 1 : 0;
    selftest_say("selftest70: of six pieces of gear " + selftest_str(droppable) + " can be dropped; berries and firewood still can " +
                 selftest_str(food_too));

    // A full pack at the nearest branch.
    hiker_place(camp_spawn.x, camp_spawn.z, camp_spawn.yaw);
    // The search comes after the hiker is put at the camp spawn, and without a branch the rest has
    // nothing to act on, so the test fails here.
    Thing* branch = thing_nearest_of_kind(4);
    if (!branch) {
        selftest_say("selftest70: no branch near the camp");
        return 0;
    }
    pack_counts[K_FIREWOOD] = 0;
    const int room_empty = inv_room(K_FIREWOOD);
    const std::string prompt_empty = thing_prompt(branch);
    // Filling to the carry capacity is what should bring the room down to exactly 0.
    pack_counts[K_FIREWOOD] = carry_capacity(K_FIREWOOD);
    const int room_full = inv_room(K_FIREWOOD);
    const std::string prompt_full = thing_prompt(branch);
    // The return value tells whether the press was consumed, while the hold's thing tells whether
    // a gather began. A full pack needs the first without the second: consumed, so that no
    // ordinary pickup follows, yet nothing started.
    const int handled = hold_use_start(branch);
    const int started = hold_use.thing ? 1 : 0;
    // The hold is cleared whatever happened, so a gather started by mistake does not stay active
    // after this test.
    hold_use.thing = nullptr;
    hold_use.held = 0.0f;
    claim_hold_end();
    selftest_say("selftest70: room for " + selftest_str(room_empty) + " firewood empty and " + selftest_str(room_full) +
                 " full; the crosshair says '" + prompt_full + "' rather than '" + prompt_empty +
                 "', and the hold never starts " + selftest_str(started ? 0 : 1));
    const struct {
        bool ok;
        const char* line;
    } checks[4] = {
        {room_empty >= 1 && room_full == 0, "selftest70: inv_room is wrong"},
        {!started, "selftest70: a full pack still started the gather"},
        {handled != 0, "selftest70: the use key fell through to the ordinary pickup"},
        {branch->active != 0, "selftest70: the branch was taken anyway"},
    };
    // All four results are examined, so several failures can be reported from one press.
    for (const auto& c : checks)
        if (!c.ok) {
            selftest_say(c.line);
            pass = 0;
        }

    pack_counts[K_FIREWOOD] = 0;
    selftest_fresh_trip("tavrin");
    return pass;
}
