// Shader sources under the renderer root: root search, stage assembly and program build.
#pragma once
#include <cstdint>
#include <string>

extern std::string shader_root;        // "packages/kavel.render3d" unless found elsewhere
extern std::string shader_asset_root;  // "assets/polyhaven"
extern std::string shader_global_defines;

std::string shader_home();
void shader_root_find();
void shader_roots_set(const char* renderer_root, const char* asset_root);
std::string shader_load(const char* name);
std::string shader_source_build(const char* file, const char* defines, bool fragment);
void program_log(const char* vs_name, const char* fs_name, const char* defines);
// defines: complete lines, each ending in "\n"; may be empty.
uint32_t program_build(const char* vs_name, const char* fs_name, const char* defines);

// Forgets the root search, the cached include texts and the log decision (tests).
void shader_state_reset();
