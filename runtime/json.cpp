/*
 * Keeps JSON as a tree of Val nodes, with constructors, lookups, a writer, a lenient parser and a
 * stricter check. An object holds names in keys and values in kids, paired by index, and lookups
 * and writer rely on that pairing. json_parse moves a JP cursor over the text, gathers children on
 * a per-thread stack and moves them into their parent; it reports no error and keeps what it could
 * read. json_text_whole walks the same kind of cursor without building anything, so a caller that
 * must refuse bad text has to ask it separately. Numbers with a point or exponent are held in num
 * as 16.16 fixed point.
 */
#include "runtime/json.h"

#include <cmath>
#include <iterator>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

Val json_new(int32_t tag) {
    Val v;
    v.tag = tag;
    return v;
}
Val json_null() { return json_new(JSON_NULL); }
Val json_int(int32_t n) {
    Val v = json_new(JSON_INT);
    v.num = n;
    return v;
}
// The argument is already scaled by 65536: 98304 stands for 1.5.
Val json_num(int32_t fixed) {
    Val v = json_new(JSON_NUM);
    v.num = fixed;
    return v;
}
Val json_bool(int flag) {
    Val v = json_new(JSON_BOOL);
    v.num = flag ? 1 : 0;
    return v;
}
Val json_str(std::string_view text) {
    Val v = json_new(JSON_STR);
    v.txt = text;
    return v;
}
Val json_array() { return json_new(JSON_ARR); }
Val json_object() { return json_new(JSON_OBJ); }
// Makes an integer, so it is written as 1 or 0, where json_bool is written as true or false.
Val json_from_bool(int flag) { return json_int(flag ? 1 : 0); }

// Stores thousandths as an integer, cut toward zero: 1.2345 becomes 1234. json_get_float divides
// by 1000 again.
Val json_from_float(float f) {
    float x = f * 1000.0f;
    int32_t n = 0;
    // NaN fails both range comparisons and would reach the cast, which is undefined for it. The
    // bounds use >= and <= because 2147483647.0f rounds up to 2147483648, already out of range.
    if (std::isnan(x)) n = 0;
    else if (x >= 2147483647.0f) n = std::numeric_limits<int32_t>::max();
    else if (x <= -2147483648.0f) n = std::numeric_limits<int32_t>::min();
    else n = (int32_t)x;
    return json_int(n);
}

// The tag is neither checked nor set: arr must already be an array for the writer to print its
// items.
Val& json_array_push(Val& arr, Val v) {
    arr.kids.push_back(std::move(v));
    return arr;
}

// Searches from the front, so the first of several equal names wins; the parser keeps duplicates
// as they come. The cost grows with the number of members.
static int json_member(const Val& obj, std::string_view key) {
    for (size_t i = 0; i < obj.keys.size() && i < obj.kids.size(); ++i)
        if (obj.keys[i] == key) return (int)i;
    return -1;
}

Val& json_object_set(Val& obj, std::string_view key, Val v) {
    int i = json_member(obj, key);
    if (i >= 0) {
        // Replacing in place keeps the member's position, and so its place in the written text.
        obj.kids[i] = std::move(v);
    } else {
        // Name and value are appended together; adding to only one of the lists would shift the
        // pairing of later members.
        obj.keys.emplace_back(key);
        obj.kids.push_back(std::move(v));
    }
    return obj;
}

static const Val json_null_const;
// Absent members and items of a mutable tree are handed out as detached nulls, each lookup its own
// slot of a ring: a value written through one returned reference never shows through the reference of
// another lookup (short of JSON_SCRATCH_SLOTS later lookups while the first is still held).
static Val& json_scratch_null() {
    static thread_local std::vector<Val> ring(JSON_SCRATCH_SLOTS);
    static thread_local size_t next = 0;
    Val& v = ring[next];
    next = (next + 1) % ring.size();
    // Clears what an earlier caller may have written into this slot, so the lookup sees a true
    // null.
    v = Val{};
    return v;
}

const Val& json_object_get(const Val& obj, std::string_view key) {
    int i = json_member(obj, key);
    return i >= 0 ? obj.kids[i] : json_null_const;
}

// Writing through the result changes the tree only when the member exists. For an absent one the
// write lands in a scratch null, so new members have to go through json_object_set.
Val& json_object_get(Val& obj, std::string_view key) {
    int i = json_member(obj, key);
    return i >= 0 ? obj.kids[i] : json_scratch_null();
}

