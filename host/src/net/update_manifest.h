#pragma once
// The release manifest: parsing, the platform-key lookup and the version decision. Pure, any thread.
#include "base/json.h"
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cantora::net {

struct UpdateOffer {
    std::string current_version;
    std::string version;
    std::optional<std::string> date; // RFC 3339 as published
    std::optional<std::string> notes;
    std::string url;
    std::string signature; // the minisign signature file, base64 as a whole
    Json raw;
};

// Where an update is for: the backend's platform key ("linux-x86_64") and this installation's kind ("archive").
struct UpdateTarget {
    std::string platform;
    std::string installer_kind;
};

// "<platform>-<kind>", then "<platform>".
std::vector<std::string> platform_keys(UpdateTarget const& target);

bool is_rfc3339(std::string_view text);

// The answer of the manifest endpoint: nullopt when there is no update (204, a version not above the running
// one), an offer, or the reason the check failed.
std::expected<std::optional<UpdateOffer>, std::string> read_manifest(
    long status, std::string_view body, std::string_view current_version, UpdateTarget const& target);

// A release's signature carries the trusted comment "cantora <version> <platform>" ("cantora 0.2.5
// linux-x86_64"), so that the signed file of one release cannot be offered as another.
std::expected<void, std::string> check_release_comment(
    std::string_view comment, std::string_view version, std::string_view platform);

// The handle the document receives from updater.check.
Json offer_json(UpdateOffer const& offer, double rid);

} // namespace cantora::net
