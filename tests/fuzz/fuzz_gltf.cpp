// glTF models and their skins: the JSON text, then a NUL, then the binary buffer "b.bin".
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <cstdio>
#include <string>

#include "fuzz_util.h"
#include "render3d/models/gltf.h"
#include "render3d/models/skin.h"

// Both parts are written to the scratch folder because the loader takes a folder and a file name,
// and the model is then loaded once for each node name tried.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n > (1 << 20)) return 0;
    std::string text, bin;
    fuzz::split_nul(data, n, &text, &bin);
    fuzz::write_file("m.gltf", (const uint8_t*)text.data(), text.size());
    fuzz::write_file("b.bin", (const uint8_t*)bin.data(), bin.size());
    for (const char* node : {"n", "figure", "crate"}) {
        Model* m = gltf_load(fuzz::scratch_dir(), "m.gltf", node);
        // Posing needs a loaded model with a skin; the joint is turned on a clone, not on the
        // model's own skin.
        if (m && m->skin) {
            Skin* c = skin_clone(m->skin);
            skin_set_joint_euler(c, 0, 0.3f, 0.2f, 0.1f);
            skin_pose_update(c);
        }
    }
    fflush(stdout);
    return 0;
}
