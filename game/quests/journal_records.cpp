// The journal's Records, Life list and Party tabs: the trip's counters, the season with the life list
// and the bests, and the party's hikers with their shared jobs.
#include <algorithm>
#include <string>

#include "game/camp/camp.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/hud/map.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/quests/contracts.h"
#include "game/quests/journal.h"
#include "game/quests/quest_table.h"
#include "game/quests/records.h"
#include "game/quests/side_jobs.h"
#include "game/quests/standing.h"
#include "game/trip/calendar.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/trip_state.h"
#include "game/trip/valley_events.h"
#include "party/handshake.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/players.h"
#include "render3d/scene/font.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

namespace {

std::string num(int v) { return std::to_string(v); }

// Counts the low five bits, one for each season box in the life list; higher bits are masked off.
// 0b10110 gives 3.
int bits5(int m) { return __builtin_popcount((unsigned)m & 31u); }

void text_at(int x, int y, int size, const std::string& t, int pal, float a) { ui_text(x, y, size, t.c_str(), pal, a); }

// Returns the y for the next block, so callers chain it through ry. The strings behind the c_str
// pointers live until the drawing call has returned.
int block(int x, int y, int w, const char* icon, const std::string& label, const std::string& value) {
    return journal_stats_block(x, y, w, ui_icon_index(icon), label.c_str(), value.c_str());
}

// The name of fish kind f: the current map's legend for 3, else its fish list's entry.
std::string fish_name(int f) {
    const MapDef* m = map_current;
    // Kind 3 never reaches the fish list: without a map or a legend name it has its own fallback.
    // Other kinds fall back to "trout" when there is no map, the index is outside the list or the
    // entry is empty.
    if (f == 3) return m && !m->legend.empty() ? m->legend : "Old Tavrin";
    if (m && f >= 0 && f < (int)m->fish.size() && !m->fish[(size_t)f].empty()) return m->fish[(size_t)f];
    return "trout";
}

// The line under a species' name in the life list.
std::string life_detail(int i) {
    static_assert(HOME_SPECIES == RECORD_SPECIES, "the home and the trip keep the same species");
    // This one range test covers the home arrays as well, because the assertion above ties the two
    // sizes together.
    if (i < 0 || i >= RECORD_SPECIES) return "";
    const RecordsState& r = records_state;
    const HomeState& h = home_state;
    const int home_best = h.best[i];
    // A first day of 1 or more marks a species as seen in the current run; anything lower falls
    // through to the home's record of earlier runs.
    if (r.first_day[i] >= 1) {
        // Each part is its own template, so the line is put together from the parts' translations.
        std::string s = translate(("first seen day " + num(r.first_day[i]) + " in " +
                                   cal_season_name(r.first_season[i]) + "   " + num(r.seen[i]) + " sightings")
                                      .c_str());
        const int b = r.best[i];
        if (b > 0) s += translate(("   best frame " + num(b) + " (" + journal_grade_word(b) + ")").c_str());
        // The all-time best appears only when it beats this run's. With 60 now and 80 at home the
        // line ends "best frame 60 (good)   ever 80"; with 80 in both, the second part is left
        // out.
        if (home_best > b) s += translate(("   ever " + num(home_best)).c_str());
        return s;
    }
    const int mask = h.mask[i];
    // An empty season mask means the home has no sighting either, so no totals are given.
    if (mask == 0) return "not seen yet";
    return "not seen yet this " + journal_run_word() + " - seen in " + num(bits5(mask)) + " seasons ever, " +
           num(home_life_total(i, journal_run_key())) + " sightings, best frame " + num(home_best);
}

}  // namespace

std::string journal_grade_word(int score) {
    // The tests run from the top down and the first match wins: 90 and up is "one for the wall",
    // 89 is "fine", 74 is "good", and 29 or less, negatives included, is "a record shot".
    if (score > 89) return "one for the wall";
    if (score >= 75) return "fine";
    if (score >= 55) return "good";
    if (score >= 30) return "fair";
    return "a record shot";
}

