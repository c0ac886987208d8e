/*
 * Checks how the manifest and the settings become the running configuration, and how that
 * configuration limits what may be reached. Placeholders are filled in from a lookup, the result
 * gives windows, permissions, link schemes and the list of allowed addresses, and the scope and
 * deep link tests then apply such lists to single inputs. Tests that depend on settings pass their
 * own lookup; one reads the configuration built into the program.
 */
#include "app/deep_link.h"
#include "base/config.h"
#include "build_settings.h"
#include "net/url_scope.h"
#include "shared_facts.h"
#include <gtest/gtest.h>
#include <map>

using namespace cantora;

namespace {

// The returned lookup owns the map, so it stays usable after the argument is gone. An unknown key
// gives an empty string, the same as a key set to nothing.
SettingLookup settings_of(std::map<std::string, std::string> values)
{
    return [values = std::move(values)](std::string_view key) {
        auto it = values.find(std::string(key));
        return it == values.end() ? std::string() : it->second;
    };
}

} // namespace

TEST(Config, PlaceholdersResolveFromSettings)
{
    auto setting = settings_of(
        { { "serviceUrl", "https://api.vocabrie.com" }, { "sentryDsn", "https://abc@o1.ingest.sentry.io/42" },
            { "googleClientId", "123-abc.apps.googleusercontent.com" } });
    EXPECT_EQ(*resolve_placeholders("${serviceUrl}/api/v1/cantora/latest.json", setting),
        "https://api.vocabrie.com/api/v1/cantora/latest.json");
    // The origin form keeps only the scheme and the host: the user part before the @ and the path
    // /42 are both gone from the result.
    EXPECT_EQ(*resolve_placeholders("x ${origin:sentryDsn} y", setting), "x https://o1.ingest.sentry.io y");
    // Derived from googleClientId by turning its dotted parts round: the leading 123-abc ends up
    // last, behind com.googleusercontent.apps.
    EXPECT_EQ(*resolve_placeholders("${googleScheme}", setting), "com.googleusercontent.apps.123-abc");
    // A placeholder without its closing brace is an error and is not passed through as text.
    EXPECT_FALSE(resolve_placeholders("${serviceUrl", setting));
}

TEST(Config, CompiledManifestHasWindowsCspSchemesAndScope)
{
    auto config = build_compiled_app_config();
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->version, shared::version); // config/manifest.json
    // Asserted, so the test stops here before the lines below follow a null pointer.
    ASSERT_NE(config->window("overlay"), nullptr);
    EXPECT_EQ(config->window("overlay")->url, "index.html?overlay=1");
    EXPECT_TRUE(config->window("overlay")->transparent);
    EXPECT_EQ(config->window("main")->min_width, 640);
    EXPECT_TRUE(config->csp.starts_with("default-src 'self'; img-src 'self' data: asset: https:; ")) << config->csp;
    EXPECT_TRUE(config->csp.contains("connect-src 'self' ipc: http://ipc.localhost http://127.0.0.1:8787"))
        << config->csp;
    // A doubled space would be the mark of a policy source that resolved to nothing but kept its
    // separator.
    EXPECT_FALSE(config->csp.contains("  "));
    // The update address defaults to the service's manifest path.
    EXPECT_EQ(
        config->updater_endpoints, std::vector<std::string> { "http://127.0.0.1:8787/api/v1/cantora/latest.json" });
    ASSERT_EQ(config->deep_link_schemes.size(), 2u);
    EXPECT_EQ(config->deep_link_schemes[0], "cantora");
    EXPECT_TRUE(config->deep_link_schemes[1].starts_with("com.googleusercontent.apps."));
    EXPECT_TRUE(config->permits("main", "http.fetch"));
    EXPECT_FALSE(config->permits("overlay", "http.fetch"));
    // A label that no window has is granted nothing, not even a command as plain as the version.
    EXPECT_FALSE(config->permits("nobody", "app.version"));
    // The macOS privacy settings link is the one link beyond the schemes, and only there.
    EXPECT_TRUE(config->opener_links_on("linux").empty());
    EXPECT_EQ(config->opener_links_on("macos"),
        std::vector<std::string> { "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation" });
}

TEST(Config, EmptyBaseUrlNeverWidensTheHttpScope)
{
    auto config
        = build_app_config(R"({"identity":{"productName":"C","version":"1","identifier":"x"},"windows":[],"csp":[],
        "http":{"allow":["${serviceUrl}/*"]}})",
            settings_of({}));
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->http_allow.empty());
}