int json_object_has(const Val& obj, std::string_view key) { return json_member(obj, key) >= 0; }

// Works on objects as well, giving the value at that position; json_key_at gives the name that
// belongs to it.
const Val& json_at(const Val& v, int32_t index) {
    if (index >= 0 && (size_t)index < v.kids.size()) return v.kids[index];
    return json_null_const;
}

Val& json_at(Val& v, int32_t index) {
    if (index >= 0 && (size_t)index < v.kids.size()) return v.kids[index];
    return json_scratch_null();
}

const std::string& json_key_at(const Val& v, int32_t index) {
    static const std::string empty;
    if (index >= 0 && (size_t)index < v.keys.size()) return v.keys[index];
    return empty;
}

int32_t json_len(const Val& v) { return (int32_t)v.kids.size(); }
int32_t json_tag(const Val& v) { return v.tag; }
// Hands out num as stored, with no conversion by tag: a fixed-point 1.5 gives 98304.
int32_t json_as_int(const Val& v) { return v.num; }

float json_as_float(const Val& v) {
    if (v.tag == JSON_NUM) return (float)v.num * (1.0f / 65536.0f);
    return (float)v.num;
}

const std::string& json_as_text(const Val& v) { return v.txt; }

// def stands in only for an absent member. A member that is present gives its num whatever its
// tag, and a parsed null gives 0.
int32_t json_get_int(const Val& obj, std::string_view key, int32_t def) {
    int i = json_member(obj, key);
    return i >= 0 ? obj.kids[i].num : def;
}

int json_get_bool(const Val& obj, std::string_view key, int def) {
    int i = json_member(obj, key);
    return i >= 0 ? (obj.kids[i].num != 0) : def;
}

float json_get_float(const Val& obj, std::string_view key, float def) {
    int i = json_member(obj, key);
    return i >= 0 ? (float)obj.kids[i].num / 1000.0f : def;
}

// ---- writer

std::string json_fixed_text(int32_t fixed) {
    std::string s;
    if (fixed < 0) s += '-';
    // The negation is done unsigned because the lowest value has no positive counterpart in 32
    // signed bits: it becomes 2147483648 and prints as -32768.0.
    uint32_t m = fixed < 0 ? 0u - (uint32_t)fixed : (uint32_t)fixed;
    s += std::to_string(m >> 16);
    uint32_t f = m & 0xFFFFu;
    // The ".0" makes the parser read the text back as a fixed-point number and not as an integer.
    if (f == 0) return s + ".0";
    s += '.';
    // Each step lifts the next decimal digit above bit 16. The fraction 0x4000 gives 2 and leaves
    // 0x8000, which gives 5, so ".25". Multiplying by ten also adds a factor of two, so the loop
    // ends after at most 16 digits, with an exact result.
    while (f) {
        f *= 10;
        s += (char)('0' + (f >> 16));
        f &= 0xFFFFu;
    }
    return s;
}

std::string json_escape(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string s;
    s.reserve(text.size() + 2);
    s += '"';
    // The bytes are taken unsigned so that those from 0x80 up, as in UTF-8 text, do not fall under
    // the control-byte test and are copied unchanged.
    for (unsigned char c : text) {
        if (c == '\\') s += "\\\\";
        else if (c == '"') s += "\\\"";
        else if (c == '\n') s += "\\n";
        else if (c < 0x20) {
            // Raw control bytes are not valid JSON; the parser turns \u00XX below 0x20 back into the byte.
            s += "\\u00";
            s += hex[c >> 4];
            s += hex[c & 15];
        } else s += (char)c;
    }
    s += '"';
    return s;
}

static void json_write_to(const Val& v, std::string& out) {
    switch (v.tag) {
    case JSON_INT: out += std::to_string(v.num); break;
    case JSON_NUM: out += json_fixed_text(v.num); break;
    case JSON_BOOL: out += v.num ? "true" : "false"; break;
    case JSON_STR: out += json_escape(v.txt); break;
    case JSON_ARR:
        out += '[';
        for (size_t i = 0; i < v.kids.size(); ++i) {
            if (i) out += ',';
            json_write_to(v.kids[i], out);
        }
        out += ']';
        break;
    case JSON_OBJ:
        out += '{';
        // Stops at the shorter of the two lists, as json_member does, so a value without a name is
        // not written.
        for (size_t i = 0; i < v.kids.size() && i < v.keys.size(); ++i) {
            if (i) out += ',';
            out += json_escape(v.keys[i]);
            out += ':';
            json_write_to(v.kids[i], out);
        }
        out += '}';
        break;
    // Takes JSON_NULL and also a tag the other cases do not know.
    default: out += "null"; break;
    }
}

