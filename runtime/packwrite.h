// Writing asset packs and packs.index (used by the pack tool and the tests; the game only reads).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PackEntry {
    std::string name;  // the asset path as the game asks for it, "/" separated
    std::string data;  // the bytes, or empty with path set
    std::string path;  // a disk file to copy the bytes from when not empty
    int64_t size;      // filled by pack_layout
    int64_t name_off, data_off;
};

// Sorts the entries by name and places the table, the names and the data (16-byte aligned).
// Returns the pack's length, or -1 when a name is repeated, empty or starts with "./" or "/",
// a file cannot be read, or the pack would pass 2 GiB.
int64_t pack_layout(std::vector<PackEntry>& entries);
// The whole pack in memory (entries with data only); empty on failure.
std::string pack_bytes(std::vector<PackEntry> entries);
// Writes the pack to path (atomically); 0 on failure with a log line.
int pack_write(std::vector<PackEntry> entries, const std::string& path);
// Every regular file under root/sub (all of root when sub is empty), named relative to root.
int pack_collect(const std::string& root, const std::string& sub, std::vector<PackEntry>* out);

struct PackIndex {
    std::vector<std::string> packs;  // relative to the index's folder
    std::string home, splash;
    int64_t splashbg;  // -1 for none
};
std::string packs_index_text(const PackIndex& ix);
