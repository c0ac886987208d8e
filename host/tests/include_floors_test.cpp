// The host's floors, read off its sources: the ground floor (base/) includes only itself and the generated
// headers, and no core file includes a backend's (platform/<backend>/), so a second backend changes no core file.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Include {
    std::string file; // relative to src/
    std::string header;
};

std::vector<Include> project_includes()
{
    std::vector<Include> out;
    fs::path const root = CANTORA_HOST_SOURCE_DIR;
    std::regex const include(R"re(^\s*#\s*include\s+"([^"]+)")re");
    for (auto const& entry : fs::recursive_directory_iterator(root)) {
        auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
            continue;
        std::ifstream in(entry.path());
        std::smatch match;
        for (std::string line; std::getline(in, line);)
            if (std::regex_search(line, match, include))
                out.push_back({ fs::relative(entry.path(), root).generic_string(), match[1] });
    }
    return out;
}

bool in_backend(std::string const& path)
{
    // platform/<backend>/..., not the interfaces in platform/ itself.
    return path.starts_with("platform/") && path.find('/', std::string("platform/").size()) != std::string::npos;
}

} // namespace

TEST(IncludeFloors, TheGroundFloorLooksOnlyAtItselfAndNoCoreFileAtABackend)
{
    auto const includes = project_includes();
    ASSERT_GT(includes.size(), 100u) << "the sources were not found under " << CANTORA_HOST_SOURCE_DIR;
    std::vector<std::string> upward;
    for (auto const& [file, header] : includes) {
        bool generated = header.find('/') == std::string::npos; // shared_facts.h, build_settings.h
        if (file.starts_with("base/") && !generated && !header.starts_with("base/"))
            upward.push_back(file + " includes " + header);
        if (!in_backend(file) && in_backend(header))
            upward.push_back(file + " includes " + header);
    }
    EXPECT_EQ(upward, std::vector<std::string> {});
}
