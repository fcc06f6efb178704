/*
 * Maps pack files read-only, validates each at mounting and finds entries by binary search on
 * their sorted names. At start-up resources_init_from reads packs.index, whose lines mount packs,
 * move the working folder and fill splash_request; the splash is shown last because its image is
 * looked up in the packs. pack_table is the shared state behind the lookups, and the pointers they
 * return lead straight into the mappings, so they last until packs_reset. pack_fopen goes to the
 * disk when no pack supplies the name.
 */
#include "runtime/pack.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/args.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/splash.h"
#include "runtime/userdir.h"

PackTable pack_table = {};
SplashRequest splash_request = {};

static const int64_t pack_header_len = 32;
static const int64_t pack_entry_len = 16;

// Reads low byte first, one byte at a time, so neither the host's byte order nor the alignment of
// p matters.
static int32_t rd_i32(const uint8_t* p) {
    uint32_t v = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    return (int32_t)v;
}

// A negative count reads as empty, as in pack_check; pack_find then starts with hi = -1 and its
// loop never runs.
static int32_t pack_count(int pack) {
    int32_t n = rd_i32(pack_table.base[pack] + 8);
    return n > 0 ? n : 0;
}

static const char* entry_name(int pack, int32_t i) {
    const uint8_t* e = pack_table.base[pack] + pack_header_len + pack_entry_len * i;
    return (const char*)pack_table.base[pack] + rd_i32(e);
}

// Every count, offset, size and name is checked against the mapped length once, at mount, so the
// lookups after it can trust the table. Returns the reason a pack is refused, or null.
// Longest entry name a pack may hold; asset paths are far shorter.
static const int64_t pack_name_max = 1024;

// Each name's terminator is found in one forward sweep over the names in offset order (names that share
// bytes share their terminator), and neighbours compare at most pack_name_max bytes: the check is
// linear in the file's size and the entry count.
const char* pack_check(const uint8_t* base, int64_t len) {
    if (len < pack_header_len) return "shorter than a pack header";
    if (memcmp(base, "KPAK", 4) != 0) return "not a pack";
    int32_t n = rd_i32(base + 8);
    if (n <= 0) return nullptr;
    // Dividing the room left avoids multiplying an unchecked count. A 100-byte file has room for
    // (100 - 32) / 16 = 4 entries.
    if (n > (len - pack_header_len) / pack_entry_len) return "entry table runs past the end";
    std::vector<int32_t> offs((size_t)n);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* e = base + pack_header_len + pack_entry_len * i;
        int32_t name_off = rd_i32(e), data_off = rd_i32(e + 4), size = rd_i32(e + 8);
        if (name_off < 0 || name_off >= len) return "entry name outside the file";
        // The sum is widened because two valid 32-bit values can overflow together. Ending exactly
        // at len is allowed, so an empty entry may sit at the very end.
        if (data_off < 0 || size < 0 || (int64_t)data_off + size > len) return "entry data outside the file";
        offs[(size_t)i] = name_off;
    }
    // The sweep needs offset order, while the sort check below needs table order, so both lists
    // are kept.
    std::vector<int32_t> by_off = offs;
    std::sort(by_off.begin(), by_off.end());
    int64_t nul = -1;
    for (int32_t off : by_off) {
        // nul is the last terminator found. With names at 48 and 50 and a terminator at 53, the
        // second name is already covered and needs no new scan.
        if (off > nul) {
            const void* z = memchr(base + off, 0, (size_t)(len - off));
            if (!z) return "entry name not terminated";
            nul = (const uint8_t*)z - base;
        }
        // The bound includes the terminator: a name of 1023 bytes passes, one of 1024 doesn't.
        if (nul - off >= pack_name_max) return "entry name too long";
    }
    for (int32_t i = 1; i < n; ++i) {
        int32_t a = offs[(size_t)i - 1], b = offs[(size_t)i];
        // pack_find's binary search depends on this order and uses the same strcmp. Equal names
        // pass, and then the search may return either one.
        if (a != b && strcmp((const char*)base + a, (const char*)base + b) > 0) return "entries not sorted";
    }
    return nullptr;
}

