#pragma once
// What the app-flow tests need around the real app besides DrivenApp: the development service on the address
// compiled into the document. Test thread only.
#include "linux/driven_app.h"
#include <expected>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace cantora::flow_tests {

// cantora-devservice on 127.0.0.1:`port` with a fresh data folder and the given seeded account; `options` are
// further command-line options (`--lrclib-fixtures DIR`).
class DevService {
public:
    static std::expected<std::unique_ptr<DevService>, std::string> start(
        int port, std::string const& email, std::string const& password, std::vector<std::string> const& options = {});
    ~DevService();
    DevService(DevService const&) = delete;
    DevService& operator=(DevService const&) = delete;

private:
    DevService() = default;
    pid_t m_pid { -1 };
    std::string m_data;
};

} // namespace cantora::flow_tests