std::string json_write(const Val& v) {
    std::string out;
    json_write_to(v, out);
    return out;
}

// ---- parser

static bool jp_end(const JP* jp) { return jp->i >= jp->n; }
// Does no bounds check: the caller must have seen jp_end return false for this position.
static char jp_at(const JP* jp) { return jp->s[jp->i]; }

static inline bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

static inline __attribute__((always_inline)) void jp_ws(JP* jp) {
    int32_t i = jp->i;
    const int32_t n = jp->n;
    const char* s = jp->s;
    while (i < n && is_ws(s[i])) i++;
    jp->i = i;
}

void json_skip_ws(JP* jp) { jp_ws(jp); }

// Items and member names of the containers being parsed, shared by the nesting levels of one parse:
// a container's parts gather above the ones of its parents and move into it at once, in one allocation.
// Slots from top up were emptied by those moves and are used again.
struct JsonParseStack {
    std::vector<Val> items;
    std::vector<std::string> keys;
    size_t top = 0, key_top = 0;
};

static JsonParseStack& json_parse_stack() {
    // One stack per thread lets later parses reuse the grown buffers and keeps threads from
    // sharing slots.
    static thread_local JsonParseStack stack;
    return stack;
}

// A null slot on top of the stack; its index.
static inline __attribute__((always_inline)) size_t json_slot(JsonParseStack& st) {
    if (st.top == st.items.size()) {
        st.items.emplace_back();
    } else {
        // A reused slot needs only these two fields reset, as its text and children left with the
        // earlier move.
        Val& v = st.items[st.top];
        v.tag = JSON_NULL;
        v.num = 0;
    }
    return st.top++;
}

static inline __attribute__((always_inline)) std::string& json_key_slot(JsonParseStack& st) {
    // A reused name slot may still hold anything; json_scan_string assigns over it. The returned
    // reference holds only until the next name slot is taken, since the vector may grow.
    if (st.key_top == st.keys.size()) st.keys.emplace_back();
    return st.keys[st.key_top++];
}

static void json_take_items(std::vector<Val>& into, JsonParseStack& st, size_t base) {
    into.insert(into.end(), std::make_move_iterator(st.items.begin() + (std::ptrdiff_t)base),
                std::make_move_iterator(st.items.begin() + (std::ptrdiff_t)st.top));
    // Only the mark drops: the emptied slots stay in the vector for the next container.
    st.top = base;
}

static void json_take_keys(std::vector<std::string>& into, JsonParseStack& st, size_t base) {
    into.insert(into.end(), std::make_move_iterator(st.keys.begin() + (std::ptrdiff_t)base),
                std::make_move_iterator(st.keys.begin() + (std::ptrdiff_t)st.key_top));
    st.key_top = base;
}

// Offset of the first '"' or '\\' in s[i..n-1], or n.
static inline int32_t json_string_run_end(const char* s, int32_t i, int32_t n) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\');
    // The 16-byte load must stay inside the text, so the last 15 bytes or fewer are left to the
    // plain loop below.
    while (i + 16 <= n) {
        __m128i v = _mm_loadu_si128((const __m128i*)(s + i));
        int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, slash)));
        // Bit k of the mask belongs to byte k, so the lowest set bit is the first hit: a mask of
        // 0x28 gives i + 3.
        if (m) return i + __builtin_ctz((unsigned)m);
        i += 16;
    }
#endif
    while (i < n && s[i] != '"' && s[i] != '\\') i++;
    return i;
}

