// The environment of a whole game started in this process, for the scope of the object: its user
// folders (APPDATA and HOME) in the given home, the developer switches on, no launcher, a fixed window
// size and the start scenario (R3D_GAME) the test names, none by default. res nullptr: the game's own
// window size. A test sets further switches beside it.
#pragma once
#include <string>

#include "support/tmpdir.h"

namespace tvtest {

struct GameEnv {
    std::string home;
    EnvGuard appdata, homevar, dev, no_launcher, res, game;
    explicit GameEnv(std::string home_dir, const char* res_wxh = "960x540", const char* scenario = nullptr)
        : home(std::move(home_dir)),
          appdata("APPDATA", home.c_str()),
          homevar("HOME", home.c_str()),
          dev("R3D_DEV", "1"),
          no_launcher("R3D_NO_LAUNCHER", "1"),
          res("R3D_RES", res_wxh),
          game("R3D_GAME", scenario) {}
    GameEnv(const GameEnv&) = delete;
    GameEnv& operator=(const GameEnv&) = delete;
};

}  // namespace tvtest
