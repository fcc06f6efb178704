/*
 * Keeps the home, the progress that outlasts single trips, in home_state and in home.json with a
 * backup beside it. Loading passes the text through a wholeness check, then a version check that
 * upgrades old data in place, then a reader that fills home_state; status and read_only record how
 * that went, and saving refuses while read_only is set. The trophy, run, ledger and legend
 * functions change home_state and then write it out through home_save. A finished run is first
 * held in the pending fields, and its trip files go only once the home with its trophy has been
 * saved.
 */
#include "game/trip/home.h"

#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "game/quests/records.h"
#include "game/story/surveys.h"
#include "game/trip/profile.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/world_step.h"
#include "runtime/files.h"
#include "runtime/userdir.h"

HomeState home_state;

static const char* const MSG_HOME_INCOMPLETE = "The home file is incomplete.";
static const char* const MSG_HOME_UNREADABLE = "The home file could not be read.";
static const char* const MSG_HOME_OLD = "The home file is too old to read.";
static const char* const MSG_HOME_FROM_BACKUP = "The home file was damaged; the last good copy was opened instead.";

std::string home_path() { return user_data_dir() + "/home.json"; }
std::string home_bak_path() { return user_data_dir() + "/home.bak.json"; }

// Replaces the whole state, status, read_only and the pending run included, so a caller sets the
// status after this and not before.
void home_reset() {
    home_state = HomeState{};
    home_state.status = 0;
    // Item 0 is a real yard item, so an empty spot needs -1.
    for (int& y : home_state.yard_item) y = -1;
}

// The codes in use: 0 read well, 1 the file could not be read, 2 damaged, too old or opened from
// the backup, 3 saved by a newer format.
static void home_status_set(int status, const std::string& message) {
    home_state.status = status;
    home_state.message = message;
}

// Fills out only on success and then leaves the status alone. A failed read gives status 1, text
// that is not a whole home gives 2; a file that reads as empty has fewer than 2 characters and so
// counts as damaged, not as absent.
bool home_text_check(const std::string& path, Val* out) {
    std::string text;
    if (!file_read_all(path, &text)) {
        home_status_set(1, "");
        return false;
    }
    if (text.size() < 2 || !json_text_balanced(text)) {
        home_status_set(2, MSG_HOME_INCOMPLETE);
        return false;
    }
    // Balanced but not whole: it would read in part.
    Val v = json_text_whole(text) ? json_parse(text) : Val{};
    if (v.tag == JSON_OBJ && json_object_has(v, "home_version")) {
        *out = std::move(v);
        return true;
    }
    home_status_set(2, MSG_HOME_UNREADABLE);
    return false;
}

// Format 1 had one bit per kind, format 2 has four, and each old bit becomes variant 0 of its
// kind: bit 1 moves to 4, bit 2 to 8, bit 3 to 12. An old value of 10 (bits 1 and 3) becomes 16 +
// 4096 = 4112.
static int legend_bits_1to2(int old) {
    return (old & 1) | ((old & 2) << 3) | ((old & 4) << 6) | ((old & 8) << 9);
}

// Must run once only on a given object, since shifting bits that were already moved would lose
// them. A key that is absent stays absent and later reads as 0.
void home_migrate_1to2(Val& obj) {
    for (const char* key : {"lg_offered", "lg_claimed"})
        if (json_object_has(obj, key))
            json_object_set(obj, key, json_int(legend_bits_1to2(json_get_int(obj, key, 0))));
}

int home_migrate(Val& obj, int version) {
    if (version != 1) return version;
    home_migrate_1to2(obj);
    return 2;
}

// A missing version reads as 0 and is refused along with negative ones.
bool home_version_check(Val& obj) {
    const int v = json_get_int(obj, "home_version", 0);
    if (v <= 0) {
        home_status_set(2, MSG_HOME_OLD);
        return false;
    }
    // v keeps the number found in the file, so the test and the message below speak of the format
    // as saved. A newer format passes through unchanged and is refused: home_to_text writes only
    // the keys it knows, so saving it again would drop the rest.
    home_migrate(obj, v);
    if (v >= HOME_VERSION + 1) {
        home_status_set(3, "This home was saved by a newer version of the game (format " + std::to_string(v) +
                               "; this one reads 2). Update the game to see your trophies.");
        return false;
    }
    return true;
}

