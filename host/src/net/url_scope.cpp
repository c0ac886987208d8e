/*
 * Decides which URLs pass, along two separate paths. For HTTP, libcurl's parser takes the text
 * apart, it is rebuilt in one normal spelling, and that is matched against the scope's patterns;
 * callers should go on with the returned string, since it is the one that was checked. The opener
 * path does not normalize: it looks at control characters, then the scheme, then exact links.
 * Nothing is kept between calls.
 */
#include "net/url_scope.h"
#include <algorithm>
#include <cctype>
#include <curl/curl.h>
#include <memory>

namespace cantora::net {

bool glob_match(std::string_view pattern, std::string_view text)
{
    // Iterative matcher with one backtrack point: linear enough for short patterns.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // Lets the last '*' swallow one more character and tries again. For "a*c" on "abcc"
            // the star first takes "b", the first "c" matches but text is left over, so it takes
            // "bc" and the last "c" fits.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // Stars left at the end match nothing, so "ab*" accepts "ab".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

namespace {

std::string lower(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 0x7f would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string part(CURLU* url, CURLUPart which)
{
    char* value = nullptr;
    // A part the URL lacks comes back as an error, which callers see as an empty string.
    if (curl_url_get(url, which, &value, 0) != CURLUE_OK || !value)
        return {};
    std::string out(value);
    curl_free(value);
    return out;
}

} // namespace

std::expected<std::string, std::string> normalize_http_url(std::string_view text)
{
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url)
        return std::unexpected("out of memory");
    std::string input(text);
    // The length is given because the literal begins with a NUL and would otherwise count as
    // empty. A NUL in the input must be refused here, since c_str() would show libcurl only the
    // text before it.
    if (input.find_first_of(std::string_view("\0\r\n\t ", 5)) != std::string::npos)
        return std::unexpected("invalid url: " + input);
    if (curl_url_set(url.get(), CURLUPART_URL, input.c_str(), 0) != CURLUE_OK)
        return std::unexpected("invalid url: " + input);
    auto scheme = lower(part(url.get(), CURLUPART_SCHEME));
    if (scheme != "http" && scheme != "https")
        return std::unexpected("unsupported url scheme: " + input);
    if (!part(url.get(), CURLUPART_USER).empty() || !part(url.get(), CURLUPART_PASSWORD).empty())
        return std::unexpected("url with user info is not allowed: " + input);
    auto host = lower(part(url.get(), CURLUPART_HOST));
    if (host.empty())
        return std::unexpected("invalid url: " + input);
    auto port = part(url.get(), CURLUPART_PORT);
    if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443"))
        port.clear();
    auto path = part(url.get(), CURLUPART_PATH);
    auto query = part(url.get(), CURLUPART_QUERY);
    std::string out = scheme + "://" + host;
    if (!port.empty())
        out += ":" + port;
    out += path.empty() ? "/" : path;
    if (!query.empty())
        out += "?" + query;
    return out;
}

std::expected<std::string, std::string> check_http_scope(std::vector<std::string> const& allow, std::string_view url)
{
    auto normalized = normalize_http_url(url);
    if (!normalized)
        return std::unexpected(normalized.error());
    // Patterns meet the normalized text, so they must be written that way: one with ":443" after
    // an https host or with capitals in the host matches nothing.
    for (auto const& pattern : allow)
        if (glob_match(pattern, *normalized))
            return *normalized;
    return std::unexpected("url not allowed on the configured scope: " + std::string(url));
}

std::expected<std::string, std::string> check_http_scope(
    std::vector<HttpScopeRule> const& allow, std::string_view method, std::string_view url)
{
    auto normalized = normalize_http_url(url);
    if (!normalized)
        return std::unexpected(normalized.error());
    // Only the request's method is upper-cased, so "get" fits a rule with "GET", but a rule with
    // "get" fits no request. An empty method list admits every method.
    std::string upper(method);
    std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return std::toupper(c); });
    for (auto const& rule : allow)
        if ((rule.methods.empty() || std::ranges::find(rule.methods, upper) != rule.methods.end())
            && glob_match(rule.pattern, *normalized))
            return *normalized;
    return std::unexpected("url not allowed on the configured scope: " + upper + " " + std::string(url));
}

std::string url_scheme(std::string_view url)
{
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    auto scheme = url.substr(0, colon);
    // A scheme starts with a letter, so "/tmp/a:b" has none despite its colon.
    if (!std::isalpha(static_cast<unsigned char>(scheme[0])))
        return {};
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
    return lower(std::string(scheme));
}

bool has_control_characters(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // As a signed char, bytes from 0x80 up would be negative and pass for control characters.
        // The pair C2 80 to C2 9F is refused, but C2 A0, a no-break space, is let through.
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f)
            return true;
        // U+0080 to U+009F in UTF-8.
        if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9f
            && static_cast<unsigned char>(text[i + 1]) >= 0x80)
            return true;
    }
    return false;
}

bool opener_allows(std::vector<std::string> const& schemes, std::vector<std::string> const& links, std::string_view url)
{
    if (has_control_characters(url))
        return false;
    auto scheme = url_scheme(url);
    if (scheme.empty())
        return false;
    // The scheme arrives in lower case, so the list must hold lower-case names. Links below are
    // compared as written, case included.
    if (std::find(schemes.begin(), schemes.end(), scheme) != schemes.end())
        return true;
    return std::find(links.begin(), links.end(), url) != links.end();
}

} // namespace cantora::net
