// Scratch folders for tests: made fresh under the system temp folder, removed at exit.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace tvtest {

inline std::string make_tmpdir(const char* tag = "tv") {
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/" + tag + "-XXXXXX";
    char* p = mkdtemp(tmpl.data());
    return p ? std::string(p) : std::string();
}

struct TmpDir {
    std::string path;
    explicit TmpDir(const char* tag = "tv") : path(make_tmpdir(tag)) {}
    ~TmpDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Ends a death test's child process. A "threadsafe" death test runs the test body again in the child,
// which makes a folder of its own there that no destructor removes on exit: this removes it first,
// and exit's handlers remove the child's scratch home.
[[noreturn]] inline void child_exit(const TmpDir& dir, int code) {
    std::error_code ec;
    std::filesystem::remove_all(dir.path, ec);
    std::exit(code);
}

// Sets an environment variable for the scope of the object.
struct EnvGuard {
    std::string name, old;
    bool had;
    EnvGuard(const char* n, const char* v) : name(n) {
        const char* o = getenv(n);
        had = o != nullptr;
        if (had) old = o;
        if (v) setenv(n, v, 1); else unsetenv(n);
    }
    ~EnvGuard() {
        if (had) setenv(name.c_str(), old.c_str(), 1); else unsetenv(name.c_str());
    }
};

}  // namespace tvtest
