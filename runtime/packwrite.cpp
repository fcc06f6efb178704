/*
 * Produces the format that pack_check accepts: a 32-byte header, 16-byte table entries sorted by
 * name, the names, then data on 16-byte boundaries. pack_collect gathers files, pack_layout sorts
 * them and assigns offsets, and pack_head turns those into bytes, so it must run after
 * pack_layout. pack_bytes and pack_write add the data, in memory or on disk. packs_index_text
 * writes the index lines that packs_index_read parses.
 */
#include "runtime/packwrite.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "runtime/files.h"

// Stores the low byte first, matching rd_i32. Only the low 32 bits are kept, which is enough
// because pack_layout limits the pack to INT32_MAX.
static void put_i32(std::string& s, int64_t at, int64_t v) {
    uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; ++i) s[(size_t)at + i] = (char)((u >> (8 * i)) & 255);
}

// Reorders the caller's vector and fills in its offsets and sizes; returns the whole pack's
// length, or -1 on failure. Names are ordered by strcmp because the reader searches with it.
int64_t pack_layout(std::vector<PackEntry>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const PackEntry& a, const PackEntry& b) { return strcmp(a.name.c_str(), b.name.c_str()) < 0; });
    int64_t at = 32 + 16 * (int64_t)entries.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        PackEntry& e = entries[i];
        // Sorting has put repeated names next to each other, so comparing neighbours is enough. A
        // stored "./" could never be found, since lookups strip it, and a NUL byte would cut the
        // name short for the reader.
        if (e.name.empty() || e.name[0] == '/' || e.name.compare(0, 2, "./") == 0 ||
            e.name.find('\0') != std::string::npos || (i > 0 && e.name == entries[i - 1].name)) {
            printf("pack: bad or repeated entry name \"%s\"\n", e.name.c_str());
            return -1;
        }
        e.name_off = at;
        at += (int64_t)e.name.size() + 1;
    }
    for (PackEntry& e : entries) {
        if (!e.path.empty()) {
            struct stat st;
            if (stat(e.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
                printf("pack: cannot read %s\n", e.path.c_str());
                return -1;
            }
            e.size = (int64_t)st.st_size;
        } else {
            e.size = (int64_t)e.data.size();
        }
        // Rounds up to a multiple of 16. Entries "a" and "bc" have names at 64 and 66 that end at
        // 69, so the first data starts at 80.
        at = (at + 15) & ~(int64_t)15;
        e.data_off = at;
        at += e.size;
        if (at > INT32_MAX) {
            printf("pack: more than 2 GiB of entries\n");
            return -1;
        }
    }
    return at;
}

// Header, table and names: everything before the first entry's data.
static std::string pack_head(const std::vector<PackEntry>& entries) {
    int64_t end = 32 + 16 * (int64_t)entries.size();
    for (const PackEntry& e : entries) end = std::max(end, e.name_off + (int64_t)e.name.size() + 1);
    // The zero fill also supplies the header and table bytes that aren't set below.
    std::string s((size_t)end, '\0');
    memcpy(&s[0], "KPAK", 4);
    put_i32(s, 4, 1);
    put_i32(s, 8, (int64_t)entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const PackEntry& e = entries[i];
        int64_t t = 32 + 16 * (int64_t)i;
        put_i32(s, t, e.name_off);
        put_i32(s, t + 4, e.data_off);
        put_i32(s, t + 8, e.size);
        memcpy(&s[(size_t)e.name_off], e.name.c_str(), e.name.size() + 1);
    }
    return s;
}

std::string pack_bytes(std::vector<PackEntry> entries) {
    int64_t len = pack_layout(entries);
    if (len < 0) return std::string();
    std::string s = pack_head(entries);
    s.resize((size_t)len, '\0');
    for (const PackEntry& e : entries) {
        std::string data = e.data;
        if (!e.path.empty() && !file_read_all(e.path, &data)) return std::string();
        // The slot was sized by an earlier stat; a file that has since grown would make the copy
        // run past it.
        if ((int64_t)data.size() != e.size) return std::string();
        memcpy(&s[(size_t)e.data_off], data.data(), data.size());
    }
    return s;
}

