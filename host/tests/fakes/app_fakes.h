#pragma once
// Fakes for the platform services an Application needs beyond the overlay fakes: an opener, a scheme
// registrar and the computer's names. Test thread.
#include "platform/device_identity.h"
#include "platform/opener.h"
#include <optional>
#include <string>
#include <vector>

namespace cantora::fakes {

class FakeOpener final : public platform::Opener {
public:
    std::expected<void, std::string> open_url(std::string const& url) override
    {
        opened.push_back(url);
        return {};
    }
    std::expected<void, std::string> reveal_item(std::string const& path) override
    {
        revealed.push_back(path);
        return {};
    }
    std::vector<std::string> opened;
    std::vector<std::string> revealed;
};

class FakeSchemeRegistrar final : public platform::SchemeRegistrar {
public:
    std::expected<void, std::string> register_schemes(std::vector<std::string> const& schemes) override
    {
        registered.push_back(schemes);
        return {};
    }
    std::vector<std::vector<std::string>> registered;
};

class FakeDeviceIdentity final : public platform::DeviceIdentity {
public:
    std::optional<std::string> computer_name() override { return computer; }
    std::optional<std::string> host_name() override { return host; }
    std::optional<std::string> computer;
    std::optional<std::string> host;
};

} // namespace cantora::fakes
