/*
 * Checks how the Vulkan device is chosen and started, using fake devices whose features and
 * extensions each test edits. The order is fixed: install the fake, shape it, set gvk_want_surface
 * where it matters, then call gvk_device_init(). The results are read from the gvk globals, the
 * printed output and the fake's record of what was enabled. Developer switches are tested by
 * changing the environment and setting r3d_dev_state to -1, so that the change is noticed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"
#include "vk_fake.h"

using tvtest::EnvGuard;

namespace {

// Compares whole names, so an extension whose name merely contains the wanted one does not count.
bool listed(const std::vector<std::string>& v, const std::string& name) {
    for (const std::string& s : v)
        if (s == name) return true;
    return false;
}

// One start-up attempt: shape edits the freshly installed fake before the device starts, and
// surface says whether a window surface is wanted.
struct StartCase {
    const char* what;
    std::function<void(vkfake::State&)> shape;
    int surface;
    bool ok;
    std::string reason;  // kept on failure; a banner fragment on success
};

}  // namespace

TEST(VkDevice, StartUpOnFakeDevices) {
    EnvGuard dev("R3D_DEV", nullptr);
    r3d_dev_state = -1;
    const StartCase cases[] = {
        {"a plain device", [](vkfake::State&) {}, 1, true,
         "r3d: vulkan on fake GPU, anisotropy up to 16x, multi-draw indirect 1, indirect count 1, mesh shaders 0\n"},
        {"no devices", [](vkfake::State& s) { s.devices.clear(); }, 1, false, "no Vulkan device"},
        {"lacking two features",
         [](vkfake::State& s) {
             // Two features go missing at once to show that the reason names them all, not just
             // the first.
             s.devices[0].dynamic_rendering = false;
             s.devices[0].timeline = false;
         },
         1, false, "fake GPU lacks dynamicRendering timelineSemaphore"},
        {"no graphics family", [](vkfake::State& s) { s.devices[0].graphics = false; }, 1, false,
         "fake GPU has no graphics queue"},
        {"no X11 surface", [](vkfake::State& s) { s.instance_extensions = {"VK_KHR_surface"}; }, 1, false,
         "no X11 surface in this Vulkan instance"},
        {"no X11 surface needed offscreen", [](vkfake::State& s) { s.instance_extensions.clear(); }, 0, true, ""},
        {"no swapchain", [](vkfake::State& s) { s.devices[0].extensions.clear(); }, 1, false,
         "fake GPU has no swapchain"},
        {"no anisotropy", [](vkfake::State& s) { s.devices[0].anisotropy = false; }, 1, true, "anisotropy up to 1x"},
        {"multi-draw needs first instance", [](vkfake::State& s) { s.devices[0].first_instance = false; }, 1, true,
         "multi-draw indirect 0, indirect count 1"},
        {"no indirect count", [](vkfake::State& s) { s.devices[0].indirect_count = false; }, 1, true,
         "indirect count 0"},
        {"mesh shaders", [](vkfake::State& s) {
             // The feature bit and the extension are both switched on, as a real driver offering
             // mesh shaders would report them.
             s.devices[0].mesh = true;
             s.devices[0].extensions.push_back("VK_EXT_mesh_shader");
         },
         1, true, "mesh shaders 1"},
        {"vkCreateDevice fails", [](vkfake::State& s) { s.create_device = VK_ERROR_INITIALIZATION_FAILED; }, 1, false,
         "vkCreateDevice failed (VkResult -3)"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fake for each case: gvk_device_init() does nothing after a success, and one
        // case's edits must not reach the next.
        vkfake::State& s = vkfake::install();
        c.shape(s);
        gvk_want_surface = c.surface;
        testing::internal::CaptureStdout();
        bool ok = gvk_device_init();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(gvk_ready, c.ok ? 1 : 0);
        if (c.ok) {
            // On success the reason is only searched for, so a case can name just the part of the
            // banner it changes; the empty string matches any output.
            EXPECT_NE(out.find(c.reason), std::string::npos) << out;
        } else {
            // On failure the reason must match in full.
            EXPECT_EQ(gvk_fail_reason, c.reason);
            // Only Vulkan call failures are logged; the other reasons reach the log through the fallback.
            bool logged = c.reason.find("failed (VkResult") != std::string::npos;
            EXPECT_EQ(out, logged ? "r3d: vulkan: " + c.reason + "\n" : "");
        }
    }
}

TEST(VkDevice, ChoiceOfDeviceExtensionsAndFeatures) {
    EnvGuard dev("R3D_DEV", nullptr);
    r3d_dev_state = -1;
    testing::internal::CaptureStdout();
    {
        // A discrete GPU listed after an integrated one is chosen.
        vkfake::State& s = vkfake::install();
        // The second device starts as a plain one and differs only in name and type, so the type
        // decides the choice, not the order.
        s.devices.push_back(vkfake::Device{});
        s.devices[1].name = "big GPU";
        s.devices[1].type = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
        gvk_want_surface = 1;
        ASSERT_TRUE(gvk_device_init());
        EXPECT_EQ(s.chosen, 1);
        EXPECT_EQ(gvk_device_name, "big GPU");
        EXPECT_EQ(s.instance_flags, 0u);
        EXPECT_EQ(s.instance_names, (std::vector<std::string>{"VK_KHR_surface", "VK_KHR_xlib_surface"}));
        EXPECT_EQ(s.device_names, (std::vector<std::string>{"VK_KHR_swapchain"}));
        EXPECT_EQ(s.enabled13.dynamicRendering, 1u);
        EXPECT_EQ(s.enabled13.synchronization2, 1u);
        EXPECT_EQ(s.enabled12.timelineSemaphore, 1u);
        EXPECT_EQ(s.enabled12.descriptorIndexing, 0u);  // not offered, not required
        EXPECT_EQ(gvk_timers_ok, 1);
        // A second call after success touches nothing.
        s.chosen = -1;
        EXPECT_TRUE(gvk_device_init());
        EXPECT_EQ(s.chosen, -1);
    }
    {
        // Portability first with its flag; colour spaces last; descriptor indexing when offered.
        vkfake::State& s = vkfake::install();
        // The names are offered in a mixed order, so the order checked below must come from the
        // start-up code and not from the driver's list.
        s.instance_extensions = {"VK_EXT_swapchain_colorspace", "VK_KHR_xlib_surface", "VK_KHR_surface",
                                 "VK_KHR_portability_enumeration"};
        s.devices[0].extensions = {"VK_EXT_hdr_metadata", "VK_KHR_swapchain", "VK_KHR_portability_subset"};
        s.devices[0].descriptor_indexing = true;
        gvk_want_surface = 1;
        ASSERT_TRUE(gvk_device_init());
        // Enabling the portability extension is not enough: Vulkan lists portability devices only
        // when this instance flag is set too.
        EXPECT_EQ(s.instance_flags, VK_INSTANCE_CREATE_ENUMERATE_PORTABILITY_BIT_KHR);
        EXPECT_EQ(s.instance_names, (std::vector<std::string>{"VK_KHR_portability_enumeration", "VK_KHR_surface",
                                                              "VK_KHR_xlib_surface", "VK_EXT_swapchain_colorspace"}));
        EXPECT_EQ(s.device_names, (std::vector<std::string>{"VK_KHR_portability_subset", "VK_KHR_swapchain",
                                                            "VK_EXT_hdr_metadata"}));
        EXPECT_EQ(gvk_colorspace_on, 1);
        EXPECT_EQ(gvk_hdr_metadata_on, 1);
        EXPECT_EQ(s.enabled12.descriptorIndexing, 1u);
    }
    {
        // hostQueryReset without timestamps on graphics: neither enabled, no timers.
        vkfake::State& s = vkfake::install();
        // Timers need both abilities. Without timestamps hostQueryReset would have no use, so it
        // is not requested even though the fake offers it.
        s.devices[0].timestamps = false;
        gvk_want_surface = 0;
        ASSERT_TRUE(gvk_device_init());
        EXPECT_EQ(s.enabled12.hostQueryReset, 0u);
        EXPECT_EQ(gvk_timers_ok, 0);
        // With no surface wanted, not even the swapchain extension is enabled.
        EXPECT_TRUE(s.device_names.empty());
    }
    testing::internal::GetCapturedStdout();
}

TEST(VkDevice, MeshShadersOffOnlyInDeveloperMode) {
    const struct {
        const char* dev;
        int mesh;
    } cases[] = {{"1", 0}, {"0", 1}, {nullptr, 1}};
    // The switch is on in all three cases; only R3D_DEV changes. The value 0 counts as off, just
    // like an unset variable, so the switch is then ignored.
    EnvGuard no_mesh("R3D_NO_MESH", "1");
    for (const auto& c : cases) {
        EnvGuard dev("R3D_DEV", c.dev);
        r3d_dev_state = -1;
        vkfake::State& s = vkfake::install();
        s.devices[0].mesh = true;
        s.devices[0].extensions.push_back("VK_EXT_mesh_shader");
        testing::internal::CaptureStdout();
        ASSERT_TRUE(gvk_device_init());
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(gvk_mesh_shaders, c.mesh);
        // Switching mesh shaders off must also keep the extension out of the device request, not
        // only clear the global.
        EXPECT_EQ(listed(s.device_names, "VK_EXT_mesh_shader"), c.mesh == 1);
        EXPECT_NE(out.find("mesh shaders " + std::to_string(c.mesh)), std::string::npos);
    }
    // Forgets the answer kept from the last case, so that later tests read the environment afresh.
    r3d_dev_state = -1;
}

TEST(VkDevice, FailuresGoToTheDeveloperErrorLog) {
    tvtest::TmpDir tmp("vkerr");
    const std::string path = tmp / "vk.log";
    EnvGuard dev("R3D_DEV", "1");
    EnvGuard log("R3D_VK_ERRLOG", path.c_str());
    r3d_dev_state = -1;
    vkfake::State& s = vkfake::install();
    s.create_device = VK_ERROR_INITIALIZATION_FAILED;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(gvk_device_init());
    // The path was looked up at the first line: a later value is ignored.
    const std::string other = tmp / "other.log";
    setenv("R3D_VK_ERRLOG", other.c_str(), 1);
    // Calling gvk_fail() directly gives a second line after the path has changed; that line must
    // still land in the first file.
    gvk_fail("vkQueueSubmit", VK_ERROR_DEVICE_LOST);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "r3d: vulkan: vkCreateDevice failed (VkResult -3)\nr3d: vulkan: vkQueueSubmit failed (VkResult -4)\n");
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    // The file holds the same text as the standard output, with both lines in order, so the second
    // failure was added and did not overwrite the first.
    EXPECT_EQ(ss.str(), out);
    EXPECT_FALSE(std::ifstream(other).good());
    // The kept reason is that of the latest failure, without the prefix used in the log.
    EXPECT_EQ(gvk_fail_reason, "vkQueueSubmit failed (VkResult -4)");
    r3d_dev_state = -1;
}

TEST(VkDevice, ExtensionListsCompareWholeNames) {
    VkExtensionProperties p[2] = {};
    strcpy(p[0].extensionName, "VK_KHR_surface");
    strcpy(p[1].extensionName, "VK_KHR_swapchain");
    EXPECT_TRUE(gvk_ext_listed(p, 2, "VK_KHR_swapchain"));
    EXPECT_FALSE(gvk_ext_listed(p, 2, "VK_KHR_swap"));
    // The count limits the search: the swapchain is the second entry, so with a count of 1 it is
    // not found.
    EXPECT_FALSE(gvk_ext_listed(p, 1, "VK_KHR_swapchain"));
    // Upper and lower case matter as well.
    EXPECT_FALSE(gvk_ext_listed(p, 2, "vk_khr_surface"));
}
