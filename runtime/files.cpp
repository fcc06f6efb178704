/*
 * Path handling on plain text, file and folder access, and content types by name or leading bytes.
 * file_exists, file_size and the read functions ask the pack first and turn to the disk only if
 * the name is not there, so a packed name hides a disk file of the same name. Writing, deleting
 * and listing work on the disk alone. Failures come back as 0, -1, null or an empty result, not as
 * exceptions.
 */
#include "runtime/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/pack.h"

std::string text_from_bytes(const void* p, size_t n) { return std::string((const char*)p, n); }
std::string text_copy(const std::string& s) { return s; }
std::string text_concat(const std::string& a, const std::string& b) { return a + b; }

int last_slash(const std::string& s) {
    size_t i = s.rfind('/');
    return i == std::string::npos ? -1 : (int)i;
}

// An absolute b replaces a altogether, and an empty side adds no slash.
std::string path_join(const std::string& a, const std::string& b) {
    if ((!b.empty() && b[0] == '/') || a.empty()) return b;
    if (b.empty()) return a;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

std::string path_basename(const std::string& p) {
    int i = last_slash(p);
    return i < 0 ? p : p.substr(i + 1);
}

// "a" gives "." and "/a" gives "/", so the result can always be opened as a folder name, as
// fsync_folder_of needs.
std::string path_dirname(const std::string& p) {
    int i = last_slash(p);
    if (i < 0) return ".";
    if (i == 0) return "/";
    return p.substr(0, i);
}

// The dot is part of the result: "a.tar.gz" gives ".gz". A name whose only dot comes first, such
// as ".profile", has no extension, and dots in folder names are ignored.
std::string path_ext(const std::string& p) {
    std::string base = path_basename(p);
    size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0) return "";
    return base.substr(dot);
}

std::string path_stem(const std::string& p) {
    std::string base = path_basename(p);
    std::string ext = path_ext(base);
    return base.substr(0, base.size() - ext.size());
}

// Works on the text alone, without consulting links on disk. "/a/./b/../c" becomes "/a/c", and a
// path that cancels out entirely becomes ".".
std::string path_normalize(const std::string& p) {
    bool abs = !p.empty() && p[0] == '/';
    std::vector<std::string> kept;
    size_t i = 0;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string c = p.substr(i, j - i);
        i = j + 1;
        if (c.empty() || c == ".") continue;
        if (c == "..") {
            // A ".." cancels the name before it. With nothing to cancel, it is dropped at the
            // root, so "/.." is "/", but kept in a relative path, so "../../x" stays as it is.
            if (!kept.empty() && kept.back() != "..") kept.pop_back();
            else if (!abs) kept.push_back(c);
            continue;
        }
        kept.push_back(c);
    }
    std::string out = abs ? "/" : "";
    for (size_t k = 0; k < kept.size(); ++k) {
        if (k) out += "/";
        out += kept[k];
    }
    return out.empty() ? "." : out;
}

// Drops one leading dot and lowers ASCII letters only, independent of the locale.
std::string ext_lower(const std::string& e) {
    std::string s = (!e.empty() && e[0] == '.') ? e.substr(1) : e;
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return s;
}

int file_exists(const std::string& name) {
    if (pack_has(name.c_str())) return 1;
    struct stat st;
    // stat succeeds for folders as well, so they count as existing.
    return stat(name.c_str(), &st) == 0;
}

int dir_exists(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d) return 0;
    closedir(d);
    return 1;
}

int64_t file_size(const std::string& name) {
    int64_t sz = pack_size(name.c_str());
    if (sz >= 0) return sz;
    FILE* f = fopen(name.c_str(), "rb");
    if (!f) return -1;
    struct stat st;
    // Only regular files have a size here; a folder gives -1, like a missing file.
    int64_t n = (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) ? (int64_t)st.st_size : -1;
    fclose(f);
    return n;
}

// Anything already in out is lost, even when the read fails.
int file_read_all(const std::string& name, std::string* out) {
    out->clear();
    int64_t psz = 0;
    if (const uint8_t* p = pack_data(name.c_str(), &psz)) {
        out->assign((const char*)p, (size_t)psz);
        return 1;
    }
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    // A folder can be opened read-only, so it has to be turned away explicitly.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return 0;
    }
    // The reported size only reserves memory. The loop reads to the end, so a file that grows
    // meanwhile or reports size 0 is still read in full.
    if (st.st_size > 0) out->reserve((size_t)st.st_size);
    char buf[65536];
    for (;;) {
        ssize_t r = read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            close(fd);
            // A failed read leaves out empty, not holding part of the file.
            out->clear();
            return 0;
        }
        if (r == 0) break;
        out->append(buf, (size_t)r);
    }
    close(fd);
    return 1;
}

// A missing file and an empty one look the same here; use file_read_all to tell them apart.
std::string file_read_text(const std::string& name) {
    std::string s;
    file_read_all(name, &s);
    return s;
}

