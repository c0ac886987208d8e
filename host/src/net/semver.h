#pragma once
// Semantic versions (major.minor.patch[-pre][+build]) and their precedence. Pure, any thread.
#include <compare>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace cantora::net {

struct Version {
    unsigned long long major { 0 }, minor { 0 }, patch { 0 };
    std::vector<std::string> pre; // dot-separated identifiers; build metadata is dropped
};

std::expected<Version, std::string> parse_version(std::string_view text);
// Precedence as semantic versioning orders it (build metadata ignored).
std::strong_ordering compare_versions(Version const& a, Version const& b);

} // namespace cantora::net
