// The update as a user meets it: a copy unpacked from the release archive runs, the development service's
// release server offers the next version over HTTPS (its certificate trusted by this test build only), the update
// bar offers it, installing shows the download's progress, and the app restarts into the new version, which the
// account panel's version row shows. Needs a display, a session bus, a keyring, minisign and port 8787 free.
#include "linux/app_flow_support.h"
#include "platform/linux/archive_installer.h"
#include "shared_facts.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace cantora;
using namespace cantora::app_tests;
using namespace cantora::flow_tests;
namespace fs = std::filesystem;

namespace {

constexpr char const* kMainView = "//*[@data-testid='main-view']";
constexpr char const* kVersionRow = "//*[@data-testid='account-version']";

// Clicks the update bar's install button and answers the bar's texts up to the first one with download progress.
constexpr char const* kInstallWatchingProgress = R"(
const done = arguments[arguments.length - 1];
const bar = () => document.querySelector('[data-testid="update-bar"]');
const seen = [];
const look = () => {
  const text = bar() ? bar().innerText.trim() : '';
  if (text && seen[seen.length - 1] !== text) seen.push(text);
  if (/Downloading update [1-9][0-9]*%/.test(text)) { observer.disconnect(); done(seen); }
};
const observer = new MutationObserver(look);
observer.observe(document.body, { subtree: true, childList: true, characterData: true });
bar().querySelector('.update-bar-install').click();
look();
)";

std::string read_text(fs::path const& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The rest of the line after `label` in `text`; empty when it is not there.
std::string line_after(std::string const& text, std::string const& label)
{
    auto at = text.find(label);
    if (at == std::string::npos)
        return "";
    at += label.size();
    return text.substr(at, text.find('\n', at) - at);
}

int run(std::string const& command, fs::path const& log)
{
    return std::system((command + " >'" + log.string() + "' 2>&1 </dev/null").c_str());
}

class UpdateThroughWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display: run host/tests/run-linux-tests.sh or scripts/headless";
        auto made = make_temp_dir("cantora-update-windows-");
        ASSERT_TRUE(made) << made.error();
        root = *made;
        fs::create_directories(root / "releases");
    }

    void TearDown() override
    {
        m_app.reset();
        m_service.reset();
        for (char const* name : { "CANTORA_UPDATE_URL", "CANTORA_UPDATE_PUBKEY", "CANTORA_UPDATE_TEST_CERTIFICATE" })
            unsetenv(name);
        if (!root.empty())
            fs::remove_all(root);
    }

    void screenshot(std::string const& name)
    {
        auto saved = m_app->save_screenshot(name);
        EXPECT_TRUE(saved) << name << ": " << saved.error();
    }

    fs::path root;
    std::unique_ptr<DevService> m_service;
    std::unique_ptr<DrivenApp> m_app;
};