static int trophy_amount(int grade) { return grade == 2 ? 400 : (grade == 1 ? 200 : 100); }

// Callers add in 64 bits and narrow here, so a sum past either end of int stops at the limit
// instead of overflowing.
static int clamp_i32(int64_t v) { return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : (int)v); }

// Values read from the file may be anything: the sums are kept in range.
static void trophy_pay(HomeTrophy& t) {
    // paid holds what the trophy has already earned, so only the difference is added and a
    // repeated call adds nothing. Raising a trophy from grade 0 (100 paid) to grade 2 (400) puts
    // 300 in the purse.
    const int amount = trophy_amount(t.grade);
    if (t.paid < amount) {
        home_state.purse = clamp_i32((int64_t)home_state.purse + amount - t.paid);
        t.paid = amount;
    }
}

// Returns a reference, so the fallback is a static string that outlives the call.
static const std::string& text_or_empty(const Val& v) {
    static const std::string empty;
    return v.tag == JSON_STR ? v.txt : empty;
}

// Starts from a reset home, so a key that is absent leaves its default. It also clears the status
// and read_only, which is why home_load sets the status after calling it.
void home_from_json(const Val& obj) {
    home_reset();
    HomeState& h = home_state;
    h.ledger_signed = json_get_bool(obj, "ledger_signed", 0);
    h.ledger_day = json_get_int(obj, "ledger_day", 0);
    h.lg_offered = json_get_int(obj, "lg_offered", 0);
    h.lg_claimed = json_get_int(obj, "lg_claimed", 0);
    const Val& trophies = json_object_get(obj, "trophies");
    if (trophies.tag == JSON_ARR)
        for (const Val& e : trophies.kids) {
            HomeTrophy t{};
            t.run = text_or_empty(json_object_get(e, "run"));
            t.title = text_or_empty(json_object_get(e, "title"));
            t.grade = json_get_int(e, "grade", 0);
            t.n = json_get_int(e, "n", 0);
            t.day = json_get_int(e, "day", 0);
            t.species = json_get_int(e, "species", 0);
            t.legend = json_get_int(e, "legend", 0);
            t.paid = json_get_int(e, "paid", 0);
            const Val& grid = json_object_get(e, "grid");
            // A short grid is filled up with zeros and entries past the tenth are ignored.
            for (int i = 0; i < 10; ++i) t.grid[i] = i < json_len(grid) ? json_as_int(json_at(grid, i)) : 0;
            h.trophies.push_back(std::move(t));
        }
    const Val& life = json_object_get(obj, "life");
    if (life.tag == JSON_OBJ) {
        const Val& mask = json_object_get(life, "mask");
        const Val& best = json_object_get(life, "best");
        const Val& seen = json_object_get(life, "seen");
        for (int i = 0; i < HOME_SPECIES; ++i) {
            if (i < json_len(mask)) h.mask[i] = json_as_int(json_at(mask, i));
            if (i < json_len(best)) h.best[i] = json_as_int(json_at(best, i));
            if (i < json_len(seen)) h.seen[i] = json_as_int(json_at(seen, i));
        }
        const Val& fish = json_object_get(life, "fish");
        for (int j = 0; j < 4 && j < json_len(fish); ++j) h.fish[j] = json_as_int(json_at(fish, j));
        const Val& runs = json_object_get(life, "runs");
        for (int i = 0; i < json_len(runs); ++i)
            if (json_at(runs, i).tag == JSON_STR) h.runs.push_back(json_at(runs, i).txt);
        h.longest = json_get_int(life, "long", 0);
        h.nights = json_get_int(life, "nights", 0);
    }
    const Val& wall = json_object_get(obj, "wall");
    for (int i = 0; i < json_len(wall); ++i) {
        const Val& e = json_at(wall, i);
        const int sp = json_get_int(e, "sp", -1);
        // A missing species reads as -1 and is skipped here; the number indexes the wall arrays
        // below, so it must be in range.
        if (sp < 0 || sp >= HOME_SPECIES) continue;
        h.wall_score[sp] = json_get_int(e, "grade", 0);
        h.wall_day[sp] = json_get_int(e, "day", 0);
    }
    if (json_object_has(obj, "house")) {
        const Val& house = json_object_get(obj, "house");
        h.purse = json_get_int(house, "purse", 0);
        h.upgrades = json_get_int(house, "upgrades", 0);
        const Val& owned = json_object_get(house, "owned");
        for (int i = 0; i < HOME_OWNED && i < json_len(owned); ++i) h.owned[i] = json_as_int(json_at(owned, i));
        const Val& yard = json_object_get(house, "yard");
        // Each spot takes two entries, item then turns: spot 2 reads entries 4 and 5. A spot whose
        // pair is cut short stays empty.
        for (int k = 0; k < HOME_YARD; ++k)
            if (2 * k + 1 < json_len(yard)) {
                // Every occupied spot names its item from the yard's table: anything else is empty.
                const int item = json_as_int(json_at(yard, 2 * k));
                h.yard_item[k] = item >= -1 && item <= 7 ? item : -1;
                // Brings any number into 0..3, negative ones too: -1 % 4 is -1, plus 4 is 3.
                h.yard_turns[k] = ((json_as_int(json_at(yard, 2 * k + 1)) % 4) + 4) % 4;
            }
        // The purse was read from the file; going on would overwrite it with the sum worked out
        // below.
        return;
    }
    // A home from before the house: the purse is paid what the Ledger and the trophies earned.
    h.purse = h.ledger_signed ? 100 : 0;
    // With the ledger signed and two unpaid trophies of grades 1 and 2, the purse comes to 100 +
    // 200 + 400 = 700. Each trophy's paid is set as well, so a later grade rise pays only the
    // difference.
    for (HomeTrophy& t : h.trophies) trophy_pay(t);
}

