// The side jobs' keys of the trip file: states and progress, the count done, the solo seed and the
// water sample points; the objects of the jobs under way are laid again after a load.
#include "game/quests/side_jobs.h"
#include "runtime/json.h"

void side_jobs_samples_save(Val& trip) {
    json_object_set(trip, "sp_seed", json_int(sp_seed));
    json_object_set(trip, "sp_water_n", json_int(side_samples.n));
    Val pts = json_array();
    for (int p = 0; p < 3; ++p) {
        json_array_push(pts, json_int((int32_t)(side_samples.x[p] * 1000.0f)));
        json_array_push(pts, json_int((int32_t)(side_samples.z[p] * 1000.0f)));
    }
    json_object_set(trip, "sp_water", std::move(pts));
}

void side_jobs_save(Val& trip) {
    Val side = json_array();
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j) {
        json_array_push(side, json_int(side_job_state.state[j]));
        json_array_push(side, json_int(side_job_state.progress[j]));
    }
    json_object_set(trip, "side", std::move(side));
    json_object_set(trip, "side_done", json_int(side_job_state.done));
    side_jobs_samples_save(trip);
}

void side_jobs_samples_load(const Val& trip) {
    sp_seed = json_get_int(trip, "sp_seed", 1);
    // The count indexes the three points: a damaged file's count is held to 0..3.
    const int n = json_get_int(trip, "sp_water_n", 0);
    side_samples.n = n < 0 ? 0 : n > 3 ? 3 : n;
    const Val& pts = json_object_get(trip, "sp_water");
    for (int p = 0; p < 3; ++p) {
        if (json_len(pts) <= 2 * p + 1) continue;
        side_samples.x[p] = (float)json_as_int(json_at(pts, 2 * p)) / 1000.0f;
        side_samples.z[p] = (float)json_as_int(json_at(pts, 2 * p + 1)) / 1000.0f;
    }
}

void side_jobs_load(const Val& trip) {
    side_jobs_reset();
    side_job_state.done = json_get_int(trip, "side_done", 0);
    if (trip.tag != JSON_OBJ || !json_object_has(trip, "side")) return;
    const Val& side = json_object_get(trip, "side");
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j) {
        if (json_len(side) <= 2 * j + 1) break;
        const int s = json_as_int(json_at(side, 2 * j));
        int p = json_as_int(json_at(side, 2 * j + 1));
        // A state outside 0..3 is no state at all; the marmot count indexes four slots.
        side_job_state.state[j] = s >= 0 && s <= 3 ? s : 0;
        if (j == 8) p = p < 0 ? 0 : p > 4 ? 4 : p;
        side_job_state.progress[j] = p;
    }
    side_jobs_samples_load(trip);
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j)
        if (side_job_state.state[j] == 1) side_job_setup(j);
}
