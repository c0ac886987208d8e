/*
 * Turns a file URL into a decoded absolute path, or an error text saying why it was refused. The
 * steps run in a fixed order: length, scheme, host, query or fragment, percent escapes, and last
 * the dot segments, which can only be judged on the decoded path. The result is raw bytes and is
 * not checked to be UTF-8, nor is the disk consulted.
 */
#include "lyrics/file_url.h"

namespace cantora::lyrics {

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool has_dot_segment(std::string_view path)
{
    // The loop runs while start equals the size as well, so the empty piece after a trailing slash
    // is visited; after the last segment start becomes size + 1 and ends it.
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        auto segment = path.substr(start, end - start);
        if (segment == "." || segment == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

std::expected<std::string, std::string> path_from_file_url(std::string_view url)
{
    constexpr std::string_view kScheme = "file://";
    if (url.size() > kMaxTrackUrlBytes)
        return std::unexpected(std::string("the track URL is too long"));
    if (!starts_with_ignoring_case(url, kScheme))
        return std::unexpected(std::string("not a local file"));
    auto rest = url.substr(kScheme.size());
    auto slash = rest.find('/');
    if (slash == std::string_view::npos)
        return std::unexpected(std::string("the file URL has no path"));
    auto host = rest.substr(0, slash);
    // The length test makes this a match of the whole host; the prefix test alone would also
    // accept "localhostx".
    if (!host.empty() && !(host.size() == 9 && starts_with_ignoring_case(host, "localhost")))
        return std::unexpected(std::string("the file is on another computer"));
    auto encoded = rest.substr(slash);
    // Looks at the text before decoding: a bare ? or # is refused, while %3F and %23 stay valid
    // parts of a file name.
    if (encoded.find_first_of("?#") != std::string_view::npos)
        return std::unexpected(std::string("the file URL has a query or fragment"));
    std::string path;
    path.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        if (c == '\0')
            return std::unexpected(std::string("the file URL is broken"));
        if (c != '%') {
            path += c;
            continue;
        }
        // Both digits must lie inside the text, so a trailing "%4" yields -1 and is refused. For
        // "%20" the digits 2 and 0 give 32, a space.
        int high = i + 2 < encoded.size() ? hex_value(encoded[i + 1]) : -1;
        int low = i + 2 < encoded.size() ? hex_value(encoded[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::unexpected(std::string("the file URL is broken"));
        char decoded = char(high * 16 + low);
        if (decoded == '\0')
            return std::unexpected(std::string("the file URL is broken"));
        path += decoded;
        i += 2;
    }
    // Runs after decoding so that "%2e%2e" and segments split by "%2F" are caught as well.
    if (has_dot_segment(path))
        return std::unexpected(std::string("the file URL is not a plain path"));
    return path;
}

} // namespace cantora::lyrics