int pack_mount(const std::string& path) {
    if (pack_table.count >= 8) return 0;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    // Opening a folder for reading can succeed, so the file type is checked before the size is
    // used.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return 0;
    }
    if (st.st_size < pack_header_len) {
        close(fd);
        printf("pack: %s refused: shorter than a pack header\n", path.c_str());
        return 0;
    }
    int64_t len = (int64_t)st.st_size;
    // Table offsets are signed 32-bit values and couldn't reach data beyond this.
    if (len > INT32_MAX) {
        close(fd);
        printf("pack: %s refused: larger than 2 GiB\n", path.c_str());
        return 0;
    }
    void* view = mmap(nullptr, (size_t)len, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (view == MAP_FAILED) return 0;
    if (const char* why = pack_check((const uint8_t*)view, len)) {
        munmap(view, (size_t)len);
        printf("pack: %s refused: %s\n", path.c_str(), why);
        return 0;
    }
    // The view enters the table only after every check has passed; the refusal path above has to
    // unmap it itself.
    pack_table.base[pack_table.count] = (const uint8_t*)view;
    pack_table.len[pack_table.count] = len;
    pack_table.count++;
    return 1;
}

int32_t pack_view_count(const uint8_t* base) {
    const int32_t n = rd_i32(base + 8);
    return n > 0 ? n : 0;
}

// Does no range check: base must have passed pack_check and i must lie in 0 to pack_view_count -
// 1.
PackView pack_view_entry(const uint8_t* base, int32_t i) {
    const uint8_t* e = base + pack_header_len + pack_entry_len * i;
    return {(const char*)base + rd_i32(e), base + rd_i32(e + 4), (int64_t)rd_i32(e + 8)};
}

const char* strip_dot_slash(const char* name) {
    while (name[0] == '.' && name[1] == '/') name += 2;
    return name;
}

const uint8_t* pack_find(int pack, const char* name, int64_t* size) {
    if (size) *size = 0;
    if (pack < 0 || pack >= pack_table.count || !name) return nullptr;
    // Entries are stored without a leading "./", so "./img/a.png" has to be looked up as
    // "img/a.png".
    name = strip_dot_slash(name);
    int32_t lo = 0, hi = pack_count(pack) - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        int c = strcmp(entry_name(pack, mid), name);
        if (c == 0) {
            const uint8_t* e = pack_table.base[pack] + pack_header_len + pack_entry_len * mid;
            if (size) *size = rd_i32(e + 8);
            return pack_table.base[pack] + rd_i32(e + 4);
        }
        if (c < 0) lo = mid + 1;
        else hi = mid - 1;
    }
    return nullptr;
}

const uint8_t* pack_data(const char* name, int64_t* size) {
    // Searches from the newest mount back, so a later pack overrides entries of the same name in
    // earlier ones.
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
    // -1 marks a missing entry; 0 is the size of one that exists but is empty.
    return pack_data(name, &n) ? n : -1;
}

FILE* pack_fopen(const char* name, const char* mode) {
    if (!name || !mode) return nullptr;
    int64_t n = 0;
    // Any mode starting with r is served from a pack first, and the stream is read-only even for
    // "r+".
    const uint8_t* p = mode[0] == 'r' ? pack_data(name, &n) : nullptr;
    if (p) {
        // A stream straight over the mapped bytes: no temporary file to guess or to leave behind.
        // An empty entry reads as an empty file.
        if (n == 0) return fopen("/dev/null", "rb");
        return fmemopen((void*)p, (size_t)n, "r");
    }
    // Six characters at most leave room for the added b and the terminator in the 8 bytes.
    char m[8];
    snprintf(m, sizeof m, "%.6s", mode);
    if (!strchr(m, 'b')) strcat(m, "b");
    return fopen(name, m);
}

int disk_read_text(const std::string& path, std::string* out) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return 0;
    // Cleared only once the file is open, so a failed open leaves the caller's text as it was.
    out->clear();
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    fclose(f);
    return 1;
}

