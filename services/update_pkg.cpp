/*
 * Builds, checks, patches and installs update packages, and runs the patch and apply commands on
 * them. A package is a pack holding a manifest plus file entries, and upkg_read accepts it only
 * when the two agree in names, sizes and digests. Patching joins a full package with a delta made
 * for exactly those bytes and writes a new full package. Applying unpacks a full package beside
 * the installed version, flushes it to disk, and only then switches the "current" link. Failures
 * travel as a status number plus a reason text that upkg_main prints.
 */
#include "services/update_pkg.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/hash.h"
#include "runtime/json.h"
#include "runtime/pack.h"
#include "runtime/packwrite.h"

static const char* const kManifest = "update.manifest";
static const char* const kFilesPrefix = "files/";

// Developer switch R3D_UPDATE_KILL_AT: the applier kills itself at the named moment, so tests can
// see what an interrupted install leaves behind.
static void upkg_kill_point(const char* stage) {
    if (dev_switch_set("R3D_UPDATE_KILL_AT") && strcmp(dev_switch_value("R3D_UPDATE_KILL_AT"), stage) == 0) {
        // SIGKILL ends the process without flushing stdio, so output printed so far has to be
        // pushed out first.
        fflush(stdout);
        raise(SIGKILL);
    }
}

// Accepts relative paths with plain parts, since upkg_apply appends the name to a folder path.
// "a/b" passes, while "/a", "a//b" and "a/../b" are refused.
int upkg_name_ok(const std::string& n) {
    if (n.empty() || n.size() >= 900 || n[0] == '/') return 0;
    if (n.find_first_of("\\:") != std::string::npos || n.find('\0') != std::string::npos) return 0;
    size_t i = 0;
    // The bound includes n.size() so that a trailing slash is caught: for "a/" the second pass
    // starts at 2, finds an empty part and refuses.
    while (i <= n.size()) {
        size_t e = n.find('/', i);
        if (e == std::string::npos) e = n.size();
        const std::string part = n.substr(i, e - i);
        if (part.empty() || part == "." || part == "..") return 0;
        i = e + 1;
    }
    return 1;
}

// The version becomes part of a folder name in upkg_apply, so a slash or a space must not get
// through.
int upkg_version_ok(const std::string& v) {
    if (v.empty() || v.size() > 64 || v == "." || v == "..") return 0;
    for (char c : v)
        if (!isalnum((unsigned char)c) && c != '.' && c != '-' && c != '_') return 0;
    return 1;
}

// Gives 64 upper-case hex digits. Digests from a manifest go through upper() before they are
// compared with this.
std::string upkg_sha_hex(const std::string& bytes) {
    uint8_t d[32];
    sha256(bytes.data(), bytes.size(), d);
    std::string h = hex_encode(d, 32);
    for (char& c : h) c = (char)toupper((unsigned char)c);
    return h;
}

static std::string upper(std::string s) {
    for (char& c : s) c = (char)toupper((unsigned char)c);
    return s;
}

// Returns an empty string when a name or mode is refused, so callers must test for that before
// writing the result.
std::string upkg_bytes(const Upkg& p) {
    std::vector<UpkgFile> files = p.files;
    // Sorting copies keeps the manifest independent of the caller's list order. This matters
    // because a delta names its base by the digest of the whole package file.
    std::sort(files.begin(), files.end(), [](const UpkgFile& a, const UpkgFile& b) { return a.name < b.name; });
    std::vector<std::string> removed = p.removed;
    std::sort(removed.begin(), removed.end());
    Val m = json_object();
    json_object_set(m, "kind", json_str(p.kind == 1 ? "delta" : "full"));
    json_object_set(m, "version", json_str(p.version));
    if (p.kind == 1) json_object_set(m, "base", json_str(upper(p.base_sha)));
    Val list = json_array();
    std::vector<PackEntry> entries;
    for (const UpkgFile& f : files) {
        if (!upkg_name_ok(f.name) || (f.mode != 0644 && f.mode != 0755)) return "";
        Val e = json_object();
        json_object_set(e, "name", json_str(f.name));
        json_object_set(e, "size", json_int((int32_t)f.data.size()));
        // The mode is stored as a plain number, so 0644 appears as 420 and 0755 as 493.
        json_object_set(e, "mode", json_int(f.mode));
        json_object_set(e, "sha256", json_str(upkg_sha_hex(f.data)));
        json_array_push(list, e);
        entries.push_back({kFilesPrefix + f.name, f.data, "", 0, 0, 0});
    }
    json_object_set(m, "files", list);
    Val gone = json_array();
    for (const std::string& r : removed) {
        if (!upkg_name_ok(r)) return "";
        json_array_push(gone, json_str(r));
    }
    json_object_set(m, "removed", gone);
    entries.push_back({kManifest, json_write(m), "", 0, 0, 0});
    return pack_bytes(entries);
}

