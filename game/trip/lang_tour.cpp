// The language tour: the screens and scenarios in each language, the fit rule's cuts counted.
#include "game/trip/lang_tour.h"

#include <algorithm>
#include <cstdio>

#include "game/hiker/game_input.h"
#include "game/hiker/screen_router.h"
#include "game/hud/hud.h"
#include "game/life/valley.h"
#include "game/quests/house.h"
#include "game/quests/journal.h"
#include "game/trip/dev_scenarios.h"
#include "game/trip/toast.h"
#include "party/net_role.h"
#include "party/party_lobby.h"
#include "runtime/app.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "ui/lang.h"
#include "ui/settings.h"
#include "ui/settings_screen.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/video_page.h"

// Steps a list of game screens through several languages and two window sizes, noting which texts
// were shortened and which HUD pieces collide, then prints a report and quits. The start function
// fills the shared state, points the fit log at it and hooks a step that runs ahead of each draw.
// That step first stores what the previous frame produced under the current pass, and only then
// decides whether to stay, enter the next scene or close the pass. Passes run through the
// languages at one size before the second size begins, so a report is printed once a size is
// complete.
LangTour lang_tour;

// Frames drawn of each scene: the first may still be fading in.
static const int kTourFrames = 2;
// The window sizes of the tour as the settings number them (1 is 1280 x 720, 0 is 960 x 540).
static const int kTourSizes[2] = {1, 0};

// Built once on the first call, so the returned reference stays good and the tour can keep a plain
// index into it. Each row is scenario, kind, value; scenes run in this order.
const std::vector<LangTourScene>& lang_tour_scenes() {
    static const std::vector<LangTourScene> scenes = {
        {"play", 0, 0},      {"hud", 0, 0},       {"hudbusy", 0, 0},   {"tips", 0, 0},      {"pause", 0, 0},
        {"settings", 1, 0},  {"settings", 1, 1},  {"settings", 1, 2},  {"settings", 1, 10}, {"settings", 1, 20},
        {"settings", 1, 30}, {"over", 0, 0},      {"win", 0, 0},       {"pack", 2, 0},      {"pack", 2, 1},
        {"pack", 2, 2},      {"pack", 2, 3},      {"craft", 0, 0},     {"shop", 3, 10},     {"shop", 3, 11},
        {"shop", 3, 12},     {"shop", 3, 13},     {"ranger", 3, 0},    {"ranger", 3, 1},    {"ranger", 3, 2},
        {"ranger", 3, 3},    {"play", 3, 20},     {"play", 3, 21},     {"play", 3, 22},     {"play", 3, 23},
        {"gear", 0, 0},      {"talk", 0, 0},      {"stash", 0, 0},     {"map", 0, 0},       {"journal", 4, 0},
        {"journal", 4, 1},   {"journal", 4, 2},   {"journal", 4, 3},   {"journal", 4, 4},   {"journal", 4, 5},
        {"camera", 0, 0},    {"yard", 5, 1},      {"home", 5, 0},      {"kitchen", 0, 0},   {"campnight", 0, 0},
        {"radial", 0, 0},    {"fish", 0, 0},      {"reel", 0, 0},      {"photo", 0, 0},     {"lost_hiker", 0, 0},
        {"cache", 0, 0},     {"town", 0, 0},      {"dock", 0, 0},      {"boat", 0, 0},      {"horse", 0, 0},
        {"track", 0, 0},     {"forage", 0, 0},    {"stalk", 0, 0},     {"zoo", 0, 0},       {"host", 6, 0},
        {"host", 6, 1},      {"join", 6, 0},      {"join", 6, 1},      {"netlost", 0, 0},   {"offer", 0, 0},
        {"summary", 0, 0},   {"survey", 0, 0},    {"custom", 0, 0},
    };
    return scenes;
}

// The value is part of the name so that rows sharing a scenario stay apart in the report:
// "settings" with value 10 becomes "settings/10", while a kind 0 row is just "hud".
std::string lang_tour_scene_name(const LangTourScene& s) {
    return s.kind == 0 ? std::string(s.scenario) : std::string(s.scenario) + "/" + std::to_string(s.value);
}

