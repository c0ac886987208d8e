/*
 * Picks a deep link out of a start's argument list and remembers the latest one. accept_args
 * stores only a hit, so a start without a link leaves the earlier one current.
 */
#include "app/deep_link.h"
#include "net/url_scope.h"
#include <algorithm>

namespace cantora {

std::optional<std::string> deep_link_from_args(
    std::vector<std::string> const& args, std::vector<std::string> const& schemes)
{
    if (args.size() != 2)
        return std::nullopt;
    auto const& url = args[1];
    auto scheme = net::url_scheme(url);
    // The extra 1 is the colon: a bare `scheme:` with nothing after it carries no link.
    if (scheme.empty() || url.size() <= scheme.size() + 1)
        return std::nullopt;
    // Lower-cases the configured scheme only; the URL's scheme is compared just as url_scheme
    // returns it.
    bool known = std::any_of(schemes.begin(), schemes.end(), [&](std::string const& s) {
        return std::equal(s.begin(), s.end(), scheme.begin(), scheme.end(),
            [](char a, char b) { return std::tolower((unsigned char)a) == b; });
    });
    if (!known)
        return std::nullopt;
    return url;
}

DeepLinkState::DeepLinkState(std::vector<std::string> schemes)
    : m_schemes(std::move(schemes))
{
}

std::optional<std::string> DeepLinkState::accept_args(std::vector<std::string> const& args)
{
    auto url = deep_link_from_args(args, m_schemes);
    if (url)
        m_current = url;
    return url;
}

} // namespace cantora
