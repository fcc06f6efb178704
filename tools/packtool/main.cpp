// packtool: packs a folder into one asset pack and writes the packs.index that mounts it.
//   packtool [--pack NAME] [--splash ENTRY] [--splashbg RRGGBB-decimal] [--home FOLDER] ROOT OUT_DIR [SUB...]
// Entry names are the files' paths relative to ROOT; with SUBs only those files or folders are packed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/files.h"
#include "runtime/packwrite.h"

static int usage() {
    fprintf(stderr,
            "usage: packtool [--pack NAME] [--splash ENTRY] [--splashbg N] [--home FOLDER] ROOT OUT_DIR [SUB...]\n");
    return 2;
}

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string pack_name = "assets.kpak";
    PackIndex ix{{}, "", "", -1};
    std::vector<std::string> pos;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool has_val = i + 1 < argc;
        if (a == "--pack" && has_val) pack_name = argv[++i];
        else if (a == "--splash" && has_val) ix.splash = argv[++i];
        else if (a == "--splashbg" && has_val) ix.splashbg = strtoll(argv[++i], nullptr, 10);
        else if (a == "--home" && has_val) ix.home = argv[++i];
        else if (a.compare(0, 2, "--") == 0) return usage();
        else pos.push_back(a);
    }
    if (pos.size() < 2 || pack_name.empty() || pack_name.find('/') != std::string::npos) return usage();
    const std::string root = pos[0], out = pos[1];
    std::vector<PackEntry> entries;
    if (pos.size() == 2) pos.push_back("");
    for (size_t i = 2; i < pos.size(); ++i)
        if (pack_collect(root, pos[i], &entries) < 0) {
            printf("pack: nothing at %s/%s\n", root.c_str(), pos[i].c_str());
            return 1;
        }
    mkdir_p(out);
    size_t n = entries.size();
    if (!pack_write(std::move(entries), path_join(out, pack_name))) return 1;
    ix.packs.push_back(pack_name);
    if (!file_write_atomic(path_join(out, "packs.index"), packs_index_text(ix))) {
        printf("pack: cannot write %s/packs.index\n", out.c_str());
        return 1;
    }
    printf("pack: %zu entries in %s/%s\n", n, out.c_str(), pack_name.c_str());
    return 0;
}
