// The camera viewfinder: raising and lowering the camera, look, zoom and a small step around the
// hiker's head, autofocus and aperture, the shutter, and the frame drawn over the view.
#pragma once

struct ViewfinderState {
    int up;  // the camera is raised
    float fov, saved_fov;  // vertical, radians
    float yaw, pitch;
    float off_x, off_y, off_z;  // from the hiker's head position, metres
    int free;   // free-camera mode: the wider step radius
    int flash;  // frames of shutter flash left
    float focus;  // eased focus distance, 0 while the camera is down
};
extern ViewfinderState viewfinder_state;
// 0 "Everything sharp", 1 f/8, 2 f/4, 3 f/1.8; kept across raises, not saved.
extern int aperture;

void camera_raise();
void camera_lower();
bool camera_is_up();
// Once a frame on the viewfinder screen, before the world step.
void viewfinder_input(float dt);
// Look, zoom and step; the flash frames left.
int viewfinder_update(float dt);
void viewfinder_focus_tick(float dt);
float viewfinder_autofocus();
void viewfinder_screen();
void viewfinder_score_overlay(int right, int top, int bottom);
void viewfinder_corner(int x, int y, int dir_x, int dir_y, int length, int thickness, float alpha);
float viewfinder_fov_min();
float viewfinder_fov_max();
int viewfinder_focal_mm();
const char* aperture_name(int a);
float aperture_blur(int a);
