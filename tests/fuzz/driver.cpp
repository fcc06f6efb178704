// Stand-in for libFuzzer where the compiler has none: replays every file of the folders given, plus
// truncations and byte flips of each, through the target. Flags ("-name=value") are ignored.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Each argument that is not a flag is a file or a folder, read one level deep, and every file's
// bytes go through the target in this one process. A replay fails only if the target stops the
// process, since main returns 0 even when paths are missing or unreadable.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n);

static void run_file(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return;
    std::vector<uint8_t> b;
    uint8_t buf[65536];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + got);
    fclose(f);
    LLVMFuzzerTestOneInput(b.data(), b.size());
    // The seed depends on the file's size alone, so a rerun makes the same copies and a crash
    // repeats.
    uint32_t s = 0x9E3779B9u ^ (uint32_t)b.size();
    for (int round = 0; round < 64 && !b.empty(); ++round) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The cut may fall anywhere from 0 to the full size; an empty copy skips the flip, where
        // the modulo would divide by zero.
        std::vector<uint8_t> m(b.begin(), b.begin() + (long)(s % (b.size() + 1)));
        if (!m.empty()) m[(s >> 7) % m.size()] ^= (uint8_t)(1u << (s % 8));
        LLVMFuzzerTestOneInput(m.data(), m.size());
    }
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.empty() || a[0] == '-') continue;
        struct stat st;
        if (stat(a.c_str(), &st) != 0) continue;
        if (!S_ISDIR(st.st_mode)) {
            run_file(a);
            continue;
        }
        if (DIR* d = opendir(a.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') run_file(a + "/" + e->d_name);
            closedir(d);
        }
    }
    printf("fuzz: replayed the corpus\n");
    return 0;
}
