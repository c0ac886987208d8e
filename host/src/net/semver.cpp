/*
 * Reads version text into three numbers and a list of pre-release identifiers, and ranks two such
 * versions. Parsing peels the text from the right: the build part is checked and dropped, the
 * pre-release part cut off, and what remains must be exactly three numbers. The comparison relies
 * on the parser having refused leading zeros.
 */
#include "net/semver.h"
#include <charconv>

namespace cantora::net {

namespace {

bool all_digits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool identifier_chars(std::string_view text)
{
    if (text.empty())
        return false;
    for (unsigned char c : text)
        if (!std::isalnum(c) && c != '-')
            return false;
    return true;
}

// Accepts "0" but not "01". from_chars reports a value too large for unsigned long long as an
// error, so it is refused instead of wrapping. The whole text is passed along just for the
// message.
std::expected<unsigned long long, std::string> number(std::string_view part, std::string_view whole)
{
    unsigned long long value = 0;
    if (!all_digits(part) || (part.size() > 1 && part[0] == '0'))
        return std::unexpected("not a semantic version: " + std::string(whole));
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc() || end != part.data() + part.size())
        return std::unexpected("not a semantic version: " + std::string(whole));
    return value;
}

} // namespace

std::expected<Version, std::string> parse_version(std::string_view text)
{
    std::string_view rest = text;
    // The plus is looked for before the hyphen because build metadata may contain hyphens: in
    // "1.2.3+a-b" there is no pre-release.
    if (auto plus = rest.find('+'); plus != rest.npos) {
        auto build = rest.substr(plus + 1);
        // The bound includes build.size() so that an empty last identifier is seen: "1.2.3+" and
        // "1.2.3+a." are both refused.
        for (std::size_t at = 0; at <= build.size();) {
            auto dot = build.find('.', at);
            if (!identifier_chars(build.substr(at, dot == build.npos ? build.npos : dot - at)))
                return std::unexpected("not a semantic version: " + std::string(text));
            if (dot == build.npos)
                break;
            at = dot + 1;
        }
        rest = rest.substr(0, plus);
    }
    std::string_view pre;
    // Cuts at the first hyphen; later ones belong to the identifier, so "1.0.0-a-b" has the single
    // identifier "a-b".
    if (auto dash = rest.find('-'); dash != rest.npos) {
        pre = rest.substr(dash + 1);
        rest = rest.substr(0, dash);
        // "1.0.0-" has to be caught here, since the loop below takes an empty pre to mean a plain
        // release.
        if (pre.empty())
            return std::unexpected("not a semantic version: " + std::string(text));
    }
    Version version;
    unsigned long long* fields[] = { &version.major, &version.minor, &version.patch };
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        auto dot = rest.find('.', at);
        if ((i < 2) == (dot == rest.npos))
            return std::unexpected("not a semantic version: " + std::string(text));
        auto value = number(rest.substr(at, dot == rest.npos ? rest.npos : dot - at), text);
        if (!value)
            return std::unexpected(value.error());
        *fields[i] = *value;
        at = dot == rest.npos ? rest.size() : dot + 1;
    }
    for (std::size_t p = 0; !pre.empty() && p <= pre.size();) {
        auto dot = pre.find('.', p);
        auto id = pre.substr(p, dot == pre.npos ? pre.npos : dot - p);
        // A purely numeric identifier may not start with a zero: "01" is refused, while "0" and
        // "0a" pass.
        if (!identifier_chars(id) || (all_digits(id) && id.size() > 1 && id[0] == '0'))
            return std::unexpected("not a semantic version: " + std::string(text));
        version.pre.emplace_back(id);
        if (dot == pre.npos)
            break;
        p = dot + 1;
    }
    return version;
}

std::strong_ordering compare_versions(Version const& a, Version const& b)
{
    if (auto c = a.major <=> b.major; c != 0)
        return c;
    if (auto c = a.minor <=> b.minor; c != 0)
        return c;
    if (auto c = a.patch <=> b.patch; c != 0)
        return c;
    // A release ranks above its pre-releases.
    if (a.pre.empty() || b.pre.empty())
        return b.pre.size() <=> a.pre.size() == 0
            ? std::strong_ordering::equal
            : (a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less);
    for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
        auto const& x = a.pre[i];
        auto const& y = b.pre[i];
        bool xn = all_digits(x), yn = all_digits(y);
        if (xn && yn) {
            // Without leading zeros, the longer digit string is the larger number, and at equal
            // length text order is numeric order. So "9" ranks below "10", and no length can
            // overflow.
            if (auto c = x.size() <=> y.size(); c != 0)
                return c;
            if (auto c = x <=> y; c != 0)
                return c;
        } else if (xn != yn) {
            // A numeric identifier ranks below one with letters or hyphens: "1.0.0-1" comes before
            // "1.0.0-alpha".
            return xn ? std::strong_ordering::less : std::strong_ordering::greater;
        } else if (auto c = x <=> y; c != 0) {
            return c;
        }
    }
    // All shared identifiers are equal, so the longer list ranks higher: "alpha" comes before
    // "alpha.1".
    return a.pre.size() <=> b.pre.size();
}

} // namespace cantora::net
