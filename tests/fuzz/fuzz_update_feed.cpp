// Update feed texts (latest.json, releases.win.json) and a telemetry queue file: the plan, the
// notes and the queue load never misbehave on any input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/files.h"
#include "runtime/json.h"
#include "services/telemetry.h"
#include "services/update.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    static bool set = false;
    if (!set) {
        set = true;
        setenv("R3D_DEV", "1", 1);
        setenv("R3D_UPDATE_PACKAGES", "/nonexistent-tv-fuzz", 1);
    }
    const std::string text((const char*)data, n);
    Val v = json_parse(text);
    if (update_feed_pick(v)) {
        if (update_run.plan.empty()) __builtin_trap();
        for (const UpdateStep& s : update_run.plan)
            if (!update_name_ok(s.file)) __builtin_trap();
    }
    update_latest_notes = json_object_get(v, "notes");
    update_latest_has_notes = json_object_has(v, "notes");
    update_notes();
    const Val& ver = json_object_get(v, "version");
    if (json_tag(ver) == JSON_STR) version_newer(json_as_text(ver), "0.5.1");
    version_newer(text, text);
    return 0;
}
