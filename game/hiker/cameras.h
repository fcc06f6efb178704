// The hiker's cameras: over the shoulder (an orbit behind the hiker, shifted to the right) and first
// person, and the switch between them.
#pragma once

// Places the renderer's camera after the hiker for a step of dt seconds (1 s snaps it to its goal);
// hands over to the first-person camera when that view applies. 1 when the camera was updated.
int camera_orbit_update(float dt);
int camera_first_person_update(float dt);
// clamp(0.3 x cam_dist, 0.6, 1.9) metres.
float camera_shoulder_offset();
// 1 unless the viewfinder is up, the hiker rides or the hiker sits.
int view_first_person_allowed();
// The First person action: switches the view, writes the setting and toasts the new view.
void view_toggle();