std::string journal_hiker_status(int screen, int vendor) {
    switch (screen) {
    case 4: return "walked out";
    case 7:
        // The vendor must be one of the first three and also have a loaded name. Otherwise screen
        // 7 reads as any other menu, so an out-of-range number from the player table never indexes
        // the names.
        if (vendor >= 0 && vendor < 3 && vendor < (int)vendor_names.size())
            return "talking to " + vendor_names[(size_t)vendor];
        return "in a menu";
    case 1:
    case 11: return "in the valley";
    default: return "in a menu";
    }
}

std::string journal_remote_status(int slot) {
    // Slot 0 is refused because the local hiker's row is built separately in journal_party_tab.
    if (slot < 1 || slot >= (int)ply_table.size()) return "";
    std::string s = ply_sleeping(slot) ? "in the tent" : journal_hiker_status(ply_menu(slot), ply_vendor(slot));
    // Later tests override the first word: being down beats everything, and menu 1 turns the
    // status into a distance. "in the valley" therefore comes through here only for menu 11.
    if (ply_down(slot)) {
        s = "down - needs a hand";
    } else if (ply_menu(slot) == 1) {
        const float d = ply_dist(slot, hiker_state.x, hiker_state.z);
        // The comparison fails for NaN and the upper bound keeps the value inside int, so the cast
        // is always defined; anything outside shows as 0. 37.9 is truncated to "37 m away".
        s = num(d >= 0.0f && d < 2.0e9f ? (int)d : 0) + " m away";
    }
    return s;
}

// Thirteen blocks of 56 design pixels, 728 in all, are drawn straight down from y. There is no
// scroll list, so the height goes unused.
void journal_records_tab(int x, int y, int w, int) {
    const WildlifeMasks& m = wildlife_masks;
    int ry = y;
    ry = block(x, ry, w, "clock", "Days at the lake", num(clock_day) + "   (" + num(trip_nights) + " nights)");
    ry = block(x, ry, w, "boots", "Walked", journal_km_text(trip_dist));
    ry = block(x, ry, w, "wood", "Firewood gathered", num(stat_wood));
    // The two figures count different things: the first is the running photo counter, the second
    // the number of set bits in shot, so ten pictures of one species add a single species.
    ry = block(x, ry, w, "photo", "Photographs", num(stat_photos) + "  (" + num(__builtin_popcount((unsigned)m.shot)) +
                                                     " species)");
    ry = block(x, ry, w, "fish", "Fish landed", num(trip_fish_n) + "   biggest " + num(trip_fish_big) + " cm");
    ry = block(x, ry, w, "paw", "Tracks read", num(trip_tracks));
    ry = block(x, ry, w, "star", "Reputation", num(rep));
    ry = block(x, ry, w, "heart", "The party's reputation", num(party_rep));
    ry = block(x, ry, w, "coin", "Money", "$" + num(money));
    ry = block(x, ry, w, "quest", "Quests done", num(trip_qdone) + " board, " + num(side_job_state.done) +
                                                     " vendors' jobs");
    ry = block(x, ry, w, "map", "Explored", num(map_explored_share()) + "%");
    ry = block(x, ry, w, "heart", "Walked out", num(trip_collapses) + " times");
    block(x, ry, w, "legend", "Legends on film", num(__builtin_popcount((unsigned)m.legend_shot)) + " of 3");
}

