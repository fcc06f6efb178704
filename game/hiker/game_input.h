// The game's per-frame input and simulation.
#pragma once

void game_input(float dt);
// The camera is in the hand and Photograph (or the pad's right trigger) is held; read by the pose.
extern int camera_ready;
