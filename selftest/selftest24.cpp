// Test 24: how a call in the valley is heard (loudness by distance, pitch, pan, how far a species
// carries) and that the tree the index finds nearest the spawn spot is the instance its layer draws.
#include <cmath>
#include <string>

#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/sound_cues.h"
#include "game/trip/trip_start.h"
#include "render3d/gpu/camera.h"
#include "render3d/models/outline.h"
#include "render3d/models/scatter.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

namespace {

std::string x100(float v) { return selftest_num(v * 100.0f); }

}  // namespace

// The sound checks are gathered up and judged together at the end, while a missing tree or an
// instance that does not resolve returns 0 at once.
int selftest24() {
    selftest_enter_play();
    selftest_spawn_place();
    const float hx = hiker_state.x, hz = hiker_state.z;
    // With the camera at yaw 0, smaller z is straight ahead and larger x is to the right, which
    // the pan checks below depend on.
    camera_state.yaw = 0.0f;

    // All four calls share a range of 200 and differ only in distance, so 400 m lies past the
    // range and must come out as exactly zero.
    const float v10 = sound_falloff(hx, hz - 10.0f, 200.0f), v100 = sound_falloff(hx, hz - 100.0f, 200.0f);
    const float v150 = sound_falloff(hx, hz - 150.0f, 200.0f), v400 = sound_falloff(hx, hz - 400.0f, 200.0f);
    selftest_say("selftest24: a call at 10 m " + x100(v10) + ", 100 m " + x100(v100) + ", 150 m " + x100(v150) +
                 ", 400 m " + x100(v400) + " (x100 of full)");
    const int loud = v100 < v10 && v150 < v100 && v400 == 0.0f && v10 > 0.8f;

    // Pitch is worked out from the loudness, not from the distance, so the fainter call at 150 m
    // has to sound lower than the one at 10 m.
    const float p10 = sound_pitch_for(v10), p150 = sound_pitch_for(v150);
    selftest_say("selftest24: pitch at 10 m " + x100(p10) + ", at 150 m " + x100(p150) + " (x100)");

    const float pl = sound_pan(hx - 60.0f, hz), pr = sound_pan(hx + 60.0f, hz), pa = sound_pan(hx, hz - 60.0f);
    selftest_say("selftest24: pan - to the left " + x100(pl) + ", to the right " + x100(pr) + ", straight ahead " +
                 x100(pa) + " (x100)");
    // Within 1 m there is no side to pan to.
    const float p_near = sound_pan(hx + 0.5f, hz);

    const float e = sound_call_range(1), j = sound_call_range(6);
    selftest_say("selftest24: an elk carries " + selftest_num(e) + " m, a jay " + selftest_num(j) + " m");

    // The grid is built before the search for the nearest tree; a negative result means none was
    // found.
    tree_grid_build();
    const int t = tree_nearest(camp_spawn.x, camp_spawn.z, 400.0f);
    if (t < 0) {
        selftest_say("selftest24: no tree");
        return 0;
    }
    const TreeTable& tt = tree_table;
    const int ly = tt.layer[(size_t)t], in = tt.inst[(size_t)t], nl = (int)tt.layers.size();
    selftest_say("selftest24: tree " + selftest_str(t) + " of " + selftest_str(tt.count) + " is instance " + selftest_str(in) + " of layer " +
                 selftest_str(ly) + ", and the game holds " + selftest_str(nl) + " layers");
    // The layer number is checked against the list before it is used, and a bad one becomes null,
    // which the next test catches.
    const Layer* layer = ly >= 0 && ly < nl ? tt.layers[(size_t)ly] : nullptr;
    // Each instance takes eight floats in one flat array, with x at offset 0 and z at offset 2.
    // Instance 5 is read at 40 and 42, so the array must hold at least 43 values.
    if (!layer || !layer->model || in < 0 || in >= layer->count || (size_t)in * 8 + 2 >= layer->inst.size()) {
        selftest_say("selftest24: the instance does not resolve");
        return 0;
    }
    const float ix = layer->inst[(size_t)in * 8], iz = layer->inst[(size_t)in * 8 + 2];
    const float tx = tt.x[(size_t)t], tz = tt.z[(size_t)t];
    // The two offsets are added, not combined into a straight line: 0.3 m and 0.4 m give 0.7,
    // against a limit of 1.
    const float gap = std::fabs(ix - tx) + std::fabs(iz - tz);
    selftest_say("selftest24: the layer puts it at " + selftest_num(ix) + "," + selftest_num(iz) + " and the index at " +
                 selftest_num(tx) + "," + selftest_num(tz) + " - " + selftest_num(gap) + " m apart");
    // Clearing first makes the count cover this tree alone, and clearing again afterwards leaves
    // no outline behind.
    outlines_clear();
    tree_outline(t, 0.05f, 1.0f, 1.0f, 1.0f);
    const int outlined = outline_count;
    outlines_clear();
    if (outlined != 1) selftest_say("selftest24: the tree could not be outlined");

    return loud && p150 < p10 && pl < 0.0f && pr > 0.0f && std::fabs(pa) <= 0.3f && p_near == 0.0f && j < e &&
           gap <= 1.0f && outlined == 1;
}
