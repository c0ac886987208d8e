// The packaging script as a release manager runs it: twice into the same folder (a rebuild after a fix), each
// run leaving a signed archive that minisign verifies with the key's public half. Needs minisign.
#include "linux/driven_app.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace cantora::app_tests;
namespace fs = std::filesystem;

namespace {

std::string read_text(fs::path const& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

int run(std::string const& command, fs::path const& log)
{
    return std::system((command + " >'" + log.string() + "' 2>&1 </dev/null").c_str());
}

} // namespace

TEST(PackageScript, ARerunIntoTheSameFolderPackagesAndSignsAgain)
{
    auto made = make_temp_dir("cantora-package-script-");
    ASSERT_TRUE(made) << made.error();
    fs::path root = *made;
    auto r = root.string();
    ASSERT_EQ(run("minisign -G -W -p '" + r + "/key.pub' -s '" + r + "/key.sec'", root / "minisign.log"), 0)
        << "minisign is installed (scripts/setup): " << read_text(root / "minisign.log");
    // A stand-in program: the script packages whatever it is given.
    std::ofstream(root / "program") << "#!/bin/sh\n";
    fs::permissions(root / "program", fs::perms::owner_all);

    std::string const archive = r + "/out/cantora-9.8.7-linux-x86_64.tar.gz";
    for (int pass = 1; pass <= 2; ++pass) {
        auto log = root / ("package-" + std::to_string(pass) + ".log");
        ASSERT_EQ(run(std::string("cd '") + CANTORA_SOURCE_DIR + "' && CANTORA_SIGNING_KEY='" + r
                          + "/key.sec' CANTORA_PACKAGE_EXECUTABLE='" + r
                          + "/program' CANTORA_PACKAGE_VERSION=9.8.7 PACKAGE_DIR='" + r + "/out' scripts/package",
                      log),
            0)
            << "pass " << pass << ": " << read_text(log);
        EXPECT_EQ(read_text(root / "out" / "release.pub"), read_text(root / "key.pub")) << "pass " << pass;
        auto verify_log = root / ("verify-" + std::to_string(pass) + ".log");
        EXPECT_EQ(run("minisign -V -p '" + r + "/key.pub' -m '" + archive + "'", verify_log), 0)
            << "pass " << pass << ": " << read_text(verify_log);
        EXPECT_TRUE(read_text(root / "out" / "latest.json").contains("\"version\": \"9.8.7\"")) << "pass " << pass;
    }
    fs::remove_all(root);
}
