/*
 * Serves a folder's manifest and archives over TLS. create() loads the certificate and registers
 * the routes, then bind() must come before run(), both passed on to the LocalListener that wraps
 * the same server. Handlers share only the folder path and the bound port, and archives are
 * streamed in pieces instead of being loaded whole.
 */
#include "release_server.h"

#include <fstream>

#include "http_helpers.h"
#include "release_manifest.h"

namespace devservice {

namespace {

constexpr std::size_t kWorkerThreads = 8;
constexpr time_t kReadTimeoutSeconds = 5;
constexpr time_t kWriteTimeoutSeconds = 10;

// A file name straight inside the folder: no separators, no leading dot (so no "..").
bool plain_name(const std::string& name)
{
    if (name.empty() || name.size() > 200 || name[0] == '.')
        return false;
    // unsigned char keeps bytes above 127 from reaching std::isalnum as negative values, which
    // would be undefined.
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_' && c != '+')
            return false;
    return true;
}

} // namespace

std::expected<std::unique_ptr<ReleaseServer>, std::string> ReleaseServer::create(
    const CertificateFiles& certificate, std::filesystem::path release_dir)
{
    auto server = std::make_unique<httplib::SSLServer>(certificate.certificate.c_str(), certificate.key.c_str());
    if (!server->is_valid())
        return std::unexpected("cannot load the release certificate " + certificate.certificate.string());
    std::unique_ptr<ReleaseServer> made(new ReleaseServer(std::move(server), std::move(release_dir)));
    made->add_routes();
    return made;
}

// m_listener keeps a reference to *m_server, so m_server must stay declared before it: it is then
// built first and destroyed last.
ReleaseServer::ReleaseServer(std::unique_ptr<httplib::SSLServer> server, std::filesystem::path release_dir)
    : m_server(std::move(server))
    , m_release_dir(std::move(release_dir))
    , m_listener(*m_server, " for releases")
{
}

// Defined here because the header only forward-declares SSLServer, and unique_ptr needs the
// complete type to delete it.
ReleaseServer::~ReleaseServer() = default;

std::expected<int, std::string> ReleaseServer::bind(int port)
{
    return m_listener.bind(port);
}

void ReleaseServer::run()
{
    m_listener.run();
}

void ReleaseServer::stop()
{
    m_listener.stop();
}

std::string ReleaseServer::base_url() const
{
    return "https://127.0.0.1:" + std::to_string(m_listener.port());
}

void ReleaseServer::add_routes()
{
    auto& server = *m_server;
    // httplib takes ownership of the pool and deletes it.
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    server.set_read_timeout(kReadTimeoutSeconds, 0);
    server.set_write_timeout(kWriteTimeoutSeconds, 0);
    server.set_default_headers({ { "Cache-Control", "no-store" } });

    server.Get("/api/v1/cantora/latest.json", [this](const httplib::Request&, httplib::Response& res) {
        // base_url() is called per request, because the port is not known until bind(), after the
        // routes are added.
        reply_release_manifest(res, m_release_dir / "latest.json", base_url());
    });

    server.Get(R"(/releases/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        std::error_code ec;
        const auto path = m_release_dir / name;
        // plain_name() comes first, so a refused name never reaches the file system.
        if (!plain_name(name) || !std::filesystem::is_regular_file(path, ec))
            return reply_error(res, 404, "not_found", "No such release file");
        const auto size = std::filesystem::file_size(path, ec);
        // Shared with the content provider, which httplib calls after this handler has returned.
        auto in = std::make_shared<std::ifstream>(path, std::ios::binary);
        if (ec || !*in)
            return reply_error(res, 404, "not_found", "No such release file");
        res.status = 200;
        res.set_content_provider(static_cast<std::size_t>(size), "application/octet-stream",
            [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // At most 64 KiB per call; httplib calls again with the next offset. A file of
                // 150000 bytes goes out as 65536, 65536 and 18928.
                std::string chunk(std::min<std::size_t>(length, 64 * 1024), '\0');
                in->seekg(static_cast<std::streamoff>(offset));
                in->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                const auto got = static_cast<std::size_t>(in->gcount());
                // The file has become shorter than the announced size; false aborts the transfer.
                if (got == 0)
                    return false;
                sink.write(chunk.data(), got);
                return true;
            });
    });

    // httplib tries routes in the order they were added, so this catch-all must stay last.
    server.Get(
        ".*", [](const httplib::Request&, httplib::Response& res) { reply_error(res, 404, "not_found", "Not found"); });
}

} // namespace devservice