static void tour_scene_enter(const LangTourScene& s) {
    // A scene of a lost party leaves a guest's role behind, under which no developer switch holds.
    net_role = 0;
    // Toasts left from the previous scene would otherwise be drawn, and their cuts counted, under
    // this one.
    toast_clear();
    dev_scenario_play(s.scenario);
    // The page is set after the scenario has been played, so that the row's value has the last
    // word over whatever the scenario chose.
    switch (s.kind) {
    case 1:
        // Tens digit is the tab, units digit the video page: 2 gives tab 0 with page 2, and 30
        // gives tab 3 with page 0.
        settings_tab = s.value / 10;
        video_subpage = s.value % 10;
        video_subpage_pin = 1;
        break;
    case 2: pack_page = s.value; break;
    case 3:
        // Vendor 2 is reached from the "play" scenario and is opened explicitly each time; the
        // others are opened only if the scenario did not already land on screen 7. The page
        // follows the opening: 21 is vendor 2, page 1.
        if (screen_id != 7 || s.value / 10 == 2) vendor_open(s.value / 10);
        vendor_page = s.value % 10;
        break;
    case 4: journal_tab = s.value; break;
    case 5: house_tab = s.value; break;
    case 6: party_page = s.value; break;
    default: break;
    }
}

// Needs every language of this size finished, because the lists are sorted only when their pass
// ends and the binary search below relies on that. Lists sit at size x languages + language, so
// English is the first of each group.
static void tour_report(int size) {
    const int n = (int)lang_tour.langs.size();
    const std::vector<std::string>& en = lang_tour.cuts[(size_t)(size * n)];
    for (int l = 0; l < n; ++l) {
        const std::vector<std::string>& c = lang_tour.cuts[(size_t)(size * n + l)];
        printf("langtour: %s %dx%d: %d texts cut by the fit rule over %d scenes\n", lang_tour.langs[(size_t)l].c_str(),
               window_size_width(kTourSizes[size]), window_size_height(kTourSizes[size]), (int)c.size(),
               (int)lang_tour_scenes().size());
        for (const std::string& o : lang_tour.overlaps[(size_t)(size * n + l)])
            printf("langtour: %s %dx%d overlap %s\n", lang_tour.langs[(size_t)l].c_str(),
                   window_size_width(kTourSizes[size]), window_size_height(kTourSizes[size]), o.c_str());
        // English is the yardstick and gets only its totals and overlaps; listing its cuts against
        // itself would print nothing.
        if (l == 0) continue;
        for (const std::string& k : c)
            if (!std::binary_search(en.begin(), en.end(), k))
                printf("langtour: %s %dx%d cuts (English does not) %s\n", lang_tour.langs[(size_t)l].c_str(),
                       window_size_width(kTourSizes[size]), window_size_height(kTourSizes[size]), k.c_str());
    }
}

