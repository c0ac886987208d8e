#pragma once
// Command line and environment of the development service. Pure functions, any thread.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace devservice {

struct Options {
    int port = 8787;
    std::filesystem::path data_dir;
    std::optional<std::filesystem::path> lrclib_fixtures;
    std::filesystem::path seed_dir;
    // HTTPS for release manifests and archives on a second port; absent: not served.
    std::optional<int> release_port;
    std::filesystem::path release_dir; // default: <data>/releases
    int64_t access_ttl_seconds = 900;
    // Target of the LRCLIB stand-in's publishing proof of work, 64 hex digits; the default lets one hash in
    // 256 pass, so a publish is solved in milliseconds.
    std::string lrclib_pow_target = std::string("00") + std::string(62, 'f');
    bool apple_sign_in = true;
    bool help = false;
};

std::string usage_text();

// `env` maps variable names to values (XDG_DATA_HOME, HOME).
std::expected<Options, std::string> parse_options(
    const std::vector<std::string>& args, const std::map<std::string, std::string>& env);

} // namespace devservice