void journal_life_tab(int x, int y, int w, int h) {
    const float f = ui_fade;
    const int right = x + w;
    const RecordsState& r = records_state;
    const HomeState& home = home_state;
    int ty = y - ui_scroll_list(9, x, y, w, h, ui_px(340) + ui_px(74) * 10);

    text_at(x, ty, ui_px(24), cal_date_text(), 3, f);
    ui_text_right(right - ui_px(10), ty, ui_px(20), (num(cal_days_to_next_season()) + " days until it turns").c_str(),
                  5, f);
    const float* p5 = ui_palette[5];
    // The blurb's wrapped height is not fixed, so everything below is placed from the y it
    // returns, through ly.
    int ly = text_draw_wrapped(x, ty + ui_px(30), ui_px(19), w, translate(cal_season_blurb(cal_season())), p5[0],
                               p5[1], p5[2], f) +
             ui_px(10);
    // -1 means no event is on; its line then takes no space and the totals move up by 32.
    if (valley_event.cur != -1) {
        ui_icon_pal(valley_event_icon(valley_event.cur), x, ly, ui_px(26), 3, f);
        text_at(x + ui_px(34), ly + ui_px(2), ui_px(20), valley_event_text(), 3, f);
        ly += ui_px(32);
    }
    text_at(x, ly + ui_px(6), ui_px(21),
            "This " + journal_run_word() + ": " + num(life_list_kinds_seen()) + " of 10 kinds seen, " +
                num(life_list_count()) + " of " + num(life_list_total()) + " squares   -   ever: " +
                num(home_life_squares()) + " squares",
            4, f);
    ly += ui_px(6) + ui_px(34);

    // Room for five season boxes at a pitch of 58 plus a margin of 20, so the first box starts 310
    // design pixels left of the right edge.
    const int sx = right - (ui_px(20) + 5 * ui_px(58));
    for (int i = 0; i < RECORD_SPECIES; ++i) {
        // Species without a positive census get no row and no gap, since the skip comes before ly
        // advances. Rows merely scrolled out of view do advance it.
        if (species_table.census[i] <= 0) continue;
        if (ui_row_visible(ly, ui_px(66))) {
            const bool seen = r.first_day[i] >= 1;
            ui_icon_pal(ui_icon_index("paw"), x + ui_px(4), ly + ui_px(10), ui_px(30), 5, f);
            const char* name = species_table.long_name[i] ? species_table.long_name[i] : "";
            ui_text(x + ui_px(44), ly, ui_px(21), name, seen ? 4 : 5, f);
            text_at(x + ui_px(44), ly + ui_px(26), ui_px(17), life_detail(i), 5, f);
            for (int j = 0; j < 5; ++j) {
                const int bx = sx + j * ui_px(58);
                // Bit j is season j, and this run wins over the home: 6 for seen in this run, 8
                // for seen only in the home's record, 13 for neither. With run mask 0b001 and home
                // mask 0b011, box 0 gets 6, box 1 gets 8 and the rest 13.
                const int pal = (r.mask[i] >> j) & 1 ? 6 : (home.mask[i] >> j) & 1 ? 8 : 13;
                ui_theme_button(bx, ly + ui_px(6), ui_px(58) - ui_px(6), ui_px(40), pal, 0.8f * f);
                ui_icon_pal(cal_season_icon(j), bx + ui_px(10), ly + ui_px(12), ui_px(26), 4, 0.75f * f);
            }
        }
        ly += ui_px(68);
    }

    text_at(x, ly + ui_px(10), ui_px(22), "Bests", 3, f);
    ly += ui_px(10) + ui_px(32);
    for (int k = 0; k < RECORD_FISH; ++k) {
        // A kind is listed when either record has a size, so one caught only in an earlier run
        // still appears, with 0 cm for the present run.
        if (r.fish[k] <= 0 && home.fish[k] <= 0) continue;
        text_at(x + ui_px(10), ly, ui_px(19),
                fish_name(k) + ": " + num(r.fish[k]) + " cm   (ever " + num(home.fish[k]) + " cm)", 4, f);
        ly += ui_px(26);
    }
    if (r.longest > 0.0f) {
        text_at(x + ui_px(10), ly, ui_px(19), "longest day: " + journal_km_text(r.longest), 4, f);
        ly += ui_px(26);
    }
    text_at(x + ui_px(10), ly, ui_px(19),
            "nights out: " + num(r.nights) + " in a row, best " + num(r.best_nights), 4, f);
    text_at(x + ui_px(10), ly + ui_px(26), ui_px(19), "standing work done: " + num(ct_total), 4, f);
    ui_scroll_end();
}