// Returns 0 for use as a plain failure. Callers with other status numbers write "return
// refuse(...), 4", where the comma drops the 0 and returns 4.
static int refuse(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return 0;
}

// Returns 1 and fills out only after every check has passed; on refusal out is left untouched and
// why holds the reason.
int upkg_read(const std::string& bytes, Upkg* out, std::string* why) {
    const uint8_t* base = (const uint8_t*)bytes.data();
    if (const char* bad = pack_check(base, (int64_t)bytes.size())) return refuse(why, std::string("not a package: ") + bad);
    const int32_t n = pack_view_count(base);
    // Zeroed so that a null name after the loop means no manifest entry was met.
    PackView mv{};
    std::vector<PackView> entries;
    for (int32_t i = 0; i < n; ++i) {
        const PackView e = pack_view_entry(base, i);
        if (strcmp(e.name, kManifest) == 0)
            mv = e;
        else if (strncmp(e.name, kFilesPrefix, strlen(kFilesPrefix)) == 0)
            entries.push_back(e);
        else
            return refuse(why, std::string("unknown entry ") + e.name);
    }
    if (!mv.name) return refuse(why, "no manifest");
    Val m = json_parse(std::string_view((const char*)mv.data, (size_t)mv.size));
    if (json_tag(m) != JSON_OBJ) return refuse(why, "the manifest is not an object");
    // A value of another type reads as an empty text, which the checks on kind, version, name and
    // digest then refuse.
    auto text = [](const Val& o, const char* k) {
        const Val& v = json_object_get(o, k);
        return json_tag(v) == JSON_STR ? json_as_text(v) : std::string();
    };
    Upkg p;
    const std::string kind = text(m, "kind");
    if (kind != "full" && kind != "delta") return refuse(why, "unknown package kind");
    p.kind = kind == "delta";
    p.version = text(m, "version");
    if (!upkg_version_ok(p.version)) return refuse(why, "bad version");
    p.base_sha = upper(text(m, "base"));
    // A SHA-256 digest is 32 bytes, hence 64 hex digits. Only the length is tested here; wrong
    // digits simply fail to match in upkg_patch.
    if (p.kind == 1 && p.base_sha.size() != 64) return refuse(why, "a delta without its base digest");
    const Val& list = json_object_get(m, "files");
    if (json_tag(list) != JSON_ARR) return refuse(why, "no file list");
    std::set<std::string> listed;
    std::map<std::string, PackView> by_name;
    for (const PackView& e : entries) by_name.emplace(e.name, e);
    for (int32_t i = 0; i < json_len(list); ++i) {
        const Val& f = json_at(list, i);
        if (json_tag(f) != JSON_OBJ) return refuse(why, "bad file record");
        if (json_object_has(f, "link") || (json_object_has(f, "type") && text(f, "type") != "file"))
            return refuse(why, "links are not installed");
        UpkgFile uf;
        uf.name = text(f, "name");
        // The default of -1 is neither permitted mode, so a record without a mode is refused
        // below.
        uf.mode = json_get_int(f, "mode", -1);
        if (!upkg_name_ok(uf.name)) return refuse(why, "refused name " + uf.name);
        if (uf.mode != 0644 && uf.mode != 0755) return refuse(why, "bad mode for " + uf.name);
        if (!listed.insert(uf.name).second) return refuse(why, "repeated name " + uf.name);
        const std::string entry = kFilesPrefix + uf.name;
        const auto found = by_name.find(entry);
        const PackView* hit = found == by_name.end() ? nullptr : &found->second;
        if (!hit) return refuse(why, uf.name + " is missing");
        if (hit->size != json_get_int(f, "size", -1)) return refuse(why, uf.name + " has the wrong size");
        uf.data.assign((const char*)hit->data, (size_t)hit->size);
        if (upkg_sha_hex(uf.data) != upper(text(f, "sha256"))) return refuse(why, uf.name + " has the wrong digest");
        p.files.push_back(std::move(uf));
    }
    // Each listed name was found among the entries and none repeats, so equal counts mean an exact
    // match. With a and b listed but a, b and c packed, 2 differs from 3 and the package is
    // refused.
    if (listed.size() != entries.size()) return refuse(why, "entries outside the manifest");
    const Val& gone = json_object_get(m, "removed");
    for (int32_t i = 0; i < json_len(gone); ++i) {
        const std::string r = json_tag(json_at(gone, i)) == JSON_STR ? json_as_text(json_at(gone, i)) : std::string();
        if (!upkg_name_ok(r)) return refuse(why, "refused removed name " + r);
        p.removed.push_back(r);
    }
    if (p.kind == 0 && !p.removed.empty()) return refuse(why, "a full package removes nothing");
    if (out) *out = std::move(p);
    return 1;
}

