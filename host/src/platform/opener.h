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
};

class SchemeRegistrar {
public:
    virtual ~SchemeRegistrar() = default;
    virtual std::expected<void, std::string> register_schemes(std::vector<std::string> const& schemes) = 0;
};

} // namespace cantora::platform
