// A guest's marmot copy whistles once as it takes alarm within 60 m, over the real mixer held silent
// (the clips come from the run folder's generated audio).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "game/hiker/hiker.h"
#include "game/hud/sound_cues.h"
#include "game/life/legends.h"
#include "game/life/species.h"
#include "party/animal_copies.h"
#include "party/dispatch.h"
#include "party/net.h"
#include "party/net_role.h"
#include "platform/sound.h"
#include "queued_words.h"
#include "ui/settings.h"

namespace {

using namespace partytest;

// A handle with no clip behind it counts as silent, so the result is a plain yes or no.
bool whistled() {
    const SoundClip* c = sound_clip(sound_cues.marmot);
    return c && c->playing;
}

// Also clears the playing flag by hand on handles 1 to 64, so a flag seen afterwards was set by
// the step under test.
void quiet() {
    sound_stop_all();
    for (int h = 1; h <= 64; ++h)
        if (SoundClip* c = sound_clip(h)) c->playing = 0;
}

// Sends a nearby update with one entry: the count and seven words, 32 bytes. The last word packs
// the state in its low bits, shown in bit 8 and alive in bit 9, so state 2 goes out as 2 + 256 +
// 512 = 770.
void update(int nid, float x, int state) {
    receive({1, nid, bits_of(x), 0, 0, 0, 0, state | 1 << 8 | 1 << 9});
    net_dispatch(0, 32, 33);
}

}  // namespace

TEST(AnimalCopiesSound, MarmotWhistlesOnceNearby) {
    if (!std::filesystem::exists("assets/kit/audio/wind.wav")) GTEST_SKIP() << "no generated audio here";
    sound_output_hold(1);
    testing::internal::CaptureStdout();
    sound_cues_load();
    testing::internal::GetCapturedStdout();
    if (!sound_cues.loaded || !sound_cues.marmot) GTEST_SKIP() << "no marmot clip";
    settings_calls = 1;
    species_init();
    const std::vector<Animal*> own = animal_list;
    const LegendState legends = legend_state;
    animal_list.clear();
    hiker_state = {};
    net_init();
    net_role = 3;
    party_mode = 2;
    net_self_pid = 2;
    net_peer_open(0, 0x7F000001u, 40000, 1);
    // A marmot 40 m off and one 70 m off.
    for (auto [nid, x] : {std::pair<int, float>{7, 40.0f}, {8, 70.0f}}) {
        // An animal record is nine words, 36 bytes: here species 4, no legend, scale 1, z 0 and
        // alive. With the hiker at the origin, x alone is the distance.
        receive({nid, 4, 0, 0, bits_of(1.0f), 0, bits_of(x), 0, 1});
        net_dispatch(0, 36, 32);
    }
    if (animal_list.size() != 2u) GTEST_SKIP() << "no species models in this folder";
    struct Step {
        int nid;
        float x;
        int state;
        bool whistle;
    } const steps[] = {
        {7, 40.0f, 1, false},  // calm
        {7, 40.0f, 2, true},   // takes alarm
        {7, 40.0f, 2, false},  // still alarmed: no second whistle
        {7, 40.0f, 1, false},
        {7, 40.0f, 2, true},   // alarmed anew
        {8, 70.0f, 2, false},  // beyond 60 m
    };
    // The steps share the copies' state, so their order matters: a whistle is expected only when a
    // near marmot goes from state 1 to 2.
    for (const Step& s : steps) {
        quiet();
        update(s.nid, s.x, s.state);
        EXPECT_EQ(whistled(), s.whistle) << "marmot " << s.nid << " to state " << s.state;
    }
    quiet();
    // Must come before the list is restored, since the reset puts back the list set aside when the
    // copies began, which was empty here.
    animals_sync_reset();
    net_peer_close(0);
    net_role = 0;
    party_mode = 0;
    net_self_pid = 0;
    animal_list = own;
    legend_state = legends;
}
