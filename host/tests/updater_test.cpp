/*
 * Tests the decisions behind a self-update without any network: whether a signature fits a file,
 * which of two versions is newer, what a manifest offers, how long a download may take and who is
 * responsible for updating this copy. Each part calls its functions directly, mostly over tables
 * of cases. The signature tests start from fixed good signatures and derive bad ones by decoding,
 * changing one part and encoding again, so each bad case breaks at a known place. The manifest
 * tests treat 0.2.4 as the running version.
 */
#include "fakes/app_fakes.h"
#include "net/base64.h"
#include "net/minisign.h"
#include "net/semver.h"
#include "net/update_manifest.h"
#include "net/update_owner.h"
#include "net/updater_facility.h"
#include <gtest/gtest.h>

using namespace cantora;
using namespace cantora::net;

namespace {

// Made once with Debian's minisign 0.11 (`minisign -G -W`, then `-S` and `-S -l`); only the public keys
// and the signatures are kept.
constexpr std::string_view kKeyA = "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQzQxRThCRDFGNjBEN0E0NgpSV1JHZWc"
                                   "zMjBZc2V4THBPSWZPV3BKeDFieEc3OHM5cWZuKzFsakN6MU9ZYXJCeE9yU3Q1eHlrTQo=";
// A second real key, so that a wrong-key case fails because of the key and not because of a broken
// format.
constexpr std::string_view kKeyB = "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMUVGNjYzOUNBMjg4QTkxMgpSV1FTcVl"
                                   "paW5HUDJIbSs1QzlUVWxXbGZOb2ZTQnMvNUxMMjBJdzJzdVVHV1AvMnU1K1NxK2wxWQo=";
// The signatures below cover exactly these bytes, the final line break included. Changing the text
// makes every good case fail.
constexpr std::string_view kFile = "Cantora release archive stand-in\n";
// Pre-hashed ("ED"), trusted comment "timestamp:1766300000\tfile:file.bin\thashed", key A.
constexpr std::string_view kPrehashedByA
    = "dW50cnVzdGVkIGNvbW1lbnQ6IHNpZ25hdHVyZSBmcm9tIG1pbmlzaWduIHNlY3JldCBrZXkKUlVSR2VnMzIwWXNleEdMR0RZWmcwRFhvN0owYVZL"
      "Wmw5UVZZbmtYQmRTelRvSEd2N3ZxTGdsSTVNYTZSZExpY2t2bUY4cUd1bkkyUVQ3RWJUNElyUGxJdXc0b0NtMGxHUndRPQp0cnVzdGVkIGNvbW1l"
      "bnQ6IHRpbWVzdGFtcDoxNzY2MzAwMDAwCWZpbGU6ZmlsZS5iaW4JaGFzaGVkCkJad2VIaEdKM04zemRnUFM1cGtzNEZpYkhFMWZhenBCRWVhZzlF"
      "SCtlOGZIQjNZbUswQTJjNEZ0ZjBDRS9WcnVtTC9leUVCTmVLSHZVcENqa0IvOUR3PT0K";
// Legacy ("Ed"), key A.
constexpr std::string_view kLegacyByA
    = "dW50cnVzdGVkIGNvbW1lbnQ6IHNpZ25hdHVyZSBmcm9tIG1pbmlzaWduIHNlY3JldCBrZXkKUldSR2VnMzIwWXNleFBZTmJyMTI0UzFIKzQyRFUr"
      "RkZkK2tGZ1Y4Z3dpZVFwV1VZVTBqNHpPQzRlRjhKa3l5TEo4dWNmWGtSUDJRNTRhVWgxclFrc2pYTlpCRHpERHI3T0FrPQp0cnVzdGVkIGNvbW1l"
      "bnQ6IHRpbWVzdGFtcDoxNzY2MzAwMDAwCWZpbGU6ZmlsZS5iaW4KUFNRM0lNNyt3elBBZ2VBU2ozcjJkNjRkWFd1MEpLVVpzYlFmMHVwL2QzU1Ns"
      "ZnhaVER0Wm5MampNc1FGYWg5ZHpPYTBFbGVkV0x1WUNMQllHbDYwQ0E9PQo=";
// Pre-hashed, key B.
constexpr std::string_view kPrehashedByB
    = "dW50cnVzdGVkIGNvbW1lbnQ6IHNpZ25hdHVyZSBmcm9tIG1pbmlzaWduIHNlY3JldCBrZXkKUlVRU3FZaWluR1AySGhGNk0zSnZxK2dnVGdjWlpz"
      "NUNDVWk1K09VLzY5MUgrcUN6dHFvckwzT05EU0F0NEZiNUNFWlJJZGxZd3FaZEF0VWNxUWJuemxKeVZqalRaSGRjNkFFPQp0cnVzdGVkIGNvbW1l"
      "bnQ6IHgKU3lhRWdKTTZjQjVuWWI3R2tXZGI3blJPMTU3UmI4blNZOFNXa2ExbEx1SS9ZN2NtKy9RMXFKVy9OaFRHNzJVUG1IbUpMQmIwS0tFMDJq"
      "VHdUNWRhRHc9PQo=";

// For input known to be valid base64 only: the decoded result is used without a check.
std::string decoded(std::string_view text)
{
    return *base64_decode(text);
}

// A text without the wanted part fails the test, so an "edited" signature can never be the
// untouched one by mistake.
std::string replace_once(std::string text, std::string_view from, std::string_view to)
{
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// Key B's signature line carrying key A's id: passes the id check, must fail the signature.
std::string b_signature_with_a_id()
{
    // Decoding gives four lines: a comment, the signature, the trusted comment and the signature
    // over that comment. Only the second line is taken apart here.
    auto lines = decoded(kPrehashedByB);
    auto first_end = lines.find('\n');
    auto second_end = lines.find('\n', first_end + 1);
    auto sig = decoded(lines.substr(first_end + 1, second_end - first_end - 1));
    auto key_line = decoded(kKeyA);
    // The 56 base64 characters decode to 42 bytes: 2 for the algorithm, 8 for the key id and 32
    // for the key itself.
    auto key = decoded(key_line.substr(key_line.find('\n') + 1, 56));
    // The id sits at the same place in a signature and in a public key, after the 2 algorithm
    // bytes, so the same offset and length serve both.
    sig.replace(2, 8, key.substr(2, 8));
    // The last piece begins with the line break at second_end, so the four lines stay separate
    // after the new signature is put in.
    return base64_encode(lines.substr(0, first_end + 1) + base64_encode(sig) + lines.substr(second_end));
}

} // namespace

TEST(MinisignTest, KeyIsTheConfiguredLength)
{
    EXPECT_EQ(kKeyA.size(), 152u);
}

TEST(MinisignTest, Verification)
{
    std::string flipped(kFile);
    // Changes one bit and keeps the length: the "t" of "Cantora" (0x74) becomes "u" (0x75).
    flipped[3] ^= 0x01;
    // The signature over the file still fits after this edit. Only the second signature, which
    // also covers the trusted comment, can reveal it.
    auto edited = base64_encode(replace_once(decoded(kPrehashedByA), "\thashed\n", "\thashes\n"));
    auto edited_legacy = base64_encode(replace_once(decoded(kLegacyByA), "file:file.bin\n", "file:other.bin\n"));
    struct Case {
        char const* name;
        std::string_view key;
        std::string signature;
        std::string data;
        bool good;
    } const cases[] = {
        { "prehashed good", kKeyA, std::string(kPrehashedByA), std::string(kFile), true },
        { "legacy good", kKeyA, std::string(kLegacyByA), std::string(kFile), true },
        { "prehashed, one flipped byte", kKeyA, std::string(kPrehashedByA), flipped, false },
        { "legacy, one flipped byte", kKeyA, std::string(kLegacyByA), flipped, false },
        { "truncated file", kKeyA, std::string(kPrehashedByA), std::string(kFile.substr(1)), false },
        { "signed by another key", kKeyA, std::string(kPrehashedByB), std::string(kFile), false },
        { "another key's signature under this key's id", kKeyA, b_signature_with_a_id(), std::string(kFile), false },
        { "checked against another key", kKeyB, std::string(kPrehashedByA), std::string(kFile), false },
        { "edited trusted comment", kKeyA, edited, std::string(kFile), false },
        { "edited trusted comment, legacy", kKeyA, edited_legacy, std::string(kFile), false },
        { "signature not base64", kKeyA, "not base64!", std::string(kFile), false },
        { "empty key", "", std::string(kPrehashedByA), std::string(kFile), false },
    };
    for (auto const& c : cases) {
        auto result = verify_minisign(c.key, c.signature, c.data);
        // error() may be read only when there is no value, so the message adds it just for a
        // failed result.
        EXPECT_EQ(result.has_value(), c.good) << c.name << (result ? "" : ": " + result.error());
    }
}

TEST(MinisignTest, TheReasonNamesTheFault)
{
    // This signature would not fit under key A either, so the answer about a different key shows
    // that the ids are compared first.
    EXPECT_EQ(verify_minisign(kKeyA, kPrehashedByB, kFile).error(), "the file was signed with a different key");
    EXPECT_EQ(verify_minisign(kKeyA, kPrehashedByA, "x").error(), "the signature does not match the file");
    // The file and its own signature are left intact, so the altered comment is the only fault
    // there is to name.
    auto edited = base64_encode(replace_once(decoded(kPrehashedByA), "\thashed\n", "\thashes\n"));
    EXPECT_EQ(verify_minisign(kKeyA, edited, kFile).error(), "the trusted comment was altered");
}

TEST(SemverTest, Precedence)
{
    // Each is below the next.
    char const* ordered[] = { "0.2.3", "0.2.4-alpha", "0.2.4-alpha.1", "0.2.4-alpha.beta", "0.2.4-beta.2",
        "0.2.4-beta.11", "0.2.4-rc.1", "0.2.4", "0.2.5", "0.10.0", "1.0.0" };
    // Each neighbouring pair is compared in both directions. The list holds the pairs that plain
    // text order gets wrong: beta.2 is below beta.11, and 0.2.5 below 0.10.0, because numbers
    // compare as numbers. A numeric part also ranks below a word (alpha.1 before alpha.beta), and
    // a pre-release below its release.
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        auto a = parse_version(ordered[i]);
        auto b = parse_version(ordered[i + 1]);
        ASSERT_TRUE(a && b) << ordered[i] << " " << ordered[i + 1];
        EXPECT_TRUE(compare_versions(*a, *b) < 0) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_TRUE(compare_versions(*b, *a) > 0) << ordered[i + 1] << " > " << ordered[i];
    }
    // Build metadata after the "+" does not count towards precedence, so the two versions are
    // equal.
    EXPECT_TRUE(compare_versions(*parse_version("1.2.3+build.7"), *parse_version("1.2.3")) == 0);
    // Exactly three numbers are required. Leading zeros are refused in them and in a numeric
    // pre-release part, as is a "-" or "+" with nothing after it.
    for (char const* bad : { "", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-01", "1.2.3+", "v1.2.3" })
        EXPECT_FALSE(parse_version(bad)) << bad;
}

TEST(ManifestTest, Rfc3339)
{
    // The lower-case "t" and "z" and a space in place of the "T" are accepted. February 29 is
    // valid here because 2024 is a leap year; the list below has the same day in 2025, which is
    // not.
    for (char const* good : { "2026-12-21T13:00:00Z", "2026-12-21t13:00:00.123z", "2024-02-29T00:00:00+09:00",
             "2026-12-21 13:00:00-05:30" })
        EXPECT_TRUE(is_rfc3339(good)) << good;
    // The last entries come close to the accepted form: no offset at all, a decimal point without
    // digits, and an offset without its colon.
    for (char const* bad : { "2026-12-21", "2026-13-01T00:00:00Z", "2025-02-29T00:00:00Z", "2026-12-21T24:00:00Z",
             "2026-12-21T13:00:00", "21 Dec 2026 13:00:00 GMT", "2026-12-21T13:00:00.Z", "2026-12-21T13:00:00+0900" })
        EXPECT_FALSE(is_rfc3339(bad)) << bad;
}

TEST(ManifestTest, Decisions)
{
    auto manifest = [](std::string version, std::string platforms, std::string extra = "") {
        // The pieces are joined as raw text: platforms must be a complete JSON value, and extra
        // must bring its own leading comma.
        return R"({"version":")" + version + R"(","notes":"Fixes","platforms":)" + platforms + extra + "}";
    };
    // Both entries fit the target used below. The different urls show which one was taken, and the
    // long key has to win.
    std::string const both
        = R"({"linux-x86_64-archive":{"url":"https://a/long","signature":"S1"},"linux-x86_64":{"url":"https://a/short","signature":"S2"}})";
    std::string const short_only = R"({"linux-x86_64":{"url":"https://a/short","signature":"S2"}})";
    // One entry lacks the signature and the other the url. Taking one field from each would look
    // like a complete offer, but the expected result is an error.
    std::string const incomplete
        = R"({"linux-x86_64-archive":{"url":"https://a/long"},"linux-x86_64":{"signature":"S2"}})";
    std::string const other = R"({"windows-x86_64-nsis":{"url":"https://a/w","signature":"S3"}})";
    struct Case {
        char const* name;
        long status;
        std::string body;
        // None is a success without an offer, which differs from Error. A faulty pub_date is an
        // Error even when the version is not newer, so an unchanged version does not hide a bad
        // manifest.
        enum { None, Offer, Error } expect;
        char const* url;
    } const cases[] = {
        { "204", 204, "", Case::None, nullptr },
        { "same version", 200, manifest("0.2.4", both), Case::None, nullptr },
        { "lower version", 200, manifest("0.2.3", both), Case::None, nullptr },
        { "pre-release of the running version", 200, manifest("0.2.4-rc.1", both), Case::None, nullptr },
        { "higher, the long key first", 200, manifest("0.2.5", both), Case::Offer, "https://a/long" },
        { "higher, only the short key", 200, manifest("0.3.0", short_only), Case::Offer, "https://a/short" },
        { "higher, entries without both fields", 200, manifest("0.3.0", incomplete), Case::Error, nullptr },
        { "higher, no entry for this platform", 200, manifest("0.3.0", other), Case::Error, nullptr },
        { "top-level url and signature", 200, R"({"version":"1.0.0","url":"https://a/top","signature":"S"})",
            Case::Offer, "https://a/top" },
        { "bad pub_date", 200, manifest("0.2.5", both, R"(,"pub_date":"yesterday")"), Case::Error, nullptr },
        { "bad pub_date, even without an update", 200, manifest("0.2.4", both, R"(,"pub_date":"yesterday")"),
            Case::Error, nullptr },
        { "good pub_date", 200, manifest("0.2.5", both, R"(,"pub_date":"2026-12-21T13:00:00Z")"), Case::Offer,
            "https://a/long" },
        { "not a version", 200, manifest("next", both), Case::Error, nullptr },
        { "not JSON", 200, "<html>", Case::Error, nullptr },
        { "server error", 500, "", Case::Error, nullptr },
    };
    for (auto const& c : cases) {
        // The version given here is the running one, so "same", "lower" and "higher" in the case
        // names are relative to 0.2.4. Its own pre-release 0.2.4-rc.1 ranks below it and is not
        // offered.
        auto result = read_manifest(c.status, c.body, "0.2.4", { "linux-x86_64", "archive" });
        switch (c.expect) {
        case Case::None:
            // The outer value must be there and the inner one empty: the manifest was read and
            // there is nothing to install.
            EXPECT_TRUE(result && !*result) << c.name;
            break;
        case Case::Error:
            EXPECT_FALSE(result) << c.name;
            break;
        case Case::Offer:
            // Stops the test on a failure, because the lines below reach through both levels of
            // the result.
            ASSERT_TRUE(result && *result) << c.name << (result ? "" : ": " + result.error());
            EXPECT_EQ((*result)->url, c.url) << c.name;
            EXPECT_EQ((*result)->current_version, "0.2.4");
            break;
        }
    }
}

TEST(ManifestTest, HandleFields)
{
    auto result = read_manifest(200,
        R"({"version":"0.2.5","notes":"Fixes","pub_date":"2026-12-21T13:00:00Z","platforms":{"linux-x86_64":{"url":"https://a/x","signature":"S"}}})",
        "0.2.4", { "linux-x86_64", "archive" });
    ASSERT_TRUE(result && *result);
    // The number passed in comes back as "rid". The other names differ from the manifest's: its
    // "pub_date" becomes "date" and its "notes" become "body".
    auto json = offer_json(**result, 3);
    EXPECT_EQ(json["rid"], 3);
    EXPECT_EQ(json["currentVersion"], "0.2.4");
    EXPECT_EQ(json["version"], "0.2.5");
    EXPECT_EQ(json["date"], "2026-12-21T13:00:00Z");
    EXPECT_EQ(json["body"], "Fixes");
    // rawJson keeps the manifest's nested content, so a signature can still be reached through the
    // platform's key.
    EXPECT_EQ(json["rawJson"]["platforms"]["linux-x86_64"]["signature"], "S");
    // The order matters: the key with the bundle type comes first and the plain platform key is
    // the fallback, which is why the long entry wins in the decisions above.
    EXPECT_EQ(platform_keys({ "linux-x86_64", "archive" }),
        (std::vector<std::string> { "linux-x86_64-archive", "linux-x86_64" }));
    EXPECT_EQ(platform_keys({ "windows-x86_64", "nsis" }),
        (std::vector<std::string> { "windows-x86_64-nsis", "windows-x86_64" }))
        << "the backend names the platform";
}

// The server chooses nothing: whatever length it announces, the download has its ceiling and its least rate.
TEST(UpdaterLimitsTest, TheDownloadsTimeDoesNotGrowWithWhatTheServerAnnounces)
{
    // These are the default limits, and they depend on each other. With the longest total allowed
    // here, 15 minutes or 900 seconds, 300 KiB/s moves 270,000 KiB, about 264 MiB; raising
    // archive_bytes beyond that breaks the last check.
    UpdaterLimits const limits;
    EXPECT_LE(limits.archive.total, std::chrono::minutes(15));
    EXPECT_EQ(limits.archive.min_bytes_per_second, 4u * 1024);
    EXPECT_EQ(limits.archive.rate_window, std::chrono::seconds(60));
    // The largest archive allowed still fits in the ceiling at a modest line's speed (300 KiB/s).
    EXPECT_LE(limits.archive_bytes / (300 * 1024),
        std::size_t(std::chrono::duration_cast<std::chrono::seconds>(limits.archive.total).count()));
}

TEST(UpdateOwnerTest, OnlyACopyTheInstallerKnowsReplacesItself)
{
    // Only the presence of an installer varies between the cases; the same object serves each case
    // that has one.
    fakes::FakeInstaller archive_installer;
    struct Case {
        std::string installation;
        platform::Installer const* installer;
        net::UpdateOwner owner;
    };
    // A package belongs to the package manager with or without an installer. An archive copy
    // replaces itself only when an installer is there, and an installer alone is not enough, as
    // the "build" case shows.
    Case const cases[] = {
        { "package", &archive_installer, net::UpdateOwner::PackageManager },
        { "package", nullptr, net::UpdateOwner::PackageManager },
        { "archive", &archive_installer, net::UpdateOwner::Itself },
        { "archive", nullptr, net::UpdateOwner::Developer },
        { "build", &archive_installer, net::UpdateOwner::Developer },
        { "", &archive_installer, net::UpdateOwner::Developer },
    };
    for (auto const& c : cases)
        EXPECT_EQ(net::update_owner(c.installation, c.installer), c.owner)
            << c.installation << (c.installer ? " with an installer" : " without one");
}
