/*
 * Looks up translations for the game's English texts and manages the list of languages.
 * lang_select reads a catalogue, po_parse splits it into entries, and these are filed either as
 * exact texts or as templates with numbered gaps. translate answers from a cache; on a miss it
 * tries the exact text, a template, the text without its outer spaces, and at last each sentence
 * by itself. The lookup functions share one static set of tables, including scratch captures and a
 * result flag that nested calls overwrite, so the lookup must stay on one thread.
 */
#include "ui/lang.h"

#include <cstring>
#include <deque>
#include <unordered_map>

#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "runtime/devswitch.h"
#include "runtime/dict.h"
#include "runtime/files.h"
#include "runtime/userdir.h"

std::string lang_code = "en";
// While 0, translate hands back its argument without touching the tables, so tables left from an
// earlier language do no harm.
int lang_active = 0;
FontDefault font_default;
LangList lang_list = {};
TrCacheStats tr_cache_stats = {0, 0, 0};

static const char* const kShippedDir = "assets/lang";
static const int kHeaderBytes = 4000;
static const int kCacheMax = 4000;
// Also the size of the capture arrays; tr_template_match rejects a template with more gaps before
// writing to them.
static const int kMaxGaps = 16;

// One template: its literal pieces and gap numbers in the shared lists, its score, its msgstr and
// the link to the next older template filed under the same key (templates count from 1, 0 ends).
struct TrTemplate {
    int first_piece, pieces, first_gap, score, next;
    std::string msgstr;
};

// The texts sit in deques because appending there leaves earlier strings in place, while a growing
// vector would move them and break pointers already handed out.
struct TrTables {
    Dict exact;
    std::deque<std::string> exact_keys;  // stable texts behind the map's keys
    std::vector<std::string> translations;
    std::vector<std::string> pieces;
    std::vector<int> gaps;
    std::vector<TrTemplate> templates;
    // Chain heads, keyed by the first or last four bytes of a template. A missing key is created
    // as 0, which is also the end of a chain.
    std::unordered_map<uint32_t, int> first4, last4;
    int short_head;
    // The cache maps a text to its result, -1 for a text that stays as it is. An emptied cache keeps
    // its texts one generation longer, so that a result a caller still holds outlives the flush.
    Dict cache;
    std::deque<std::string> cache_keys, cache_results;
    std::deque<std::string> old_keys, old_results;
    // Scratch space of the latest match attempt; even a failed attempt may have overwritten the
    // first entries.
    std::string captures[kMaxGaps];
    // Tells the caller whether the last template or sentence lookup changed anything. Read it at
    // once, since the next lookup resets it.
    int applied;
};
static TrTables tr;

// ---- Text helpers

static int trim_byte(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Carriage returns are trimmed, so catalogues with Windows line ends parse too; line feeds are
// left alone.
std::string text_trim(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && trim_byte(text[a])) a++;
    while (b > a && trim_byte(text[b - 1])) b--;
    if (a == 0 && b == text.size()) return text;
    return text.substr(a, b - a);
}

// A final line feed adds no empty line, while blank lines inside are kept: "a\n" gives one line
// and "a\n\nb" gives three.
std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

int text_find(const char* text, int length, int start, const char* needle, int needle_length) {
    // The sum is made in 64 bits so that it cannot overflow. An empty needle is found at start
    // itself.
    if (start < 0 || needle_length < 0 || (int64_t)start + needle_length > length) return -1;
    if (needle_length == 0) return start;
    for (int i = start; i + needle_length <= length; ++i)
        if (text[i] == needle[0] && memcmp(text + i, needle, (size_t)needle_length) == 0) return i;
    return -1;
}

int text_starts_with(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

int text_ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int text_is_empty(const char* text) { return !text || !*text; }

// ---- Placeholders: an opening brace, one or more decimal digits and a closing brace

// The length of the placeholder at i (0 when there is none) and its number in *num.
static size_t placeholder_at(const std::string& s, size_t i, int* num) {
    if (i >= s.size() || s[i] != '{') return 0;
    size_t j = i + 1;
    int v = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
        // Saturates instead of overflowing: numbers that grow to ten digits or more all become
        // 1000000000.
        v = v < 100000000 ? v * 10 + (s[j] - '0') : 1000000000;
        j++;
    }
    // "{}", "{x}" and an unclosed "{12" count as plain text.
    if (j == i + 1 || j >= s.size() || s[j] != '}') return 0;
    if (num) *num = v;
    return j + 1 - i;
}

