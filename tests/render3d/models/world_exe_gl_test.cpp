// The built game plants the same world on every start.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/tmpdir.h"

namespace {

std::string run_game() {
    tvtest::TmpDir home("tvworld");
    std::string cmd = "env APPDATA='" + home.path + "' HOME='" + home.path + "' R3D_DEV=1 R3D_BENCH=2 '" TV_GAME_EXE
                      "' --play 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::string line_of(const std::string& log, const std::string& head) {
    size_t at = log.find("\n" + head);
    if (at == std::string::npos) return "";
    return log.substr(at + 1, log.find('\n', at + 1) - at - 1);
}

}  // namespace

TEST(WorldExeGl, TwoStartsPlantTheSameWorld) {
    std::string a = run_game(), b = run_game();
    for (const char* head : {"trees: ", "boulders: ", "stones: ", "camp: "}) {
        std::string la = line_of(a, head);
        EXPECT_FALSE(la.empty()) << head << "\n" << a;
        EXPECT_EQ(la, line_of(b, head)) << head;
    }
    EXPECT_NE(line_of(a, "trees: ").find(" in 10 layers, of which "), std::string::npos) << a;
}
