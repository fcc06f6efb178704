#pragma once
// The motion record the host sends for each copied animal and person after its id, and how a guest's copy
// takes it and glides toward it.
#include <cmath>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "party/net_msg.h"

struct CopyMotion {
    float x, y, z, yaw, speed;
    int word;
};

inline void copy_motion_write(float x, float y, float z, float yaw, float speed, int word) {
    msg_write_real(x);
    msg_write_real(y);
    msg_write_real(z);
    msg_write_real(yaw);
    msg_write_real(speed);
    msg_write_int(word);
}

inline CopyMotion copy_motion_read() {
    CopyMotion m;
    m.x = msg_read_real();
    m.y = msg_read_real();
    m.z = msg_read_real();
    m.yaw = msg_read_real();
    m.speed = msg_read_real();
    m.word = msg_read_int();
    return m;
}

// A position off the world or a value that is not a number.
inline bool copy_motion_bad(const CopyMotion& m) {
    return !world_xz_ok(m.x, m.z) || !std::isfinite(m.y) || !std::isfinite(m.yaw) || !std::isfinite(m.speed);
}

// The first record places the copy; each one after sets where it glides to.
template <class T>
void copy_motion_take(T* c, const CopyMotion& m, float now) {
    if (!c->net_on) {
        c->x = m.x;
        c->y = m.y;
        c->z = m.z;
        c->yaw = m.yaw;
    }
    c->net_on = 1;
    c->net_t = now;
    c->nx = m.x;
    c->ny = m.y;
    c->nz = m.z;
    c->nyaw = m.yaw;
    c->speed = m.speed;
}

// A step of the glide, b the share of the way.
template <class T>
void copy_glide(T* c, float b) {
    c->x += (c->nx - c->x) * b;
    c->y += (c->ny - c->y) * b;
    c->z += (c->nz - c->z) * b;
    c->yaw += angle_wrap(c->nyaw - c->yaw) * b;
}
