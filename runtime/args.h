// The entry point's arguments, kept for the life of the process.
#pragma once
#include <vector>

// Program path first; the texts are the entry point's own, not copies.
extern std::vector<const char*> program_args;