int tr_placeholder_count(const std::string& text) {
    int n = 0;
    for (size_t i = 0; i < text.size();) {
        size_t len = placeholder_at(text, i, nullptr);
        if (len) {
            n++;
            i += len;
        } else {
            i++;
        }
    }
    return n;
}

// ---- Tables

static uint32_t key4(const char* p) {
    // Each byte goes through uint8_t first; a negative char from UTF-8 text would otherwise spread
    // ones over the higher bytes of the key.
    return (uint32_t)(uint8_t)p[0] | (uint32_t)(uint8_t)p[1] << 8 | (uint32_t)(uint8_t)p[2] << 16 |
           (uint32_t)(uint8_t)p[3] << 24;
}

static void tr_cache_flush() {
    // After the swap the cache lists hold the generation before last, which is cleared here. A
    // returned result therefore survives one flush and ends with the second.
    tr.old_keys.swap(tr.cache_keys);
    tr.old_results.swap(tr.cache_results);
    tr.cache_keys.clear();
    tr.cache_results.clear();
    dict_clear(&tr.cache);
}

void tr_tables_reset(int templates) {
    tr.exact = dict_new();
    tr.exact_keys.clear();
    tr.translations.clear();
    tr.pieces.clear();
    tr.gaps.clear();
    tr.templates.clear();
    // The count is only a hint for reserving space, and an unreasonable one is ignored.
    if (templates > 0 && templates < (1 << 20)) tr.templates.reserve((size_t)templates);
    tr.first4.clear();
    tr.last4.clear();
    tr.short_head = 0;
    // Flushing keeps the previous language's results alive for callers that still hold them across
    // a language change.
    tr_cache_flush();
    tr.cache = dict_new();
    for (std::string& c : tr.captures) c.clear();
    tr.applied = 0;
}

void tr_exact_put(const std::string& msgid, const std::string& msgstr) {
    tr.translations.push_back(msgstr);
    const int index = (int)tr.translations.size() - 1;
    const int32_t slot = dict_find(&tr.exact, msgid.c_str());
    // For a repeated msgid the later translation wins; the earlier one stays in the list, no
    // longer referred to.
    if (slot >= 0) {
        tr.exact.vals[(size_t)slot] = index;
        return;
    }
    // The text is stored first so that the map is given the lasting copy, not the caller's string.
    tr.exact_keys.push_back(msgid);
    dict_put(&tr.exact, tr.exact_keys.back().c_str(), index);
}

// Cuts a msgid at its placeholders: "Found {1} of {2}" gives the pieces "Found ", " of " and "",
// the gaps 1 and 2, and the score 10. It is then filed under its first four bytes, "Foun".
void tr_template_add(const std::string& msgid, const std::string& msgstr) {
    TrTemplate t{(int)tr.pieces.size(), 0, (int)tr.gaps.size(), 0, 0, msgstr};
    size_t piece_start = 0;
    for (size_t i = 0; i < msgid.size();) {
        int num = 0;
        size_t len = placeholder_at(msgid, i, &num);
        if (!len) {
            i++;
            continue;
        }
        tr.pieces.push_back(msgid.substr(piece_start, i - piece_start));
        tr.gaps.push_back(num);
        i += len;
        piece_start = i;
    }
    // The tail is added even when empty, so there is always one more piece than gaps; the matcher
    // derives its gap count from that.
    tr.pieces.push_back(msgid.substr(piece_start));
    t.pieces = (int)tr.pieces.size() - t.first_piece;
    // The score counts literal bytes, so a template with more fixed text beats a more general one.
    for (int k = 0; k < t.pieces; ++k) t.score += (int)tr.pieces[(size_t)(t.first_piece + k)].size();
    tr.templates.push_back(std::move(t));
    const int number = (int)tr.templates.size();
    TrTemplate& added = tr.templates.back();
    const std::string& first = tr.pieces[(size_t)added.first_piece];
    const std::string& last = tr.pieces[(size_t)(added.first_piece + added.pieces - 1)];
    // Each template goes into exactly one chain: by its start if that has four bytes, else by its
    // end, else into the short list. The lookup then has at most three chains to walk.
    if (first.size() >= 4) {
        int& head = tr.first4[key4(first.data())];
        added.next = head;
        head = number;
    } else if (last.size() >= 4) {
        int& head = tr.last4[key4(last.data() + last.size() - 4)];
        added.next = head;
        head = number;
    } else {
        added.next = tr.short_head;
        tr.short_head = number;
    }
}