TEST(HttpScope, OnlyListedOriginsPass)
{
    std::vector<std::string> allow = { "http://127.0.0.1:8787/*", "https://lrclib.net/*" };
    struct Case {
        std::string url;
        bool allowed;
    };
    // Host names compare without regard to case, and 443 is the default port of https, so the
    // third address equals the listed one; a missing path is accepted too. The refused ones carry
    // the listed host inside a longer name, as the user part or in the query, or differ in port,
    // scheme or host.
    std::vector<Case> cases = {
        { "http://127.0.0.1:8787/api/v1/config", true },
        { "https://lrclib.net/api/get?track_name=a", true },
        { "https://LRCLIB.net:443/api/search", true },
        { "https://lrclib.net", true },
        { "https://lrclib.net.evil.example/", false },
        { "https://lrclib.net@evil.example/", false },
        { "https://evil.example/?https://lrclib.net/", false },
        { "http://127.0.0.1:8788/", false },
        { "ftp://lrclib.net/", false },
        { "file:///etc/passwd", false },
        { "https://example.com/", false },
        { "not a url", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(net::check_http_scope(allow, c.url).has_value(), c.allowed) << c.url;
    EXPECT_EQ(net::check_http_scope(allow, "https://example.com/x").error(),
        "url not allowed on the configured scope: https://example.com/x");
}

TEST(UrlGlob, StarMatchesAnyRun)
{
    EXPECT_TRUE(net::glob_match("x-apple.systempreferences:*", "x-apple.systempreferences:com.apple?a=b"));
    // The first star takes XX and the second YY. The next line lacks the final c and fails,
    // because the pattern has to cover the whole text.
    EXPECT_TRUE(net::glob_match("a*b*c", "aXXbYYc"));
    EXPECT_FALSE(net::glob_match("a*b*c", "aXXbYY"));
    // A star also matches a run of no characters.
    EXPECT_TRUE(net::glob_match("*", ""));
}

TEST(DeepLink, ExactlyOneUrlOfAConfiguredScheme)
{
    std::vector<std::string> schemes = { "cantora", "com.googleusercontent.apps.123-abc" };
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> link;
    };
    // The scheme is compared without regard to case, but the link comes back as it was written.
    // Two matching arguments give no link at all, since neither can be preferred, and a bare
    // scheme name without a colon is not a link.
    std::vector<Case> cases = {
        { { "/usr/bin/cantora", "cantora://auth/apple?ticket=x" }, "cantora://auth/apple?ticket=x" },
        { { "/usr/bin/cantora", "com.googleusercontent.apps.123-abc:/oauth2redirect?code=1" },
            "com.googleusercontent.apps.123-abc:/oauth2redirect?code=1" },
        { { "/usr/bin/cantora", "CANTORA://auth/apple" }, "CANTORA://auth/apple" },
        { { "/usr/bin/cantora", "cantora://a", "cantora://b" }, std::nullopt },
        { { "/usr/bin/cantora", "https://vocabrie.com" }, std::nullopt },
        { { "/usr/bin/cantora", "cantora" }, std::nullopt },
        { { "/usr/bin/cantora" }, std::nullopt },
        { {}, std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(deep_link_from_args(c.args, schemes), c.link) << (c.args.size() > 1 ? c.args[1] : "");

    DeepLinkState state(schemes);
    state.accept_args({ "cantora", "cantora://auth/apple?ticket=1" });
    // An argument list without a usable link leaves the earlier one in place and does not clear
    // it.
    state.accept_args({ "cantora", "https://other" });
    EXPECT_EQ(state.current(), "cantora://auth/apple?ticket=1");
}

TEST(HttpScope, TheLibraryIsReadAnywhereButTakesOnlyItsTwoPublishingPosts)
{
    auto config = build_app_config(build::manifest_json,
        settings_of({ { "serviceUrl", "https://api.vocabrie.com" }, { "lrclibUrl", "https://lrclib.example/api" },
            { "googleTokenUrl", "https://oauth2.example/token" } }));
    ASSERT_TRUE(config) << config.error();
    struct Case {
        const char* method;
        const char* url;
        bool allowed;
    };
    // Reading the library is allowed on any path below its base. A POST must hit one of two paths
    // exactly, so ?x=1 or a further /2 is refused, while the method itself may be in lower case.
    // The service and the token address accept POST as well.
    const Case cases[] = {
        { "GET", "https://lrclib.example/api/get?track_name=a", true },
        { "GET", "https://lrclib.example/api/search?q=a", true },
        { "POST", "https://lrclib.example/api/request-challenge", true },
        { "post", "https://lrclib.example/api/publish", true },
        { "POST", "https://lrclib.example/api/publish?x=1", false },
        { "POST", "https://lrclib.example/api/publish/2", false },
        { "POST", "https://lrclib.example/api/get", false },
        { "PUT", "https://lrclib.example/api/publish", false },
        { "DELETE", "https://lrclib.example/api/get/1", false },
        { "POST", "https://api.vocabrie.com/api/v1/auth/login", true },
        { "POST", "https://oauth2.example/token", true },
    };
    for (auto const& c : cases)
        EXPECT_EQ(net::check_http_scope(config->http_allow, c.method, c.url).has_value(), c.allowed)
            << c.method << " " << c.url;
    // When a method is given, the error names it in front of the address.
    EXPECT_EQ(net::check_http_scope(config->http_allow, "PUT", "https://lrclib.example/api/publish").error(),
        "url not allowed on the configured scope: PUT https://lrclib.example/api/publish");
}
