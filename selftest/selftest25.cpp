// Test 25: the hiker's pose drives joints of the hiker's own skin and moves them, every wild species
// poses on its own rig, and a packed sound clip unpacks to a faithful file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/pose.h"
#include "game/hud/sound_cues.h"
#include "game/life/poses.h"
#include "game/life/species.h"
#include "render3d/models/skin.h"
#include "runtime/pack.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

// Copies the joint matrices as raw 32-bit words, 16 to a joint, so 20 joints give 320 words. Later
// comparisons are therefore bit for bit, with no tolerance. A null skin, or one without joints or
// bones, gives an empty list.
std::vector<uint32_t> selftest_pose_snapshot(const Skin* skin) {
    std::vector<uint32_t> out;
    if (!skin || skin->n_joints <= 0 || !skin->bones) return out;
    out.resize((size_t)skin->n_joints * 16);
    memcpy(out.data(), skin->bones, out.size() * sizeof(uint32_t));
    return out;
}

// Counts the words that differ from the earlier snapshot; words past its end count as changed. A
// skin that yields no words gives 0, which reads the same as one that did not move.
int selftest_pose_diff(const Skin* skin, const std::vector<uint32_t>& snapshot) {
    const std::vector<uint32_t> now = selftest_pose_snapshot(skin);
    int n = 0;
    for (size_t i = 0; i < now.size(); ++i)
        if (i >= snapshot.size() || now[i] != snapshot[i]) ++n;
    return n;
}

// Looks for a node number in the skin's joint list. A negative node, meaning a joint that did not
// resolve, never matches.
int selftest_skin_has_joint(const Skin* skin, int node) {
    if (!skin || node < 0 || !skin->joints) return 0;
    for (int j = 0; j < skin->n_joints; ++j)
        if (skin->joints[j] == node) return 1;
    return 0;
}

// Seeks to the end and takes the position as the size. Gives -1 when the file cannot be opened or
// measured, so an empty file, at 0, can be told from a failure.
long long selftest_file_size(const std::string& path) {
    FILE* f = pack_fopen(path.c_str(), "rb");
    if (!f) return -1;
    long long n = -1;
    if (fseek(f, 0, SEEK_END) == 0) n = ftell(f);
    fclose(f);
    return n;
}

// Compares only the first n bytes, and a file shorter than n counts as different. The buffers have
// one byte to spare, so they are never empty even when n is 0. Each file that did open is closed,
// even if the other did not.
int selftest_files_equal(const std::string& a, const std::string& b, int n) {
    FILE* fa = pack_fopen(a.c_str(), "rb");
    FILE* fb = pack_fopen(b.c_str(), "rb");
    int same = 0;
    if (fa && fb && n >= 0) {
        std::vector<char> ba((size_t)n + 1), bb((size_t)n + 1);
        const size_t ra = fread(ba.data(), 1, (size_t)n, fa), rb = fread(bb.data(), 1, (size_t)n, fb);
        same = ra == (size_t)n && rb == (size_t)n && memcmp(ba.data(), bb.data(), (size_t)n) == 0;
    }
    if (fa) fclose(fa);
    if (fb) fclose(fb);
    return same;
}

namespace {

Animal* first_skinned(int sp) {
    for (Animal* a : animal_list)
        if (a && a->sp == sp && a->sk) return a;
    return nullptr;
}

}  // namespace