int tr_template_count() { return (int)tr.templates.size(); }
int tr_exact_count() { return dict_count(&tr.exact); }

static int tr_exact_find(const std::string& text) {
    const int32_t slot = dict_find(&tr.exact, text.c_str());
    return slot >= 0 ? tr.exact.vals[(size_t)slot] : -1;
}

// ---- Matching

static int tr_template_match(int t, const std::string& text) {
    // Matches from left to right without going back: each gap ends at the earliest place where the
    // next piece is found. For "Found 3 of 12" the gap after "Found " ends at " of " and takes
    // "3", and the last gap takes "12".
    const TrTemplate& tp = tr.templates[(size_t)t];
    const int g = tp.pieces - 1;
    if (g > kMaxGaps || g < 1) return 0;
    const std::string& first = tr.pieces[(size_t)tp.first_piece];
    const std::string& last = tr.pieces[(size_t)(tp.first_piece + g)];
    const int n = (int)text.size();
    // Each gap needs at least one byte. This also keeps the first and last pieces from overlapping
    // in a short text.
    if ((int64_t)n < (int64_t)first.size() + g + (int64_t)last.size()) return 0;
    if (!text_starts_with(text, first) || !text_ends_with(text, last)) return 0;
    int i = (int)first.size();
    const int e = n - (int)last.size();
    for (int k = 0; k < g; ++k) {
        int start = e;
        int next_i = e;
        if (k < g - 1) {
            const std::string& p = tr.pieces[(size_t)(tp.first_piece + k + 1)];
            // Two gaps side by side have nothing between them to search for, so the earlier one
            // takes a single byte and leaves the rest to the next.
            if (p.empty()) {
                start = i + 1;
                if (start >= e) return 0;
            } else {
                // Starting at i + 1 keeps the gap from being empty, and stopping at e keeps the
                // piece clear of the closing text.
                start = text_find(text.data(), e, i + 1, p.data(), (int)p.size());
                if (start < 0) return 0;
            }
            next_i = start + (int)p.size();
        }
        if (start <= i) return 0;
        tr.captures[k].assign(text, (size_t)i, (size_t)(start - i));
        i = next_i;
    }
    return 1;
}

static std::string tr_template_fill(const std::string& msgstr, int t, const std::string* caps) {
    const TrTemplate& tp = tr.templates[(size_t)t];
    const int g = tp.pieces - 1;
    std::string out;
    out.reserve(msgstr.size() + 16);
    for (size_t i = 0; i < msgstr.size();) {
        int num = 0;
        size_t len = placeholder_at(msgstr, i, &num);
        if (!len) {
            out += msgstr[i++];
            continue;
        }
        // Captures are placed by number, so a translation may reorder them: "{2}: {1}" with "3"
        // and "12" gives "12: 3". A number the msgid lacks leaves nothing, and one it has twice
        // inserts both captures.
        for (int k = 0; k < g; ++k)
            if (tr.gaps[(size_t)(tp.first_gap + k)] == num) out += caps[k];
        i += len;
    }
    return out;
}

static std::string tr_capture(const std::string& text, int depth);

static void tr_walk(int head, const std::string& text, int* best, int* best_score) {
    for (int t = head; t > 0; t = tr.templates[(size_t)(t - 1)].next) {
        const TrTemplate& tp = tr.templates[(size_t)(t - 1)];
        // The score is compared first, which saves the costlier match. Being strict, it keeps the
        // newest template of a chain when scores are equal.
        if (tp.score > *best_score && tr_template_match(t - 1, text)) {
            *best = t - 1;
            *best_score = tp.score;
        }
    }
}

