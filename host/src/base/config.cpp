/*
 * Turns the JSON manifest and the build settings into one AppConfig, which then answers lookups by
 * window label and by platform. build_app_config reads the manifest section by section and stops
 * at the first failure. Text that may hold placeholders goes through resolve_placeholders, and
 * list entries that an unset setting leaves empty are dropped. Manifest keys read with at() are
 * required, while those read with value() fall back to a default.
 */
#include "base/config.h"
#include "build_settings.h"
#include <algorithm>
#include <cctype>

namespace cantora {

WindowConfig const* AppConfig::window(std::string_view label) const
{
    // With a repeated label the first entry wins.
    for (auto const& window : windows)
        if (window.label == label)
            return &window;
    return nullptr;
}

bool AppConfig::permits(std::string_view label, std::string_view facility) const
{
    auto it = permissions.find(label);
    // A label without an entry is permitted nothing. The set compares plain strings, so the view
    // is copied for the lookup.
    return it != permissions.end() && it->second.contains(std::string(facility));
}

std::vector<std::string> const& AppConfig::opener_links_on(std::string_view platform) const
{
    // The result is a reference, so the empty list has to outlive the call.
    static std::vector<std::string> const none;
    auto it = opener_platform_links.find(platform);
    return it == opener_platform_links.end() ? none : it->second;
}

std::string origin_of(std::string_view url)
{
    auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos || scheme_end == 0)
        return {};
    auto authority_start = scheme_end + 3;
    auto authority_end = url.find_first_of("/?#", authority_start);
    // Without a path, query or fragment the authority runs to the end of the text.
    auto authority = url.substr(
        authority_start, authority_end == std::string_view::npos ? url.npos : authority_end - authority_start);
    // The last @ ends the user info, so an earlier one inside it does not end up in the host.
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    if (authority.empty())
        return {};
    std::string origin(url.substr(0, scheme_end));
    std::transform(origin.begin(), origin.end(), origin.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    origin += "://";
    origin += authority;
    return origin;
}

std::string google_scheme(std::string_view client_id)
{
    // An id 12-ab.x.y gives the project part 12-ab; without a dot the whole id is used.
    auto project = client_id.substr(0, client_id.find('.'));
    return "com.googleusercontent.apps." + std::string(project);
}

std::expected<std::string, std::string> resolve_placeholders(std::string_view text, SettingLookup const& setting)
{
    std::string out;
    // One pass from left to right: inserted values are not searched again, so a ${ inside a
    // setting's value stays as text.
    for (std::size_t at = 0; at < text.size();) {
        auto open = text.find("${", at);
        if (open == std::string_view::npos) {
            out += text.substr(at);
            break;
        }
        // The first closing brace ends the placeholder, so placeholders cannot be nested. A
        // missing brace fails the whole text instead of leaving it half resolved.
        auto close = text.find('}', open);
        if (close == std::string_view::npos)
            return std::unexpected("unterminated placeholder in " + std::string(text));
        out += text.substr(at, open - at);
        auto name = text.substr(open + 2, close - open - 2);
        if (name == "googleScheme") {
            out += google_scheme(setting("googleClientId"));
        } else if (name.starts_with("origin:")) {
            // Seven is the length of the prefix before the key.
            out += origin_of(setting(name.substr(7)));
        } else {
            out += setting(name);
        }
        at = close + 1;
    }
    return out;
}

namespace {

// Blanks left by empty settings (for example no error-reporting DSN) are folded away.
std::string collapse_blanks(std::string text)
{
    std::string out;
    for (char c : text) {
        // A blank is kept only after a non-blank, so leading ones vanish and a run shrinks to one;
        // the loop below removes one left at the end.
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::expected<std::vector<std::string>, std::string> string_list(Json const& list, SettingLookup const& setting)
{
    std::vector<std::string> out;
    // Anything but an array counts as an empty list, while an item that is not a string throws and
    // is caught in build_app_config.
    if (!list.is_array())
        return out;
    for (auto const& item : list) {
        auto resolved = resolve_placeholders(item.get<std::string>(), setting);
        if (!resolved)
            return std::unexpected(resolved.error());
        // An entry made only of an unset placeholder disappears here, so callers get no empty
        // strings.
        if (!resolved->empty())
            out.push_back(std::move(*resolved));
    }
    return out;
}

// Entries are URL globs, or {"url": glob, "methods": [...]} for a glob that admits only those methods.
std::expected<std::vector<HttpScopeRule>, std::string> scope_rules(Json const& list, SettingLookup const& setting)
{
    std::vector<HttpScopeRule> out;
    if (!list.is_array())
        return out;
    for (auto const& item : list) {
        // Both forms reduce to a glob; an object without a url becomes empty text and is skipped
        // below.
        Json const glob = item.is_object() ? item.value("url", Json("")) : item;
        auto resolved = resolve_placeholders(glob.get<std::string>(), setting);
        if (!resolved)
            return std::unexpected(resolved.error());
        if (resolved->empty())
            continue;
        std::vector<std::string> methods;
        if (item.is_object())
            for (auto const& method : item.value("methods", Json::array())) {
                std::string name = method.get<std::string>();
                // Methods are stored in capitals, so get and GET make the same rule. The unsigned
                // parameter matters because toupper is undefined for negative values.
                std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::toupper(c); });
                methods.push_back(std::move(name));
            }
        out.emplace_back(std::move(*resolved), std::move(methods));
    }
    return out;
}

WindowConfig window_from(Json const& entry)
{
    // An absent key takes the default given here, while a key of the wrong type throws.
    WindowConfig w;
    w.label = entry.value("label", "");
    w.url = entry.value("url", "index.html");
    w.title = entry.value("title", "");
    w.width = entry.value("width", 800);
    w.height = entry.value("height", 600);
    w.min_width = entry.value("minWidth", 0);
    w.min_height = entry.value("minHeight", 0);
    w.visible = entry.value("visible", true);
    w.focus = entry.value("focus", true);
    w.focusable = entry.value("focusable", true);
    w.resizable = entry.value("resizable", true);
    w.decorations = entry.value("decorations", true);
    w.transparent = entry.value("transparent", false);
    w.always_on_top = entry.value("alwaysOnTop", false);
    w.visible_on_all_workspaces = entry.value("visibleOnAllWorkspaces", false);
    w.skip_taskbar = entry.value("skipTaskbar", false);
    w.shadow = entry.value("shadow", true);
    w.drag_drop_enabled = entry.value("dragDropEnabled", true);
    return w;
}

} // namespace

std::expected<AppConfig, std::string> build_app_config(std::string_view manifest_json, SettingLookup const& setting)
{
    try {
        Json manifest = Json::parse(manifest_json);
        AppConfig config;
        auto const& identity = manifest.at("identity");
        config.product_name = identity.at("productName").get<std::string>();
        config.version = identity.at("version").get<std::string>();
        config.identifier = identity.at("identifier").get<std::string>();
        config.package_name = identity.value("packageName", "");
        config.description = identity.value("description", "");
        for (auto const& entry : manifest.at("windows"))
            config.windows.push_back(window_from(entry));

        std::string csp;
        // Each directive is a pair of name and sources. With X unset, img-src and 'self' ${X}
        // data: become img-src 'self' data: with single blanks, and a semicolon goes before the
        // next directive.
        for (auto const& directive : manifest.at("csp")) {
            auto sources = resolve_placeholders(directive.at(1).get<std::string>(), setting);
            if (!sources)
                return std::unexpected(sources.error());
            if (!csp.empty())
                csp += "; ";
            csp += directive.at(0).get<std::string>() + " " + collapse_blanks(*sources);
        }
        config.csp = csp;

        auto schemes = string_list(manifest.value("deepLinkSchemes", Json::array()), setting);
        if (!schemes)
            return std::unexpected(schemes.error());
        config.deep_link_schemes = *schemes;

        // A manifest without an updater section gives no endpoints and leaves the key and the
        // certificate empty.
        Json const updater = manifest.value("updater", Json::object());
        auto endpoints = string_list(updater.value("endpoints", Json::array()), setting);
        if (!endpoints)
            return std::unexpected(endpoints.error());
        config.updater_endpoints = *endpoints;
        auto pubkey = resolve_placeholders(updater.value("pubkey", ""), setting);
        if (!pubkey)
            return std::unexpected(pubkey.error());
        config.updater_pubkey = *pubkey;
        auto test_ca = resolve_placeholders(updater.value("testCertificate", ""), setting);
        if (!test_ca)
            return std::unexpected(test_ca.error());
        config.updater_test_ca = *test_ca;

        auto allow = scope_rules(manifest.value("http", Json::object()).value("allow", Json::array()), setting);
        if (!allow)
            return std::unexpected(allow.error());
        // "/*" alone would be left by an empty base URL; it must never widen the scope.
        std::erase_if(*allow, [](HttpScopeRule const& rule) { return !rule.pattern.contains("://"); });
        config.http_allow = *allow;

        // Opener entries and permissions are stored as written; placeholders are not resolved in
        // them.
        Json const opener = manifest.value("opener", Json::object());
        for (auto const& scheme : opener.value("schemes", Json::array()))
            config.opener_schemes.push_back(scheme.get<std::string>());
        // The loop's items() only refers to its object, so the object is kept in a local while the
        // loop runs.
        Json const platform_links = opener.value("platformLinks", Json::object());
        for (auto const& [platform, links] : platform_links.items())
            for (auto const& link : links)
                config.opener_platform_links[platform].push_back(link.get<std::string>());

        // Names go into a set per window label, so a repeated name has no effect.
        Json const permissions = manifest.value("permissions", Json::object());
        for (auto const& [label, names] : permissions.items())
            for (auto const& name : names)
                config.permissions[label].insert(name.get<std::string>());
        return config;
    } catch (std::exception const& error) {
        // Bad syntax, a missing required key and a wrong type all end here, so the caller handles
        // them like the returned errors above.
        return std::unexpected(std::string("invalid manifest: ") + error.what());
    }
}

std::expected<AppConfig, std::string> build_compiled_app_config()
{
    // The lookup turns each compiled setting into an owned string, as SettingLookup requires.
    return build_app_config(
        build::manifest_json, [](std::string_view key) { return std::string(build::setting(key)); });
}

} // namespace cantora
