// Texts, "/"-separated paths, and file operations that see the asset packs as a read-only layer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>

std::string text_from_bytes(const void* p, size_t n);
std::string text_copy(const std::string& s);
std::string text_concat(const std::string& a, const std::string& b);

int last_slash(const std::string& s);
std::string path_join(const std::string& a, const std::string& b);
std::string path_basename(const std::string& p);
std::string path_dirname(const std::string& p);
std::string path_ext(const std::string& p);
std::string path_stem(const std::string& p);
std::string path_normalize(const std::string& p);
std::string ext_lower(const std::string& e);

// Reads ask the packs first, then the disk; writes always go to the disk.
int file_exists(const std::string& name);
int dir_exists(const std::string& path);
int64_t file_size(const std::string& name);
// The whole content into out; 0 when the file cannot be opened.
int file_read_all(const std::string& name, std::string* out);
std::string file_read_text(const std::string& name);
// Writes name.tmp, flushes it to the disk, and moves it over name. A failed write leaves name as it was.
int file_write_atomic(const std::string& name, std::string_view text);
int file_append(const std::string& name, std::string_view text);
int file_delete(const std::string& name);
int file_copy(const std::string& src, const std::string& dst);
int mkdir_p(const std::string& path);

struct DirList {
    DIR* dir;
};
DirList* dir_open(const std::string& path);
// The next entry's name, or null at the end.
const char* dir_next(DirList* d);
void dir_close(DirList* d);
std::vector<std::string> dir_list(const std::string& path);

const char* mime_of_name(const std::string& name);
const char* mime_of_file(const std::string& path);