static std::string tr_template_apply(const std::string& text, int depth) {
    tr.applied = 0;
    if (tr.templates.empty()) return text;
    int best = -1, best_score = -1;
    const size_t n = text.size();
    // A template filed by its start or end can only match a text that shares those four bytes, so
    // these two chains are enough for the longer templates.
    if (n >= 4) {
        auto f = tr.first4.find(key4(text.data()));
        if (f != tr.first4.end()) tr_walk(f->second, text, &best, &best_score);
        auto l = tr.last4.find(key4(text.data() + n - 4));
        if (l != tr.last4.end()) tr_walk(l->second, text, &best, &best_score);
    }
    if (n < 80) tr_walk(tr.short_head, text, &best, &best_score);
    if (best < 0) return text;
    // Matched again because later attempts in the walks may have overwritten the captures of the
    // winner.
    tr_template_match(best, text);
    const int g = tr.templates[(size_t)best].pieces - 1;
    // Copied out of the shared scratch space, since translating one capture can run further
    // matches that overwrite the others.
    std::string caps[kMaxGaps];
    for (int k = 0; k < g; ++k) caps[k] = tr.captures[k];
    for (int k = 0; k < g; ++k) caps[k] = tr_capture(caps[k], depth + 1);
    std::string result = tr_template_fill(tr.templates[(size_t)best].msgstr, best, caps);
    // A result equal to the text counts as no translation, so the caller goes on to its next
    // method.
    if (result == text) {
        tr.applied = 0;
        return text;
    }
    // Set last, because translating the captures has changed the flag in between.
    tr.applied = 1;
    return result;
}

// Translates the text inside a gap: first as it stands, then without a leading English article,
// then by templates. For "the lantern" the entry "lantern" is tried second, and its translation is
// returned without any article.
static std::string tr_capture(const std::string& text, int depth) {
    int e = tr_exact_find(text);
    if (e >= 0) return tr.translations[(size_t)e];
    const size_t n = text.size();
    size_t skip = 0;
    if (n > 4 && (text_starts_with(text, "The ") || text_starts_with(text, "the "))) skip = 4;
    else if (n >= 4 && (text_starts_with(text, "An ") || text_starts_with(text, "an "))) skip = 3;
    else if (n >= 3 && (text_starts_with(text, "A ") || text_starts_with(text, "a "))) skip = 2;
    if (skip) {
        e = tr_exact_find(text.substr(skip));
        if (e >= 0) return tr.translations[(size_t)e];
    }
    // Limits the nesting: captures at depths 1 and 2 may use templates themselves, while those at
    // depth 3 get only the exact lookups.
    if (depth <= 2) {
        std::string r = tr_template_apply(text, depth);
        if (tr.applied) return r;
    }
    return text;
}

// Returns the text unchanged when nothing fits; tr.applied then tells the caller which of the two
// happened.
static std::string tr_sentence(const std::string& text) {
    tr.applied = 0;
    int e = tr_exact_find(text);
    if (e >= 0) {
        tr.applied = 1;
        return tr.translations[(size_t)e];
    }
    return tr_template_apply(text, 0);
}

std::string translate_uncached(const std::string& text) {
    if (text.empty()) return text;
    int e = tr_exact_find(text);
    if (e >= 0) return tr.translations[(size_t)e];
    std::string r = tr_template_apply(text, 0);
    if (tr.applied) return r;
    // Outer spaces.
    size_t a = 0, b = text.size();
    while (a < b && text[a] == ' ') a++;
    // A text of spaces alone would leave an empty inner part, so it is returned as it is.
    if (a == b) return text;
    while (b > a && text[b - 1] == ' ') b--;
    if (a > 0 || b < text.size()) {
        const std::string inner = text.substr(a, b - a);
        // Goes one level deeper at most, since the inner text has no outer spaces left. The
        // original spaces are put back around the result.
        const std::string t = translate_uncached(inner);
        if (t == inner) return text;
        return text.substr(0, a) + t + text.substr(b);
    }
    // Sentences: a mark followed by a space ends one; that space is dropped.
    if (text.size() < 2) return text;
    std::string joined;
    int any_mark = 0, any_translated = 0;
    size_t start = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const char c = text[i];
        // The space is required, so "3.5" is not cut. "Well done! Go on." becomes "Well done!" and
        // "Go on.", the latter handled after the loop.
        if ((c != '.' && c != '!' && c != '?') || text[i + 1] != ' ') continue;
        any_mark = 1;
        joined += tr_sentence(text.substr(start, i + 1 - start));
        any_translated |= tr.applied;
        joined += ' ';
        start = i + 2;
        i++;
    }
    if (!any_mark) return text;
    joined += tr_sentence(text.substr(start));
    any_translated |= tr.applied;
    // One translated sentence is enough to return the joined text, with the others left in English
    // inside it.
    return any_translated ? joined : text;
}

