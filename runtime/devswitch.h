// Developer switches: R3D_* environment variables behind the R3D_DEV gate, and the usage log.
#pragma once
#include <string>

// -1 untested, 0 off, 1 on. Tested once, at first use.
extern int dev_switch_state;
extern int r3d_dev_state;

// The shared empty text every empty default points at.
extern const char* const text_empty;

// Game family: during a party only R3D_NET_* switches count.
int dev_switch_set(const char* name);
const char* dev_switch_value(const char* name);
int dev_mode_active();
int dev_switch_net_party(const char* name);
float dev_switch_float(const char* name, int def);

// Renderer family: no party rule.
// r3d_dev_gen counts the times the R3D_DEV gate was read (it is read again after r3d_dev_state is
// set back to -1); flags on per-frame and per-draw paths keep their value until it moves.
extern int r3d_dev_gen;
struct DevFlag {
    const char* name;
    int gen;  // r3d_dev_gen when read, -1 never
    int on;
};
int r3d_dev_flag(DevFlag* flag);
int r3d_dev();
int r3d_dev_has(const char* name);
const char* r3d_dev_getenv(const char* name);  // null when unset in developer mode

int uselog_on();
void uselog_write(const char* text);

// Leading decimal digits of a text, 0 when there are none.
int decimal_int(const char* text);
float decimal_text_value(const char* text);
std::string powershell_path();