static const char* const MSG_HOME_NOT_KEPT =
    "The home file is damaged and no copy of it could be kept, so it is left as it is and not saved.";

// A damaged home is copied aside before anything replaces it: under the first free name
// home.damaged.json, home.damaged.1.json, ... unless one of them already holds the same text. False
// when no copy could be kept: the home then goes read-only, so the damaged file stays as it is.
static bool home_keep_damaged() {
    std::string text;
    bool kept = false;
    if (file_read_all(home_path(), &text)) {
        const std::string base = user_data_dir() + "/home.damaged";
        for (int i = 0; i < INT32_MAX; ++i) {
            const std::string name = base + (i ? "." + std::to_string(i) : std::string()) + ".json";
            std::string there;
            if (file_read_all(name, &there)) {
                // This name holds a different damaged home, so the next number is tried. Any other
                // outcome ends the search: the same text is already kept, the copy was written, or
                // the write failed and nothing was kept.
                if (there != text) continue;
                kept = true;
            } else if (file_write_atomic(name, text)) {
                printf("save: the home file is damaged; kept as %s\n", name.c_str());
                kept = true;
            }
            break;
        }
    }
    if (kept) return true;
    printf("save: %s\n", MSG_HOME_NOT_KEPT);
    // From here home_save refuses, so the damaged file, the sole copy of its text, is not
    // overwritten.
    home_state.read_only = 1;
    home_status_set(2, MSG_HOME_NOT_KEPT);
    return false;
}

// True means there is a home to play with: the main file, the backup, or an empty home when no
// main file could be read. The order of the tests matters, as each one reads the status left by
// the checks on the main file.
bool home_load() {
    home_reset();
    Val obj;
    if (home_text_check(home_path(), &obj) && home_version_check(obj)) {
        home_from_json(obj);
        home_status_set(0, "");
        return true;
    }
    // A home from a newer format is neither copied aside nor replaced by the backup; it is left
    // alone and nothing is saved over it.
    if (home_state.status == 3) {
        home_state.read_only = 1;
        return false;
    }
    // Without a main file the home starts empty and writable, and the first home_save creates the
    // file.
    if (home_state.status == 1) return true;
    // The checks on the backup overwrite the status and message, so those of the main file are
    // held here.
    const int main_status = home_state.status;
    const std::string main_message = home_state.message;
    if (!file_exists(home_bak_path())) {
        // Once a copy is kept, the empty home stays writable and a later save may replace the
        // damaged file.
        if (home_keep_damaged()) home_status_set(main_status, main_message);
        return false;
    }
    Val bak;
    if (home_text_check(home_bak_path(), &bak) && home_version_check(bak)) {
        home_from_json(bak);
        // Still writable: the next home_save finds the main file damaged, copies it aside and
        // writes a new one, without touching the good backup.
        home_status_set(2, MSG_HOME_FROM_BACKUP);
        return true;
    }
    home_status_set(2, main_message);
    // Neither file can be used, so both are left as they are and saving is off.
    home_state.read_only = 1;
    return false;
}