// R3D_TR_MISSLOG: every text the lookup leaves in English, one a line (line feeds and backslashes
// escaped), appended to the file the switch names; the cache logs each text once.
static void tr_miss_log(const std::string& text) {
    if (!dev_switch_set("R3D_TR_MISSLOG")) return;
    const char* path = dev_switch_value("R3D_TR_MISSLOG");
    if (!path || !*path) return;
    int letters = 0;
    std::string line;
    for (char c : text) {
        // Notes whether the text has an ASCII letter in either case or a non-ASCII byte; figures
        // and signs alone are not worth logging.
        letters |= (unsigned char)c >= 0x80 || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
        if (c == '\\') line += "\\\\";
        else if (c == '\n') line += "\\n";
        else line += c;
    }
    if (!letters) return;
    line += '\n';
    file_append(path, line);
}

// Returns either the caller's own pointer or a cached string, so the result must not be freed, nor
// kept for long: a cached one ends at the second flush after it was made.
const char* translate(const char* text) {
    if (!text) return "";
    if (!lang_active) return text;
    const int32_t slot = dict_find(&tr.cache, text);
    if (slot >= 0) {
        tr_cache_stats.hits++;
        const int32_t r = tr.cache.vals[(size_t)slot];
        return r < 0 ? text : tr.cache_results[(size_t)r].c_str();
    }
    tr_cache_stats.misses++;
    std::string result = translate_uncached(text);
    // Flushes before the new text is stored, so that key and result enter the new generation
    // together and the index below fits the emptied list.
    if (dict_count(&tr.cache) >= kCacheMax) tr_cache_flush();
    // A copy is kept because the caller's text may be a temporary, as in the frame-rate overlay.
    tr.cache_keys.emplace_back(text);
    int32_t index = -1;
    // An unchanged text is cached as -1, so later lookups skip the search and return the caller's
    // own pointer.
    if (result == tr.cache_keys.back()) tr_miss_log(result);
    else {
        tr.cache_results.push_back(std::move(result));
        index = (int32_t)tr.cache_results.size() - 1;
    }
    dict_put(&tr.cache, tr.cache_keys.back().c_str(), index);
    tr_cache_stats.entries = dict_count(&tr.cache);
    return index < 0 ? text : tr.cache_results[(size_t)index].c_str();
}

// ---- Catalogues

std::string po_unquote(const std::string& line, size_t start) {
    size_t q = line.find('"', start);
    if (q == std::string::npos) return std::string();
    std::string out;
    // Reads up to the first unescaped quote; a line without a closing quote gives everything up to
    // its end.
    for (size_t i = q + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') break;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 >= line.size()) {
            out += '\\';
            break;
        }
        const char e = line[++i];
        // Only n and t are special; any other escaped character stands for itself, which covers
        // quotes and backslashes.
        out += e == 'n' ? '\n' : (e == 't' ? '\t' : e);
    }
    return out;
}

// Reads line by line, with cont naming the string that a following quoted line extends. Lines
// starting with msgid_plural or msgstr[0] match neither prefix, so a plural entry ends up with an
// empty msgstr and lang_catalogue_load passes over it.
std::vector<PoEntry> po_parse(const std::string& text) {
    std::vector<PoEntry> entries;
    PoEntry cur;
    int open = 0, has_str = 0;
    int cont = 0;  // 1 continues the msgid, 2 the msgstr
    auto commit = [&]() {
        if (open) entries.push_back(std::move(cur));
        // Moving cur out leaves its strings in an unspecified state, so it is made new for the
        // next entry.
        cur = PoEntry{};
        open = has_str = 0;
    };
    for (const std::string& raw : text_lines(text)) {
        const std::string line = text_trim(raw);
        if (text_starts_with(line, "msgid ")) {
            commit();
            open = 1;
            cur.msgid = po_unquote(line, 6);
            cont = 1;
        } else if (text_starts_with(line, "msgstr ")) {
            if (open) {
                cur.msgstr = po_unquote(line, 7);
                has_str = 1;
                cont = 2;
            } else {
                cont = 0;
            }
        } else if (!line.empty() && line[0] == '"') {
            if (cont == 1) cur.msgid += po_unquote(line, 0);
            else if (cont == 2) cur.msgstr += po_unquote(line, 0);
        } else {
            cont = 0;
            // A blank or comment line closes an entry only once its msgstr has been seen.
            if (open && has_str) commit();
        }
    }
    // Stores the last entry when the text ends without a line after it.
    commit();
    return entries;
}

