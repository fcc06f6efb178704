/*
 * Runs the settings module against a real settings.json in a scratch user folder and checks what
 * lands in its global option variables. Data travels both ways: a test writes JSON text, a load
 * turns it into options, and a save writes the options back for comparison. Reals are stored as
 * whole thousandths, so 780 in the file is 0.78 in memory. Options, bindings, hidden advice cards
 * and the memory of the last apply are process-wide, so the fixture resets them before and after
 * each test. Later tests drive the apply step and the labels directly, without a file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hud/advice.h"
#include "render3d/scene/post.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "services/boot_counter.h"
#include "support/tmpdir.h"
#include "ui/bindings.h"
#include "ui/settings.h"
#include "ui/video_page.h"

using tvtest::EnvGuard;
using tvtest::TmpDir;

namespace {

// A scratch user data folder and a clean settings module for each test.
struct SettingsTest : ::testing::Test {
    // Must stay the first member: the next one reads tmp.path in its initialiser. Members are
    // destroyed in reverse order, so APPDATA is restored before the folder object goes away.
    TmpDir tmp{"settings"};
    EnvGuard app{"APPDATA", tmp.path.c_str()};
    EnvGuard dev{"R3D_DEV", nullptr};

    void SetUp() override {
        // The cached developer switch goes back to -1 so that the next query looks at the
        // environment again and not at an answer left by an earlier test.
        dev_switch_state = -1;
        safe_mode = 0;
        safe_keep = 0;
        settings_apply_held = 0;
        settings_defaults();
    }
    // Runs after the test body's own guards are gone but before the fixture's members are
    // destroyed, so nothing cached under a test's environment reaches the next test.
    void TearDown() override {
        safe_mode = 0;
        safe_keep = 0;
        dev_switch_state = -1;
        settings_defaults();
        // A window size of -1 matches no real choice, and a negative bloom base means none has
        // been captured yet. The first apply of a later test therefore starts as it would in a new
        // process.
        settings_apply_memory = {-1, 0, 1, -1.0f, -1.0f};
    }

    // An ASSERT needs a function returning void, and it leaves just this helper: after a failed
    // write the test itself goes on, with the failure recorded.
    void write(const std::string& text) { ASSERT_TRUE(file_write_atomic(settings_path(), text)); }
    std::string disk() { return file_read_text(settings_path()); }

    // Loads text as settings.json and returns what the load printed.
    std::string load(const std::string& text) {
        // The text goes through the disk, so the path lookup and the file read are covered too.
        // Captures of stdout do not nest, so never call this while a test has its own capture
        // open.
        write(text);
        testing::internal::CaptureStdout();
        settings_load();
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(SettingsTest, FreshFileInTableOrder) {
    const std::string text = settings_json_text();
    // Searching backwards from position 0 can match at position 0 alone, which makes this a prefix
    // test. The order of the keys counts, not just their presence.
    EXPECT_EQ(text.rfind("{\"sver\":2,\"bloom\":1,\"preset\":1,\"rscale\":780,", 0), 0u) << text;
    EXPECT_NE(text.find("\"sharpen\":1200,"), std::string::npos);
    EXPECT_NE(text.find("\"volume\":800,"), std::string::npos);
    // The writer puts no blanks between tokens. This also relies on no default string value
    // containing a space.
    EXPECT_EQ(text.find(' '), std::string::npos);

    const std::vector<std::string> order = {
        "sver",        "bloom",       "preset",    "rscale",     "shadow_q",   "terrain_q",      "veg_q",
        "grass_q",     "water_q",     "gi_q",      "aniso",      "shadow_res", "lod_q",          "sharpen",
        "bright",      "light_q",     "aa",        "stream_q",   "fog",        "fps",            "fps_target",
        "fps_cap",     "vol",         "monitor",   "grain",      "vsync",      "ambient",        "invert",
        "run_toggle",  "look_always", "first_person", "volume",  "sens",       "win",            "full",
        "retina",      "hud",         "calls",     "ui_sound",   "diff",       "hints",          "compass_top",
        "autosave_every", "autosave", "auto_pin",  "stalk_bar",  "glint",      "guide",          "thirst",
        "tips",        "tips_off",    "lang",      "crosshair",  "launcher",   "telemetry",      "renderer",
        "rt_shadows",  "rt_refl",     "rt_ao",     "dlss",       "dlss_rr",    "dlss_fg",        "reflex",
        "hdr_out",     "mesh_grass",  "hdr_peak",  "hdr_paper",  "hdr_black",  "keys",           "keys2",
    };
    Val o = settings_to_json();
    // The loop below indexes a table of 70 names, so a wrong length has to stop the test here. A
    // new option needs its name in the table at the right place and both 70s raised.
    ASSERT_EQ(json_len(o), 70);
    for (int i = 0; i < 70; ++i) EXPECT_EQ(json_key_at(o, i), order[(size_t)i]) << i;
    EXPECT_EQ(json_len(json_object_get(o, "keys")), 29);
    EXPECT_EQ(json_len(json_object_get(o, "keys2")), 29);
    EXPECT_EQ(json_as_text(json_object_get(o, "lang")), "en");
    // Thousandths again: 1000000 stands for a peak of 1000.0.
    EXPECT_EQ(json_get_int(o, "hdr_peak", 0), 1000000);
}

TEST_F(SettingsTest, NewerFormatFallsBackToTheDefaults) {
    // The 0, 1200 and 97 would each be accepted in a format 2 file. Finding the defaults
    // afterwards shows that the whole file was refused and not just its unknown parts.
    const std::string log = load("{\"sver\":3,\"bloom\":0,\"hud\":1200,\"keys\":[97]}");
    EXPECT_EQ(log, "settings: written by a newer build (format 3); using the defaults\n");
    EXPECT_EQ(settings_loaded, 1);
    EXPECT_EQ(settings_bloom, 1);
    EXPECT_FLOAT_EQ(settings_hud, 1.0f);
    EXPECT_EQ(key_bindings.primary[0], 'w');
    // Saving after the refusal replaces the newer file with a format 2 file made of the defaults.
    settings_save();
    const std::string text = disk();
    EXPECT_EQ(text.rfind("{\"sver\":2,\"bloom\":1,\"preset\":1,\"rscale\":780,", 0), 0u) << text;
    EXPECT_NE(text.find("\"sharpen\":1200"), std::string::npos);
    EXPECT_NE(text.find("\"volume\":800"), std::string::npos);
}

TEST_F(SettingsTest, MissingEmptyAndDamagedFiles) {
    testing::internal::CaptureStdout();
    settings_load();  // no file at all
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(load("{}"), "");
    EXPECT_EQ(settings_json_text(), json_write(settings_to_json()));
    // The middle three are valid JSON but not objects, and they count as unreadable just like the
    // empty and broken texts. A missing file and an empty object are different: both load without
    // a message.
    for (const char* bad : {"", "[1,2]", "\"text\"", "42", "garbage{"}) {
        // Moved off its default first, so that 1.0 afterwards proves that a failed load resets the
        // options and does not merely leave them alone.
        settings_hud = 1.2f;
        EXPECT_EQ(load(bad), "settings: settings.json could not be read; using the defaults\n") << bad;
        EXPECT_FLOAT_EQ(settings_hud, 1.0f) << bad;
    }
}

TEST_F(SettingsTest, BindingsOnlyFromFormatTwo) {
    // The 0 in slot 7 is refused because a primary key cannot be cleared: the slot keeps its
    // default, 120. Slot 8 lies past the array's end and keeps 'c', which is the 99 in the saved
    // text.
    load("{\"sver\":2,\"keys\":[122,115,113,100,32,16,101,0]}");
    const int want[8] = {122, 115, 113, 100, 32, 16, 101, 120};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(key_bindings.primary[i], want[i]) << i;
    EXPECT_EQ(key_bindings.primary[8], 'c');
    settings_save();
    EXPECT_NE(disk().find("\"keys\":[122,115,113,100,32,16,101,120,99,"), std::string::npos) << disk();

    // Format 1 (no "sver") reads its options but keeps the default bindings.
    load("{\"hud\":1200,\"keys\":[97,98,99]}");
    EXPECT_FLOAT_EQ(settings_hud, 1.2f);
    EXPECT_EQ(key_bindings.primary[0], 'w');

    // Secondaries: 0 clears, negatives and codes above 202 are not taken, a short array keeps the rest.
    load("{\"sver\":2,\"keys\":[300,-1,\"x\"],\"keys2\":[0,203,-4,7,8,9,0]}");
    EXPECT_EQ(key_bindings.primary[0], 'w');
    EXPECT_EQ(key_bindings.primary[1], 's');
    EXPECT_EQ(key_bindings.secondary[0], 0);
    EXPECT_EQ(key_bindings.secondary[1], 0);
    EXPECT_EQ(key_bindings.secondary[3], 7);
    EXPECT_EQ(key_bindings.secondary[6], 0);
    // Slot 15 is beyond the seven given entries, so its default of 201 survives.
    EXPECT_EQ(key_bindings.secondary[15], 201);

    // "keys2" alone, or "keys" that is no array, changes nothing.
    load("{\"sver\":2,\"keys2\":[5]}");
    // The 5 is ignored because the file has no "keys" beside it.
    EXPECT_EQ(key_bindings.secondary[0], 0);
    load("{\"sver\":2,\"keys\":{\"a\":97},\"keys2\":[5]}");
    EXPECT_EQ(key_bindings.primary[0], 'w');
    // Having "keys" at all is enough to get "keys2" read: the object under "keys" leaves the
    // primaries at their defaults, yet the 5 is taken.
    EXPECT_EQ(key_bindings.secondary[0], 5);
}

TEST_F(SettingsTest, RangesAndDefaults) {
    // Exactly one of the two pointers is set in a row, and it decides how the result is compared.
    // An integer expectation is held as a float and cast back.
    struct Case {
        const char* file;
        int* ivar;
        float* fvar;
        float want;
    };
    // A value out of range gives the default, not the nearest bound: a "hud" of 799 becomes 1.0,
    // not 0.8. A "hud" of 1.0 means one thousandth, so it is refused as well. Fractions are cut
    // toward zero before the range check, so a "diff" of -0.5 is a valid 0 while -1 falls back to
    // 1. The order of rows matters for "fps_cap": without "preset" it keeps its current value, and
    // the 0 expected there is what the preset rows before it left.
    const Case cases[] = {
        {"{\"hud\":800}", nullptr, &settings_hud, 0.8f},
        {"{\"hud\":2000}", nullptr, &settings_hud, 1.0f},
        {"{\"hud\":799}", nullptr, &settings_hud, 1.0f},
        {"{\"sens\":200}", nullptr, &settings_sens, 0.2f},
        {"{\"sens\":3001}", nullptr, &settings_sens, 1.0f},
        {"{\"bright\":600}", nullptr, &settings_bright, 0.6f},
        {"{\"hdr_peak\":10000000}", nullptr, &settings_hdr_peak, 10000.0f},
        {"{\"hdr_black\":-1}", nullptr, &settings_hdr_black, 0.0f},
        {"{\"volume\":0}", nullptr, &settings_volume, 0.0f},
        {"{\"autosave_every\":7}", &settings_autosave_every, nullptr, 1},
        {"{\"autosave_every\":-1}", &settings_autosave_every, nullptr, 1},
        {"{\"autosave\":0}", &settings_autosave_every, nullptr, 0},
        {"{\"autosave\":0,\"autosave_every\":3}", &settings_autosave_every, nullptr, 3},
        {"{\"diff\":-1}", &settings_diff, nullptr, 1},
        {"{\"diff\":3}", &settings_diff, nullptr, 3},
        {"{\"win\":4}", &settings_win, nullptr, 0},
        {"{\"renderer\":1}", &settings_renderer, nullptr, 1},
        {"{\"renderer\":2}", &settings_renderer, nullptr, 0},
        {"{\"bloom\":5}", &settings_bloom, nullptr, 1},
        {"{\"bloom\":false}", &settings_bloom, nullptr, 0},
        {"{\"bloom\":\"no\"}", &settings_bloom, nullptr, 1},
        // Quality keys count only beside "preset"; "preset" brings the untouched three to their defaults.
        {"{\"shadow_q\":3}", &settings_shadow_q, nullptr, 2},
        {"{\"preset\":4,\"shadow_q\":3}", &settings_shadow_q, nullptr, 3},
        {"{\"preset\":9,\"shadow_q\":3}", &settings_preset, nullptr, 1},
        {"{\"fps_cap\":5}", &settings_fps_cap, nullptr, 0},
        {"{\"preset\":1,\"fps_cap\":5}", &settings_fps_cap, nullptr, 5},
        {"{\"preset\":1,\"monitor\":16}", &settings_monitor, nullptr, 0},
        // Whole numbers written with a fraction mean what they say.
        {"{\"sver\":2.0,\"hud\":1000.0,\"diff\":2.0}", &settings_diff, nullptr, 2},
        {"{\"hud\":800.0}", nullptr, &settings_hud, 0.8f},
        {"{\"hud\":1.0}", nullptr, &settings_hud, 1.0f},
        {"{\"diff\":2.9}", &settings_diff, nullptr, 2},
        {"{\"diff\":-0.5}", &settings_diff, nullptr, 0},
    };
    for (const Case& c : cases) {
        load(c.file);
        if (c.ivar) {
            EXPECT_EQ(*c.ivar, (int)c.want) << c.file;
        } else {
            EXPECT_FLOAT_EQ(*c.fvar, c.want) << c.file;
        }
    }

    // "sver" written as 2.0 still opens the bindings.
    load("{\"sver\":2.0,\"keys\":[97.0]}");
    // 97 is the code of 'a', where the default would be 'w'.
    EXPECT_EQ(key_bindings.primary[0], 'a');

    // The three that settings_defaults leaves alone keep their values without "preset".
    settings_fps_cap = 4;
    load("{}");
    EXPECT_EQ(settings_fps_cap, 4);
}

TEST_F(SettingsTest, AutosaveAndHiddenCards) {
    // Card 3 is listed twice but is hidden once and saved once. 200 and -1 are no valid card
    // numbers and are skipped without spoiling the rest of the list.
    load("{\"autosave\":0,\"tips_off\":[3,200,-1,3]}");
    EXPECT_EQ(settings_autosave_every, 0);
    for (int i = 0; i < ADVICE_FLAGS; ++i) EXPECT_EQ(advice_hidden[i] != 0, i == 3) << i;
    settings_save();
    // A save writes both autosave keys, although the loaded file had only the on/off one.
    EXPECT_NE(disk().find("\"autosave_every\":0,\"autosave\":0,"), std::string::npos);
    EXPECT_NE(disk().find("\"tips_off\":[3],"), std::string::npos);

    // Every load starts from nothing hidden; "tips_off" that is no array hides nothing.
    advice_hidden[7] = 1;
    load("{\"tips_off\":5}");
    EXPECT_EQ(advice_hidden[7], 0);
    // The plain number 5 must not be taken as card 5.
    EXPECT_EQ(advice_hidden[5], 0);

    EXPECT_EQ(settings_autosave_choice(json_parse("{\"autosave_every\":2}")), 2);
    // When "autosave_every" is present it decides alone, even when out of range: 9 gives the
    // default 1 and the 0 in "autosave" is not consulted.
    EXPECT_EQ(settings_autosave_choice(json_parse("{\"autosave_every\":9,\"autosave\":0}")), 1);
    EXPECT_EQ(settings_autosave_choice(json_parse("{\"autosave\":0}")), 0);
    EXPECT_EQ(settings_autosave_choice(json_parse("{}")), 1);
}

TEST_F(SettingsTest, RealsAtTheirBoundsSurviveASaveAndALoad) {
    // Paired by position with the two bound arrays below, so an option added here needs its lower
    // and upper bound at the same index.
    float* reals[] = {&settings_rscale, &settings_sharpen, &settings_bright, &settings_fog, &settings_volume,
                      &settings_sens,   &settings_hud,     &settings_hdr_peak, &settings_hdr_paper, &settings_hdr_black};
    const float lo[] = {0.5f, 0.0f, 0.6f, 0.5f, 0.0f, 0.2f, 0.8f, 100.0f, 50.0f, 0.0f};
    const float hi[] = {1.0f, 2.0f, 1.4f, 1.5f, 1.0f, 3.0f, 1.3f, 10000.0f, 1000.0f, 5.0f};
    for (const float* bound : {lo, hi}) {
        for (int i = 0; i < 10; ++i) *reals[i] = bound[i];
        settings_save();
        // Wipes the values from memory, so that whatever is compared below can only have come from
        // the file.
        settings_defaults();
        testing::internal::CaptureStdout();
        settings_load();
        testing::internal::GetCapturedStdout();
        // The tolerance is one stored step of 0.001 plus a little float error. A bound that
        // rounded outward would fail by far more: 0.8 stored as 799 would be refused and come back
        // as 1.0.
        for (int i = 0; i < 10; ++i) EXPECT_NEAR(*reals[i], bound[i], 0.0011f) << i;
        const std::string once = disk();
        settings_save();
        // A second save must produce the same bytes, so values do not creep by a step with each
        // save and load.
        EXPECT_EQ(disk(), once);
    }
}

// Each preset's render scale is stored as the percent the video page shows, and reads back as it.
TEST_F(SettingsTest, PresetScalesAreStoredAsShown) {
    const int stored[4] = {620, 780, 900, 1000};
    for (int p = 0; p < 4; ++p) {
        video_preset_apply(p);
        EXPECT_EQ(json_get_int(settings_to_json(), "rscale", 0), stored[p]) << p;
        settings_save();
        settings_defaults();
        testing::internal::CaptureStdout();
        settings_load();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(json_get_int(settings_to_json(), "rscale", 0), stored[p]) << p;
    }
    settings_defaults();
}

TEST_F(SettingsTest, LanguageOption) {
    load("{\"lang\":\"tr\"}");
    EXPECT_EQ(settings_lang, "tr");
    EXPECT_EQ(settings_lang_code(), "tr");
    load("{\"lang\":5}");
    // A value of the wrong type gives an empty language, unlike a missing key, which gives "en".
    EXPECT_EQ(settings_lang, "");
    EXPECT_EQ(settings_lang_code(), "");
    load("{}");
    EXPECT_EQ(settings_lang, "en");
    settings_lang = "de";
    EXPECT_EQ(settings_lang_code(), "de");  // no such key: the option's own value
    file_delete(settings_path());
    EXPECT_EQ(settings_lang_code(), "de");
    EXPECT_EQ(settings_launcher_flag(), 1);
    EXPECT_EQ(settings_telemetry_flag(), 1);
    EXPECT_STREQ(settings_renderer_name(), "opengl");
    // Written without a load: the flags and the renderer name below follow the file itself, not
    // the option variables. With the file deleted, just above, they gave their defaults.
    write("{\"launcher\":0,\"telemetry\":0,\"renderer\":1}");
    EXPECT_EQ(settings_launcher_flag(), 0);
    EXPECT_EQ(settings_telemetry_flag(), 0);
    EXPECT_STREQ(settings_renderer_name(), "vulkan");
    safe_mode = 1;
    // Safe mode overrides the file, which still asks for renderer 1.
    EXPECT_STREQ(settings_renderer_name(), "opengl");
}

TEST_F(SettingsTest, SafeModeKeepsTheFileAsItWas) {
    const std::string mine = "{\"sver\":2,\"renderer\":1,\"win\":3,\"preset\":3,\"shadow_q\":3,\"hud\":1200}";
    safe_mode = 1;
    load(mine);
    EXPECT_EQ(settings_renderer, 0);
    EXPECT_EQ(settings_win, 0);
    EXPECT_EQ(settings_preset, 1);
    EXPECT_EQ(settings_shadow_q, 2);
    EXPECT_FLOAT_EQ(settings_hud, 1.2f);  // not a safe value: kept
    settings_hud = 0.9f;
    settings_save();
    // Even the hud change made during the session is not written: the save leaves the file alone,
    // byte for byte, so the player's own choices return after a session in safe mode.
    EXPECT_EQ(disk(), mine);

    // "Keep safe settings" writes them.
    safe_keep = 1;
    settings_save();
    EXPECT_NE(disk().find("\"renderer\":0"), std::string::npos);
}

TEST_F(SettingsTest, WindowSizeWaitsForFullScreenToEnd) {
    settings_apply_memory = {-1, 0, 1, -1.0f, -1.0f};
    settings_win = 2;
    settings_apply();
    EXPECT_EQ(settings_apply_memory.win, 2);
    settings_full = 1;
    settings_apply();
    EXPECT_EQ(settings_apply_memory.full, 1);
    settings_win = 3;
    settings_apply();
    // The new size is not recorded while full screen is on. The memory therefore still differs
    // from the option when full screen ends, and that difference makes the later apply act on it.
    EXPECT_EQ(settings_apply_memory.win, 2);
    settings_full = 0;
    settings_apply();
    EXPECT_EQ(settings_apply_memory.win, 3);

    // Held: nothing at all.
    settings_apply_held = 1;
    settings_win = 1;
    settings_apply();
    EXPECT_EQ(settings_apply_memory.win, 3);
    settings_apply_held = 0;
}

TEST_F(SettingsTest, PostEffectsFollowTheirBases) {
    settings_apply_memory = {-1, 0, 1, -1.0f, -1.0f};
    // These stand for strengths already set when the first apply runs. It captures them as the
    // bases that the options then switch on or off.
    post_bloom_strength = 0.06f;
    post_grain = 0.025f;
    settings_bloom = 0;
    settings_sharpen = 0.5f;
    settings_apply();
    EXPECT_FLOAT_EQ(settings_apply_memory.base_bloom, 0.06f);
    EXPECT_FLOAT_EQ(post_bloom_strength, 0.0f);
    EXPECT_FLOAT_EQ(post_grain, 0.025f);
    EXPECT_FLOAT_EQ(post_sharpen, 0.5f);
    // The base stays what it was at the first apply.
    settings_bloom = 1;
    settings_apply();
    // Bloom can come back because its base was kept apart: the live strength had been overwritten
    // with 0 when bloom was off.
    EXPECT_FLOAT_EQ(post_bloom_strength, 0.06f);
}

TEST_F(SettingsTest, DeveloperWindowSize) {
    EnvGuard on("R3D_DEV", "1");
    EnvGuard win("R3D_WINTEST", "7");
    // Needed after changing R3D_DEV, since an earlier answer may be cached. The variable then
    // beats the file's 2, and its 7 is not held to the range that refuses a 4 from the file.
    dev_switch_state = -1;
    load("{\"win\":2}");
    EXPECT_EQ(settings_win, 7);
}

TEST_F(SettingsTest, RowLabels) {
    EXPECT_EQ(autosave_choice_text(0), "Off");
    EXPECT_EQ(autosave_choice_text(1), "Every 5 min");
    EXPECT_EQ(autosave_choice_text(3), "Every 30 min");
    EXPECT_EQ(autosave_minutes(2), 15);
    // A choice outside the table gives 0 minutes, whereas a window size outside its table, on
    // either side, falls back to the first size.
    EXPECT_EQ(autosave_minutes(4), 0);
    EXPECT_EQ(window_size_text(0), "960 x 540");
    EXPECT_EQ(window_size_text(1), "1280 x 720");
    EXPECT_EQ(window_size_text(3), "1920 x 1080");
    EXPECT_EQ(window_size_text(5), "960 x 540");
    EXPECT_EQ(window_size_text(-1), "960 x 540");
    settings_autosave_every = 0;
    EXPECT_FALSE(autosave_enabled());
}
