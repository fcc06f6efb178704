/*
 * Answers whether developer switches count and what they hold, reading them from the environment
 * behind the R3D_DEV gate. The dev_switch functions and the r3d_dev functions each cache the gate
 * in a state of their own, so a later change of R3D_DEV goes unseen until that state is negative
 * again. Only the dev_switch family also looks at net_role.
 */
#include "runtime/devswitch.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "party/net_role.h"

int dev_switch_state = -1;
int r3d_dev_state = -1;
const char* const text_empty = "";

// Any value except exactly "0" opens the gate, even an empty one.
static int dev_env_on() {
    const char* v = getenv("R3D_DEV");
    return v != nullptr && strcmp(v, "0") != 0;
}

static int dev_on() {
    if (dev_switch_state < 0) dev_switch_state = dev_env_on();
    return dev_switch_state;
}

static int dev_honoured(const char* name) {
    if (!dev_on()) return 0;
    return net_role == 0 || strncmp(name, "R3D_NET_", 8) == 0;
}

int dev_switch_set(const char* name) {
    return dev_honoured(name) && getenv(name) != nullptr;
}

const char* dev_switch_value(const char* name) {
    if (!dev_honoured(name)) return text_empty;
    const char* v = getenv(name);
    return v ? v : text_empty;
}

int dev_mode_active() {
    return dev_on() && net_role == 0;
}

int dev_switch_net_party(const char* name) {
    return dev_switch_state == 1 && net_role != 0 && strncmp(name, "R3D_NET_", 8) == 0;
}

float dev_switch_float(const char* name, int def) {
    if (!dev_switch_set(name)) return (float)def;
    return (float)decimal_int(dev_switch_value(name));
}

int r3d_dev() {
    if (r3d_dev_state < 0) r3d_dev_state = dev_env_on();
    return r3d_dev_state;
}

int r3d_dev_has(const char* name) {
    return r3d_dev() && getenv(name) != nullptr;
}

const char* r3d_dev_getenv(const char* name) {
    if (!r3d_dev()) return text_empty;
    return getenv(name);
}

int uselog_on() {
    return dev_switch_set("R3D_USELOG");
}

void uselog_write(const char* text) {
    if (!uselog_on()) return;
    const char* path = dev_switch_value("R3D_USELOG");
    // The log is opened in append mode and closed for each text, so a line is handed to the system
    // before the call returns. If it cannot be opened, the text is dropped silently.
    FILE* f = fopen(path, "ab");
    if (!f) return;
    fputs(text, f);
    fputc('\n', f);
    fclose(f);
}

// Takes no sign or leading space: "-5" gives 0, so dev_switch_int strips the minus itself.
int decimal_int(const char* text) {
    int v = 0;
    if (!text) return 0;
    // Digits beyond the int range saturate at its largest value.
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) v = v > (INT_MAX - (*p - '0')) / 10 ? INT_MAX : v * 10 + (*p - '0');
    return v;
}

// "3.25" becomes 3 + 25 / 100. A second dot ends the fraction, so "1.2.3" reads as 1.2, and "5."
// has no fraction digits and stays 5.
float decimal_text_value(const char* text) {
    if (!text) return 0.0f;
    const char* dot = strchr(text, '.');
    float i = (float)decimal_int(text);
    if (!dot) return i;
    const char* f = dot + 1;
    size_t k = strcspn(f, ".");
    float scale = 1.0f;
    for (size_t j = 0; j < k; ++j) scale *= 10.0f;
    if (scale <= 1.0f) return i;
    return i + (float)decimal_int(f) / scale;
}

std::string powershell_path() {
    const char* root = getenv("SystemRoot");
    std::string base = (root && *root) ? root : "C:\\Windows";
    return base + "\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";
}
