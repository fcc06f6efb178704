#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "runtime/files.h"
#include "selftest/ledger.h"
#include "support/tmpdir.h"

namespace {

TEST(SelftestTextContains, ByteExactCases) {
    struct Case {
        const char* text;
        const char* part;
        int want;
    };
    const Case cases[] = {
        {"", "", 1},                          // an empty part is in every text
        {"abc", "", 1},
        {"ab", "abc", 0},                     // one byte longer never fits
        {"/home/x/Tavrin Vero", "Tavrin Vero", 1},
        {"/home/x/Tavrin vero", "Tavrin Vero", 0},  // case counts
        {"/a/build/b", "/build/", 1},
        {"/a/builder/b", "/build/", 0},
        {"abcabd", "abd", 1},                 // a match after a false start
        {"abc", "abc", 1},
        {"abc", "bcd", 0},                    // runs past the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(selftest_text_contains(c.text, c.part), c.want) << "'" << c.text << "' / '" << c.part << "'";
}

// A link inside the tree goes as the link: the folder and the file it points at stay whole.
TEST(SelftestRemoveTree, LinksAreRemovedNotFollowed) {
    tvtest::TmpDir tmp("tv-rmtree");
    const std::string outside = tmp / "outside", tree = tmp / "mig_from";
    ASSERT_TRUE(mkdir_p(outside + "/deep"));
    ASSERT_TRUE(file_write_atomic(outside + "/keep.txt", "KEEP"));
    ASSERT_TRUE(file_write_atomic(outside + "/deep/keep2.txt", "KEEP"));
    ASSERT_TRUE(mkdir_p(tree + "/photos"));
    ASSERT_TRUE(file_write_atomic(tree + "/trip.json", "OLD TRIP"));
    ASSERT_TRUE(file_write_atomic(tree + "/photos/one.png", "OLD PHOTO"));
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/to_folder").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/keep.txt").c_str(), (tree + "/photos/to_file").c_str()), 0);
    ASSERT_EQ(symlink((tmp / "nowhere").c_str(), (tree + "/dangling").c_str()), 0);

    EXPECT_NE(selftest_remove_tree(tree.c_str()), 0);
    struct stat st;
    EXPECT_NE(lstat(tree.c_str(), &st), 0);
    std::string text;
    EXPECT_TRUE(file_read_all(outside + "/keep.txt", &text));
    EXPECT_EQ(text, "KEEP");
    EXPECT_TRUE(file_read_all(outside + "/deep/keep2.txt", &text));
    EXPECT_EQ(text, "KEEP");
}

TEST(SelftestRemoveTree, PathsThatAreNotFolders) {
    tvtest::TmpDir tmp("tv-rmtree");
    EXPECT_EQ(selftest_remove_tree((tmp / "missing").c_str()), 0);

    const std::string file = tmp / "plain.txt";
    ASSERT_TRUE(file_write_atomic(file, "x"));
    EXPECT_NE(selftest_remove_tree(file.c_str()), 0);
    EXPECT_FALSE(file_exists(file));

    // The path itself a link to a folder: the link goes, the folder and its file stay.
    const std::string target = tmp / "target", link = tmp / "link";
    ASSERT_TRUE(mkdir_p(target));
    ASSERT_TRUE(file_write_atomic(target + "/f.txt", "F"));
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_NE(selftest_remove_tree(link.c_str()), 0);
    struct stat st;
    EXPECT_NE(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(file_exists(target + "/f.txt"));
}

}  // namespace