// The caller must pass a valid why, because a refusal from upkg_read gets the path put in front
// through that pointer.
static int read_package(const std::string& path, std::string* bytes, Upkg* p, std::string* why) {
    if (!file_read_all(path, bytes)) return refuse(why, path + " cannot be read");
    if (!upkg_read(*bytes, p, why)) {
        *why = path + ": " + *why;
        return 0;
    }
    return 1;
}

// Returns 0 on success, 2 for an input that is unreadable or of the wrong kind, 3 when the delta
// belongs to another base, and 4 when the output cannot be made, written or verified.
int upkg_patch(const std::string& old_path, const std::string& delta_path, const std::string& out_path,
               std::string* why) {
    std::string old_bytes, delta_bytes;
    Upkg old_pkg, delta;
    if (!read_package(old_path, &old_bytes, &old_pkg, why)) return 2;
    if (old_pkg.kind != 0) return refuse(why, old_path + " is not a full package"), 2;
    if (!read_package(delta_path, &delta_bytes, &delta, why)) return 2;
    if (delta.kind != 1) return refuse(why, delta_path + " is not a delta package"), 2;
    // The digest covers the whole old file, not its unpacked contents, so a repacked base with the
    // same files but different bytes is refused.
    if (upkg_sha_hex(old_bytes) != delta.base_sha) return refuse(why, "the delta does not apply to " + old_path), 3;
    Upkg next;
    next.kind = 0;
    next.version = delta.version;
    const std::set<std::string> removed(delta.removed.begin(), delta.removed.end());
    std::set<std::string> changed;
    // The names are collected before the delta's files are moved out below. An old file is kept
    // only if it is neither removed nor replaced: old a, b, c with b removed and c changed keeps a
    // and takes c from the delta.
    for (const UpkgFile& f : delta.files) changed.insert(f.name);
    for (UpkgFile& f : old_pkg.files)
        if (!removed.count(f.name) && !changed.count(f.name)) next.files.push_back(std::move(f));
    for (UpkgFile& f : delta.files) next.files.push_back(std::move(f));
    const std::string bytes = upkg_bytes(next);
    if (bytes.empty()) return refuse(why, "the patched package could not be made"), 4;
    if (!file_write_atomic(out_path, bytes)) return refuse(why, out_path + " could not be written"), 4;
    // Reads the written file back and compares it byte for byte, so success means that the package
    // on disk parses and equals what was built.
    std::string check;
    Upkg again;
    if (!read_package(out_path, &check, &again, why) || check != bytes) return refuse(why, out_path + " did not verify"), 4;
    return 0;
}

