/*
 * Checks how developer switches read from the environment are gated, by setting R3D_DEV and single
 * switches and comparing what the dev_* and r3d_dev_* queries answer. Both families remember the
 * state of the gate after the first query, so a case must reset that memory, set the environment
 * and only then query. The dev_* family also follows net_role as it changes. The remaining cases
 * cover the usage log, the lenient decimal readers and the PowerShell path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "party/net_role.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;

// Sets both remembered gate states to -1, meaning not read yet, so the next query looks at R3D_DEV
// again. Without this, a case would inherit the answer of the one before it.
static void reset_gate() {
    dev_switch_state = -1;
    r3d_dev_state = -1;
    net_role = 0;
}

TEST(DevSwitch, MasterSwitchValues) {
    // The gate is closed only for an unset variable or exactly "0"; "00", "false" and even an
    // empty value open it.
    struct Case {
        const char* dev;  // null: unset
        int on;
    } cases[] = {{nullptr, 0}, {"0", 0}, {"1", 1}, {"", 1}, {"00", 1}, {"false", 1}};
    for (const Case& c : cases) {
        reset_gate();
        EnvGuard dev("R3D_DEV", c.dev);
        EnvGuard shot("R3D_SHOT", "3");
        EXPECT_EQ(dev_switch_set("R3D_SHOT"), c.on) << (c.dev ? c.dev : "(unset)");
        EXPECT_EQ(r3d_dev_has("R3D_SHOT"), c.on);
        EXPECT_EQ(dev_mode_active(), c.on);
        // A closed gate gives an empty string, not null, so the result can be compared as text
        // without a check.
        EXPECT_STREQ(dev_switch_value("R3D_SHOT"), c.on ? "3" : "");
    }
    reset_gate();
}

TEST(DevSwitch, GateIsReadOnce) {
    reset_gate();
    {
        EnvGuard dev("R3D_DEV", nullptr);
        EnvGuard shot("R3D_SHOT", "1");
        EXPECT_EQ(dev_switch_set("R3D_SHOT"), 0);
        EXPECT_EQ(r3d_dev(), 0);
        // The queries above have already stored a closed gate, so opening it in the environment
        // now must change nothing.
        setenv("R3D_DEV", "1", 1);
        EXPECT_EQ(dev_switch_set("R3D_SHOT"), 0);
        EXPECT_EQ(r3d_dev_has("R3D_SHOT"), 0);
    }
    reset_gate();
}

TEST(DevSwitch, PartyHonoursOnlyNetSwitchesOnTheGameSide) {
    reset_gate();
    EnvGuard dev("R3D_DEV", "1");
    EnvGuard shot("R3D_SHOT", "5");
    EnvGuard netlog("R3D_NET_LOG", "1");
    EnvGuard nosh("R3D_NOSHADOW", "1");
    EXPECT_EQ(dev_switch_set("R3D_SHOT"), 1);
    // The switch is set, yet the answer is 0 because net_role is still 0; both conditions are
    // needed.
    EXPECT_EQ(dev_switch_net_party("R3D_NET_LOG"), 0);
    net_role = 3;
    EXPECT_EQ(dev_switch_set("R3D_SHOT"), 0);
    EXPECT_STREQ(dev_switch_value("R3D_SHOT"), "");
    // A switch that is not honoured yields the caller's fallback, 7, rather than the 5 in the
    // environment.
    EXPECT_EQ(dev_switch_float("R3D_SHOT", 7), 7.0f);
    EXPECT_EQ(dev_switch_set("R3D_NET_LOG"), 1);
    EXPECT_EQ(dev_switch_net_party("R3D_NET_LOG"), 1);
    EXPECT_EQ(dev_switch_net_party("R3D_SHOT"), 0);
    EXPECT_EQ(dev_mode_active(), 0);
    // The renderer's query does not look at net_role, so its switches stay on during a party.
    EXPECT_EQ(r3d_dev_has("R3D_NOSHADOW"), 1);
    net_role = 0;
    // No reset is needed here: the role is looked up per call, unlike R3D_DEV.
    EXPECT_EQ(dev_switch_set("R3D_SHOT"), 1);
    EXPECT_EQ(dev_switch_float("R3D_SHOT", 7), 5.0f);
    reset_gate();
}

TEST(DevSwitch, RendererGetenv) {
    reset_gate();
    {
        EnvGuard dev("R3D_DEV", nullptr);
        EnvGuard x("R3D_X", "v");
        EXPECT_STREQ(r3d_dev_getenv("R3D_X"), "");
    }
    reset_gate();
    {
        EnvGuard dev("R3D_DEV", "1");
        EnvGuard x("R3D_X", "v");
        EnvGuard y("R3D_Y_UNSET", nullptr);
        EXPECT_STREQ(r3d_dev_getenv("R3D_X"), "v");
        // With the gate open an unset variable gives null, while the closed gate above gave an
        // empty string.
        EXPECT_EQ(r3d_dev_getenv("R3D_Y_UNSET"), nullptr);
    }
    reset_gate();
}

TEST(DevSwitch, UsageLogAppendsLines) {
    tvtest::TmpDir tmp;
    std::string log = tmp / "use.log";
    reset_gate();
    {
        EnvGuard dev("R3D_DEV", "1");
        EnvGuard ul("R3D_USELOG", log.c_str());
        EXPECT_EQ(uselog_on(), 1);
        uselog_write("use: it is a hold - keep the key down");
        uselog_write("claim: berries");
        EXPECT_EQ(file_read_text(log), "use: it is a hold - keep the key down\nclaim: berries\n");
    }
    // The gate was remembered as open; without this reset the "0" below would go unnoticed.
    reset_gate();
    {
        EnvGuard dev("R3D_DEV", "0");
        EnvGuard ul("R3D_USELOG", (tmp / "off.log").c_str());
        uselog_write("use: x");
        EXPECT_EQ(file_exists(tmp / "off.log"), 0);
    }
    reset_gate();
}

TEST(DevSwitch, DecimalTextAndPowershell) {
    struct Case {
        const char* text;
        float value;
    } cases[] = {{"13.5", 13.5f}, {"7", 7.0f}, {"7.", 7.0f}, {"6.05", 6.05f}, {"", 0.0f}, {"abc", 0.0f}, {"1.2.3", 1.2f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(decimal_text_value(c.text), c.value) << c.text;
    // Reading stops at the first non-digit, so "42x" is 42 and "-5" is 0. Values past 2147483647
    // stick at that limit instead of wrapping, and null counts as 0.
    struct IntCase {
        const char* text;
        int value;
    } ints[] = {{"0", 0}, {"42x", 42}, {"2147483647", 2147483647}, {"2147483648", 2147483647},
                {"99999999999", 2147483647}, {"99999999999111111111111 t/", 2147483647}, {"-5", 0}, {nullptr, 0}};
    for (const IntCase& c : ints) EXPECT_EQ(decimal_int(c.text), c.value) << (c.text ? c.text : "null");
    {
        EnvGuard sr("SystemRoot", "");
        EXPECT_EQ(powershell_path(), "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
    }
    {
        EnvGuard sr("SystemRoot", "D:\\Win");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(powershell_path().rfind("D:\\Win\\System32", 0), 0u);
    }
}
