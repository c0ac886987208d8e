#pragma once
// HTTPS on a second port for the updater's end-to-end tests: the release manifest and the archives of a folder,
// on 127.0.0.1 with the certificate this service made. Built on the main thread; its handlers run on httplib's
// workers and only read files.
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "certificate.h"
#include "local_listener.h"

namespace httplib {
class SSLServer;
}

namespace devservice {

class ReleaseServer {
public:
    // GET /api/v1/cantora/latest.json: the folder's latest.json, with "{{base_url}}" replaced by this server's
    // https://127.0.0.1:<port>, so a manifest can name archives without knowing the port; 204 without one.
    // GET /releases/<file>: a file of the folder (plain names only).
    static std::expected<std::unique_ptr<ReleaseServer>, std::string> create(
        const CertificateFiles& certificate, std::filesystem::path release_dir);
    ~ReleaseServer();

    // Binds 127.0.0.1 on `port` (0 picks one); returns the port.
    std::expected<int, std::string> bind(int port);
    void run();
    // Ends run(), also when called before run() has begun listening; run() must then still be called.
    void stop();
    std::string base_url() const;

private:
    ReleaseServer(std::unique_ptr<httplib::SSLServer> server, std::filesystem::path release_dir);
    void add_routes();

    std::unique_ptr<httplib::SSLServer> m_server;
    std::filesystem::path m_release_dir;
    LocalListener m_listener;
};

} // namespace devservice