// Only a plain relative folder: no absolute path, drive letter or ".." part.
static int home_folder_safe(const std::string& f) {
    if (f.empty() || f[0] == '/' || (f.size() >= 2 && f[1] == ':')) return 0;
    size_t i = 0;
    // Walks the parts between slashes. "saves/../x" is refused at its second part, while "a..b"
    // passes because only a whole part equal to ".." counts.
    while (i <= f.size()) {
        size_t j = f.find('/', i);
        if (j == std::string::npos) j = f.size();
        if (f.compare(i, j - i, "..") == 0 && j - i == 2) return 0;
        i = j + 1;
    }
    return 1;
}

int home_enter(const char* folder) {
    std::string f = folder ? folder : "";
    // Has to come before the check, which splits on forward slashes only and would take "..\x" for
    // one harmless part.
    for (char& c : f)
        if (c == '\\') c = '/';
    if (!home_folder_safe(f)) {
        printf("pack: home folder refused: %s\n", f.c_str());
        return 0;
    }
    std::string path = user_dir("APPDATA", f);
    // The result is ignored because the folder usually exists already; chdir decides whether it is
    // usable.
    mkdir(path.c_str(), 0755);
    if (chdir(path.c_str()) != 0) return 0;
    return 1;
}

int packs_index_read(const std::string& folder) {
    std::string text;
    if (!disk_read_text(path_join(folder, "packs.index"), &text)) return 0;
    int mounted = 0;
    size_t i = 0;
    // A last line without a newline still counts, and lines with no known prefix are skipped. The
    // blank in each prefix keeps "splash " from matching a "splashbg " line.
    while (i < text.size()) {
        size_t j = text.find('\n', i);
        if (j == std::string::npos) j = text.size();
        std::string line = text.substr(i, j - i);
        i = j + 1;
        if (line.compare(0, 5, "pack ") == 0) {
            mounted += pack_mount(path_join(folder, line.substr(5)));
        } else if (line.compare(0, 5, "home ") == 0) {
            home_enter(line.c_str() + 5);
        } else if (line.compare(0, 9, "splashbg ") == 0) {
            splash_request.bg = (uint32_t)decimal_int(line.c_str() + 9);
        } else if (line.compare(0, 7, "splash ") == 0) {
            splash_request.name = line.substr(7);
        }
    }
    return mounted;
}

void resources_init_from(const std::string& exe_path) {
    if (exe_path.empty() || exe_path.size() > 1023) return;
    std::string exe = exe_path;
    for (char& c : exe)
        if (c == '\\') c = '/';
    int s = last_slash(exe);
    // "game" gives ".", "/game" gives "/" and "/opt/g/game" gives "/opt/g".
    std::string dir = s < 0 ? "." : s == 0 ? "/" : exe.substr(0, (size_t)s);
    // The executable's own folder is tried only when the first index mounted no pack. Home and
    // splash settings from that first index stay in force unless the second replaces them.
    if (packs_index_read(path_join(dir, "../Resources")) < 1) packs_index_read(dir);
    splash_show();
}

void resources_init() { resources_init_from(program_exe_path()); }

void splash_show() {
    if (splash_request.name.empty()) return;
    int64_t n = 0;
    const uint8_t* p = pack_data(splash_request.name.c_str(), &n);
    if (p) splash_open(p, n, splash_request.bg);
}

// Goes through pack_fopen, so the icon may be packed or on disk. A missing or empty file leaves
// the window icon unchanged.
void window_icon_load(const char* path) {
    FILE* f = pack_fopen(path, "rb");
    if (!f) return;
    std::string bytes;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    fclose(f);
    if (bytes.empty()) return;
    window_icon_from_image((const uint8_t*)bytes.data(), (int64_t)bytes.size());
}

// Pointers from pack_find and pack_data, and streams over packed entries, must no longer be used
// after this.
void packs_reset() {
    for (int i = 0; i < pack_table.count; ++i) munmap((void*)pack_table.base[i], (size_t)pack_table.len[i]);
    pack_table = {};
    splash_request = {};
}
