// The language tour (developer switch R3D_LANG_TOUR=de,fr,...): one start-up walks the screens and
// scenarios in English and then in each listed language, a few frames each, in a 1280 x 720 and then
// a 960 x 540 window, and prints for each language and size how many texts the fit rule cut ("...")
// and which ones English did not cut, and every two HUD pieces whose rectangles overlap; then the game
// quits. Run with R3D_TR_MISSLOG set, the texts no catalogue holds are logged on the way.
#pragma once
#include <string>
#include <vector>

struct LangTourScene {
    const char* scenario;  // an R3D_GAME scenario
    int kind;              // what value sets: 0 nothing, 1 settings tab x 10 + video page, 2 pack page,
                           // 3 vendor x 10 + page, 4 journal tab, 5 house tab, 6 party page
    int value;
};

struct LangTour {
    int active = 0;
    std::vector<std::string> langs;  // "en" first
    int pass = 0;          // window size x languages + language
    int scene = -1;        // -1 while the window takes the pass's size
    int frames = 0;
    std::vector<std::string> cut_log;            // this frame's cut texts
    std::vector<std::vector<std::string>> cuts;  // per pass: "scene|text", sorted, unique
    std::vector<std::vector<std::string>> overlaps;  // per pass: "scene|piece ... | piece ...", unique
};
extern LangTour lang_tour;

// The scenes in tour order.
const std::vector<LangTourScene>& lang_tour_scenes();
// Starts the tour over the languages of a comma list (English is always the first).
void lang_tour_start(const char* list);
// The scene's name as the report gives it: the scenario and its value.
std::string lang_tour_scene_name(const LangTourScene& s);
