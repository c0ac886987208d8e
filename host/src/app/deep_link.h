#pragma once
// The deep-link facility's state: the configured schemes and the current deep link. Event-loop thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cantora {

// The deep link carried by a start's argument list: exactly one argument after the program path,
// and it is a URL of one of the schemes. Anything else carries none.
std::optional<std::string> deep_link_from_args(
    std::vector<std::string> const& args, std::vector<std::string> const& schemes);

class DeepLinkState {
public:
    explicit DeepLinkState(std::vector<std::string> schemes);
    std::vector<std::string> const& schemes() const { return m_schemes; }
    std::optional<std::string> const& current() const { return m_current; }
    // Takes the argument list of a start; answers the new deep link when it carried one.
    std::optional<std::string> accept_args(std::vector<std::string> const& args);

private:
    std::vector<std::string> m_schemes;
    std::optional<std::string> m_current;
};

} // namespace cantora