TEST_F(UpdateThroughWindows, TheNextVersionIsOfferedInstalledWithProgressAndRestartedInto)
{
    std::string const current(shared::version); // config/manifest.json
    std::string const next = CANTORA_NEXT_VERSION;
    auto r = root.string();

    // The release key, made here as a release manager would (no password).
    ASSERT_EQ(run("minisign -G -W -p '" + r + "/key.pub' -s '" + r + "/key.sec'", root / "minisign.log"), 0)
        << "minisign is installed (scripts/setup): " << read_text(root / "minisign.log");

    // The release server, serving the folder the next version is packaged into.
    auto service = DevService::start(
        kServicePort, kEmail, kPassword, { "--release-port", "0", "--release-dir", r + "/releases" });
    ASSERT_TRUE(service) << service.error();
    m_service = std::move(*service);
    auto output = m_service->output();
    auto release_base = line_after(output, "releases on ");
    release_base = release_base.substr(0, release_base.find(' '));
    auto certificate = line_after(output, "release certificate: ");
    ASSERT_TRUE(release_base.starts_with("https://127.0.0.1:")) << output;
    ASSERT_TRUE(fs::exists(certificate)) << output;

    // Both versions packaged by the packaging script itself: the next one into the served folder, the running
    // one to be unpacked where a user would have put it.
    auto package = [&](std::string const& executable, std::string const& version, std::string const& folder) {
        auto log = root / ("package-" + version + ".log");
        EXPECT_EQ(run(std::string("cd '") + CANTORA_SOURCE_DIR + "' && CANTORA_SIGNING_KEY='" + r
                          + "/key.sec' CANTORA_PACKAGE_EXECUTABLE='" + executable + "' CANTORA_PACKAGE_VERSION='"
                          + version + "' PACKAGE_DIR='" + folder + "' scripts/package",
                      log),
            0)
            << read_text(log);
        return fs::path(folder) / ("cantora-" + version + "-linux-x86_64.tar.gz");
    };
    ASSERT_TRUE(fs::exists(package(CANTORA_UPDATE_NEXT_EXECUTABLE, next, r + "/releases")));
    auto current_archive = package(CANTORA_UPDATE_CURRENT_EXECUTABLE, current, r + "/current");
    auto installed = root / "installed";
    fs::create_directories(installed);
    ASSERT_EQ(run("tar -xzf '" + current_archive.string() + "' -C '" + installed.string() + "'", root / "tar.log"), 0)
        << read_text(root / "tar.log");
    ASSERT_EQ(read_text(installed / platform::linux_backend::kInstallationMarker), current + "\n");

    // Read by this test build only: where to look, whose signature to accept, which certificate to trust.
    FILE* pipe = popen(("base64 -w0 '" + r + "/key.pub'").c_str(), "r");
    char buffer[1024] {};
    std::string encoded(buffer, fread(buffer, 1, sizeof buffer - 1, pipe));
    pclose(pipe);
    setenv("CANTORA_UPDATE_URL", (release_base + "/api/v1/cantora/latest.json").c_str(), 1);
    setenv("CANTORA_UPDATE_PUBKEY", encoded.c_str(), 1);
    setenv("CANTORA_UPDATE_TEST_CERTIFICATE", certificate.c_str(), 1);

    // The app starts it itself, so the program outlives the driver's session through the restart.
    auto app = DrivenApp::start(Profile::new_user, Launch::by_test, (installed / "cantora").string());
    ASSERT_TRUE(app) << app.error();
    m_app = std::move(*app);
    ASSERT_TRUE(m_app->in_window("main"));
    type(*m_app, kEmailField, kEmail);
    type(*m_app, kPasswordField, kPassword);
    click(*m_app, kSignIn);
    ASSERT_TRUE(m_app->wait_for(kMainView)) << "the main view did not appear after signing in";

    // The first check comes a few seconds after the start and offers the next version.
    EXPECT_TRUE(wait_until([&] {
        return text_of(*m_app, "//*[@data-testid='update-bar']").contains("Cantora " + next + " is ready to install");
    })) << text_of(*m_app, "//*[@data-testid='update-bar']");
    screenshot("update-offered.png");

    auto seen = m_app->driver().execute_async(kInstallWatchingProgress);
    ASSERT_TRUE(seen) << seen.error();
    ASSERT_TRUE(seen->is_array() && !seen->empty()) << seen->dump();
    EXPECT_TRUE(seen->back().get<std::string>().starts_with("Downloading update")) << seen->dump();

    // The program execs the installed copy in place: same process, new windows; a new driver session attaches.
    std::string attach_error;
    ASSERT_TRUE(wait_until(
        [&] {
            auto attached = m_app->reattach();
            attach_error = attached ? "" : attached.error();
            if (!attached || !m_app->in_window("main"))
                return false;
            auto version = m_app->driver().execute_async(R"(
const done = arguments[arguments.length - 1];
window.__CANTORA_IPC__.invoke('app.version', {}).then(done, () => done(null));
)");
            return version && *version == next;
        },
        std::chrono::seconds(60)))
        << attach_error;
    EXPECT_EQ(read_text(installed / platform::linux_backend::kInstallationMarker), next + "\n");

    ASSERT_TRUE(m_app->in_window("main"));
    ASSERT_TRUE(m_app->wait_for(kMainView)) << "still signed in after the restart";
    click(*m_app, "//*[@data-testid='avatar']");
    EXPECT_TRUE(wait_until([&] { return text_of(*m_app, kVersionRow).contains("Cantora v" + next); }))
        << text_of(*m_app, kVersionRow);
    screenshot("update-restarted.png");
}

} // namespace
