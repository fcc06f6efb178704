// The Advanced video rows (renderer and hardware features, each with what it needs) and the HDR
// calibration's choice ladders.
#pragma once
#include <string>

struct FeatureAvailability {
    int enabled;
    const char* reason;  // English; "" none
};
// Indexed by feature number (0 renderer .. 10 mesh-shader grass; 7 unused).
extern FeatureAvailability feature_availability[11];

void feature_unavailable_reason(int feature);
int frame_gen_choices(int current);
bool rt_any();
void gpu_caps_clear();
const char* renderer_label(int v);
const char* renderer_key(int v);
const char* dlss_mode_name(int v);
const char* frame_gen_name(int v);
const char* reflex_mode_name(int v);

int hdr_peak_choice(int c);
int hdr_paper_choice(int c);
float hdr_black_value(int c);
int hdr_choice_nearest(float value, bool is_peak);
int hdr_black_choice(float level);
std::string number_or_off(int n);

int advanced_video_rows(int x, int y, int w, int h);