static int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static void json_scan_string(JP* jp, std::string& s) {
    // Steps over the opening quote without looking at it, so the caller must be standing on it.
    jp->i++;
    // Runs of plain bytes are taken whole; a text without escapes is made in one step.
    int32_t run = jp->i < jp->n ? json_string_run_end(jp->s, jp->i, jp->n) : jp->n;
    // The cursor may already be at or past the end here; both ends are then held to n and the text
    // is empty.
    s.assign(jp->s + (jp->i < jp->n ? jp->i : jp->n), jp->s + run);
    jp->i = run > jp->i ? run : jp->i;
    while (!jp_end(jp)) {
        char c = jp_at(jp);
        if (c == '"') {
            jp->i++;
            return;
        }
        if (c == '\\') {
            // A backslash as the very last byte has nothing to escape: it is dropped and the
            // string ends there.
            if (jp->i + 1 >= jp->n) {
                jp->i++;
                return;
            }
            char e = jp->s[jp->i + 1];
            if (e == 'n') {
                s += '\n';
            } else if (e == 'u' && jp->i + 6 <= jp->n) {
                // Only the control-byte escapes the writer makes are decoded; any other \u stays as text.
                int h0 = hexval(jp->s[jp->i + 2]), h1 = hexval(jp->s[jp->i + 3]);
                int h2 = hexval(jp->s[jp->i + 4]), h3 = hexval(jp->s[jp->i + 5]);
                if (h0 == 0 && h1 == 0 && (h2 == 0 || h2 == 1) && h3 >= 0) {
                    s += (char)(h2 * 16 + h3);
                    jp->i += 6;
                    continue;
                }
                s += e;
            } else {
                s += e;
            }
            jp->i += 2;
            continue;
        }
        // The current byte is neither a quote nor a backslash, so the run has at least one byte
        // and the loop moves forward.
        int32_t end = json_string_run_end(jp->s, jp->i, jp->n);
        s.append(jp->s + jp->i, (size_t)(end - jp->i));
        jp->i = end;
    }
    return;
}

std::string json_parse_string(JP* jp) {
    std::string s;
    json_scan_string(jp, s);
    return s;
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

static void json_parse_number(JP* jp, Val& out) {
    // The position lives in a local while digits are read; the state holds it again at the end.
    const char* s = jp->s;
    const int32_t n = jp->n;
    int32_t i = jp->i;
    bool neg = false;
    if (i < n && s[i] == '-') {
        neg = true;
        i++;
    }
    uint32_t a = 0;
    const int32_t first = i;
    while (i < n && is_digit(s[i])) a = a * 10u + (uint32_t)(s[i++] - '0');
    const bool any = i > first;
    int32_t tag = JSON_INT;
    uint32_t value = a;
    bool exponent = false;
    if (i < n && s[i] == '.') {
        i++;
        const int32_t start = i;
        while (i < n && is_digit(s[i])) i++;
        uint32_t f = 0;
        // Works from the last digit back to the first, so f stays below 65536 however many digits
        // there are. For ".25" the 5 gives 32768, then the 2 gives (32768 + 131072) / 10 = 16384,
        // a quarter of 65536.
        for (int32_t j = i - 1; j >= start; --j) f = (f + (uint32_t)(s[j] - '0') * 65536u) / 10u;
        value = a * 65536u + f;
        tag = JSON_NUM;
        exponent = i < n && (s[i] == 'e' || s[i] == 'E');
    } else if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        // An exponent makes the number fixed point even without a point: 2e3 starts as 131072 and
        // is multiplied by ten three times.
        value = a * 65536u;
        tag = JSON_NUM;
        exponent = true;
    } else if (!any && !neg) {
        // A byte that begins no value reads as 0 and is not consumed.
        out.tag = JSON_INT;
        out.num = 0;
        return;
    }
    if (exponent) {
        i++;
        bool eneg = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            eneg = s[i] == '-';
            i++;
        }
        int32_t e = 0;
        while (i < n && is_digit(s[i])) {
            // Further digits are consumed but no longer counted, so a long exponent cannot
            // overflow e.
            if (e < 1000) e = e * 10 + (s[i] - '0');
            i++;
        }
        // Ten divisions by ten already bring a 32-bit value to 0, so a larger negative exponent
        // needs no more than these steps.
        int32_t times = e < 12 ? e : 12;
        for (int32_t k = 0; k < times; ++k) {
            if (eneg) value = (uint32_t)((int32_t)value / 10);
            else value = value * 10u;
        }
    }
    jp->i = i;
    // The sign comes last and covers whole part and fraction together: -1.5 is 98304 negated. Done
    // unsigned, it also yields -2147483648 without overflow.
    if (neg) value = 0u - value;
    out.tag = tag;
    out.num = (int32_t)value;
}

