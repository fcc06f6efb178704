// The running version of the program, shown, reported and compared against the update feed.
#pragma once

constexpr const char game_version[] = "0.5.1";
