// The HTTPS release server against a client that trusts only the certificate the service made.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "certificate.h"
#include "release_server.h"

using namespace devservice;
using nlohmann::json;

namespace {

class ReleaseServerTest : public ::testing::Test {
protected:
    // The order matters: the certificate must exist before the server is created from it, and bind
    // must return before the thread starts, because the tests need the port. Port 0 asks the
    // system for a free one, and bind gives back the number chosen.
    void SetUp() override
    {
        // Tests run in parallel, each in a process of its own: one folder per process.
        m_root = std::filesystem::path(::testing::TempDir()) / ("devservice-releases-" + std::to_string(getpid()));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "releases");
        auto certificate = ensure_release_certificate(m_root);
        ASSERT_TRUE(certificate) << certificate.error();
        m_certificate = *certificate;
        auto server = ReleaseServer::create(m_certificate, m_root / "releases");
        ASSERT_TRUE(server) << server.error();
        m_server = std::move(*server);
        auto port = m_server->bind(0);
        ASSERT_TRUE(port) << port.error();
        m_port = *port;
        m_thread = std::thread([this] { m_server->run(); });
    }
    // GoogleTest calls this even when an assertion ended SetUp early, so the server may be null
    // and the thread never started. stop comes before join, since run would otherwise keep the
    // join waiting.
    void TearDown() override
    {
        if (m_server)
            m_server->stop();
        if (m_thread.joinable())
            m_thread.join();
        std::filesystem::remove_all(m_root);
    }
    std::unique_ptr<httplib::SSLClient> trusting_client() const
    {
        auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", m_port);
        client->set_ca_cert_path(m_certificate.certificate.string());
        client->enable_server_certificate_verification(true);
        return client;
    }
    void write(const std::string& name, const std::string& content)
    {
        // Tests write files while the server is already running, so they rely on it looking in the
        // folder at request time. The unnamed stream closes here, before the next request is sent.
        std::ofstream(m_root / "releases" / name, std::ios::binary) << content;
    }

    std::filesystem::path m_root;
    CertificateFiles m_certificate;
    std::unique_ptr<ReleaseServer> m_server;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace

TEST_F(ReleaseServerTest, ServesTheManifestAndArchiveOverVerifiedHttps)
{
    // The pattern repeats every 251 bytes, which does not divide usual buffer sizes: 4096 leaves a
    // remainder of 80. Blocks sent in the wrong order would therefore change the content even
    // though the length stays right.
    std::string archive(300 * 1024, '\0');
    for (std::size_t i = 0; i < archive.size(); ++i)
        archive[i] = static_cast<char>((i * 7919) % 251);
    write("cantora-0.3.0-linux-x86_64.tar.gz", archive);
    // The base_url placeholder is for the server to fill in: the port is only known at run time,
    // and the test expects the address it connected to.
    write("latest.json",
        R"({"version":"0.3.0","platforms":{"linux-x86_64":)"
        R"({"url":"{{base_url}}/releases/cantora-0.3.0-linux-x86_64.tar.gz","signature":"c2ln"}}})");

    auto client = trusting_client();
    auto manifest = client->Get("/api/v1/cantora/latest.json", { { "Accept", "application/json" } });
    ASSERT_TRUE(manifest) << httplib::to_string(manifest.error());
    ASSERT_EQ(manifest->status, 200);
    const std::string url = json::parse(manifest->body)["platforms"]["linux-x86_64"]["url"];
    const std::string base = "https://127.0.0.1:" + std::to_string(m_port);
    ASSERT_TRUE(url.starts_with(base + "/releases/")) << url;

    // The client takes a path, so the scheme, host and port are cut off the manifest's URL.
    auto download = client->Get(url.substr(base.size()));
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->get_header_value("Content-Length"), std::to_string(archive.size()));
    EXPECT_TRUE(download->body == archive);

    // The second path decodes to a name one folder above the releases, and the last asks for a
    // file outside the releases path. All must look like files that do not exist.
    for (const char* path :
        { "/releases/missing.tar.gz", "/releases/..%2Frelease-key.pem", "/releases/.hidden", "/release-key.pem" })
        EXPECT_EQ(client->Get(path)->status, 404) << path;
}

TEST_F(ReleaseServerTest, NoManifestMeansNoUpdate)
{
    auto res = trusting_client()->Get("/api/v1/cantora/latest.json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 204);
}

TEST_F(ReleaseServerTest, AClientThatDoesNotTrustTheCertificateIsRefused)
{
    httplib::SSLClient client("127.0.0.1", m_port);
    client.set_ca_cert_path("/nonexistent-ca-file.pem");
    client.enable_server_certificate_verification(true);
    auto res = client.Get("/api/v1/cantora/latest.json");
    // The handshake fails, so there is no response at all, not even an error status.
    EXPECT_FALSE(res);
}

TEST_F(ReleaseServerTest, TheCertificateIsKeptAndItsKeyIsPrivate)
{
    std::ifstream first(m_certificate.certificate);
    // The content is read before the second call; read afterwards, a replaced certificate would be
    // compared with itself.
    const std::string before((std::istreambuf_iterator<char>(first)), {});
    auto again = ensure_release_certificate(m_root);
    ASSERT_TRUE(again) << again.error();
    std::ifstream second(again->certificate);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(second)), {}), before);
    struct stat info { };
    ASSERT_EQ(stat(m_certificate.key.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: 0600 is read and write for the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}
