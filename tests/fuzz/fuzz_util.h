// Shared helpers of the fuzz targets: a private scratch folder and whole-file writes.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// One scratch folder per process, under the temporary folder.
inline const std::string& scratch_dir() {
    static std::string dir;
    if (dir.empty()) {
        const char* t = getenv("TMPDIR");
        std::string tmpl = std::string(t && *t ? t : "/tmp") + "/tv-fuzz-XXXXXX";
        char* made = mkdtemp(tmpl.data());
        dir = made ? made : "/tmp";
    }
    return dir;
}

inline std::string write_file(const std::string& name, const uint8_t* data, size_t n) {
    std::string p = scratch_dir() + "/" + name;
    if (FILE* f = fopen(p.c_str(), "wb")) {
        if (n) fwrite(data, 1, n, f);
        fclose(f);
    }
    return p;
}

// The input split at its first NUL byte: the text before it and the bytes after it.
inline void split_nul(const uint8_t* data, size_t n, std::string* head, std::string* tail) {
    size_t i = 0;
    while (i < n && data[i] != 0) ++i;
    head->assign((const char*)data, i);
    tail->assign(i < n ? (const char*)data + i + 1 : "", i < n ? n - i - 1 : 0);
}

}  // namespace fuzz