int selftest25() {
    selftest_enter_play();
    hiker_place(camp_spawn.x, camp_spawn.z, camp_spawn.yaw);

    Skin* skin = hiker_state.skin;
    int resolved = 0, owned = 0;
    for (int j = 0; j < HIKER_JOINTS; ++j) {
        if (hiker_joints[j] >= 0) ++resolved;
        // Counted apart from resolving, because a joint may point to a real node that is not part
        // of this skin. The helper gives 1 or 0, so the results can be summed.
        owned += selftest_skin_has_joint(skin, hiker_joints[j]);
    }
    selftest_say("selftest25: the hiker's 16 posed bones - " + selftest_str(resolved) + " resolve, " + selftest_str(owned) +
                 " belong to the hiker's own skin");

    // Everything the test varies is set to zero first, so that the standing snapshot does not
    // depend on what the hiker was doing before.
    hiker_state.gait = 0.0f;
    hiker_state.move_blend = 0.0f;
    hiker_state.run_blend = 0.0f;
    hiker_state.clock = 0.0f;
    hiker_pose();
    const std::vector<uint32_t> standing = selftest_pose_snapshot(skin);
    hiker_state.move_blend = 1.0f;
    hiker_state.run_blend = 1.0f;
    // This is a quarter of a full turn in radians, where a sine has gone from 0 to 1.
    hiker_state.gait = 1.57079633f;
    hiker_state.clock = 3.0f;
    hiker_pose();
    const int moved = selftest_pose_diff(skin, standing);
    selftest_say("selftest25: standing -> mid-stride moves " + selftest_str(moved) + " of " +
                 selftest_str(16LL * (skin ? skin->n_joints : 0)) + " joint-matrix words");
    // Poses the hiker standing again, so the skin is not left in mid-stride.
    hiker_state.move_blend = 0.0f;
    hiker_state.run_blend = 0.0f;
    hiker_state.gait = 0.0f;
    hiker_pose();

    int posed = 0, frozen = 0;
    std::string frozen_list;
    for (int sp = 0; sp < SPECIES_COUNT; ++sp) {
        // Species with no census, or with no skinned animal to be found, are passed over and count
        // as neither posed nor frozen. The demand for at least nine posed species below keeps a
        // run that skipped nearly all of them from passing.
        if (species_table.census[sp] <= 0) continue;
        Animal* a = first_skinned(sp);
        if (!a) continue;
        a->state = species_table.bird[sp] ? 7 : 0;
        a->speed = 0.0f;
        a->phase = 0.0f;
        // The bank is the same in both poses, so a difference must come from the speed, the phase
        // or the clock.
        a->bank = 0.2f;
        hiker_state.clock = 0.0f;
        animal_pose(a);
        const std::vector<uint32_t> still = selftest_pose_snapshot(a->sk);
        a->speed = species_table.run_speed[sp];
        a->phase = 1.57079633f;
        hiker_state.clock = 3.0f;
        animal_pose(a);
        ++posed;
        // Not one changed word between the two poses means that the rig did not respond.
        if (!selftest_pose_diff(a->sk, still)) {
            ++frozen;
            frozen_list += std::string(species_table.long_name[sp]) + " ";
        }
    }
    selftest_say("selftest25: " + selftest_str(posed) + " species posed on their own rigs, " + selftest_str(frozen) + " of them frozen " +
                 frozen_list);
    hiker_state.clock = 0.0f;

    const std::string asset = "assets/kit/audio/click.wav";
    const std::string path = sound_unpack(asset, "click.wav");
    if (path.empty()) {
        selftest_say("selftest25: sound_unpack could not write a clip");
        return 0;
    }
    const long long src_size = selftest_file_size(asset), out_size = selftest_file_size(path);
    selftest_say("selftest25: click.wav unpacks to " + path + " - " + selftest_str(out_size) + " bytes out of " + selftest_str(src_size) +
                 " in");
    int pass;
    // Matches the first 44 bytes of the two files; their full lengths are compared in the other
    // branch.
    if (!selftest_files_equal(asset, path, 44)) {
        selftest_say("selftest25: the unpacked clip does not match its source");
        pass = 0;
    } else {
        pass = moved > 0 && frozen == 0 && posed >= 9 && src_size > 0 && out_size == src_size && owned == 16 &&
               resolved == 16;
    }
    // Unpacking the same clip again must succeed and give the same path, or the test fails
    // whatever the earlier checks found.
    const std::string again = sound_unpack(asset, "click.wav");
    return !again.empty() && again == path ? pass : 0;
}