// Runs before each frame is drawn: the cuts of the frame before are kept, and the tour moves on.
// A pass is one window size and one language; the window is resized before its first scene.
static void lang_tour_frame() {
    LangTour& t = lang_tour;
    if (!t.active) return;
    const std::vector<LangTourScene>& scenes = lang_tour_scenes();
    // With three languages, pass 4 is size 1 and language 1: the second language in the smaller
    // window.
    const int n = (int)t.langs.size(), size = t.pass / n, lang = t.pass % n;
    if (t.scene >= 0 && t.scene < (int)scenes.size()) {
        // Scene and text are joined into one key, so the same text cut on two screens counts
        // twice.
        const std::string where = lang_tour_scene_name(scenes[(size_t)t.scene]) + "|";
        std::vector<std::string>& c = t.cuts[(size_t)t.pass];
        for (const std::string& text : t.cut_log) c.push_back(where + text);
        // The HUD pieces of the frame just drawn, when it was the playing screen.
        if (screen_id == 1 && t.frames + 1 >= kTourFrames) {
            const std::string o = hud_layout_overlaps();
            std::vector<std::string>& v = t.overlaps[(size_t)t.pass];
            // Splits the newline-separated report into lines. An empty report adds nothing, and
            // neither does a newline at the very end.
            for (size_t at = 0; at < o.size();) {
                size_t nl = o.find('\n', at);
                if (nl == std::string::npos) nl = o.size();
                const std::string line = where + o.substr(at, nl - at);
                // Overlaps are checked for repeats on insertion and keep the order in which they
                // were found, unlike the cuts, which are sorted at the end of the pass.
                if (std::find(v.begin(), v.end(), line) == v.end()) v.push_back(line);
                at = nl + 1;
            }
        }
    }
    // Emptied on every step, also while waiting for the window, so cuts from frames drawn between
    // passes are charged to no scene.
    t.cut_log.clear();
    if (t.scene == -1) {
        // Waiting for the window to take the pass's size (a few frames at most).
        const int w = window_size_width(kTourSizes[size]), h = window_size_height(kTourSizes[size]);
        // The counter rises only while the size is wrong. After 30 misses the tour prints the
        // actual size and carries on with it, so a window that cannot take the size does not stall
        // the run.
        if ((ui_screen_w() != w || ui_screen_h() != h) && ++t.frames < 30) return;
        if (ui_screen_w() != w || ui_screen_h() != h)
            printf("langtour: the window is %dx%d, not %dx%d\n", ui_screen_w(), ui_screen_h(), w, h);
        t.frames = 0;
        // The language changes here, before scene 0 is entered, so that the whole pass is drawn in
        // it.
        lang_select(t.langs[(size_t)lang].c_str());
        // The miss log is cut into passes, so its reader can take one language's misses.
        if (dev_switch_set("R3D_TR_MISSLOG") && *dev_switch_value("R3D_TR_MISSLOG"))
            file_append(dev_switch_value("R3D_TR_MISSLOG"), "# langtour: " + t.langs[(size_t)lang] + "\n");
        printf("langtour: %s (%s) at %dx%d\n", t.langs[(size_t)lang].c_str(), lang_code.c_str(), w, h);
    } else if (++t.frames < kTourFrames) {
        return;
    }
    t.frames = 0;
    t.scene += 1;
    if (t.scene >= (int)scenes.size()) {
        std::vector<std::string>& c = t.cuts[(size_t)t.pass];
        // Each scene is drawn more than once and logs the same cuts again. Sorting brings the
        // repeats together for unique, and the report's search needs the order too.
        std::sort(c.begin(), c.end());
        c.erase(std::unique(c.begin(), c.end()), c.end());
        t.scene = -1;
        t.pass += 1;
        // The pass number has already moved on: with three languages it is 3 when the first size
        // is done, and 3 / 3 - 1 reports size 0.
        if (t.pass % n == 0) tour_report(t.pass / n - 1);
        if (t.pass >= 2 * n) {
            t.active = 0;
            // The log pointer refers to the tour's own list, so it is detached once nobody empties
            // that list any more.
            ui_fit_log = nullptr;
            quit_flag = 1;
            return;
        }
        // Only the change of size needs new settings; the next step then waits for the window
        // before it picks the language.
        if (t.pass % n == 0) {
            settings_win = kTourSizes[t.pass / n];
            settings_apply();
        }
        return;
    }
    tour_scene_enter(scenes[(size_t)t.scene]);
}

// A null or empty list tours English alone. Empty pieces and a repeated "en" are skipped, and
// unknown codes are reported and left out.
void lang_tour_start(const char* list) {
    LangTour& t = lang_tour;
    t = LangTour{};
    t.langs.push_back("en");
    // The language list has to exist before codes are looked up in it.
    if (!lang_list.made) lang_list_load();
    const std::string s = list ? list : "";
    for (size_t at = 0; at <= s.size();) {
        size_t comma = s.find(',', at);
        if (comma == std::string::npos) comma = s.size();
        const std::string code = s.substr(at, comma - at);
        if (!code.empty() && code != "en" && lang_index(code) > 0) t.langs.push_back(code);
        else if (!code.empty() && code != "en") printf("langtour: no language %s\n", code.c_str());
        at = comma + 1;
    }
    // One list per pass, two sizes times the languages, so this must follow the parsing that
    // settles how many languages there are.
    t.cuts.assign(2 * t.langs.size(), {});
    t.overlaps.assign(2 * t.langs.size(), {});
    t.active = 1;
    settings_win = kTourSizes[0];
    settings_apply();
    ui_fit_log = &t.cut_log;
    frame_hook_add(lang_tour_frame, 3);
}
