// The interface theme: the icon atlas names.
#pragma once

// The cell of an icon name, -1 when absent or before loading.
int ui_icon_index(const char* name);