// Searches the raw text, not the parsed entries, and only its first kHeaderBytes. The value stops
// at the backslash of a written \n, so a header line "X-Language-Name: Deutsch\n" gives Deutsch.
std::string po_header_field(const std::string& text, const char* name) {
    const int n = text.size() < (size_t)kHeaderBytes ? (int)text.size() : kHeaderBytes;
    const std::string needle = std::string(name) + ": ";
    const int at = text_find(text.data(), n, 0, needle.data(), (int)needle.size());
    if (at < 0) return std::string();
    int end = at + (int)needle.size();
    const int start = end;
    while (end < n && text[(size_t)end] != '\n' && text[(size_t)end] != '"' && text[(size_t)end] != '\\') end++;
    return text_trim(text.substr((size_t)start, (size_t)(end - start)));
}

void lang_catalogue_load(const std::string& text) {
    std::vector<PoEntry> entries = po_parse(text);
    int templates = 0;
    for (const PoEntry& e : entries)
        if (!e.msgid.empty() && !e.msgstr.empty() && tr_placeholder_count(e.msgid) > 0) templates++;
    // The old tables are dropped before anything is filed, so two languages never mix.
    tr_tables_reset(templates);
    for (const PoEntry& e : entries) {
        // A msgid with a NUL byte can never be asked for: the lookup's texts end at their first NUL.
        if (e.msgid.empty() || e.msgstr.empty() || e.msgid.find('\0') != std::string::npos) continue;
        if (tr_placeholder_count(e.msgid) > 0) tr_template_add(e.msgid, e.msgstr);
        else tr_exact_put(e.msgid, e.msgstr);
    }
}

// ---- Languages

// A header's font folder stays inside the catalogue's folder: no absolute path, no "..".
static int font_field_safe(const std::string& f) {
    // The colon test also refuses drive paths such as "C:fonts".
    if (f.empty() || f[0] == '/' || f[0] == '\\' || f.find(':') != std::string::npos) return 0;
    size_t start = 0;
    while (start <= f.size()) {
        size_t end = f.find_first_of("/\\", start);
        if (end == std::string::npos) end = f.size();
        // Compares whole path parts: "fonts/../x" is refused, while a name like "a..b" passes.
        if (f.compare(start, end - start, "..") == 0) return 0;
        start = end + 1;
    }
    return 1;
}

// A language code names a file in its folder: no separators and no "..".
static int lang_code_safe(const std::string& code) {
    return !code.empty() && code.find_first_of("/\\") == std::string::npos && code != "." && code != "..";
}

void lang_add(const std::string& code, const std::string& name, const std::string& path, const std::string& font) {
    // Entry 0 stays the built-in English, whatever catalogue claims its code.
    if (code == "en") return;
    for (size_t i = 0; i < lang_list.codes.size(); ++i) {
        if (lang_list.codes[i] != code) continue;
        // A known code is replaced in place and keeps its index. As the user's folder is read
        // after the shipped one, a player's catalogue overrides the shipped catalogue of the same
        // code.
        lang_list.names[i] = name;
        lang_list.paths[i] = path;
        lang_list.fonts[i] = font;
        return;
    }
    // The four lists are parallel, one index for one language, so they must grow together.
    lang_list.codes.push_back(code);
    lang_list.names.push_back(name);
    lang_list.paths.push_back(path);
    lang_list.fonts.push_back(font);
}

void lang_add_file(const std::string& code, const std::string& path, const std::string& folder) {
    if (!lang_code_safe(code)) return;
    std::string text;
    // A listed catalogue that cannot be read is skipped and does not appear as a choice.
    if (!file_read_all(path, &text)) return;
    std::string name = po_header_field(text, "X-Language-Name");
    if (name.empty()) name = code;
    std::string font = po_header_field(text, "X-Font");
    // A missing or refused folder is stored as an empty string, which lang_select replaces with
    // the default font.
    font = font_field_safe(font) ? folder + "/" + font : std::string();
    lang_add(code, name, path, font);
}

