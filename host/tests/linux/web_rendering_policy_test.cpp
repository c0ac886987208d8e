// The choice between GL compositing and plain painting: renderer names, the forcing setting, and the
// probe on this machine's display.
#include "linux/overlay_gtk_env.h"
#include "platform/linux/web_rendering_policy.h"
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace cantora::platform::linux_backend;

// Each name is matched anywhere in the text and in either case: the virgl row hides its software
// renderer in brackets and capitals, yet must count as software. The radeonsi row guards the other
// side, since a GPU driver may mention LLVM in its name without rendering on the CPU.
TEST(WebRenderingPolicy, SoftwareRenderersAreKnownByName)
{
    struct Case {
        char const* renderer;
        bool software;
    };
    Case const cases[] = {
        { "llvmpipe (LLVM 19.1.7, 256 bits)", true },
        { "softpipe", true },
        { "Software Rasterizer", true },
        { "Mesa X11 swrast", true },
        { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
        { "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false },
        { "NVIDIA GeForce RTX 3060/PCIe/SSE2", false },
        { "virgl (LLVMPIPE (LLVM 15.0.6, 256 bits))", true },
    };
    for (auto const& c : cases)
        EXPECT_EQ(is_software_renderer(c.renderer), c.software) << c.renderer;
}

// Each row runs the setting text through parse_compositing_setting and the result, with a probe,
// through compositing_wanted. "on" and "off" win over whatever the probe found, even nothing at
// all. An unset, empty or unknown word acts as auto: "sometimes" gives true with the Intel
// renderer and false with llvmpipe.
TEST(WebRenderingPolicy, TheSettingForcesEitherModeAndAutoFollowsTheRenderer)
{
    GlProbe gpu { std::nullopt, std::string("Mesa Intel(R) Xe Graphics"), false };
    GlProbe llvmpipe { std::nullopt, std::string("llvmpipe (LLVM 19.1.7, 256 bits)"), false };
    GlProbe none { std::nullopt, std::nullopt, false };
    // Same renderer name as gpu, but the last flag is set, and that alone must turn auto to plain
    // painting.
    GlProbe forced { std::nullopt, std::string("Mesa Intel(R) Xe Graphics"), true };
    // These probes carry a driver name and no renderer, so auto has to decide from the driver
    // alone.
    GlProbe iris { std::string("iris"), std::nullopt, false };
    GlProbe swrast { std::string("swrast"), std::nullopt, false };
    GlProbe kms_swrast { std::string("kms_swrast"), std::nullopt, false };
    struct Case {
        char const* setting;
        GlProbe probe;
        bool composite;
    };
    Case const cases[] = {
        { nullptr, gpu, true },
        { "", gpu, true },
        { "auto", gpu, true },
        { "AUTO", llvmpipe, false },
        { "auto", none, false },
        { "auto", forced, false },
        { nullptr, iris, true },
        { nullptr, swrast, false },
        { nullptr, kms_swrast, false },
        { "on", swrast, true },
        { "on", llvmpipe, true },
        { "On", none, true },
        { "off", gpu, false },
        { "OFF", gpu, false },
        { "sometimes", gpu, true },
        { "sometimes", llvmpipe, false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(compositing_wanted(parse_compositing_setting(c.setting), c.probe), c.composite)
            << (c.setting ? c.setting : "(unset)") << " " << c.probe.renderer.value_or("(no GL)");
}

TEST(WebRenderingPolicy, SoftwareGlGetsFewThreadsAndAUsersOwnCountStays)
{
    // The value is copied into a string because later setenv calls may invalidate the pointer
    // getenv returned.
    char const* saved = std::getenv("LP_NUM_THREADS");
    std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    struct Case {
        std::optional<std::string> user;
        bool software;
        std::optional<std::string> threads;
    };
    Case const cases[] = {
        { std::nullopt, true, std::string(kSoftwareGlThreads) },
        { std::nullopt, false, std::nullopt },
        { "7", true, "7" },
        { "7", false, "7" },
        { "0", true, "0" },
    };
    for (auto const& c : cases) {
        if (c.user)
            setenv("LP_NUM_THREADS", c.user->c_str(), 1);
        else
            unsetenv("LP_NUM_THREADS");
        // Only the state after both calls is checked. Starting unset, software GL ends with
        // kSoftwareGlThreads and a GPU ends with the variable unset again, while a user's "7" or
        // "0" comes through unchanged.
        limit_software_gl_threads();
        settle_software_gl_threads(c.software);
        char const* now = std::getenv("LP_NUM_THREADS");
        // The optional keeps an unset variable distinct from one set to an empty string.
        EXPECT_EQ(now ? std::optional<std::string>(now) : std::nullopt, c.threads)
            << c.user.value_or("(unset)") << (c.software ? " on software GL" : " on a GPU");
    }
    // The environment belongs to the whole process, so later tests would otherwise see the last
    // row's "0".
    if (previous)
        setenv("LP_NUM_THREADS", previous->c_str(), 1);
    else
        unsetenv("LP_NUM_THREADS");
}

TEST(WebRenderingPolicy, TheProbeOnThisDisplayFindsNoGpu)
{
    if (!cantora::testing_env::gtk_ready())
        GTEST_SKIP() << "needs an X display (scripts/headless)";
    // Xvfb has no GPU: EGL either fails or answers with Mesa's software renderer.
    char const* saved = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    std::string previous = saved ? saved : "";
    // With this variable set, Mesa renders in software whatever the hardware, and the result would
    // say nothing about the display.
    unsetenv("LIBGL_ALWAYS_SOFTWARE");
    auto probe = probe_gl();
    if (saved)
        setenv("LIBGL_ALWAYS_SOFTWARE", previous.c_str(), 1);
    std::printf("driver: %s, renderer: %s\n", probe.driver.value_or("-").c_str(), probe.renderer.value_or("-").c_str());
    // Either name may be missing when EGL fails, so each is checked only if present. The last
    // expectation holds in every case, including a probe that found nothing.
    if (probe.driver) {
        EXPECT_TRUE(is_software_renderer(*probe.driver)) << *probe.driver;
    }
    if (probe.renderer) {
        EXPECT_TRUE(is_software_renderer(*probe.renderer)) << *probe.renderer;
    }
    EXPECT_FALSE(compositing_wanted(CompositingSetting::Auto, probe));
}
