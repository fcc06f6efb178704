// Read-only asset packs: memory-mapped "KPAK" files searched before the disk.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct PackTable {
    const uint8_t* base[8];  // read-only views, mounting order
    int64_t len[8];          // mapped lengths
    int count;
};
extern PackTable pack_table;

// Splash image (a pack entry name) and its background colour 0xRRGGBB, from packs.index.
struct SplashRequest {
    std::string name;
    uint32_t bg;
};
extern SplashRequest splash_request;

// Finds the resources folder beside the executable, mounts its packs and shows the splash.
void resources_init();
// The same for a given executable path.
void resources_init_from(const std::string& exe_path);
// Reads folder/packs.index; the number of packs it mounted (0 when the file is missing).
int packs_index_read(const std::string& folder);
// 1 when the pack was mounted; a damaged pack is refused with a log line.
int pack_mount(const std::string& path);
// Checks a whole pack held in memory: the reason it is refused, or null.
const char* pack_check(const uint8_t* base, int64_t len);
// The entries of a pack that passed pack_check.
struct PackView {
    const char* name;
    const uint8_t* data;
    int64_t size;
};
int32_t pack_view_count(const uint8_t* base);
PackView pack_view_entry(const uint8_t* base, int32_t i);
// The name after every leading "./".
const char* strip_dot_slash(const char* name);
const uint8_t* pack_find(int pack, const char* name, int64_t* size);
const uint8_t* pack_data(const char* name, int64_t* size);
int pack_has(const char* name);
int64_t pack_size(const char* name);
// A packed entry opens as a read-only stream over its bytes; other names and write modes open the disk file.
FILE* pack_fopen(const char* name, const char* mode);
int disk_read_text(const std::string& path, std::string* out);
// Makes a folder under the application-data folder the working folder. Only plain relative
// folders are taken: absolute paths and ".." parts are refused. 1 when it became the working folder.
int home_enter(const char* folder);
void splash_show();
void window_icon_load(const char* path);

// Unmaps every pack and forgets the splash request (tests only; the game never unmounts).
void packs_reset();
