// The entry point's arguments, kept for the life of the process.
#pragma once
#include <string>
#include <vector>

// Program path first; the texts are the entry point's own, not copies.
extern std::vector<const char*> program_args;

// The running executable's own path as the system knows it (/proc/self/exe), whatever the program was
// started as: read at the first call and kept. Empty when it cannot be read.
extern std::string program_path;
const std::string& program_exe_path();
