// The quests' and contracts' trip keys as an edited trip or another player's file hands them over:
// read, re-checked, drawn as texts and written back; every contract slot stays within its lists.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/life/species.h"
#include "game/quests/quests.h"
#include "runtime/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    static bool ready = false;
    if (!ready) {
        species_init();
        quests_init();
        contracts_init();
        ready = true;
    }
    const Val v = json_parse(std::string_view((const char*)data, n));
    quests_load_solo(v);
    quests_load_party(v);
    contracts_load(v);
    for (int s = 0; s < CONTRACT_SLOTS; ++s) {
        if (!contract_slot_valid(contract_slots[s])) __builtin_trap();
        contract_text(s);
        contract_hint(s);
        contract_progress_text(s);
        contract_icon(s);
    }
    for (int i = 0; i < QUEST_COUNT; ++i) {
        quest_label(i);
        quest_icon(i);
        quest_available(i);
    }
    quests_recheck();
    quest_radio_reminder();
    contract_progress(0, 4, 1);
    contract_progress(3, -1, 1);
    Val out = json_object();
    quests_save_solo(out);
    quests_save_party(out);
    contracts_save(out);
    json_write(out);
    return 0;
}