std::string lang_user_dir() { return user_data_dir() + "/lang"; }

void lang_list_load() {
    // English has no path because lang_select reads files only from index 1 on.
    lang_list = LangList{1, {"en"}, {"English"}, {""}, {""}};
    std::string list;
    if (file_read_all(std::string(kShippedDir) + "/languages.txt", &list)) {
        for (const std::string& raw : text_lines(list)) {
            const std::string code = text_trim(raw);
            if (code.empty() || code[0] == '#') continue;
            lang_add_file(code, std::string(kShippedDir) + "/" + code + ".po", kShippedDir);
        }
    }
    const std::string dir = lang_user_dir();
    mkdir_p(dir);
    for (const std::string& name : dir_list(dir)) {
        // The length test leaves out a file named just ".po", which would give an empty code.
        if (name.size() <= 3 || !text_ends_with(name, ".po")) continue;
        lang_add_file(name.substr(0, name.size() - 3), dir + "/" + name, dir);
    }
}

int lang_count() { return lang_list.made ? (int)lang_list.codes.size() : 1; }

int lang_index(const std::string& code) {
    for (size_t i = 0; i < lang_list.codes.size(); ++i)
        if (lang_list.codes[i] == code) return (int)i;
    // An unknown code gives 0, which is English.
    return 0;
}

std::string lang_code_at(int i) {
    return i >= 0 && (size_t)i < lang_list.codes.size() ? lang_list.codes[(size_t)i] : std::string("en");
}

std::string lang_name_at(int i) {
    return i >= 0 && (size_t)i < lang_list.names.size() ? lang_list.names[(size_t)i] : std::string("English");
}

void lang_select(const char* code) {
    if (!lang_list.made) lang_list_load();
    // Falls back to English first, so a catalogue that cannot be read leaves the game in English,
    // not in the previous language.
    lang_active = 0;
    lang_code = "en";
    int index = lang_index(code ? code : "");
    // The switch overrides the argument, and an unknown code in it selects English.
    if (dev_switch_set("R3D_LANG")) index = lang_index(dev_switch_value("R3D_LANG"));
    std::string font;
    if (index >= 1) {
        std::string text;
        if (file_read_all(lang_list.paths[(size_t)index], &text)) {
            lang_catalogue_load(text);
            lang_active = 1;
            lang_code = lang_list.codes[(size_t)index];
            font = lang_list.fonts[(size_t)index];
        }
    }
    if (font.empty()) font = font_default.dir;
    // Before the overlay is ready only the language changes; the font then waits for a later call.
    // An already loaded font is not loaded again.
    if (!overlay_ready || font == font_default.loaded) return;
    if (font_load(font.c_str())) {
        font_default.loaded = font;
    } else if (font_default.loaded != font_default.dir) {
        font_load(font_default.dir.c_str());
        font_default.loaded = font_default.dir;
    }
}

// ---- Drawing through the lookup

int32_t text_draw_tr(int32_t x, int32_t y, int32_t size, const char* text, float r, float g, float b, float a) {
    return text_draw(x, y, size, translate(text), r, g, b, a);
}

int32_t text_draw_tr_shadow(int32_t x, int32_t y, int32_t size, const char* text, float r, float g, float b, float a) {
    return text_draw_shadowed(x, y, size, translate(text), r, g, b, a);
}

int32_t text_draw_tr_centred(int32_t cx, int32_t y, int32_t size, const char* text, float r, float g, float b,
                             float a) {
    return text_draw_centred(cx, y, size, translate(text), r, g, b, a);
}

int32_t text_draw_tr_wrapped(int32_t x, int32_t y, int32_t size, int32_t max_w, const char* text, float r, float g,
                             float b, float a) {
    return text_draw_wrapped(x, y, size, max_w, translate(text), r, g, b, a);
}

// Measures the translated text, which can differ in width from the English; use it to lay out what
// the text_draw_tr functions draw.
int32_t text_width_tr(int32_t size, const char* text) { return text_width(size, translate(text)); }
