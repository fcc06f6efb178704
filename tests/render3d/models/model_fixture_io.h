// Writing fixture documents, whole or edited, and capturing the loader's lines.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "model_fixture.h"
#include "render3d/models/gltf.h"
#include "runtime/files.h"

namespace fixture {

inline void write_json(const std::string& dir, const std::string& name, const Val& json, const std::string& bin) {
    ASSERT_TRUE(file_write_atomic(dir + "/" + name + ".bin", bin));
    ASSERT_TRUE(file_write_atomic(dir + "/" + name + ".gltf", json_write(json)));
}

// Loads a node and returns what the loader printed.
inline std::string load(const std::string& dir, const std::string& file, const std::string& node, Model** out) {
    testing::internal::CaptureStdout();
    *out = gltf_load(dir, file, node);
    return testing::internal::GetCapturedStdout();
}

inline Val& at(Val& v, const char* key, int i) { return json_at(json_object_get(v, key), i); }

}  // namespace fixture
