// String-keyed map to 32-bit integers: FNV-1a, open addressing with linear probing, tombstones,
// growth at 70 % load. Keys are the caller's texts and must outlive their entries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Dict {
    std::vector<const char*> keys;
    std::vector<int32_t> vals;
    std::vector<int32_t> used;  // 0 never used, 1 entry, 2 removed
    int32_t cap = 0;
    int32_t count = 0;
};

uint32_t fnv1a(const void* data, size_t n);
Dict dict_new();
void dict_init(Dict* d, int32_t capacity);
int32_t dict_hash(const char* key, int32_t capacity);
int32_t dict_find(const Dict* d, const char* key);
void dict_put(Dict* d, const char* key, int32_t value);
int32_t dict_get(const Dict* d, const char* key);
int32_t dict_get_or(const Dict* d, const char* key, int32_t def);
int dict_has(const Dict* d, const char* key);
void dict_remove(Dict* d, const char* key);
int32_t dict_count(const Dict* d);
void dict_clear(Dict* d);
void dict_grow(Dict* d);
std::vector<const char*> dict_keys(const Dict* d);

// A string set: the same map with every value 1.
Dict strset_new();
void strset_add(Dict* s, const char* key);
int strset_has(const Dict* s, const char* key);
void strset_remove(Dict* s, const char* key);
int32_t strset_count(const Dict* s);
void strset_clear(Dict* s);
std::vector<const char*> strset_keys(const Dict* s);
