/*
 * Checks the path helpers as pure text functions, then the file and folder helpers against real
 * files in a temporary folder. Most file helpers report success as 1 and failure as 0, with -1 for
 * the size of a missing file. Writes are expected to be atomic: the new text goes to a ".tmp"
 * neighbour, and a failed write leaves the old file untouched.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <string>

#include "runtime/files.h"
#include "support/tmpdir.h"

using tvtest::TmpDir;

// A ".." removes the folder before it; at the root it is dropped, while in a relative path it is
// kept once nothing is left to remove. So "a/../../b" first loses "a" and then keeps one "..",
// giving "../b". A path that cancels out becomes ".".
TEST(Paths, Normalize) {
    const char* cases[][2] = {
        {"a//b/./c/", "a/b/c"}, {"/../x", "/x"}, {"a/../../b", "../b"}, {"../../a", "../../a"},
        {"", "."},              {"/", "/"},      {"./.", "."},          {"a/..", "."},
        {"/a/b/../../..", "/"}, {"x/./y//z", "x/y/z"},
    };
    for (auto& c : cases) EXPECT_EQ(path_normalize(c[0]), c[1]) << "'" << c[0] << "'";
}

TEST(Paths, JoinDirnameBasename) {
    // An absolute second part replaces the first, and an empty part adds no slash.
    const char* join[][3] = {{"a/", "b", "a/b"}, {"a", "/b", "/b"}, {"", "b", "b"}, {"a", "", "a"}, {"a", "b", "a/b"}};
    for (auto& c : join) EXPECT_EQ(path_join(c[0], c[1]), c[2]);
    // The cut is made at the last slash without trimming first, so "a/b/" gives "a/b", not "a".
    const char* dir[][2] = {{"a", "."}, {"/a", "/"}, {"a/b/", "a/b"}, {"a/b/c", "a/b"}};
    for (auto& c : dir) EXPECT_EQ(path_dirname(c[0]), c[1]) << c[0];
    EXPECT_EQ(path_basename("x/y.png"), "y.png");
    EXPECT_EQ(path_basename("y"), "y");
    EXPECT_EQ(last_slash("a/b/c"), 3);
    EXPECT_EQ(last_slash("abc"), -1);
}

TEST(Paths, ExtensionRules) {
    // The extension starts at the last dot of the file name. A dot in a folder name does not
    // count, nor does one that opens the name, so ".profile" has no extension.
    const char* ext[][3] = {
        // path, ext, stem
        {"x/y.tar.gz", ".gz", "y.tar"}, {"x/.profile", "", ".profile"}, {"x.d/y", "", "y"},
        {"a.PNG", ".PNG", "a"},         {"noext", "", "noext"},         {".a.b", ".b", ".a"},
    };
    for (auto& c : ext) {
        EXPECT_EQ(path_ext(c[0]), c[1]) << c[0];
        EXPECT_EQ(path_stem(c[0]), c[2]) << c[0];
    }
    EXPECT_EQ(ext_lower(".PnG"), "png");
    EXPECT_EQ(ext_lower("JSON"), "json");
}

TEST(Files, MimeTypes) {
    EXPECT_STREQ(mime_of_name("PHOTO.PNG"), "image/png");
    EXPECT_STREQ(mime_of_name("noext"), "application/octet-stream");
    EXPECT_STREQ(mime_of_name("a.kavel"), "text/x-kavel");
    EXPECT_STREQ(mime_of_name("a.htm"), "text/html");
    TmpDir tmp;
    file_write_atomic(tmp / "a.bin", std::string("\x89PNG\r\n\x1a\n", 8));
    // The leading bytes identify the picture although the name says nothing; the name-only lookup
    // below still gives the generic type.
    EXPECT_STREQ(mime_of_file(tmp / "a.bin"), "image/png");
    EXPECT_STREQ(mime_of_name(tmp / "a.bin"), "application/octet-stream");
    file_write_atomic(tmp / "b.dat", "%PDF-1.4");
    EXPECT_STREQ(mime_of_file(tmp / "b.dat"), "application/pdf");
    // Two bytes are too few for the GIF signature, so the answer matches the .txt extension.
    file_write_atomic(tmp / "c.txt", "GI");
    EXPECT_STREQ(mime_of_file(tmp / "c.txt"), "text/plain");
}

TEST(Files, ReadWriteAppendCopyDelete) {
    TmpDir tmp;
    std::string f = tmp / "a.json";
    EXPECT_EQ(file_write_atomic(f, ""), 1);
    EXPECT_EQ(file_size(f), 0);
    // Old content shows that reading an empty file clears the string instead of leaving it alone.
    std::string got = "junk";
    EXPECT_EQ(file_read_all(f, &got), 1);
    EXPECT_EQ(got, "");
    // The explicit length keeps the zero byte, which a plain C string would end at.
    EXPECT_EQ(file_write_atomic(f, std::string("ab\0c", 4)), 1);
    EXPECT_EQ(file_size(f), 4);
    EXPECT_EQ(file_exists(f + ".tmp"), 0);
    EXPECT_EQ(file_append(f, "de"), 1);
    EXPECT_EQ(file_read_text(f), std::string("ab\0cde", 6));
    EXPECT_EQ(file_copy(f, tmp / "b.json"), 1);
    EXPECT_EQ(file_read_text(tmp / "b.json"), std::string("ab\0cde", 6));
    EXPECT_EQ(file_read_all(tmp / "missing", &got), 0);
    EXPECT_EQ(file_size(tmp / "missing"), -1);
    EXPECT_EQ(file_copy(tmp / "missing", tmp / "c"), 0);
    EXPECT_EQ(file_delete(f), 1);
    EXPECT_EQ(file_exists(f), 0);
    mkdir_p(tmp / "d");
    EXPECT_EQ(file_delete(tmp / "d"), 1);
    EXPECT_EQ(file_delete(tmp / "d"), 0);
}

TEST(Files, AtomicWriteFailureKeepsOldFile) {
    TmpDir tmp;
    std::string f = tmp / "trip.json";
    ASSERT_EQ(file_write_atomic(f, "good save"), 1);
    // A file-size limit makes the write fail part-way, as a full disk would.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit old, lim;
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered, so an unprivileged process can raise it again. The signal
    // must be ignored as well, because SIGXFSZ ends the process by default.
    lim = old;
    lim.rlim_cur = 4;
    setrlimit(RLIMIT_FSIZE, &lim);
    int r = file_write_atomic(f, "a much longer replacement save");
    // The limit covers the whole process, so it is lifted before anything else has to write.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(file_read_text(f), "good save");
    EXPECT_EQ(file_exists(f + ".tmp"), 0);
    // A folder that does not exist cannot take the temporary file.
    EXPECT_EQ(file_write_atomic(tmp / "no/such/x.json", "x"), 0);
}

TEST(Files, FoldersAndSortedListing) {
    TmpDir tmp;
    EXPECT_EQ(mkdir_p(tmp / "a/b/c"), 1);
    EXPECT_EQ(dir_exists(tmp / "a/b/c"), 1);
    // a/b is the folder made above; the rest are files.
    for (const char* n : {"B", "a", ".hidden", "_x", "Z"}) file_write_atomic(tmp / ("a/" + std::string(n)), "");
    // The order is by byte value: '.' before capitals, capitals before '_', and '_' before small
    // letters. The folder b is listed among the files.
    std::vector<std::string> want = {".hidden", "B", "Z", "_x", "a", "b"};
    std::vector<std::string> got = dir_list(tmp / "a");
    EXPECT_EQ(got, want);
    EXPECT_TRUE(dir_list(tmp / "a/Z").empty());
    EXPECT_TRUE(dir_list(tmp / "nothing").empty());
    EXPECT_EQ(dir_exists(tmp / "a/Z"), 0);
    EXPECT_EQ(dir_open(tmp / "nothing"), nullptr);
    // A/Z is a file, so no folder can be made beneath it.
    EXPECT_EQ(mkdir_p(tmp / "a/Z/sub"), 0);
}
