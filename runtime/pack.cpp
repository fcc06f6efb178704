#include "runtime/pack.h"

#include <cstring>

#include "runtime/files.h"

// Mounting, the index and the splash arrive with the pack loader; until then no pack is mounted
// and every name is read from the disk.
PackTable pack_table = {};
SplashRequest splash_request = {};

void resources_init() {}
int packs_index_read(const std::string&) { return 0; }
int pack_mount(const std::string&) { return 0; }

const char* strip_dot_slash(const char* name) {
    while (name[0] == '.' && name[1] == '/') name += 2;
    return name;
}

const uint8_t* pack_find(int, const char*, int64_t* size) {
    if (size) *size = 0;
    return nullptr;
}

const uint8_t* pack_data(const char* name, int64_t* size) {
    for (int i = pack_table.count - 1; i >= 0; --i)
        if (const uint8_t* p = pack_find(i, name, size)) return p;
    if (size) *size = 0;
    return nullptr;
}

int pack_has(const char* name) {
    int64_t n;
    return pack_data(name, &n) != nullptr;
}

int64_t pack_size(const char* name) {
    int64_t n;
    return pack_data(name, &n) ? n : -1;
}

FILE* pack_fopen(const char* name, const char* mode) {
    char m[8];
    snprintf(m, sizeof m, "%.6s", mode);
    if (!strchr(m, 'b') && strlen(m) < 7) strcat(m, "b");
    return fopen(name, m);
}

int disk_read_text(const std::string& path, std::string* out) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return 0;
    out->clear();
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    fclose(f);
    return 1;
}

void home_enter(const char*) {}
void splash_show() {}
void window_icon_load(const char*) {}
