// The Video tab of the Settings screen: its Quality and Display sub-pages, the value names of the
// graphics options, the presets and the "Restart needed" dialog.
#pragma once

extern int video_subpage;      // 0 Quality, 1 Display, 2 Advanced
extern int video_subpage_pin;  // -1 undecided, 0 free, 1 pinned by R3D_VIDPAGE

const char* preset_name(int v);
const char* dynres_target_name(int v);
const char* fps_cap_name(int v);
const char* detail_level_name(int v);
const char* lod_name(int v);
const char* streaming_name(int v);
const char* shadow_range_name(int v);
const char* shadow_res_name(int v);
const char* ambient_light_name(int v);
const char* zoza_reflection_name(int v);
const char* lighting_quality_name(int v);
const char* aa_name(int v);
const char* texture_filter_name(int v);
const char* air_light_name(int v);

// Sets the preset's keys for 0..3 and stores the number; 4 (Custom) changes nothing.
void video_preset_apply(int preset);
// The 16 values a hand change of which makes the preset Custom.
struct VideoSnapshot {
    float v[16];
};
VideoSnapshot video_snapshot_take();
// Preset 4 when any value differs from the snapshot.
void video_custom_rule(const VideoSnapshot& before);

// The sub-page tabs and the chosen sub-page's rows from y; the y below the last thing drawn.
int video_settings_page(int x, int y, int w, int h);
// 0 nothing chosen, 1 "Restart now", 2 "Later".
int restart_needed_dialog();
