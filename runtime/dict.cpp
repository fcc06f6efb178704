/*
 * Maps text keys to integers in one flat table, with the string set as a thin layer on top.
 * Finding and storing walk the same path: start at the key's hash slot and step forward, wrapping
 * round, until the key or a never-used slot turns up. Removal leaves a marker that keeps those
 * walks intact, and growing rebuilds the table without the markers.
 */
#include "runtime/dict.h"

#include <cstring>

uint32_t fnv1a(const void* data, size_t n) {
    const unsigned char* p = (const unsigned char*)data;
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 16777619u;
    }
    return h;
}

Dict dict_new() {
    Dict d;
    dict_init(&d, 16);
    return d;
}

// Discards any existing entries. Capacity 0 is allowed; dict_put then allocates 16 slots on first
// use.
void dict_init(Dict* d, int32_t capacity) {
    if (capacity < 0) capacity = 0;
    d->keys.assign((size_t)capacity, nullptr);
    d->vals.assign((size_t)capacity, 0);
    d->used.assign((size_t)capacity, 0);
    d->cap = capacity;
    d->count = 0;
}

int32_t dict_hash(const char* key, int32_t capacity) {
    if (capacity <= 0) return 0;
    uint32_t h = fnv1a(key, strlen(key)) & 0x7FFFFFFFu;
    return (int32_t)(h % (uint32_t)capacity);
}

int32_t dict_find(const Dict* d, const char* key) {
    if (d->cap == 0) return -1;
    int32_t i = dict_hash(key, d->cap);
    // Removed slots are not in count, so a table can run out of never-used slots; the limit ends
    // the walk after one lap.
    for (int32_t n = 0; n < d->cap; ++n) {
        int32_t u = d->used[i];
        if (u == 0) return -1;
        if (u == 1 && strcmp(d->keys[i], key) == 0) return i;
        i = (i + 1) % d->cap;
    }
    return -1;
}

static void dict_store(Dict* d, int32_t i, const char* key, int32_t value) {
    d->keys[i] = key;
    d->vals[i] = value;
    d->used[i] = 1;
    d->count++;
}

void dict_put(Dict* d, const char* key, int32_t value) {
    if (d->cap == 0) dict_init(d, 16);
    // The load test in whole numbers: with 16 slots, the 12th entry gives 120 >= 112 and doubles
    // the table first. It runs before the lookup, so overwriting a value can trigger it too.
    if ((int64_t)(d->count + 1) * 10 >= (int64_t)d->cap * 7) dict_grow(d);
    int32_t i = dict_hash(key, d->cap);
    int32_t tomb = -1;
    for (int32_t n = 0; n < d->cap; ++n) {
        int32_t u = d->used[i];
        if (u == 1 && strcmp(d->keys[i], key) == 0) {
            d->vals[i] = value;
            return;
        }
        if (u == 0) {
            // Only a never-used slot proves the key absent. Reusing a removed slot as soon as it
            // is seen could store a key twice.
            dict_store(d, tomb >= 0 ? tomb : i, key, value);
            return;
        }
        if (u == 2 && tomb < 0) tomb = i;
        i = (i + 1) % d->cap;
    }
    if (tomb >= 0) dict_store(d, tomb, key, value);
}

int32_t dict_get(const Dict* d, const char* key) { return dict_get_or(d, key, 0); }

int32_t dict_get_or(const Dict* d, const char* key, int32_t def) {
    int32_t i = dict_find(d, key);
    return i < 0 ? def : d->vals[i];
}

int dict_has(const Dict* d, const char* key) { return dict_find(d, key) >= 0; }

void dict_remove(Dict* d, const char* key) {
    int32_t i = dict_find(d, key);
    if (i < 0) return;
    // Marked 2 rather than 0, because a 0 here would end the search for keys that were stored
    // further along.
    d->used[i] = 2;
    d->keys[i] = nullptr;
    d->count--;
}

int32_t dict_count(const Dict* d) { return d->count; }

void dict_clear(Dict* d) {
    // Capacity is kept, and old values may stay since used hides them.
    for (int32_t i = 0; i < d->cap; ++i) {
        d->used[i] = 0;
        d->keys[i] = nullptr;
    }
    d->count = 0;
}

void dict_grow(Dict* d) {
    // The old table is moved aside because dict_init overwrites d. Reinserting at double capacity
    // stays well below the load limit, so dict_put does not grow again.
    Dict old = std::move(*d);
    int32_t cap = old.cap * 2 > 16 ? old.cap * 2 : 16;
    dict_init(d, cap);
    for (int32_t i = 0; i < old.cap; ++i)
        if (old.used[i] == 1) dict_put(d, old.keys[i], old.vals[i]);
}

// Keys come in slot order, not insertion order, and are the callers' own pointers.
std::vector<const char*> dict_keys(const Dict* d) {
    std::vector<const char*> out;
    for (int32_t i = 0; i < d->cap; ++i)
        if (d->used[i] == 1) out.push_back(d->keys[i]);
    return out;
}

Dict strset_new() { return dict_new(); }
void strset_add(Dict* s, const char* key) { dict_put(s, key, 1); }
int strset_has(const Dict* s, const char* key) { return dict_has(s, key); }
void strset_remove(Dict* s, const char* key) { dict_remove(s, key); }
int32_t strset_count(const Dict* s) { return dict_count(s); }
void strset_clear(Dict* s) { dict_clear(s); }
std::vector<const char*> strset_keys(const Dict* s) { return dict_keys(s); }