static Val int_array(const int* v, int n) {
    Val a = json_array();
    for (int i = 0; i < n; ++i) json_array_push(a, json_int(v[i]));
    return a;
}

// The keys and array layouts here must match what home_from_json reads; a field added to one needs
// the other. The house object is written each time, so a saved home does not go through the old
// purse sum again.
std::string home_to_text() {
    const HomeState& h = home_state;
    Val o = json_object();
    json_object_set(o, "home_version", json_int(HOME_VERSION));
    json_object_set(o, "game", json_str("tavrin-lake"));
    json_object_set(o, "ledger_signed", json_int(h.ledger_signed ? 1 : 0));
    json_object_set(o, "ledger_day", json_int(h.ledger_day));
    json_object_set(o, "lg_offered", json_int(h.lg_offered));
    json_object_set(o, "lg_claimed", json_int(h.lg_claimed));
    Val trophies = json_array();
    for (const HomeTrophy& t : h.trophies) {
        Val e = json_object();
        json_object_set(e, "run", json_str(t.run));
        json_object_set(e, "title", json_str(t.title));
        json_object_set(e, "grade", json_int(t.grade));
        json_object_set(e, "n", json_int(t.n));
        json_object_set(e, "day", json_int(t.day));
        json_object_set(e, "species", json_int(t.species));
        json_object_set(e, "legend", json_int(t.legend));
        json_object_set(e, "paid", json_int(t.paid));
        json_object_set(e, "grid", int_array(t.grid, 10));
        json_array_push(trophies, std::move(e));
    }
    json_object_set(o, "trophies", std::move(trophies));
    Val life = json_object();
    json_object_set(life, "mask", int_array(h.mask, HOME_SPECIES));
    json_object_set(life, "best", int_array(h.best, HOME_SPECIES));
    json_object_set(life, "seen", int_array(h.seen, HOME_SPECIES));
    json_object_set(life, "fish", int_array(h.fish, 4));
    Val runs = json_array();
    for (const std::string& r : h.runs) json_array_push(runs, json_str(r));
    json_object_set(life, "runs", std::move(runs));
    json_object_set(life, "long", json_int(h.longest));
    json_object_set(life, "nights", json_int(h.nights));
    json_object_set(o, "life", std::move(life));
    Val wall = json_array();
    for (int sp = 0; sp < HOME_SPECIES; ++sp) {
        // A score of 0 or less means nothing on the wall for that species; it is left out and
        // reads back as the default.
        if (h.wall_score[sp] <= 0) continue;
        Val e = json_object();
        json_object_set(e, "sp", json_int(sp));
        json_object_set(e, "grade", json_int(h.wall_score[sp]));
        json_object_set(e, "day", json_int(h.wall_day[sp]));
        json_array_push(wall, std::move(e));
    }
    json_object_set(o, "wall", std::move(wall));
    Val house = json_object();
    json_object_set(house, "purse", json_int(h.purse));
    json_object_set(house, "upgrades", json_int(h.upgrades));
    json_object_set(house, "owned", int_array(h.owned, HOME_OWNED));
    Val yard = json_array();
    for (int k = 0; k < HOME_YARD; ++k) {
        json_array_push(yard, json_int(h.yard_item[k]));
        json_array_push(yard, json_int(h.yard_turns[k]));
    }
    json_object_set(house, "yard", std::move(yard));
    json_object_set(o, "house", std::move(house));
    return json_write(o);
}

// The current file becomes the backup only when it reads whole as a home.
static bool home_text_is_home(const std::string& text) {
    if (text.size() < 2 || !json_text_whole(text)) return false;
    Val v = json_parse(text);
    return v.tag == JSON_OBJ && json_object_has(v, "home_version");
}

