// The party's per-frame pump and the loading screens' keepalive.
#pragma once

struct PumpTimers {
    float state;  // hiker state, 0.1 s
    float world;  // world state from the host, 0.5 s
    float keep;   // keepalive, 1 s
};
extern PumpTimers pump_timers;

void net_update(float dt);
void net_keepalive_all();