// Also used on folders, where the flush makes the names inside them durable, not just file
// contents.
static int fsync_path(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const int ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// Writes one file inside a fresh folder, never through an existing name or link.
static int write_new_file(const std::string& path, const UpkgFile& f) {
    // O_EXCL makes an existing name an error, and O_NOFOLLOW refuses a link as the last part of
    // the path.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, f.mode);
    if (fd < 0) return 0;
    size_t off = 0;
    while (off < f.data.size()) {
        // write may take fewer bytes than asked, so the loop goes on from the offset reached.
        const ssize_t n = write(fd, f.data.data() + off, f.data.size() - off);
        if (n <= 0) {
            close(fd);
            return 0;
        }
        off += (size_t)n;
    }
    // The mode given to open is cut down by the umask: 0755 under a umask of 077 would become
    // 0700. fchmod sets the exact mode.
    const int ok = fchmod(fd, (mode_t)f.mode) == 0 && fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even when an earlier
    // step failed.
    return close(fd) == 0 && ok;
}

// A process that has ended but not been collected by its parent counts as ended.
static int pid_running(int pid) {
    // Signal 0 delivers nothing and only tests for the process. EPERM means it exists but belongs
    // to someone else, so it counts as running.
    if (kill(pid, 0) != 0 && errno != EPERM) return 0;
    std::string stat;
    if (!file_read_all("/proc/" + std::to_string(pid) + "/stat", &stat)) return 1;
    // The process name stands in parentheses and may itself contain one, so the last is taken. In
    // "42 (a) b) Z" it is at index 8 and the state letter at 10.
    const size_t k = stat.rfind(')');
    return !(k != std::string::npos && k + 2 < stat.size() && (stat[k + 2] == 'Z' || stat[k + 2] == 'X'));
}

static void wait_for_pid(int pid) {
    // kill treats zero and negative numbers as process groups, so these mean that there is nothing
    // to wait for. There is no time limit on the wait for a real process.
    if (pid <= 0) return;
    while (pid_running(pid)) usleep(20000);
}

// Returns 0 when installed or already in use, 2 for a bad package and 4 for a failed disk step.
// Until the final rename "current" keeps its old target, so an interruption before it leaves the
// previous version selected.
int upkg_apply(const std::string& root, const std::string& package_path, int wait_pid, std::string* why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    wait_for_pid(wait_pid);
    std::string bytes;
    Upkg p;
    if (!read_package(package_path, &bytes, &p, why)) return 2;
    if (p.kind != 0) return refuse(why, package_path + " is not a full package"), 2;
    upkg_kill_point("verified");
    const std::string name = "app-" + p.version;
    const std::string dest = root + "/" + name, partial = dest + ".partial";
    const std::string current = root + "/current", next_link = root + "/current.next";
    // Clears what an interrupted run left. The error is ignored because mkdir fails on anything
    // that remains.
    fs::remove_all(partial, ec);
    if (mkdir(partial.c_str(), 0755) != 0) return refuse(why, partial + " could not be made"), 4;
    std::set<std::string> dirs = {partial};
    for (size_t i = 0; i < p.files.size(); ++i) {
        const UpkgFile& f = p.files[i];
        // Parent folders, each made fresh inside the partial tree.
        for (size_t k = f.name.find('/'); k != std::string::npos; k = f.name.find('/', k + 1)) {
            const std::string d = partial + "/" + f.name.substr(0, k);
            // The set remembers folders already made, so each is created once; for "a/b/c" the
            // loop makes a, then a/b.
            if (dirs.insert(d).second && mkdir(d.c_str(), 0755) != 0) return refuse(why, d + " could not be made"), 4;
        }
        if (!write_new_file(partial + "/" + f.name, f)) return refuse(why, f.name + " could not be written"), 4;
        // Fires after the middle file, for example after the third of five, so that the tree is
        // partly written.
        if (i == p.files.size() / 2) upkg_kill_point("unpacking");
    }
    // A parent path is a prefix of its children and sorts before them, so walking backwards
    // flushes inner folders before the ones that hold them.
    for (auto it = dirs.rbegin(); it != dirs.rend(); ++it)
        if (!fsync_path(*it)) return refuse(why, *it + " could not be flushed"), 4;
    upkg_kill_point("unpacked");
    // A folder of this version left by an earlier, unfinished install is replaced, unless it is the
    // one in use.
    std::string in_use;
    {
        char link[4096];
        // readlink adds no terminator, so the returned length is used. If there is no link, in_use
        // stays empty and cannot equal a name starting with "app-".
        const ssize_t n = readlink(current.c_str(), link, sizeof link - 1);
        if (n > 0) in_use.assign(link, (size_t)n);
    }
    if (in_use == name) {
        fs::remove_all(partial, ec);
        printf("update: %s is already installed\n", name.c_str());
        return 0;
    }
    // Must come after the in-use test, or reinstalling the current version would delete the folder
    // that "current" points to.
    fs::remove_all(dest, ec);
    if (rename(partial.c_str(), dest.c_str()) != 0) return refuse(why, dest + " could not be made"), 4;
    // The new folder name has to be on disk before the link is switched, or a power loss could
    // leave "current" pointing at nothing.
    if (!fsync_path(root)) return refuse(why, root + " could not be flushed"), 4;
    upkg_kill_point("renamed");
    // symlink fails on an existing name, so a link left by an interrupted run is removed first.
    unlink(next_link.c_str());
    // The target is the bare folder name, such as app-1.2.0, so the link resolves relative to
    // root.
    if (symlink(name.c_str(), next_link.c_str()) != 0) return refuse(why, next_link + " could not be made"), 4;
    upkg_kill_point("linked");
    // rename replaces the old link in one step, so "current" names either the old version or the
    // new one at any moment.
    if (rename(next_link.c_str(), current.c_str()) != 0) {
        unlink(next_link.c_str());
        return refuse(why, current + " could not be switched"), 4;
    }
    // The switch has already happened, so a failed flush here does not turn the result into an
    // error.
    fsync_path(root);
    printf("update: installed %s\n", name.c_str());
    return 0;
}

int upkg_main(const std::vector<std::string>& args, const std::string& root) {
    auto value = [&](const char* key) -> const std::string* {
        // The search starts after the command word and stops one short of the end, so a key in
        // last place has no value and counts as absent. The first match wins, and unknown words
        // such as --silent are passed over.
        for (size_t i = 1; i + 1 < args.size(); ++i)
            if (args[i] == key) return &args[i + 1];
        return nullptr;
    };
    std::string why;
    int rc = 1;
    if (!args.empty() && args[0] == "patch") {
        const std::string *old_path = value("--old"), *delta = value("--delta"), *out = value("--output");
        if (!old_path || !delta || !out) {
            printf("update: patch needs --old, --delta and --output\n");
            return 1;
        }
        rc = upkg_patch(*old_path, *delta, *out, &why);
    } else if (!args.empty() && args[0] == "apply") {
        const std::string *pid = value("--waitPid"), *package = value("--package");
        if (!pid || !package) {
            printf("update: apply needs --waitPid and --package\n");
            return 1;
        }
        // atoi gives 0 for text that is not a number, and upkg_apply then goes on without waiting.
        rc = upkg_apply(root, *package, atoi(pid->c_str()), &why);
    } else {
        printf("update: usage: patch --silent --old A --delta B --output C | apply --silent --waitPid P --package C\n");
        return 1;
    }
    if (rc != 0) printf("update: %s\n", why.c_str());
    fflush(stdout);
    return rc;
}
