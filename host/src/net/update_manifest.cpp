/*
 * Decides from an update server's answer whether a newer release is on offer and which archive
 * fits the target. read_manifest has three outcomes: an error text, nullopt when there is nothing
 * newer, or a filled offer. It checks status, JSON, versions and date first and picks the download
 * entry last. The other functions compare a signed comment with the expected release and render an
 * offer as JSON.
 */
#include "net/update_manifest.h"
#include "base/outside_json.h"
#include "net/semver.h"

namespace cantora::net {

// The order is the preference: read_manifest takes the first key with a usable entry. Platform
// "linux-x86_64" with kind "deb" gives "linux-x86_64-deb", then "linux-x86_64".
std::vector<std::string> platform_keys(UpdateTarget const& target)
{
    return { target.platform + "-" + target.installer_kind, target.platform };
}

namespace {

// Checks its own bounds, so callers may pass positions beyond the end. On failure value may hold a
// partial number and must not be used.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// 2000 is a leap year, being divisible by 400; 1900 is not.
bool leap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// A value of another type counts as missing, so callers cannot tell the two apart.
std::optional<std::string> optional_string(Json const& object, char const* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

} // namespace

bool is_rfc3339(std::string_view t)
{
    int year, month, day, hour, minute, second;
    // The length test comes before the first direct index. 20 is the shortest valid text: 19
    // characters of date and time and a "Z"; it also covers the fixed positions read below.
    if (!digits(t, 0, 4, year) || t.size() < 20 || t[4] != '-' || !digits(t, 5, 2, month) || t[7] != '-'
        || !digits(t, 8, 2, day))
        return false;
    if (t[10] != 'T' && t[10] != 't' && t[10] != ' ')
        return false;
    if (!digits(t, 11, 2, hour) || t[13] != ':' || !digits(t, 14, 2, minute) || t[16] != ':'
        || !digits(t, 17, 2, second))
        return false;
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // The month is tested first because it indexes the table.
    if (month < 1 || month > 12 || day < 1 || day > days[month - 1] + (month == 2 && leap(year) ? 1 : 0))
        return false;
    // Second 60 is allowed for leap seconds.
    if (hour > 23 || minute > 59 || second > 60)
        return false;
    std::size_t at = 19;
    if (t[at] == '.') {
        std::size_t start = ++at;
        while (at < t.size() && t[at] >= '0' && t[at] <= '9')
            ++at;
        // A dot needs at least one digit after it; there is no upper limit on their number.
        if (at == start)
            return false;
    }
    // The fraction may have run to the end of the text, leaving no zone to read.
    if (at >= t.size())
        return false;
    if ((t[at] == 'Z' || t[at] == 'z') && at + 1 == t.size())
        return true;
    int off_hour, off_minute;
    // An offset such as "+02:00" must be exactly the last six characters; testing that first keeps
    // the later indexes in range.
    return (t[at] == '+' || t[at] == '-') && at + 6 == t.size() && digits(t, at + 1, 2, off_hour) && t[at + 3] == ':'
        && digits(t, at + 4, 2, off_minute) && off_hour <= 23 && off_minute <= 59;
}

std::expected<std::optional<UpdateOffer>, std::string> read_manifest(
    long status, std::string_view body, std::string_view current_version, UpdateTarget const& target)
{
    // Status 204 is the server's way of saying there is no update, so the body is not read.
    if (status == 204)
        return std::nullopt;
    if (status != 200)
        return std::unexpected("the update manifest answered status " + std::to_string(status));
    auto parsed = parse_outside_json(body);
    if (!parsed)
        return std::unexpected("the update manifest is " + parsed.error());
    if (!parsed->is_object())
        return std::unexpected(std::string("the update manifest is not a JSON object"));
    Json manifest = std::move(*parsed);
    auto version_text = optional_string(manifest, "version");
    if (!version_text)
        return std::unexpected(std::string("the update manifest has no version"));
    // A leading "v" is tolerated, as release tags often carry one.
    std::string_view offered = *version_text;
    if (offered.starts_with('v'))
        offered.remove_prefix(1);
    auto remote = parse_version(offered);
    if (!remote)
        return std::unexpected(remote.error());
    auto running = parse_version(current_version);
    if (!running)
        return std::unexpected(running.error());

    UpdateOffer offer;
    offer.current_version = std::string(current_version);
    // Stored without the leading "v": a manifest saying "v1.2.0" gives "1.2.0".
    offer.version = std::string(offered);
    offer.notes = optional_string(manifest, "notes");
    // A null date counts as missing, but one that is not a string is an error, whereas notes of
    // the wrong type are simply dropped.
    if (manifest.contains("pub_date") && !manifest["pub_date"].is_null()) {
        auto date = optional_string(manifest, "pub_date");
        if (!date || !is_rfc3339(*date))
            return std::unexpected("the update manifest's pub_date is not an RFC 3339 date-time");
        offer.date = date;
    }
    // Equal or older versions are no offer. This comes before the platform lookup, so a manifest
    // lacking this platform is an error only when its version is newer.
    if (compare_versions(*remote, *running) <= 0)
        return std::nullopt;

    // Writes to the offer only when both strings are present, so a rejected entry leaves nothing
    // behind for the next key.
    auto take = [&offer](Json const& entry) {
        auto url = optional_string(entry, "url");
        auto signature = optional_string(entry, "signature");
        if (!url || !signature)
            return false;
        offer.url = *url;
        offer.signature = *signature;
        return true;
    };
    bool found = false;
    // Once a platforms object exists, it alone decides: a url at the top level is used only when
    // there is no such object.
    if (auto platforms = manifest.find("platforms"); platforms != manifest.end() && platforms->is_object()) {
        for (auto const& key : platform_keys(target)) {
            auto entry = platforms->find(key);
            // An entry without url or signature is passed over, and the more general key gets its
            // turn.
            if (entry != platforms->end() && entry->is_object() && take(*entry)) {
                found = true;
                break;
            }
        }
    } else {
        found = take(manifest);
    }
    if (!found)
        return std::unexpected(
            "the update manifest has no entry for " + platform_keys(target).front() + " or " + target.platform);
    // Moved last, because the lookups above still read from manifest.
    offer.raw = std::move(manifest);
    return offer;
}

std::expected<void, std::string> check_release_comment(
    std::string_view comment, std::string_view version, std::string_view platform)
{
    // The whole text must match, so a validly signed archive of another version or platform is
    // refused too.
    std::string expected = "cantora " + std::string(version) + " " + std::string(platform);
    // verify_minisign returns the comment with its trailing blanks, so they are cut here before
    // comparing.
    while (!comment.empty() && (comment.back() == ' ' || comment.back() == '\t'))
        comment.remove_suffix(1);
    if (comment != expected)
        return std::unexpected("the signed archive is \"" + std::string(comment) + "\", not " + expected);
    return {};
}

// Absent date and notes appear as null instead of being left out. The download url and signature
// get no fields of their own; they are found inside the raw manifest.
Json offer_json(UpdateOffer const& offer, double rid)
{
    return Json {
        { "rid", rid },
        { "currentVersion", offer.current_version },
        { "version", offer.version },
        { "date", offer.date ? Json(*offer.date) : Json(nullptr) },
        { "body", offer.notes ? Json(*offer.notes) : Json(nullptr) },
        { "rawJson", offer.raw },
    };
}

} // namespace cantora::net
