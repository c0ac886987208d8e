#pragma once
// The application configuration: the manifest of config/ with its `${...}` placeholders resolved from the
// build settings. Built once at start-up, read-only afterwards (any thread).
#include "base/json.h"
#include <expected>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace cantora {

struct WindowConfig {
    std::string label;
    std::string url;
    std::string title;
    int width { 800 };
    int height { 600 };
    int min_width { 0 };
    int min_height { 0 };
    bool visible { true };
    bool focus { true };
    bool focusable { true };
    bool resizable { true };
    bool decorations { true };
    bool transparent { false };
    bool always_on_top { false };
    bool visible_on_all_workspaces { false };
    bool skip_taskbar { false };
    bool shadow { true };
    bool drag_drop_enabled { true };
};

// One entry of the HTTP scope: a URL glob and the methods it admits (none listed: every method).
struct HttpScopeRule {
    HttpScopeRule(std::string url_glob, std::vector<std::string> only = {})
        : pattern(std::move(url_glob))
        , methods(std::move(only))
    {
    }
    std::string pattern;
    std::vector<std::string> methods; // upper-case
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string package_name;
    std::string description;
    std::vector<WindowConfig> windows;
    std::string csp; // directives joined with "; "
    std::vector<std::string> deep_link_schemes;
    std::vector<std::string> updater_endpoints;
    std::string updater_pubkey;
    std::string updater_test_ca; // a test setting: the certificate file the updater trusts instead of the system's
    std::vector<HttpScopeRule> http_allow;
    std::vector<std::string> opener_schemes;
    // Exact links beyond the schemes, per platform name ("macos"): a settings link means nothing elsewhere.
    std::map<std::string, std::vector<std::string>, std::less<>> opener_platform_links;
    std::map<std::string, std::set<std::string>, std::less<>> permissions; // window label -> facility names

    WindowConfig const* window(std::string_view label) const;
    bool permits(std::string_view label, std::string_view facility) const;
    std::vector<std::string> const& opener_links_on(std::string_view platform) const;
};

using SettingLookup = std::function<std::string(std::string_view key)>;

// "scheme://host[:port]" of a URL, without user info; empty when the text has no host.
std::string origin_of(std::string_view url);
// "com.googleusercontent.apps." + the project part of an installed-app OAuth client id.
std::string google_scheme(std::string_view client_id);
// Replaces ${key}, ${origin:key} and ${googleScheme}; unknown keys resolve to empty text.
std::expected<std::string, std::string> resolve_placeholders(std::string_view text, SettingLookup const& setting);

std::expected<AppConfig, std::string> build_app_config(std::string_view manifest_json, SettingLookup const& setting);
// The configuration compiled into this executable.
std::expected<AppConfig, std::string> build_compiled_app_config();

} // namespace cantora
