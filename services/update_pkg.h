// Update packages and the applier behind the `Update` program: a package is a KPAK archive of the
// install tree under "files/" and a manifest "update.manifest" listing every file's size, mode and
// SHA-256. A delta package holds the changed files, the removed names and the digest of the full
// package it applies to.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct UpkgFile {
    std::string name;  // relative, "/" separated
    std::string data;
    int mode;  // 0644 or 0755
};

struct Upkg {
    int kind;  // 0 full, 1 delta
    std::string version;
    std::string base_sha;  // delta: upper-case digest of the full package it applies to
    std::vector<UpkgFile> files;
    std::vector<std::string> removed;
};

// A relative install-tree name: no empty, "." or ".." part, no leading "/", no "\" or ":".
int upkg_name_ok(const std::string& name);
// A version text usable in a folder name.
int upkg_version_ok(const std::string& v);
// The package bytes; the same files give the same bytes. Empty when a name is refused.
std::string upkg_bytes(const Upkg& p);
// Parses and verifies a whole package (every manifest digest, every name); 0 with the reason.
int upkg_read(const std::string& bytes, Upkg* out, std::string* why);
std::string upkg_sha_hex(const std::string& bytes);

// "patch": the full package at old_path plus the delta gives out_path, written atomically and
// verified. 0 on success, else the reason in why and a non-zero code.
int upkg_patch(const std::string& old_path, const std::string& delta_path, const std::string& out_path,
               std::string* why);
// "apply": waits for wait_pid to end, verifies the package, unpacks it into root/app-<v>.partial,
// renames it to root/app-<v> and points root/current at it with one rename. Any failure leaves the
// installed version as it was. 0 on success.
int upkg_apply(const std::string& root, const std::string& package_path, int wait_pid, std::string* why);
// The Update program's argument contract; the exit code.
int upkg_main(const std::vector<std::string>& args, const std::string& root);
