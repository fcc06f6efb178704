// JSON values, the compact writer and the parser that never fails.
// Numbers are 32-bit: plain integers (tag 1) or 16.16 fixed point (tag 2). The program's own files
// keep booleans as integers and real quantities as integer thousandths.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum { JSON_NULL = 0, JSON_INT = 1, JSON_NUM = 2, JSON_BOOL = 3, JSON_STR = 4, JSON_ARR = 5, JSON_OBJ = 6 };

struct Val {
    int32_t tag = JSON_NULL;
    int32_t num = 0;
    std::string txt;
    std::vector<std::string> keys;  // objects: member names, same count as kids
    std::vector<Val> kids;          // array items or member values
};

// Parser state: reads bytes 0..n-1 of s only.
struct JP {
    const char* s;
    int32_t i;
    int32_t n;
    int32_t depth;
};

// Deeper nesting than this parses as null: outside texts cannot exhaust the stack.
constexpr int32_t JSON_MAX_DEPTH = 256;

Val json_new(int32_t tag);
Val json_null();
Val json_int(int32_t n);
Val json_num(int32_t fixed);
Val json_bool(int flag);
Val json_str(std::string_view text);
Val json_array();
Val json_object();
Val json_from_bool(int flag);
Val json_from_float(float f);

Val& json_array_push(Val& arr, Val v);
Val& json_object_set(Val& obj, std::string_view key, Val v);
// Absent members and items read as a null value that belongs to no tree; a write through the mutable
// lookups' null lands in no tree (set members with json_object_set) and never shows in another lookup.
constexpr int32_t JSON_SCRATCH_SLOTS = 4096;
const Val& json_object_get(const Val& obj, std::string_view key);
Val& json_object_get(Val& obj, std::string_view key);
int json_object_has(const Val& obj, std::string_view key);
const Val& json_at(const Val& v, int32_t index);
Val& json_at(Val& v, int32_t index);
const std::string& json_key_at(const Val& v, int32_t index);
int32_t json_len(const Val& v);

int32_t json_tag(const Val& v);
int32_t json_as_int(const Val& v);
float json_as_float(const Val& v);
const std::string& json_as_text(const Val& v);

int32_t json_get_int(const Val& obj, std::string_view key, int32_t def);
int json_get_bool(const Val& obj, std::string_view key, int def);
float json_get_float(const Val& obj, std::string_view key, float def);

std::string json_write(const Val& v);
std::string json_escape(std::string_view text);
std::string json_fixed_text(int32_t fixed);

Val json_parse(std::string_view text);
Val json_parse_value(JP* jp);
std::string json_parse_string(JP* jp);
void json_skip_ws(JP* jp);

// The text is one complete JSON value with only whitespace around it: the grammar of JSON (strings may
// hold raw control bytes but no NUL), no deeper than JSON_MAX_DEPTH, every plain integer within 32 bits
// and the whole part of a real within 16. A save that fails it would parse only in part.
bool json_text_whole(std::string_view text);