// Returns true only when the new text is on disk and reads back the same. A false leaves the
// changes in home_state, so a later save can still write them.
bool home_save() {
    if (home_state.read_only || userdir_locked_out) return false;
    const std::string text = home_to_text();
    std::string old;
    if (file_read_all(home_path(), &old) && !old.empty()) {
        // A damaged main file never becomes the backup, which may be the last good copy. It is set
        // aside under its own name instead, and if that fails the save stops before the main file
        // is replaced.
        if (home_text_is_home(old)) {
            file_write_atomic(home_bak_path(), old);
        } else if (!home_keep_damaged()) {
            toast(MSG_HOME_NOT_KEPT);
            return false;
        }
    }
    if (!file_write_atomic(home_path(), text)) return false;
    // Reading the file back catches a write that reported success but left other content;
    // home_bank_pending deletes the trip files on the strength of this result.
    std::string back;
    return file_read_all(home_path(), &back) && back == text;
}

// ---- trophies and runs

int home_trophy_count() { return (int)home_state.trophies.size(); }

int home_trophy_index(const std::string& run) {
    for (size_t i = 0; i < home_state.trophies.size(); ++i)
        if (home_state.trophies[i].run == run) return (int)i;
    return -1;
}

// There is one trophy per run key. Adding the same run again can raise the grade but not lower it,
// and pays only what is still owed, so repeating the call after a failed save does not pay twice.
bool home_trophy_add(const std::string& run, const std::string& title, int grade) {
    const int i = home_trophy_index(run);
    if (i >= 0) {
        HomeTrophy& t = home_state.trophies[i];
        if (grade > t.grade) t.grade = grade;
        trophy_pay(t);
    } else {
        HomeTrophy t{};
        t.run = run;
        t.title = title;
        t.grade = grade;
        trophy_pay(t);
        home_state.trophies.push_back(std::move(t));
    }
    return home_save();
}

// Fills in the details of a trophy added before; false when the run has none. The grid is copied
// from the current records, so this must be called before they are reset for a new trip.
bool home_trophy_finish(const std::string& run, int n, int day, int species, int legend) {
    const int i = home_trophy_index(run);
    if (i < 0) return false;
    HomeTrophy& t = home_state.trophies[i];
    t.n = n;
    t.day = day;
    t.species = species;
    for (int k = 0; k < 10; ++k) t.grid[k] = records_state.mask[k];
    t.legend = legend != 0 ? 1 : 0;
    return home_save();
}

bool home_run_banked(const std::string& run) {
    for (const std::string& r : home_state.runs)
        if (r == run) return true;
    return false;
}

// Takes in bests, not sums: masks are joined and the other values only rise, so merging the same
// records again changes nothing. Changes memory only; the result says whether anything rose.
bool home_merge() {
    HomeState& h = home_state;
    const RecordsState& r = records_state;
    bool changed = false;
    auto raise = [&changed](int& v, int to) {
        if (to > v) {
            v = to;
            changed = true;
        }
    };
    for (int i = 0; i < HOME_SPECIES; ++i) {
        const int m = h.mask[i] | r.mask[i];
        if (m != h.mask[i]) {
            h.mask[i] = m;
            changed = true;
        }
        raise(h.best[i], r.best[i]);
    }
    for (int j = 0; j < 4; ++j) raise(h.fish[j], r.fish[j]);
    // 2147483520 is the largest float below 2^31; converting a greater one to int would be
    // undefined.
    const float longest = r.longest < 2147483520.0f ? r.longest : 2147483520.0f;
    raise(h.longest, (int)longest);
    raise(h.nights, r.best_nights);
    return changed;
}

bool home_merge_save() {
    const bool changed = home_merge();
    if (changed && !home_state.read_only) return home_save();
    return changed;
}

// The seen counts are sums, so they are added once for each run key, and the runs list remembers
// which have been added. The merge before it can be repeated without harm.
bool home_bank_run(const std::string& run) {
    if (home_state.read_only) return false;
    home_merge();
    if (!home_run_banked(run)) {
        for (int i = 0; i < HOME_SPECIES; ++i)
            home_state.seen[i] = clamp_i32((int64_t)home_state.seen[i] + records_state.seen[i]);
        home_state.runs.push_back(run);
    }
    return home_save();
}

// Joins the two masks before counting, so a square held by both the home and the current trip
// counts once: 3 and 6 join to 7, which is 3 squares.
int home_life_squares() {
    int n = 0;
    for (int i = 0; i < HOME_SPECIES; ++i) n += __builtin_popcount((unsigned)(home_state.mask[i] | records_state.mask[i]));
    return n;
}