// Parses one value into items[at], a slot of the parse stack: its parts gather above it and move into it
// at once. The slot is found again by index, as the stack's buffer moves while it grows.
static void json_parse_at(JP* jp, JsonParseStack& st, size_t at) {
    std::vector<Val>& items = st.items;
    jp_ws(jp);
    // With no text left the slot stays the null that json_slot made, so empty input parses as
    // null.
    if (jp_end(jp)) return;
    char c = jp_at(jp);
    // A container that is too deep stays null and its bracket is not consumed. The enclosing loops
    // then find no comma and end as well, so parsing stops at this point.
    if ((c == '[' || c == '{') && jp->depth >= JSON_MAX_DEPTH) return;
    switch (c) {
    case '"': {
        Val& v = items[at];
        v.tag = JSON_STR;
        json_scan_string(jp, v.txt);
        return;
    }
    case '[': {
        items[at].tag = JSON_ARR;
        jp->i++;
        jp_ws(jp);
        if (jp_end(jp)) return;
        if (jp_at(jp) == ']') {
            jp->i++;
            return;
        }
        jp->depth++;
        // Children start here. A nested container drops top back to its own base before returning,
        // so the direct children of this one lie side by side.
        const size_t base = st.top;
        bool at_end = false;
        for (;;) {
            const size_t slot = json_slot(st);
            json_parse_at(jp, st, slot);
            jp_ws(jp);
            if (jp_end(jp)) {
                at_end = true;
                break;
            }
            // Anything but a comma ends the list, and a missing closing bracket is tolerated: "[1
            // 2" gives an array holding 1.
            if (jp_at(jp) != ',') break;
            jp->i++;
            if (jp_end(jp)) break;
        }
        jp->depth--;
        json_take_items(items[at].kids, st, base);
        if (at_end) return;
        jp_ws(jp);
        if (jp_end(jp)) return;
        if (jp_at(jp) == ']') jp->i++;
        return;
    }
    case '{': {
        items[at].tag = JSON_OBJ;
        jp->i++;
        jp_ws(jp);
        if (jp_end(jp)) return;
        if (jp_at(jp) == '}') {
            jp->i++;
            return;
        }
        jp->depth++;
        const size_t base = st.top, key_base = st.key_top;
        bool at_end = false;
        for (;;) {
            jp_ws(jp);
            // Each round takes one name slot and one value slot, which keeps keys and kids the
            // same length. The name is scanned before the value is parsed, as a nested object may
            // make the name vector grow.
            json_scan_string(jp, json_key_slot(st));
            jp_ws(jp);
            if (!jp_end(jp) && jp_at(jp) == ':') jp->i++;
            const size_t slot = json_slot(st);
            json_parse_at(jp, st, slot);
            jp_ws(jp);
            if (jp_end(jp)) {
                at_end = true;
                break;
            }
            if (jp_at(jp) != ',') break;
            jp->i++;
            if (jp_end(jp)) break;
        }
        jp->depth--;
        // Taken only now, because parsing the members may have moved the buffer and left an
        // earlier reference dangling.
        Val& obj = items[at];
        json_take_keys(obj.keys, st, key_base);
        json_take_items(obj.kids, st, base);
        if (at_end) return;
        jp_ws(jp);
        if (jp_end(jp)) return;
        if (jp_at(jp) == '}') jp->i++;
        return;
    }
    // Literals are known by their first letter and skipped by length, so the cursor may pass the
    // end of a cut-off text; jp_end therefore tests with >=.
    case 't': jp->i += 4; items[at] = json_bool(1); return;
    case 'f': jp->i += 5; items[at] = json_bool(0); return;
    case 'n': jp->i += 4; return;
    default: json_parse_number(jp, items[at]); return;
    }
}

Val json_parse_value(JP* jp) {
    JsonParseStack& st = json_parse_stack();
    const size_t at = json_slot(st);
    json_parse_at(jp, st, at);
    Val v = std::move(st.items[at]);
    // Gives the root slot back, so the stack stands as it did before the call.
    st.top = at;
    // A very wide document's slots are not kept past its parse.
    if (at == 0 && st.items.size() > 65536) st.items = std::vector<Val>();
    if (st.key_top == 0 && st.keys.size() > 65536) st.keys = std::vector<std::string>();
    return v;
}

Val json_parse(std::string_view text) {
    // The cursor counts in 32 bits, so longer text is cut to INT32_MAX bytes; json_text_whole
    // refuses such text.
    size_t n = text.size() > (size_t)INT32_MAX ? (size_t)INT32_MAX : text.size();
    // Only the first value is read, and what follows it is ignored.
    JP jp{text.data(), 0, (int32_t)n, 0};
    return json_parse_value(&jp);
}

// ---- strict check

static bool jc_ws(JP* jp) {
    json_skip_ws(jp);
    return !jp_end(jp);
}

static bool jc_literal(JP* jp, const char* word) {
    // Compares every letter, where the parser looks only at the first.
    for (const char* w = word; *w; ++w, jp->i++)
        if (jp_end(jp) || jp_at(jp) != *w) return false;
    return true;
}

