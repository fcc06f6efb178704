/*
 * Tests the pack files from writing to reading: building and mounting them, finding entries, the
 * index that lists them, and the folders the program starts from. Most tests write packs into a
 * temporary folder, mount them directly or through packs.index, and read entries back by name
 * through the ordinary file functions. Mounted packs and the splash request are global, and some
 * tests also change the working directory, so both are put back afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "runtime/files.h"
#include "runtime/pack.h"
#include "runtime/packwrite.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;
using tvtest::TmpDir;

namespace {

PackEntry entry(const std::string& name, const std::string& data) { return PackEntry{name, data, "", 0, 0, 0}; }

// The reset on both sides keeps a mount from leaking into another test, and drops the mounts while
// the temporary folder still exists, since members are destroyed after TearDown.
struct Packs : ::testing::Test {
    TmpDir tmp{"tvpack"};
    void SetUp() override { packs_reset(); }
    void TearDown() override { packs_reset(); }
    std::string write_pack(const std::string& file, std::vector<PackEntry> e) {
        std::string p = tmp / file;
        EXPECT_TRUE(pack_write(std::move(e), p));
        return p;
    }
    std::string read(const char* name) {
        std::string s;
        EXPECT_TRUE(file_read_all(name, &s)) << name;
        return s;
    }
};

TEST_F(Packs, LaterPackWinsAndLookupsFollowTheTable) {
    write_pack("a.kpak", {entry("x.png", "from a"), entry("only/a.txt", "A"), entry("z", "")});
    write_pack("b.kpak", {entry("x.png", "from b"), entry("b.txt", "B")});
    file_write_atomic(tmp / "packs.index", "pack a.kpak\npack b.kpak\n");
    EXPECT_EQ(packs_index_read(tmp.path), 2);
    EXPECT_EQ(read("x.png"), "from b");
    EXPECT_EQ(read("./x.png"), "from b");
    EXPECT_EQ(read("././only/a.txt"), "A");
    // An empty entry has size 0 and exists; a missing one has size -1. Callers must not take 0 for
    // absent.
    EXPECT_EQ(pack_size("z"), 0);
    EXPECT_TRUE(pack_has("z"));
    EXPECT_EQ(pack_size("missing"), -1);
    EXPECT_FALSE(pack_has("X.png"));  // exact, case-sensitive
    EXPECT_FALSE(pack_has("only"));
    int64_t n = 0;
    // Looking in pack 0 by number skips the rule that the later pack wins, so the hidden entry is
    // still reachable. A number with no mounted pack gives null.
    const uint8_t* p = pack_find(0, "x.png", &n);
    ASSERT_TRUE(p);
    EXPECT_EQ(std::string((const char*)p, (size_t)n), "from a");
    EXPECT_EQ(pack_find(5, "x.png", &n), nullptr);
    EXPECT_TRUE(file_exists("b.txt"));
    EXPECT_EQ(file_size("only/a.txt"), 1);
}

TEST_F(Packs, BinarySearchFindsEveryEntryOfALargeTable) {
    std::vector<PackEntry> e;
    // 7919 shares no factor with 1000, so the 300 names are distinct, as the writer demands. They
    // come unsorted (f0, f919, f838), so the writer has to sort them for the binary search.
    for (int i = 0; i < 300; ++i) e.push_back(entry("assets/f" + std::to_string(i * 7919 % 1000), std::to_string(i)));
    write_pack("big.kpak", e);
    ASSERT_EQ(pack_mount(tmp / "big.kpak"), 1);
    for (const PackEntry& x : e) EXPECT_EQ(read(x.name.c_str()), x.data) << x.name;
    // These two names sort before the first entry and after the last, the ends where a search
    // could run off the table.
    EXPECT_FALSE(pack_has("assets/f"));
    EXPECT_FALSE(pack_has("assets/f99999"));
}

TEST_F(Packs, IndexLinesAndLineEnds) {
    write_pack("a.kpak", {entry("x.png", "a"), entry("s.png", "img")});
    // Carriage returns stay part of each name, so nothing mounts.
    file_write_atomic(tmp / "packs.index", "pack a.kpak\r\nsplash s.png\r\n");
    EXPECT_EQ(packs_index_read(tmp.path), 0);
    EXPECT_EQ(pack_table.count, 0);
    packs_reset();
    file_write_atomic(tmp / "packs.index",
                      "# comment\n\nsplashbg 1193046\npack missing.kpak\npack a.kpak\nsplash s.png\nsplash x.png\nPACK a.kpak");
    // Only a.kpak counts: the missing pack is skipped without ending the read, and PACK in
    // capitals is no keyword. The later splash line replaces the earlier, and the colour is
    // decimal: 1193046 is 0x123456.
    EXPECT_EQ(packs_index_read(tmp.path), 1);
    EXPECT_EQ(splash_request.name, "x.png");
    EXPECT_EQ(splash_request.bg, 0x123456u);
    EXPECT_EQ(packs_index_read(tmp / "nowhere"), 0);
}

TEST_F(Packs, NinthPackIsNotMountedAndEmptyPackHoldsNothing) {
    write_pack("empty.kpak", {});
    EXPECT_EQ(pack_mount(tmp / "empty.kpak"), 1);
    EXPECT_FALSE(pack_has(""));
    write_pack("p.kpak", {entry("k", "v")});
    // The empty pack holds the first slot, so seven more mounts fill all eight. The same file may
    // be mounted repeatedly, taking a slot each time.
    for (int i = 1; i < 8; ++i) EXPECT_EQ(pack_mount(tmp / "p.kpak"), 1);
    EXPECT_EQ(pack_mount(tmp / "p.kpak"), 0);
    EXPECT_EQ(pack_table.count, 8);
    EXPECT_EQ(pack_mount(tmp / "absent.kpak"), 0);
    EXPECT_EQ(pack_mount(tmp.path), 0);
}

TEST_F(Packs, StreamsReadTheEntryAndWritesGoToTheDisk) {
    std::string big(100000, 'q');
    // Distinct first and last bytes reveal a stream that is shifted or cut short.
    big[0] = 'a';
    big.back() = 'z';
    write_pack("a.kpak", {entry("x.bin", big), entry("e.bin", ""), entry("w.txt", "packed")});
    ASSERT_EQ(pack_mount(tmp / "a.kpak"), 1);

    // No temporary file is made for a packed entry, so none can be left behind or guessed.
    TmpDir scratch("tvpacktmp");
    EnvGuard tmpdir("TMPDIR", scratch.path.c_str()), temp("TEMP", scratch.path.c_str());
    FILE* f = pack_fopen("./x.bin", "r");
    ASSERT_TRUE(f);
    EXPECT_TRUE(dir_list(scratch.path).empty());
    EXPECT_EQ(ftell(f), 0);
    // Ten spare bytes let a read past the entry's end show up as a larger count.
    std::string got(big.size() + 10, '\0');
    EXPECT_EQ(fread(&got[0], 1, got.size(), f), big.size());
    got.resize(big.size());
    EXPECT_EQ(got, big);
    EXPECT_EQ(fseek(f, -1, SEEK_END), 0);
    EXPECT_EQ(fgetc(f), 'z');
    EXPECT_EQ(fputc('!', f), EOF);  // read-only
    fclose(f);

    f = pack_fopen("e.bin", "rb");
    ASSERT_TRUE(f);
    EXPECT_EQ(fgetc(f), EOF);
    fclose(f);

    // Write modes never touch the pack: the disk file is written and later reads still see the entry.
    std::string cwd = std::filesystem::current_path().string();
    // The write below uses a relative name, so the working directory must be the temporary folder
    // to keep the file out of the caller's.
    ASSERT_EQ(chdir(tmp.path.c_str()), 0);
    f = pack_fopen("w.txt", "w");
    ASSERT_TRUE(f);
    fputs("disk", f);
    fclose(f);
    std::string disk;
    // This reads the disk directly, while the later read by name looks in the packs first; the two
    // results therefore differ.
    EXPECT_TRUE(disk_read_text(tmp / "w.txt", &disk));
    EXPECT_EQ(disk, "disk");
    EXPECT_EQ(read("w.txt"), "packed");
    EXPECT_EQ(pack_fopen("absent.txt", "r"), nullptr);
    ASSERT_EQ(chdir(cwd.c_str()), 0);
}

TEST_F(Packs, ResourcesFolderThenExecutableFolder) {
    mkdir_p(tmp / "Resources");
    mkdir_p(tmp / "bin");
    write_pack("bin/a.kpak", {entry("x.png", "bin")});
    write_pack("Resources/r.kpak", {entry("x.png", "res")});
    file_write_atomic(tmp / "bin/packs.index", "pack a.kpak\nsplash fromexe.png\nsplashbg 7\n");

    // The resources index mounts nothing, so the executable folder's index is read too, in that order.
    file_write_atomic(tmp / "Resources/packs.index", "splash fromres.png\nsplashbg 5\npack bad.kpak\n");
    // Only the folder of this path matters, as no such executable is created. The failed bad.kpak
    // leaves the mount count at 0, so the second index is read and its splash lines replace the
    // first ones.
    resources_init_from(tmp / "bin/tavrin-vero");
    EXPECT_EQ(pack_table.count, 1);
    EXPECT_EQ(read("x.png"), "bin");
    EXPECT_EQ(splash_request.name, "fromexe.png");
    EXPECT_EQ(splash_request.bg, 7u);

    packs_reset();
    file_write_atomic(tmp / "Resources/packs.index", "pack r.kpak\n");
    resources_init_from(tmp / "bin/tavrin-vero");
    EXPECT_EQ(pack_table.count, 1);
    EXPECT_EQ(read("x.png"), "res");
    // The resources index mounted a pack this time, so the other index and its splash line were
    // not read. The reset had cleared the earlier name.
    EXPECT_EQ(splash_request.name, "");
}

TEST_F(Packs, HomeFolderStaysInsideTheDataFolder) {
    // The home folder is placed under APPDATA, so pointing it here keeps the created folders
    // inside the temporary one.
    EnvGuard appdata("APPDATA", tmp.path.c_str());
    std::string cwd = std::filesystem::current_path().string();
    // Even a/.. is refused, although it would end inside the folder. Backslashes count as
    // separators, and drive and absolute paths are refused.
    const char* refused[] = {"", "/etc", "..", "../x", "a/../../x", "a/..", "C:/x", "a\\..\\..\\x"};
    for (const char* f : refused) {
        EXPECT_EQ(home_enter(f), 0) << f;
        EXPECT_EQ(std::filesystem::current_path().string(), cwd) << f;
    }
    EXPECT_EQ(home_enter("Tavrin Vero\\home"), 0);  // the parent must exist
    EXPECT_EQ(home_enter("Tavrin Vero"), 1);
    EXPECT_EQ(std::filesystem::current_path().string(), tmp / "Tavrin Vero");
    // The name is resolved from the data folder, not the current directory: this parent exists
    // only there.
    EXPECT_EQ(home_enter("Tavrin Vero\\home..x"), 1);  // ".." only as a whole part
    ASSERT_EQ(chdir(cwd.c_str()), 0);
}

TEST_F(Packs, WriterRefusesBadNames) {
    const char* bad[] = {"", "/abs", "./x"};
    // The writer signals refusal with an empty string, which no valid pack can be, since even one
    // without entries has a 32-byte header.
    for (const char* b : bad) EXPECT_TRUE(pack_bytes({entry(b, "1")}).empty()) << b;
    EXPECT_TRUE(pack_bytes({entry("same", "1"), entry("same", "2")}).empty());
    std::string p = pack_bytes({entry("b", "2"), entry("a", "1")});
    ASSERT_GE(p.size(), 32u);
    EXPECT_EQ(p.compare(0, 4, "KPAK"), 0);
    // Byte 8 is the low byte of the entry count. The entries were given out of order, which the
    // writer accepts.
    EXPECT_EQ(p[8], 2);
}

TEST_F(Packs, CollectNamesFilesRelativeToTheRoot) {
    mkdir_p(tmp / "src/assets/kit");
    file_write_atomic(tmp / "src/assets/kit/font.png", "F");
    file_write_atomic(tmp / "src/assets/app.txt", "A");
    file_write_atomic(tmp / "src/other.txt", "O");
    std::vector<PackEntry> e;
    // A folder is walked with its subfolders, and names keep the path from the root:
    // assets/kit/font.png. Each call adds to the list and returns its own count; a missing path
    // gives -1, not 0.
    EXPECT_EQ(pack_collect(tmp / "src", "assets", &e), 2);
    EXPECT_EQ(pack_collect(tmp / "src", "other.txt", &e), 1);
    EXPECT_EQ(pack_collect(tmp / "src", "nothing", &e), -1);
    ASSERT_TRUE(pack_write(e, tmp / "out.kpak"));
    ASSERT_EQ(pack_mount(tmp / "out.kpak"), 1);
    EXPECT_EQ(read("assets/kit/font.png"), "F");
    EXPECT_EQ(read("assets/app.txt"), "A");
    EXPECT_EQ(read("other.txt"), "O");
    PackIndex ix{{"a.kpak", "b.kpak"}, "", "s.png", 255};
    // The background is written in decimal, the form the index reader expects.
    EXPECT_EQ(packs_index_text(ix), "pack a.kpak\npack b.kpak\nsplash s.png\nsplashbg 255\n");
}

}  // namespace