int home_life_total(int i, const std::string& run) {
    if (i < 0 || i >= HOME_SPECIES) return 0;
    if (home_state.status == 1) return records_state.seen[i];
    // The current trip's count is added only until its run is banked, because home_bank_run has
    // then put it into the home's own count. With 12 at home and 3 on the trip, the total is 15
    // both before and after.
    return clamp_i32((int64_t)home_state.seen[i] + (home_run_banked(run) ? 0 : records_state.seen[i]));
}

// Signing counts once: a second call returns before the day is changed or the 100 is paid again.
void home_ledger_sign() {
    if (home_state.ledger_signed) return;
    home_state.ledger_signed = 1;
    home_state.ledger_day = clock_day;
    home_state.purse = clamp_i32((int64_t)home_state.purse + 100);
    home_save();
}

// Finds the lowest bit that is offered and not yet claimed, leaving out the kind the survey plan
// gives for n; -1 when there is none. Bits are 4 * kind + variant, so with bits 1 and 4 offered,
// none claimed and kind 0 left out, bit 1 is skipped (1 / 4 = 0) and 4 is returned.
int home_legend_offer_next(int n) {
    const int kind = survey_plan_axis(n, 2);
    static const int bits[] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12};
    for (int b : bits) {
        if (b / 4 == kind) continue;
        if ((home_state.lg_offered >> b & 1) && !(home_state.lg_claimed >> b & 1)) return b;
    }
    return -1;
}

void home_legend_offer_mark(int kind, int variant) {
    if (kind < 0 || home_state.read_only) return;
    const int bit = 4 * kind + variant;
    // Bit 30 is the highest that can be set in a signed int without reaching its sign. Kind 2,
    // variant 1 gives bit 9.
    if (bit < 0 || bit > 30) return;
    // An offer already marked needs no new save.
    if (home_state.lg_offered >> bit & 1) return;
    home_state.lg_offered |= 1 << bit;
    home_save();
}

// Only plain files go: a folder under a trip file's name is left as it is.
static void trip_file_remove(const std::string& path) {
    struct stat st;
    // lstat looks at a link itself and unlink removes the link, so what it points to is not
    // touched.
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
    unlink(path.c_str());
}

void trip_files_remove() {
    trip_file_remove(trip_path());
    trip_file_remove(trip_bak_path());
    saved_trip_present = 0;
}

// The order protects the run: the trophy must be saved in the home before the trip files go, and
// the pending fields are cleared last. When the save fails, all of them stay, and calling this
// again tries once more.
bool home_bank_pending() {
    if (home_state.pending_run.empty()) return false;
    if (!home_trophy_add(home_state.pending_run, home_state.pending_title, home_state.pending_grade)) return false;
    trip_files_remove();
    run_pending_clear();
    return true;
}

// The pending fields are set before the trip is saved, so that run_pending_save has them to write.
// The result is that of the banking; false leaves the run pending.
bool home_commit_run(const std::string& run, const std::string& title, int grade) {
    home_state.pending_run = run;
    home_state.pending_title = title;
    home_state.pending_grade = grade;
    trip_save();
    return home_bank_pending();
}

// ---- the pending run's trip keys

void run_pending_clear() {
    home_state.pending_run.clear();
    home_state.pending_title.clear();
    home_state.pending_grade = 0;
}

const std::string& run_pending_key() { return home_state.pending_run; }

// With no pending run no keys are written, and run_pending_load takes their absence to mean that
// nothing is waiting.
void run_pending_save(Val& trip) {
    if (home_state.pending_run.empty()) return;
    json_object_set(trip, "run_pending", json_str(home_state.pending_run));
    json_object_set(trip, "run_pending_title", json_str(home_state.pending_title));
    json_object_set(trip, "run_pending_grade", json_int(home_state.pending_grade));
}

// Clears first, so a trip without the keys does not keep the pending run of the one before it. A
// key that is not text gives an empty run, which home_bank_pending treats as none.
void run_pending_load(const Val& trip) {
    run_pending_clear();
    if (!json_object_has(trip, "run_pending")) return;
    home_state.pending_run = text_or_empty(json_object_get(trip, "run_pending"));
    home_state.pending_title = text_or_empty(json_object_get(trip, "run_pending_title"));
    home_state.pending_grade = json_get_int(trip, "run_pending_grade", 0);
}