void journal_party_tab(int x, int y, int w, int h) {
    const float f = ui_fade;
    // The range is a fixed allowance of 42 blocks plus 300 design pixels, since the number of
    // hikers and jobs is not known until the loops below have run.
    const int ty = y - ui_scroll_list(14, x, y, w, h, 42 * ui_px(56) + ui_px(300));
    text_at(x, ty, ui_px(24),
            "The party: " + num(ply_count()) + " of " + num(party_limit) + ", reputation " + num(party_rep), 3, f);
    int ry = ty + ui_px(40);
    // The local status comes from this machine's own flags and screen; the rows after it read the
    // player table instead. A hiker who has turned in shows as in the tent whatever screen is
    // open.
    const std::string local =
        party_flags.turned_in ? "in the tent" : journal_hiker_status(screen_id, vendor_current);
    ry = block(x, ry, w, "heart", current_look.name + " (you)", local);
    // Starts at 1 because the local hiker already has the row above. Empty slots are passed over
    // before their table entry is dereferenced, and player id 1 is marked as the host.
    for (int s = 1; s < PLY_SLOTS; ++s) {
        if (!ply_on(s)) continue;
        const std::string name = std::string(ply_name(s)) + (ply_table[(size_t)s]->pid == 1 ? " (host)" : "");
        ry = block(x, ry, w, "heart", name, journal_remote_status(s));
    }

    text_at(x, ry + ui_px(16), ui_px(22), "The party's jobs", 3, f);
    ry += ui_px(16) + ui_px(36);
    // Kept to tell afterwards whether any job was drawn: each block moves ry down, so an unchanged
    // ry means all three lists were empty.
    const int start = ry;
    // The null test sits in the loop condition, so without a table the loop does not run. Only
    // party quests not in state 2 are listed: state 1 shows progress such as "2/5", other states
    // "on offer".
    for (int q = 0; quest_table && q < QUEST_COUNT; ++q) {
        const QuestSlot& qs = quest_table[q];
        if (qs.party != 1 || qs.state == 2) continue;
        ry = block(x, ry, w, "star", qs.title ? qs.title : "",
                   qs.state == 1 ? num(qs.progress) + "/" + num(qs.count) : "on offer");
    }
    // Bounded by the fixed slot count and by the titles actually loaded, so a shorter table ends
    // the loop early.
    for (int j = 0; j < SIDE_JOB_SLOTS && j < (int)side_job_table.title.size(); ++j) {
        const int st = side_job_state.state[j];
        if (!side_job_table.party[j] || st == 2) continue;
        ry = journal_stats_block(x, ry, w, side_job_table.icon[j], side_job_table.title[(size_t)j].c_str(),
                                 (st == 0 ? std::string("on offer") : side_job_tracker_text(j)).c_str());
    }
    for (int c = 0; contract_slots && c < CONTRACT_SLOTS; ++c) {
        const ContractSlot& cs = contract_slots[c];
        // A negative kind or state 2 gives no row. State 1 reads "ready to hand in" here, whereas
        // for a quest above it means in progress.
        if (cs.kind < 0 || cs.state == 2) continue;
        const std::string value = cs.state == 1 ? "ready to hand in" : num(cs.progress) + "/" + num(cs.count);
        ry = journal_stats_block(x, ry, w, contract_icon(c), contract_text(c).c_str(), value.c_str());
    }
    if (ry == start) text_at(x, ry, ui_px(20), "Nothing the party has to do right now.", 5, f);
    ui_scroll_end();
}