// write may take fewer bytes than asked or be interrupted by a signal, so the loop continues from
// where it stopped.
static int write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        p += w;
        n -= (size_t)w;
    }
    return 1;
}

// Syncing the folder makes the rename itself durable. Errors are ignored because the new file is
// already in place by then.
static void fsync_folder_of(const std::string& name) {
    int fd = open(path_dirname(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

int file_write_atomic(const std::string& name, std::string_view text) {
    // The temporary file sits beside the target so that rename stays within one folder and
    // replaces the target in a single step.
    std::string tmp = name + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    int ok = write_all(fd, text.data(), text.size());
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    if (ok && fsync(fd) != 0) ok = 0;
    if (close(fd) != 0) ok = 0;
    // A short or failed write must not replace a good file.
    if (!ok) {
        unlink(tmp.c_str());
        return 0;
    }
    if (rename(tmp.c_str(), name.c_str()) != 0) {
        unlink(tmp.c_str());
        return 0;
    }
    fsync_folder_of(name);
    return 1;
}

// Unlike file_write_atomic, this writes in place without a sync, and a failure may leave part of
// the text appended.
int file_append(const std::string& name, std::string_view text) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    int ok = write_all(fd, text.data(), text.size());
    if (close(fd) != 0) ok = 0;
    return ok;
}

int file_delete(const std::string& name) {
    if (unlink(name.c_str()) == 0) return 1;
    // unlink refuses folders, and rmdir removes only empty ones, so a folder with contents stays
    // and gives 0.
    return rmdir(name.c_str()) == 0;
}

int file_copy(const std::string& src, const std::string& dst) {
    // The whole source passes through memory and may come from the pack; the target is replaced
    // atomically.
    std::string data;
    if (!file_read_all(src, &data)) return 0;
    return file_write_atomic(dst, data);
}

int mkdir_p(const std::string& path) {
    // "a/b/c" creates a, then a/b, then the full path below. Starting at 1 skips the root slash.
    // mkdir results are ignored because existing levels fail too; the final dir_exists decides.
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
    mkdir(path.c_str(), 0755);
    return dir_exists(path);
}

// The caller owns the result and must hand it to dir_close.
DirList* dir_open(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d) return nullptr;
    return new DirList{d};
}

// The name belongs to the open folder and may be overwritten by the next call, so copy it to keep
// it. "." and ".." are included.
const char* dir_next(DirList* d) {
    if (!d) return nullptr;
    struct dirent* e = readdir(d->dir);
    return e ? e->d_name : nullptr;
}

void dir_close(DirList* d) {
    if (!d) return;
    closedir(d->dir);
    delete d;
}

std::vector<std::string> dir_list(const std::string& path) {
    std::vector<std::string> names;
    DirList* d = dir_open(path);
    if (!d) return names;
    while (const char* n = dir_next(d))
        if (strcmp(n, ".") != 0 && strcmp(n, "..") != 0) names.emplace_back(n);
    dir_close(d);
    // The system gives names in no fixed order; comparing bytes makes the list repeatable, with
    // "B" before "a".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcmp(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

const char* mime_of_name(const std::string& name) {
    static const char* const table[][2] = {
        {"png", "image/png"},       {"jpg", "image/jpeg"},     {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},       {"bmp", "image/bmp"},      {"webp", "image/webp"},
        {"svg", "image/svg+xml"},   {"txt", "text/plain"},     {"md", "text/markdown"},
        {"csv", "text/csv"},        {"html", "text/html"},     {"htm", "text/html"},
        {"css", "text/css"},        {"js", "text/javascript"}, {"json", "application/json"},
        {"xml", "application/xml"}, {"zip", "application/zip"}, {"pdf", "application/pdf"},
        {"wav", "audio/wav"},       {"ogg", "audio/ogg"},      {"mp3", "audio/mpeg"},
        {"ttf", "font/ttf"},        {"otf", "font/otf"},       {"kavel", "text/x-kavel"},
    };
    // Lowering the extension lets "A.PNG" match the lower-case table.
    std::string e = ext_lower(path_ext(name));
    for (const auto& row : table)
        if (e == row[0]) return row[1];
    return "application/octet-stream";
}

// Leading bytes win over the extension, so a PNG named "x.txt" is still image/png. Unreadable or
// unrecognised files are judged by name.
const char* mime_of_file(const std::string& path) {
    unsigned char b[8];
    size_t n = 0;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        n = fread(b, 1, sizeof b, f);
        fclose(f);
    }
    // The checks look no further than b[3], so four bytes read are enough to keep them off
    // unfilled ones.
    if (n >= 4) {
        if (b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47) return "image/png";
        if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return "image/jpeg";
        if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return "image/gif";
        if (b[0] == 0x25 && b[1] == 0x50 && b[2] == 0x44 && b[3] == 0x46) return "application/pdf";
    }
    return mime_of_name(path);
}
