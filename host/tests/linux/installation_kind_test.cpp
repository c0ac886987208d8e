// How the host tells a packaged copy, an unpacked release archive and a build tree apart, from the folder
// that holds the executable (also when it is started through a link, as /usr/bin/cantora is).
#include "linux/driven_app.h"
#include "platform/linux/archive_installer.h"
#include "platform/linux/installation_kind.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace cantora::platform::linux_backend;
namespace fs = std::filesystem;

namespace {

struct KindCase {
    char const* what;
    char const* kind_file; // content of installation-kind, or null for none
    bool marker;
    char const* expected;
};

class InstallationKind : public ::testing::TestWithParam<KindCase> { };

TEST_P(InstallationKind, ComesFromTheExecutablesFolder)
{
    auto const& c = GetParam();
    auto root = cantora::app_tests::make_temp_dir("cantora-kind-");
    ASSERT_TRUE(root) << root.error();
    fs::path folder = fs::path(*root) / "lib";
    fs::create_directories(folder);
    std::ofstream(folder / "cantora") << "#!/bin/sh\n";
    if (c.kind_file)
        std::ofstream(folder / kInstallationKindFile) << c.kind_file;
    if (c.marker)
        std::ofstream(folder / kInstallationMarker) << "0.2.4\n";
    fs::create_directories(fs::path(*root) / "bin");
    fs::create_symlink("../lib/cantora", fs::path(*root) / "bin" / "cantora");

    EXPECT_EQ(installation_kind((folder / "cantora").string()), c.expected);
    EXPECT_EQ(installation_kind((fs::path(*root) / "bin" / "cantora").string()), c.expected) << "through the link";
    fs::remove_all(*root);
}

INSTANTIATE_TEST_SUITE_P(Folders, InstallationKind,
    ::testing::Values(KindCase { "Package", "package\n", false, "package" },
        KindCase { "PackageWithoutNewline", "package", false, "package" },
        KindCase { "Archive", nullptr, true, "archive" },
        KindCase { "PackageWinsOverAStrayMarker", "package\n", true, "package" },
        KindCase { "OtherWordsAreNoPackage", "archive\n", true, "archive" },
        KindCase { "BuildTree", nullptr, false, "build" }),
    [](auto const& info) { return std::string(info.param.what); });

TEST(InstallationKindOfAMissingFile, IsABuild)
{
    EXPECT_EQ(installation_kind("/nonexistent/folder/cantora"), "build");
}

} // namespace