static bool jc_string(JP* jp) {
    jp->i++;
    while (!jp_end(jp)) {
        const unsigned char c = (unsigned char)jp_at(jp);
        // Moves on before the byte is judged, so on success the cursor stands just after the
        // closing quote.
        jp->i++;
        if (c == '"') return true;
        if (c == 0) return false;
        if (c != '\\') continue;
        if (jp_end(jp)) return false;
        const char e = jp_at(jp);
        jp->i++;
        if (e == 'u') {
            for (int k = 0; k < 4; ++k, jp->i++)
                if (jp_end(jp) || hexval(jp_at(jp)) < 0) return false;
        } else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't') {
            return false;
        }
    }
    return false;
}

// Digits of a plain integer must fit 32 bits and those before a point the 16 bits of a 16.16 number,
// since the parser would wrap them.
static bool jc_number(JP* jp) {
    bool neg = false;
    if (jp_at(jp) == '-') {
        neg = true;
        jp->i++;
    }
    if (jp_end(jp) || !is_digit(jp_at(jp))) return false;
    uint64_t a = 0;
    const int32_t start = jp->i;
    while (!jp_end(jp) && is_digit(jp_at(jp))) {
        // Stops adding digits once the value is past 32 bits. It then stays above the limits
        // tested below, and no digit count can overflow the 64 bits.
        if (a <= 0xFFFFFFFFull) a = a * 10u + (uint64_t)(jp_at(jp) - '0');
        jp->i++;
    }
    // Refuses "01" but lets "0" and "0.5" through.
    if (jp->i - start > 1 && jp->s[start] == '0') return false;
    bool real = false;
    if (!jp_end(jp) && jp_at(jp) == '.') {
        real = true;
        jp->i++;
        if (jp_end(jp) || !is_digit(jp_at(jp))) return false;
        while (!jp_end(jp) && is_digit(jp_at(jp))) jp->i++;
    }
    if (!jp_end(jp) && (jp_at(jp) == 'e' || jp_at(jp) == 'E')) {
        real = true;
        jp->i++;
        if (!jp_end(jp) && (jp_at(jp) == '+' || jp_at(jp) == '-')) jp->i++;
        if (jp_end(jp) || !is_digit(jp_at(jp))) return false;
        while (!jp_end(jp) && is_digit(jp_at(jp))) jp->i++;
    }
    if (real) return a <= (neg ? 32768u : 32767u);
    // The negative limit is one higher because -2147483648 fits in 32 bits and 2147483648 does
    // not.
    return a <= (neg ? 2147483648ull : 2147483647ull);
}

static bool jc_value(JP* jp) {
    if (!jc_ws(jp)) return false;
    const char c = jp_at(jp);
    switch (c) {
    case '"': return jc_string(jp);
    case 't': return jc_literal(jp, "true");
    case 'f': return jc_literal(jp, "false");
    case 'n': return jc_literal(jp, "null");
    case '[':
    case '{': {
        // The same test as in json_parse_at, so text that passes here does not lose containers to
        // the parser's depth limit.
        if (jp->depth >= JSON_MAX_DEPTH) return false;
        const char close = c == '[' ? ']' : '}';
        jp->i++;
        if (!jc_ws(jp)) return false;
        if (jp_at(jp) == close) {
            jp->i++;
            return true;
        }
        jp->depth++;
        for (;;) {
            if (c == '{') {
                if (!jc_ws(jp) || jp_at(jp) != '"' || !jc_string(jp)) return false;
                if (!jc_ws(jp) || jp_at(jp) != ':') return false;
                jp->i++;
            }
            // A value is required after each comma, so "[1,]" fails: the closing bracket begins no
            // value.
            if (!jc_value(jp) || !jc_ws(jp)) return false;
            if (jp_at(jp) == close) break;
            if (jp_at(jp) != ',') return false;
            jp->i++;
        }
        jp->i++;
        jp->depth--;
        return true;
    }
    default: return (c == '-' || is_digit(c)) && jc_number(jp);
    }
}

bool json_text_whole(std::string_view text) {
    if (text.size() > (size_t)INT32_MAX) return false;
    JP jp{text.data(), 0, (int32_t)text.size(), 0};
    if (!jc_value(&jp)) return false;
    json_skip_ws(&jp);
    // Only whitespace may follow the value, so "1 2" is refused. Empty text has already failed in
    // jc_value.
    return jp_end(&jp);
}
