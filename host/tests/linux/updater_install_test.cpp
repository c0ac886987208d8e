// The updater end to end below the windows: a real HTTPS server on 127.0.0.1 with its own certificate, a
// release signed by Debian's minisign, the real facility table and the archive installer on a folder that
// plays the installed program.
#include "base/config.h"
#include "base/facility_table.h"
#include "base/host_context.h"
#include "build_settings.h"
#include "fakes/locked_event_sink.h"
#include "fakes/queue_executor.h"
#include "net/updater_facility.h"
#include "platform/linux/archive_installer.h"
#include "shared_facts.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sstream>
#include <thread>

using namespace cantora;
namespace fs = std::filesystem;

namespace {

std::string read_file(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(
    fs::path const& path, std::string const& text, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write)
{
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, perms);
}

int run(std::string const& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

std::string base64_file(fs::path const& path)
{
    std::string out;
    FILE* pipe = popen(("base64 -w0 '" + path.string() + "'").c_str(), "r");
    char buffer[4096];
    while (auto n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

constexpr auto kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;

struct UpdaterEndToEnd : ::testing::Test {
    fs::path root;
    fs::path installed;
    std::string archive;
    std::string signature; // base64 of the .minisig file
    std::string public_key;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port { 0 };
    std::string served_archive;

    void SetUp() override
    {
        char pattern[] = "/tmp/cantora-updater-XXXXXX";
        root = mkdtemp(pattern);
        installed = root / "cantora";
        fs::create_directory(installed);
        write_file(installed / "cantora", "#!/bin/sh\necho 0.2.4\n", kExecutable);
        write_file(installed / platform::linux_backend::kInstallationMarker, "0.2.4\n");

        // The release: the same layout as `make package`, signed with a key made for this test.
        fs::create_directory(root / "stage");
        write_file(root / "stage" / "cantora", "#!/bin/sh\necho 0.2.5\n", kExecutable);
        write_file(root / "stage" / platform::linux_backend::kInstallationMarker, "0.2.5\n");
        auto r = root.string();
        ASSERT_EQ(run("tar -czf '" + r + "/release.tar.gz' -C '" + r + "/stage' cantora .cantora-installation"), 0);
        ASSERT_EQ(run("minisign -G -W -p '" + r + "/key.pub' -s '" + r + "/key.sec' </dev/null"), 0)
            << "minisign is installed";
        ASSERT_EQ(run("minisign -S -s '" + r + "/key.sec' -m '" + r + "/release.tar.gz' -x '" + r
                      + "/release.minisig' -t 'cantora 0.2.5' </dev/null"),
            0);
        archive = read_file(root / "release.tar.gz");
        signature = base64_file(root / "release.minisig");
        public_key = base64_file(root / "key.pub");
        served_archive = archive;

        ASSERT_EQ(
            run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 -subj /CN=127.0.0.1 "
                "-addext subjectAltName=IP:127.0.0.1 -keyout '"
                + r + "/tls.key' -out '" + r + "/tls.pem'"),
            0);
        server = std::make_unique<httplib::SSLServer>((root / "tls.pem").c_str(), (root / "tls.key").c_str());
        ASSERT_TRUE(server->is_valid());
        server->Get("/api/v1/cantora/latest.json", [this](httplib::Request const& req, httplib::Response& res) {
            accepts.push_back(req.get_header_value("Accept"));
            Json manifest { { "version", "0.2.5" }, { "pub_date", "2026-12-21T13:00:00Z" },
                { "platforms",
                    { { "linux-x86_64-archive",
                        { { "url", base() + "/releases/release.tar.gz" }, { "signature", signature } } } } } };
            res.set_content(manifest.dump(), "application/json");
        });
        server->Get("/releases/release.tar.gz", [this](httplib::Request const&, httplib::Response& res) {
            res.set_content(served_archive, "application/gzip");
        });
        port = server->bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server->listen_after_bind(); });
        while (!server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void TearDown() override
    {
        if (server) {
            server->stop();
            thread.join();
        }
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    std::string base() const { return "https://127.0.0.1:" + std::to_string(port); }

    AppConfig config_with(std::string const& certificate, std::string const& key)
    {
        auto config = build_app_config(build::manifest_json, [&](std::string_view name) -> std::string {
            if (name == "serviceUrl")
                return base();
            if (name == "updatePubkey")
                return key;
            if (name == "updateTestCertificate")
                return certificate;
            return std::string(build::setting(name));
        });
        EXPECT_TRUE(config) << (config ? "" : config.error());
        return *config;
    }

    // Calls a facility and runs its work to the end; answers its result.
    FacilityResult call(std::string const& name, Json const& args)
    {
        std::optional<FacilityResult> answer;
        table.find(name)->operator()(
            CallOrigin { "main" }, args, [&answer](FacilityResult result) { answer = std::move(result); });
        executor.drain();
        EXPECT_TRUE(answer.has_value()) << name;
        return answer ? *answer : FacilityResult(std::unexpected(std::string("no answer")));
    }

    void wire(AppConfig const& config)
    {
        installer = std::make_unique<platform::linux_backend::ArchiveInstaller>((installed / "cantora").string());
        context.config = &config;
        context.events = &events;
        context.executor = &executor;
        context.installer = installer.get();
        context.request_restart = [this] { ++restarts; };
        net::register_updater_facility(table, context);
    }

    std::vector<std::string> accepts;
    fakes::QueueExecutor executor;
    fakes::LockedEventSink events;
    std::unique_ptr<platform::linux_backend::ArchiveInstaller> installer;
    HostContext context;
    FacilityTable table;
    int restarts { 0 };
};

} // namespace

TEST_F(UpdaterEndToEnd, AnOfferedReleaseInstallsWithProgressAndRestarts)
{
    auto config = config_with((root / "tls.pem").string(), public_key);
    wire(config);
    auto offer = call("updater.check", Json::object());
    ASSERT_TRUE(offer) << offer.error();
    ASSERT_TRUE(offer->is_object());
    EXPECT_EQ((*offer)["version"], "0.2.5");
    EXPECT_EQ((*offer)["currentVersion"], config.version);
    EXPECT_EQ(accepts, std::vector<std::string> { "application/json" });

    auto installed_answer = call("updater.download_and_install", Json { { "rid", (*offer)["rid"] } });
    ASSERT_TRUE(installed_answer) << installed_answer.error();
    EXPECT_EQ(read_file(installed / "cantora"), "#!/bin/sh\necho 0.2.5\n");
    EXPECT_EQ(read_file(installed / platform::linux_backend::kInstallationMarker), "0.2.5\n");
    // Nothing of the old files or the scratch folders stays beside the installation.
    std::vector<std::string> beside;
    for (auto const& entry : fs::directory_iterator(root))
        if (entry.path().filename().string().starts_with(".cantora"))
            beside.push_back(entry.path().filename().string());
    EXPECT_TRUE(beside.empty()) << beside.front();

    auto sent = events.events();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front().target, "main");
    EXPECT_EQ(sent.front().name, shared::ipc::updateprogress_event);
    EXPECT_EQ(sent.front().payload["event"], "Started");
    EXPECT_EQ(sent.front().payload["data"]["contentLength"], archive.size());
    EXPECT_EQ(sent.back().payload["event"], "Finished");
    std::size_t received = 0;
    for (auto const& event : sent)
        if (event.payload["event"] == "Progress")
            received += event.payload["data"]["chunkLength"].get<std::size_t>();
    EXPECT_EQ(received, archive.size());

    ASSERT_TRUE(call("process.restart", Json::object()));
    EXPECT_EQ(restarts, 1);
}

TEST_F(UpdaterEndToEnd, RefusalsLeaveTheOldProgramInPlace)
{
    std::string tampered = archive;
    tampered[tampered.size() / 2] ^= 0x01;
    struct Case {
        char const* name;
        bool trust_certificate;
        bool right_key;
        std::string served;
        char const* failing; // the facility that must fail
    } const cases[] = {
        { "tampered archive", true, true, tampered, "updater.download_and_install" },
        { "signed by another key", true, false, archive, "updater.download_and_install" },
        { "certificate not named by the test setting", false, true, archive, "updater.check" },
    };
    auto r = root.string();
    ASSERT_EQ(run("minisign -G -W -p '" + r + "/other.pub' -s '" + r + "/other.sec' </dev/null"), 0);
    auto other_key = base64_file(root / "other.pub");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        served_archive = c.served;
        table = FacilityTable();
        auto config
            = config_with(c.trust_certificate ? (root / "tls.pem").string() : "", c.right_key ? public_key : other_key);
        wire(config);
        auto offer = call("updater.check", Json::object());
        if (std::string_view(c.failing) == "updater.check") {
            EXPECT_FALSE(offer);
        } else {
            ASSERT_TRUE(offer && offer->is_object()) << (offer ? "" : offer.error());
            auto answer = call("updater.download_and_install", Json { { "rid", (*offer)["rid"] } });
            ASSERT_FALSE(answer);
            EXPECT_TRUE(answer.error().starts_with("the update was refused")) << answer.error();
        }
        EXPECT_EQ(read_file(installed / "cantora"), "#!/bin/sh\necho 0.2.4\n");
        EXPECT_EQ(read_file(installed / platform::linux_backend::kInstallationMarker), "0.2.4\n");
    }
}

TEST_F(UpdaterEndToEnd, APlainHttpEndpointIsRefused)
{
    auto config = config_with((root / "tls.pem").string(), public_key);
    config.updater_endpoints = { "http://127.0.0.1:" + std::to_string(port) + "/api/v1/cantora/latest.json" };
    wire(config);
    auto offer = call("updater.check", Json::object());
    ASSERT_FALSE(offer);
    EXPECT_TRUE(offer.error().starts_with("only HTTPS")) << offer.error();
}

TEST_F(UpdaterEndToEnd, AFolderWithoutTheMarkerIsNeverReplaced)
{
    fs::remove(installed / platform::linux_backend::kInstallationMarker);
    platform::linux_backend::ArchiveInstaller build_tree((installed / "cantora").string());
    auto result = build_tree.install(archive);
    ASSERT_FALSE(result);
    EXPECT_EQ(read_file(installed / "cantora"), "#!/bin/sh\necho 0.2.4\n");
}
