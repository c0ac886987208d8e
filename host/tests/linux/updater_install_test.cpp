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
#include <archive.h>
#include <archive_entry.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>

using namespace cantora;
namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode. A file that cannot be opened gives an empty string, so a
// comparison with expected content fails as a normal expectation and nothing is thrown.
std::string read_file(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Without an explicit mode the file gets 0600. The mode is set after the write, so it also
// replaces what the umask gave.
void write_file(
    fs::path const& path, std::string const& text, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the permissions change.
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, perms);
}

// Answers the raw wait status from std::system, so callers compare it with 0 for success. Both
// output streams are thrown away, which leaves a failing command with nothing but its status.
int run(std::string const& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Encodes through the base64 tool with -w0, which turns line wrapping off, so the result is one
// line that fits in a config value or a JSON string.
std::string base64_file(fs::path const& path)
{
    std::string out;
    FILE* pipe = popen(("base64 -w0 '" + path.string() + "'").c_str(), "r");
    char buffer[4096];
    // fread answers 0 at the end of the pipe, which ends the loop; a short read before that is
    // appended with its own length.
    while (auto n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// This adds up to 0750: 0700 for the owner, 040 and 010 for the group.
constexpr auto kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
constexpr char const* kPlatform = "linux-x86_64";

// A .tar.gz written with libarchive, so that links, devices and odd modes need no root to make.
class ArchiveBuilder {
public:
    // The writer keeps this object's address as its callback data, so a builder must stay where it
    // was constructed until finish(). Chained calls return references, which keeps a temporary
    // builder alive to the end of the full expression.
    ArchiveBuilder()
        : m_writer(archive_write_new())
    {
        archive_write_add_filter_gzip(m_writer);
        archive_write_set_format_pax_restricted(m_writer);
        archive_write_open(m_writer, this, nullptr, &ArchiveBuilder::append, nullptr);
    }
    ~ArchiveBuilder()
    {
        if (m_writer)
            archive_write_free(m_writer);
    }
    ArchiveBuilder& file(std::string const& name, std::string const& content, mode_t perm = 0644)
    {
        return add(name, AE_IFREG, perm, content);
    }
    // Writes one member of the given type. For a symbolic link, `link` is the target; for other
    // types a non-empty `link` makes the member a hard link to that name. For example,
    // add("again", AE_IFREG, 0755, "", "cantora") stores a hard link to cantora, not a regular
    // file.
    ArchiveBuilder& add(std::string const& name, mode_t type, mode_t perm, std::string const& content = "",
        std::string const& link = "")
    {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_filetype(entry, type);
        archive_entry_set_perm(entry, perm);
        // The size belongs to the header, so it has to be set before the header is written; the
        // data that follows must match it.
        archive_entry_set_size(entry, la_int64_t(content.size()));
        if (type == AE_IFLNK)
            archive_entry_set_symlink(entry, link.c_str());
        else if (!link.empty())
            archive_entry_set_hardlink(entry, link.c_str());
        if (type == AE_IFCHR || type == AE_IFBLK)
            archive_entry_set_rdev(entry, makedev(1, 3));
        archive_write_header(m_writer, entry);
        if (!content.empty())
            archive_write_data(m_writer, content.data(), content.size());
        archive_entry_free(entry);
        return *this;
    }
    // The program and the marker of a release.
    ArchiveBuilder& release(std::string const& version)
    {
        file("cantora", "#!/bin/sh\necho " + version + "\n", 0755);
        return file(platform::linux_backend::kInstallationMarker, version + "\n");
    }
    // Ends the archive and answers its bytes. Closing makes libarchive write the archive's end and
    // the rest of the gzip stream through append(), so m_out is complete only afterwards. The null
    // writer keeps the destructor from freeing it again, and no member can be added after this
    // call.
    std::string finish()
    {
        archive_write_close(m_writer);
        archive_write_free(m_writer);
        m_writer = nullptr;
        return m_out;
    }

private:
    // Called by libarchive with each block of compressed output. Answering the full length tells
    // it that the whole block was taken.
    static la_ssize_t append(struct archive*, void* self, void const* data, size_t length)
    {
        static_cast<ArchiveBuilder*>(self)->m_out.append(static_cast<char const*>(data), length);
        return la_ssize_t(length);
    }
    struct archive* m_writer;
    std::string m_out;
};

// Answers the names in `root` that begin with ".cantora", each followed by a space. The
// installation folder "cantora" has no leading dot, and the keys and certificates do not match
// either, so an empty result means no scratch entry is left.
std::string folder_listing(fs::path const& root)
{
    std::string out;
    for (auto const& entry : fs::directory_iterator(root))
        if (entry.path().filename().string().starts_with(".cantora"))
            out += entry.path().filename().string() + " ";
    return out;
}

// Each test gets its own temporary folder holding the installed program, a fresh signing key and a
// local HTTPS server. SetUp builds and signs release 0.2.5 and starts the server; a test then
// makes a config, calls wire() and drives the facilities through call(). The server's handlers
// read the served_ fields, the signature and the trickle flag at request time, so a test changes
// what is offered by assigning them between calls. The server runs on its own thread, which
// TearDown joins.
struct UpdaterEndToEnd : ::testing::Test {
    fs::path root;
    fs::path installed;
    std::string archive;
    std::string signature; // base64 of the .minisig file
    // Base64 of the whole public key file, the form in which the updatePubkey setting is passed.
    std::string public_key;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port { 0 };
    std::string served_archive;
    std::string served_manifest; // empty: an offer of 0.2.5
    // The test's thread sets these flags while the server's threads read them, and `trickled` goes
    // the other way, hence the atomics.
    std::atomic<bool> trickle { false };
    std::atomic<bool> stopping { false };
    std::atomic<std::size_t> trickled { 0 };

    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a string literal.
        char pattern[] = "/tmp/cantora-updater-XXXXXX";
        root = mkdtemp(pattern);
        installed = root / "cantora";
        fs::create_directory(installed);
        write_file(installed / "cantora", "#!/bin/sh\necho 0.2.4\n", kExecutable);
        write_file(installed / platform::linux_backend::kInstallationMarker, "0.2.4\n");

        auto r = root.string();
        ASSERT_EQ(run("minisign -G -W -p '" + r + "/key.pub' -s '" + r + "/key.sec' </dev/null"), 0)
            << "minisign is installed";
        public_key = base64_file(root / "key.pub");
        // The release: the same layout and trusted comment as `make package`.
        archive = ArchiveBuilder().release("0.2.5").finish();
        // The trusted comment names product, version and platform. The refusal cases alter exactly
        // this text while the signature itself stays valid.
        signature = sign(archive, "cantora 0.2.5 linux-x86_64");
        served_archive = archive;

        // The certificate carries the address as an IP subject alternative name, since clients
        // reach the server by address and not by host name. It signs itself, so the same file
        // later serves as the certificate to trust.
        ASSERT_EQ(
            run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 -subj /CN=127.0.0.1 "
                "-addext subjectAltName=IP:127.0.0.1 -keyout '"
                + r + "/tls.key' -out '" + r + "/tls.pem'"),
            0);
        server = std::make_unique<httplib::SSLServer>((root / "tls.pem").c_str(), (root / "tls.key").c_str());
        ASSERT_TRUE(server->is_valid());
        server->Get("/api/v1/cantora/latest.json", [this](httplib::Request const& req, httplib::Response& res) {
            accepts.push_back(req.get_header_value("Accept"));
            // The default offer is built on each request, so it carries the signature as it stands
            // at that moment. A non-empty served_manifest is sent as it is, even when it is not a
            // usable offer.
            if (!served_manifest.empty())
                return res.set_content(served_manifest, "application/json");
            res.set_content(manifest("0.2.5").dump(), "application/json");
        });
        server->Get("/releases/release.tar.gz", [this](httplib::Request const&, httplib::Response& res) {
            if (!trickle)
                return res.set_content(served_archive, "application/gzip");
            // Two bytes a second, with the length announced, until the client goes or the test ends.
            res.set_content_provider(
                served_archive.size(), "application/gzip", [this](size_t offset, size_t, httplib::DataSink& sink) {
                    // Ten waits of 50 ms make half a second for each byte, hence two bytes a
                    // second. The wait is cut into slices so that `stopping` is noticed within
                    // about 50 ms.
                    for (int i = 0; i < 10 && !stopping; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    if (stopping)
                        return false;
                    // One more than the offset of the byte being sent, so the value is non-zero
                    // from the first byte on. The cancellation test waits for that.
                    trickled = offset + 1;
                    return sink.write(served_archive.data() + offset, 1);
                });
        });
        // The system picks a free port. It has to be known before base() is used, because the
        // manifest and the config both build their addresses from it.
        port = server->bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server->listen_after_bind(); });
        // Holds the test back until the listening loop runs, so that neither a request nor a
        // stop() comes before it.
        while (!server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void TearDown() override
    {
        // Set before the server is stopped: a response that is still trickling sees the flag and
        // gives up, where otherwise the join could wait for the rest of the archive at two bytes a
        // second.
        stopping = true;
        if (server) {
            server->stop();
            thread.join();
        }
        // The overload with an error code does not throw, so a failed removal cannot fail a
        // finished test.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    std::string base() const { return "https://127.0.0.1:" + std::to_string(port); }

    // The platform key is kPlatform followed by "-archive", the two strings that wire() also puts
    // into the context's facts. `signature` and `port` are read at the time of the call.
    Json manifest(std::string const& version) const
    {
        return Json { { "version", version }, { "pub_date", "2026-12-21T13:00:00Z" },
            { "platforms",
                { { "linux-x86_64-archive",
                    { { "url", base() + "/releases/release.tar.gz" }, { "signature", signature } } } } } };
    }

    // The base64 signature file of `bytes` with this trusted comment, by the test's key or another one.
    std::string sign(std::string const& bytes, std::string const& comment, std::string const& key = "key")
    {
        auto r = root.string();
        std::ofstream(root / "signed.tar.gz", std::ios::binary) << bytes;
        fs::remove(root / "signed.minisig");
        EXPECT_EQ(run("minisign -S -s '" + r + "/" + key + ".sec' -m '" + r + "/signed.tar.gz' -x '" + r
                      + "/signed.minisig' -t '" + comment + "' </dev/null"),
            0);
        auto out = base64_file(root / "signed.minisig");
        fs::remove(root / "signed.tar.gz");
        fs::remove(root / "signed.minisig");
        return out;
    }

    // Builds the config from the build's own manifest and settings, replacing just the update
    // address, the public key and the trusted certificate. An empty certificate leaves the test
    // server untrusted.
    AppConfig config_with(std::string const& certificate, std::string const& key)
    {
        auto config = build_app_config(build::manifest_json, [&](std::string_view name) -> std::string {
            if (name == "updateUrl")
                return base() + "/api/v1/cantora/latest.json";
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
        // The callback stores into a local by reference, which holds because the queued work is
        // run before this function returns. A facility that does not answer within the drain fails
        // the expectation and gives the error "no answer".
        table.find(name)->operator()(
            CallOrigin { "main" }, args, [&answer](FacilityResult result) { answer = std::move(result); });
        executor.drain();
        EXPECT_TRUE(answer.has_value()) << name;
        return answer ? *answer : FacilityResult(std::unexpected(std::string("no answer")));
    }

    // Sets up the updater facility anew with this config, and can be called repeatedly in one
    // test. The context keeps a pointer to `config`, so the caller's object must outlive every use
    // of the table.
    void wire(
        AppConfig const& config, net::UpdaterLimits limits = {}, platform::linux_backend::UnpackLimits unpack = {})
    {
        // Emptied first, so the facilities of an earlier wire() are gone before the installer they
        // were given is replaced.
        table = FacilityTable();
        // The installer is given the path of the program, not of its folder.
        installer
            = std::make_unique<platform::linux_backend::ArchiveInstaller>((installed / "cantora").string(), unpack);
        context.config = &config;
        context.facts = { "linux", kPlatform, "archive" };
        context.events = &events;
        context.executor = &executor;
        context.installer = installer.get();
        context.request_restart = [this] { ++restarts; };
        net::register_updater_facility(table, context, limits);
    }

    // What a refused or cancelled update must leave: the old program, its old marker and no
    // scratch entry next to the folder.
    void expect_old_program_in_place()
    {
        EXPECT_EQ(read_file(installed / "cantora"), "#!/bin/sh\necho 0.2.4\n");
        EXPECT_EQ(read_file(installed / platform::linux_backend::kInstallationMarker), "0.2.4\n");
        EXPECT_EQ(folder_listing(root), "") << "nothing stays beside the installation";
    }

    std::vector<std::string> accepts;
    fakes::QueueExecutor executor;
    fakes::LockedEventSink events;
    std::unique_ptr<platform::linux_backend::ArchiveInstaller> installer;
    HostContext context;
    // Declared after the executor, the events, the installer and the context, so it is destroyed
    // before them; the facilities registered in it were given pointers to these.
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
    // Exactly one manifest request was made, and it asked for JSON.
    EXPECT_EQ(accepts, std::vector<std::string> { "application/json" });

    // The rid from the check is what ties this call to the offer, so an install needs a check
    // before it.
    auto installed_answer = call("updater.download_and_install", Json { { "rid", (*offer)["rid"] } });
    ASSERT_TRUE(installed_answer) << installed_answer.error();
    EXPECT_EQ(read_file(installed / "cantora"), "#!/bin/sh\necho 0.2.5\n");
    EXPECT_EQ(read_file(installed / platform::linux_backend::kInstallationMarker), "0.2.5\n");
    // Nothing of the old files or the scratch folders stays beside the installation.
    EXPECT_EQ(folder_listing(root), "");

    auto sent = events.events();
    // One Started, at least one Progress and one Finished event make three. How many Progress
    // events come depends on how the download is split up.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front().target, "main");
    EXPECT_EQ(sent.front().name, shared::ipc::updateprogress_event);
    EXPECT_EQ(sent.front().payload["event"], "Started");
    EXPECT_EQ(sent.front().payload["data"]["contentLength"], archive.size());
    EXPECT_EQ(sent.back().payload["event"], "Finished");
    // The lengths are per chunk and not running totals, so their sum must equal the length
    // announced in Started.
    std::size_t received = 0;
    for (auto const& event : sent)
        if (event.payload["event"] == "Progress")
            received += event.payload["data"]["chunkLength"].get<std::size_t>();
    EXPECT_EQ(received, archive.size());

    ASSERT_TRUE(call("process.restart", Json::object()));
    EXPECT_EQ(restarts, 1);
}

// Every way a release can be refused, each leaving the old program and nothing beside it.
TEST_F(UpdaterEndToEnd, RefusalsLeaveTheOldProgramInPlace)
{
    auto r = root.string();
    ASSERT_EQ(run("minisign -G -W -p '" + r + "/other.pub' -s '" + r + "/other.sec' </dev/null"), 0);
    auto other_key = base64_file(root / "other.pub");
    std::string tampered = archive;
    // Flips a single bit in the middle, so the length stays the same and the signature is what has
    // to catch the change.
    tampered[tampered.size() / 2] ^= 0x01;
    auto older = ArchiveBuilder().release("0.2.3").finish();
    // Adds the unwanted member to an otherwise complete 0.2.5 release, so the addition is the one
    // thing wrong with the archive.
    auto with = [](auto add) {
        ArchiveBuilder builder;
        builder.release("0.2.5");
        add(builder);
        return builder.finish();
    };
    std::string const right = "cantora 0.2.5 linux-x86_64";
    // The defaulted fields come last, so a plain archive case lists just its first four values.
    struct Case {
        char const* name;
        std::string served;
        std::string comment; // of the signature over `served` (for the tampered archive: over the original)
        char const* error_part;
        bool trust_certificate { true };
        char const* key { "key" };
        bool trickle { false };
        std::string manifest {}; // empty: the offer of 0.2.5
    };
    // Each case is valid up to the check it aims at. The 0.2.3 archive shows this: signed with its
    // true comment, it is refused for that comment; signed as 0.2.5, it gets past the signature
    // and is refused for the marker inside.
    std::vector<Case> const cases = {
        { "tampered archive", tampered, right, "the update was refused: the signature does not match" },
        { "signed by another key", archive, right, "the update was refused: the file was signed with a different key",
            true, "other" },
        { "an older signed release offered as 0.2.5", older, "cantora 0.2.3 linux-x86_64",
            "the update was refused: the signed archive is \"cantora 0.2.3 linux-x86_64\", not cantora 0.2.5 "
            "linux-x86_64" },
        { "signed for another platform", archive, "cantora 0.2.5 windows-x86_64", "not cantora 0.2.5 linux-x86_64" },
        { "signed without a platform", archive, "cantora 0.2.5", "not cantora 0.2.5 linux-x86_64" },
        { "a marker of another version", older, right, "the archive was refused: it holds version 0.2.3, not 0.2.5" },
        { "a symbolic link to /etc/passwd",
            with([](ArchiveBuilder& b) { b.add("passwd", AE_IFLNK, 0777, "", "/etc/passwd"); }), right,
            "the member passwd is a symbolic link" },
        { "a hard link", with([](ArchiveBuilder& b) { b.add("again", AE_IFREG, 0755, "", "cantora"); }), right,
            "the member again is a hard link" },
        { "a character device", with([](ArchiveBuilder& b) { b.add("null", AE_IFCHR, 0666); }), right,
            "the member null is a character device" },
        { "a block device", with([](ArchiveBuilder& b) { b.add("disk", AE_IFBLK, 0660); }), right,
            "the member disk is a block device" },
        { "a FIFO", with([](ArchiveBuilder& b) { b.add("pipe", AE_IFIFO, 0644); }), right,
            "the member pipe is a FIFO" },
        { "an absolute path", with([](ArchiveBuilder& b) { b.file("/tmp/cantora-planted", "x"); }), right,
            "the member /tmp/cantora-planted has an absolute path" },
        { "a path outside", with([](ArchiveBuilder& b) { b.file("lib/../../planted", "x"); }), right,
            "the member lib/../../planted points outside the installation" },
        { "the same file twice", with([](ArchiveBuilder& b) { b.file("cantora", "again"); }), right,
            "cannot create cantora: File exists" },
        { "oversized (a small archive unpacking past the cap)",
            with([](ArchiveBuilder& b) { b.file("zeros", std::string(2 * 1024 * 1024, '\0')); }), right,
            "the archive was refused: the archive unpacks to more than 1 MiB" },
        { "too many members", with([](ArchiveBuilder& b) {
             // With the program and the marker this makes 62 members, above the limit of 50 set
             // below. The files are empty, so the size limit does not come first.
             for (int i = 0; i < 60; ++i)
                 b.file("f" + std::to_string(i), "");
         }),
            right, "the archive was refused: the archive holds more than 50 members" },
        { "a trickling download", archive, right, "slower than 100000 bytes/s for 500 ms", true, "key", true },
        { "a certificate not named by the test setting", archive, right, "updater.check", false },
        { "a manifest nested 400,000 deep", archive, right, "the update manifest is nested deeper than 64 levels", true,
            "key", false,
            R"({"version":"0.2.5","url":"u","signature":"s","x":)" + std::string(400'000, '[')
                + std::string(400'000, ']') + "}" },
    };
    net::UpdaterLimits limits;
    // The trickling server sends about 2 bytes a second, far below this rate, so the download is
    // given up after the 500 ms window and not after the whole archive.
    limits.archive.min_bytes_per_second = 100'000;
    limits.archive.rate_window = std::chrono::milliseconds(500);
    // The zeros case holds 2 MiB, twice this limit, yet compresses to very little. It shows that
    // the limit counts unpacked bytes and not the size of the download.
    platform::linux_backend::UnpackLimits const unpack { .total_bytes = 1024 * 1024, .entries = 50 };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        served_archive = c.served;
        served_manifest = c.manifest;
        trickle = c.trickle;
        // The tampered case is signed over the untouched archive, so signature and served bytes
        // disagree. The other cases sign exactly what they serve and must fail for their own
        // reason.
        signature = sign(c.served == tampered ? archive : c.served, c.comment, c.key);
        auto config = config_with(c.trust_certificate ? (root / "tls.pem").string() : "", public_key);
        wire(config, limits, unpack);
        auto offer = call("updater.check", Json::object());
        // The deeply nested manifest and the untrusted certificate already fail in the check, so
        // there is no offer to install. In the remaining cases the offer must succeed first, which
        // proves that the refusal comes from the install.
        if (!c.manifest.empty() || !c.trust_certificate) {
            ASSERT_FALSE(offer);
            if (!c.manifest.empty()) {
                EXPECT_EQ(offer.error(), c.error_part);
            }
        } else {
            ASSERT_TRUE(offer && offer->is_object()) << (offer ? "" : offer.error());
            auto answer = call("updater.download_and_install", Json { { "rid", (*offer)["rid"] } });
            ASSERT_FALSE(answer);
            EXPECT_TRUE(answer.error().contains(c.error_part)) << answer.error();
        }
        expect_old_program_in_place();
        // The places the two escaping members would have reached. From a folder directly inside
        // root, lib/../../planted goes into lib, back out, then up to root, giving root/planted.
        EXPECT_FALSE(fs::exists("/tmp/cantora-planted"));
        EXPECT_FALSE(fs::exists(root / "planted"));
    }
}

// Equal, lower, and a pre-release, which semantic versioning orders below 0.2.4 itself. Having
// nothing to offer is a successful answer holding null, not an error.
TEST_F(UpdaterEndToEnd, ASignedReleaseOfTheRunningOrAnOlderVersionIsNeverOffered)
{
    auto config = config_with((root / "tls.pem").string(), public_key);
    wire(config);
    for (std::string version : { "0.2.4", "0.2.3", "0.2.4-rc.1" }) {
        served_manifest = manifest(version).dump();
        auto offer = call("updater.check", Json::object());
        ASSERT_TRUE(offer) << offer.error();
        EXPECT_TRUE(offer->is_null()) << version;
    }
}

TEST_F(UpdaterEndToEnd, AFailedDownloadCanBeTriedAgainWithTheSameOffer)
{
    // The strict rate limits make the first download fail quickly. The second call uses the same
    // rid without a new check, so a failed attempt must not use up the offer.
    auto config = config_with((root / "tls.pem").string(), public_key);
    net::UpdaterLimits limits;
    limits.archive.min_bytes_per_second = 100'000;
    limits.archive.rate_window = std::chrono::milliseconds(500);
    wire(config, limits);
    auto offer = call("updater.check", Json::object());
    ASSERT_TRUE(offer && offer->is_object());
    trickle = true;
    auto failed = call("updater.download_and_install", Json { { "rid", (*offer)["rid"] } });
    ASSERT_FALSE(failed);
    // Cleared before the retry, so the server now sends the archive at full speed under the same
    // limits.
    trickle = false;
    auto again = call("updater.download_and_install", Json { { "rid", (*offer)["rid"] } });
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(read_file(installed / platform::linux_backend::kInstallationMarker), "0.2.5\n");
}

TEST_F(UpdaterEndToEnd, ADownloadStillRunningWhenTheHostClosesIsCancelled)
{
    auto config = config_with((root / "tls.pem").string(), public_key);
    wire(config);
    auto offer = call("updater.check", Json::object());
    ASSERT_TRUE(offer && offer->is_object());
    // The limits stay at their defaults here, so that the cancellation and not a tightened rate
    // limit ends the slow download.
    trickle = true;
    std::optional<FacilityResult> answer;
    // call() would drain on this thread and not return until the download had ended. The facility
    // is therefore called directly and the queue drained on a worker, which leaves this thread
    // free to cancel.
    table.find("updater.download_and_install")
        ->
        operator()(CallOrigin { "main" }, Json { { "rid", (*offer)["rid"] } },
            [&answer](FacilityResult result) { answer = std::move(result); });
    std::thread worker([this] { executor.drain(); });
    // Waits until the server is sending the first byte, so the cancellation meets a download that
    // is under way and not one still queued.
    while (trickled == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    table = FacilityTable(); // what the Application's end does
    // The answer is written on the worker's thread, so it may be read only after the join.
    worker.join();
    ASSERT_TRUE(answer.has_value());
    ASSERT_FALSE(*answer);
    EXPECT_EQ(answer->error(), "Request cancelled");
    expect_old_program_in_place();
}

TEST_F(UpdaterEndToEnd, ExecutableBitsAreKeptAndSetuidSetgidAndStickyDropped)
{
    // Adds program and marker by hand, because release() gives the program a plain 0755.
    auto release = ArchiveBuilder()
                       .file("cantora", "#!/bin/sh\necho 0.2.5\n", 06755)
                       .file(platform::linux_backend::kInstallationMarker, "0.2.5\n", 0644)
                       .add("share", AE_IFDIR, 01777)
                       .file("share/helper", "x", 02750)
                       .finish();
    platform::linux_backend::ArchiveInstaller installer((installed / "cantora").string());
    ASSERT_TRUE(installer.install(release, "0.2.5"));
    // Keeps the permission bits together with setuid, setgid and sticky. 06755 must come out as
    // 0755, 01777 as 0777 and 02750 as 0750: the special bits go and the rest stays.
    auto mode = [this](char const* name) {
        struct stat info { };
        stat((installed / name).c_str(), &info);
        return info.st_mode & 07777;
    };
    EXPECT_EQ(mode("cantora"), 0755u);
    EXPECT_EQ(mode("share"), 0777u);
    EXPECT_EQ(mode("share/helper"), 0750u);
    EXPECT_EQ(folder_listing(root), "");
}

TEST_F(UpdaterEndToEnd, APlainHttpEndpointIsRefused)
{
    auto config = config_with((root / "tls.pem").string(), public_key);
    // Same address, port and path as the working endpoint, so the scheme is the one difference
    // that can cause the refusal.
    config.updater_endpoints = { "http://127.0.0.1:" + std::to_string(port) + "/api/v1/cantora/latest.json" };
    wire(config);
    auto offer = call("updater.check", Json::object());
    ASSERT_FALSE(offer);
    EXPECT_TRUE(offer.error().starts_with("only HTTPS")) << offer.error();
}

TEST_F(UpdaterEndToEnd, AFolderWithoutTheMarkerIsNeverReplaced)
{
    // The marker is what identifies a folder as an installation. Without it even a matching
    // release must be refused, which protects a build tree that merely contains a program of the
    // same name.
    fs::remove(installed / platform::linux_backend::kInstallationMarker);
    platform::linux_backend::ArchiveInstaller build_tree((installed / "cantora").string());
    auto result = build_tree.install(archive, "0.2.5");
    ASSERT_FALSE(result);
    EXPECT_EQ(read_file(installed / "cantora"), "#!/bin/sh\necho 0.2.4\n");
}

// kill -9 in the middle of an install: the program stays runnable, and the next start clears what the
// install left beside it (nothing else).
TEST_F(UpdaterEndToEnd, AnInstallKilledHalfwayLeavesNothingAfterTheNextStart)
{
    // Large enough that the kill lands while it unpacks.
    auto big = ArchiveBuilder().release("0.2.5").file("data", std::string(128 * 1024 * 1024, 'd')).finish();
    fs::create_directory(root / ".cantora.download-Ab12Cd"); // from an earlier version's install
    // Two neighbours that must survive the cleaning. The second begins just like a scratch folder
    // but has a longer ending, so a cleanup that matched on the prefix alone would delete it.
    write_file(root / ".cantora-notes", "someone else's\n");
    write_file(root / ".cantora.new-toolong-name", "not ours\n");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::linux_backend::ArchiveInstaller doomed((installed / "cantora").string());
        (void)doomed.install(big, "0.2.5");
        // Ends the child on the spot. Returning from the test body would run TearDown in the child
        // and delete the folder the parent is still checking.
        _exit(0);
    }
    // True once a scratch folder contains "data". That member comes after the program and the
    // marker in the archive, so the install is then in the middle of its largest file.
    auto scratch_with_data = [this] {
        for (auto const& entry : fs::directory_iterator(root))
            if (entry.path().filename().string().starts_with(".cantora.new-") && fs::exists(entry.path() / "data"))
                return true;
        return false;
    };
    int status = 0;
    bool ended = false;
    // With WNOHANG, waitpid answers 0 while the child runs and its pid once it has ended. A child
    // that ends early stops the loop and is already reaped, so the kill and second wait below are
    // skipped.
    while (!scratch_with_data() && !(ended = waitpid(child, &status, WNOHANG) == child))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    // A child that exited by itself was not interrupted, so the checks after this would prove
    // nothing about a killed install.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the install finished before the kill";
    EXPECT_EQ(read_file(installed / "cantora"), "#!/bin/sh\necho 0.2.4\n");

    platform::linux_backend::ArchiveInstaller next_start((installed / "cantora").string());
    next_start.remove_leftovers();
    std::vector<std::string> beside;
    for (auto const& entry : fs::directory_iterator(root))
        beside.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted. '-' sorts before '.', which puts
    // .cantora-notes ahead of .cantora.new-toolong-name.
    std::sort(beside.begin(), beside.end());
    // The complete listing: the scratch folder and the old download folder are gone, while the two
    // neighbours, the installation and the fixture's keys and certificates remain. A new file that
    // SetUp leaves in root must be added here.
    EXPECT_EQ(beside,
        (std::vector<std::string> {
            ".cantora-notes", ".cantora.new-toolong-name", "cantora", "key.pub", "key.sec", "tls.key", "tls.pem" }));
}