int pack_write(std::vector<PackEntry> entries, const std::string& path) {
    int64_t len = pack_layout(entries);
    if (len < 0) return 0;
    // Writing to a temporary name leaves an existing pack intact until the new one is complete. A
    // process that has the old file mapped keeps its old contents after the rename.
    std::string tmp = path + ".tmp";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) {
        printf("pack: cannot write %s\n", tmp.c_str());
        return 0;
    }
    std::string head = pack_head(entries);
    bool ok = fwrite(head.data(), 1, head.size(), f) == head.size();
    int64_t at = (int64_t)head.size();
    std::string data;
    for (const PackEntry& e : entries) {
        if (!ok) break;
        // Fills the gap up to the next aligned offset, 80 - 69 = 11 bytes in a pack of "a" and
        // "bc". This relies on entries being written in layout order.
        std::string pad((size_t)(e.data_off - at), '\0');
        ok = fwrite(pad.data(), 1, pad.size(), f) == pad.size();
        const std::string* d = &e.data;
        if (!e.path.empty()) {
            ok = ok && file_read_all(e.path, &data) && (int64_t)data.size() == e.size;
            d = &data;
        }
        ok = ok && fwrite(d->data(), 1, d->size(), f) == d->size();
        at = e.data_off + e.size;
    }
    // Buffered data may fail to reach the disk only here, as when it is full. The calls stand
    // before "&& ok" so that the file is closed even after an earlier error.
    ok = fflush(f) == 0 && ok;
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        remove(tmp.c_str());
        printf("pack: cannot write %s\n", path.c_str());
        return 0;
    }
    return 1;
}

// rel becomes the entry name, so root never appears in the pack. Returns how many files were
// added, subfolders included.
static int collect_dir(const std::string& root, const std::string& rel, std::vector<PackEntry>* out) {
    std::string dir = rel.empty() ? root : root + "/" + rel;
    std::vector<std::string> names = dir_list(dir);
    std::sort(names.begin(), names.end());
    int n = 0;
    for (const std::string& name : names) {
        if (name == "." || name == "..") continue;
        std::string r = rel.empty() ? name : rel + "/" + name;
        std::string full = root + "/" + r;
        struct stat st;
        // An item that can't be examined, such as a dangling link, is left out without failing the
        // collection.
        if (stat(full.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            n += collect_dir(root, r, out);
        } else if (S_ISREG(st.st_mode)) {
            out->push_back(PackEntry{r, std::string(), full, 0, 0, 0});
            n++;
        }
    }
    return n;
}

int pack_collect(const std::string& root, const std::string& sub, std::vector<PackEntry>* out) {
    // Trailing slashes are dropped so that "img/" yields "img/a.png" and not "img//a.png". An
    // empty sub collects the whole root; a missing path returns -1, an empty folder 0.
    std::string s = sub;
    while (!s.empty() && s.back() == '/') s.pop_back();
    struct stat st;
    std::string full = s.empty() ? root : root + "/" + s;
    if (stat(full.c_str(), &st) != 0) return -1;
    if (S_ISREG(st.st_mode)) {
        out->push_back(PackEntry{s, std::string(), full, 0, 0, 0});
        return 1;
    }
    return collect_dir(root, s, out);
}

std::string packs_index_text(const PackIndex& ix) {
    std::string s;
    if (!ix.home.empty()) s += "home " + ix.home + "\n";
    for (const std::string& p : ix.packs) s += "pack " + p + "\n";
    if (!ix.splash.empty()) s += "splash " + ix.splash + "\n";
    // A negative colour means none was set; 0 is a real colour, black, and is written.
    if (ix.splashbg >= 0) s += "splashbg " + std::to_string(ix.splashbg) + "\n";
    return s;
}
