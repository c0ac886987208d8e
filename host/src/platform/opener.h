#pragma once
// Opens URLs with the system's default handler, and registers URL schemes for this executable.
#include <expected>
#include <string>
#include <vector>

namespace cantora::platform {

class Opener {
public:
    virtual ~Opener() = default;
    virtual std::expected<void, std::string> open_url(std::string const& url) = 0;
    // Shows a file selected in the desktop's file manager, or at least opens its folder.
    virtual std::expected<void, std::string> reveal_item(std::string const& path) = 0;
};

class SchemeRegistrar {
public:
    virtual ~SchemeRegistrar() = default;
    virtual std::expected<void, std::string> register_schemes(std::vector<std::string> const& schemes) = 0;
};

} // namespace cantora::platform
