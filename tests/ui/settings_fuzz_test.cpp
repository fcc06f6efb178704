// Damaged settings files through the settings reader. Built with -DTV_LIBFUZZER and
// -fsanitize=fuzzer this file is a libFuzzer target of its own; otherwise the tests below run the
// same entry over seeds, every cut of them and random damage.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/json.h"
#include "ui/bindings.h"
#include "ui/settings.h"

namespace {

// After any file every option is in range (the clamp changes nothing), every binding is a valid
// code, and the text the game writes loads back to itself.
int settings_fuzz_one(const uint8_t* data, size_t size) {
    settings_apply_held = 1;
    settings_load_from(settings_parse(std::string((const char*)data, size)));
    const std::string once = settings_json_text();
    settings_clamp();
    int bad = settings_json_text() != once;
    for (int i = 0; i < ACTION_COUNT; ++i) {
        if (key_bindings.primary[i] < 1 || key_bindings.primary[i] > 255) bad = 1;
        if (key_bindings.secondary[i] < 0 || key_bindings.secondary[i] > 202) bad = 1;
    }
    settings_load_from(settings_parse(once));
    if (settings_json_text() != once) bad = 1;
    settings_apply_held = 0;
    return bad;
}

}  // namespace

#ifdef TV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    settings_fuzz_one(data, size);
    return 0;
}
#else
#include <gtest/gtest.h>

#include "runtime/rnd.h"

namespace {

int fuzz_text(const std::string& s) {
    uint8_t* buf = new uint8_t[s.size() ? s.size() : 1];
    memcpy(buf, s.data(), s.size());
    int r = settings_fuzz_one(buf, s.size());
    delete[] buf;
    return r;
}

const std::string kSeed =
    "{\"sver\":2,\"bloom\":0,\"preset\":4,\"rscale\":512.5,\"shadow_q\":3,\"sharpen\":-7,\"bright\":1399,"
    "\"fps_cap\":6,\"monitor\":-1,\"volume\":1e3,\"sens\":2.0e2,\"hud\":\"big\",\"diff\":3,"
    "\"autosave_every\":[1],\"autosave\":true,\"tips_off\":[127,128,-5,0.5,\"3\",{}],\"lang\":\"tr\","
    "\"renderer\":1,\"dlss\":99,\"hdr_peak\":99999999,\"hdr_paper\":200000,\"hdr_black\":5000,"
    "\"keys\":[122,0,256,-1,1.5,null,\"w\",[],{},200,202],\"keys2\":[202,203,0,-1,9,200]}";

}  // namespace

TEST(SettingsFuzz, EveryCutAndRandomDamage) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(fuzz_text(kSeed), 0);
    EXPECT_EQ(settings_preset, 4);
    EXPECT_EQ(key_bindings.primary[0], 122);
    // Mouse codes read as primaries are taken and act as the buttons; 1.5 reads as 1.
    EXPECT_EQ(key_bindings.primary[9], 200);
    EXPECT_EQ(key_bindings.primary[10], 202);
    EXPECT_EQ(key_bindings.primary[4], 1);
    EXPECT_EQ(key_bindings.primary[1], 's');
    for (size_t cut = 0; cut <= kSeed.size(); ++cut) ASSERT_EQ(fuzz_text(kSeed.substr(0, cut)), 0) << cut;
    rnd_seed(777);
    static const char alphabet[] = "{}[]\":,.-+eE0123456789 tfn\\";
    for (int round = 0; round < 3000; ++round) {
        std::string t = kSeed;
        const int flips = 1 + rnd_below(6);
        for (int k = 0; k < flips; ++k) {
            const int at = rnd_below((int)t.size());
            t[(size_t)at] = rnd_below(2) ? alphabet[rnd_below((int)sizeof alphabet - 1)] : (char)rnd_below(256);
        }
        ASSERT_EQ(fuzz_text(t), 0) << t;
    }
    for (const std::string& t : {std::string(100000, '['), std::string(5000, '{') + "\"sver\":3",
                                 std::string("{\"sver\":99999999999999999999}"), std::string("{\"sver\":-3}")})
        EXPECT_EQ(fuzz_text(t), 0);
    testing::internal::GetCapturedStdout();
    settings_defaults();
}
#endif
