#include "ui/theme.h"

// The icon atlas is not loaded yet.
int ui_icon_index(const char*) { return -1; }
