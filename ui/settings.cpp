#include "ui/settings.h"

#include <cstdio>

#include "runtime/files.h"
#include "runtime/userdir.h"

int settings_loaded = 0;
std::string settings_lang;
int settings_renderer = 0;
float settings_hud = 1.0f;
int settings_ui_sound = 1;
int settings_look_always = 1;
int settings_diff = 1;
int settings_autosave_every = 1;
int settings_invert = 0;
int settings_run_toggle = 0;
int settings_first_person = 0;
float settings_sens = 1.0f;

Val settings_read() {
    std::string text;
    if (!file_read_all(settings_path(), &text)) return json_null();
    Val v = json_parse(text);
    if (json_tag(v) != JSON_OBJ) {
        printf("settings: settings.json could not be read; using the defaults\n");
        return json_null();
    }
    return v;
}
