// The home file: what outlives a trip (the Ledger, trophies, the life list and bests, legend offers,
// the photo wall and the house), with its last good copy, and the pending run that makes banking a
// finished run crash-safe.
#pragma once
#include <string>
#include <vector>

#include "runtime/json.h"

constexpr int HOME_VERSION = 2;
constexpr int HOME_SPECIES = 10;
constexpr int HOME_OWNED = 32;
constexpr int HOME_YARD = 8;

struct HomeTrophy {
    std::string run;    // "ledger" or "survey:N"
    std::string title;
    int grade;          // 0 bronze, 1 silver, 2 gold
    int n, day, species, legend, paid;
    int grid[10];
};

struct HomeState {
    int status;  // 0 loaded or fresh, 1 no file, 2 damaged or too old, 3 newer format
    std::string message;
    int read_only;
    int ledger_signed, ledger_day;
    std::vector<HomeTrophy> trophies;
    int mask[HOME_SPECIES], best[HOME_SPECIES], seen[HOME_SPECIES];
    int fish[4];
    std::vector<std::string> runs;  // banked run keys
    int longest;                    // the longest day's walk, metres
    int nights;                     // the longest run of nights in a row
    int lg_offered, lg_claimed;     // bit 4 x kind + variant
    int wall_score[HOME_SPECIES], wall_day[HOME_SPECIES];
    int purse, upgrades;
    int owned[HOME_OWNED];
    int yard_item[HOME_YARD], yard_turns[HOME_YARD];
    std::string pending_run, pending_title;
    int pending_grade;
};
extern HomeState home_state;

std::string home_path();
std::string home_bak_path();
void home_reset();
bool home_load();
// Reads and parses a home file into out; false with the status set when it is not a home.
bool home_text_check(const std::string& path, Val* out);
bool home_version_check(Val& obj);
void home_from_json(const Val& obj);
void home_migrate_1to2(Val& obj);
int home_migrate(Val& obj, int version);
std::string home_to_text();
// True only when the file on disk equals what was meant to be written.
bool home_save();

bool home_trophy_add(const std::string& run, const std::string& title, int grade);
bool home_trophy_finish(const std::string& run, int n, int day, int species, int legend);
bool home_bank_run(const std::string& run);
bool home_merge();
int home_life_squares();
int home_legend_offer_next(int n);
void home_legend_offer_mark(int kind, int variant);
bool home_bank_pending();
// Deletes trip.json and trip.bak.json and forgets the saved trip.
void trip_files_remove();
int home_trophy_count();
int home_trophy_index(const std::string& run);
bool home_run_banked(const std::string& run);
int home_life_total(int i, const std::string& run);
void home_ledger_sign();
bool home_merge_save();
bool home_commit_run(const std::string& run, const std::string& title, int grade);

// The trip keys of the pending run.
void run_pending_save(Val& trip);
void run_pending_load(const Val& trip);
void run_pending_clear();
const std::string& run_pending_key();
