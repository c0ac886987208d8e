// LRCLIB's publishing API on the stand-in: /lrclib/api/request-challenge hands
// out a proof-of-work challenge and /lrclib/api/publish takes a record with a
// solved token; a published record is answered by /get and /search.
#include <cctype>
#include <cmath>
#include <expected>
#include <sstream>

#include "http_helpers.h"
#include "service.h"

namespace devservice {

namespace {

// Uses its own body with code, name and message instead of reply_error's; clients tell a bad token
// from a bad record by `name`, as the status is 400 for both.
void refuse(httplib::Response& res, const std::string& name, const std::string& message)
{
    reply_json(res, 400, { { "code", 400 }, { "name", name }, { "message", message } });
}

// A line that begins, after blanks, with a line time such as [01:02.50]; enough
// to tell LRC from plain text.
bool has_timed_line(const std::string& text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The set holds the three bytes of a UTF-8 byte order mark next to the blanks, so a file
        // saved with one still has its first line recognised. An empty or blank line gives npos.
        std::size_t at = line.find_first_not_of(" \t\r\xEF\xBB\xBF");
        if (at == std::string::npos || line[at] != '[')
            continue;
        std::size_t minutes = 0;
        // The first ++at steps over the '['; the loop ends on the first character that is no
        // digit, or at the end of the line, which is why line[at] is read below only after a size
        // check.
        while (++at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
            ++minutes;
        if (minutes < 1 || minutes > 3 || at >= line.size() || line[at] != ':')
            continue;
        std::size_t seconds = 0;
        while (++at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
            ++seconds;
        if (seconds < 1 || seconds > 2 || at >= line.size())
            continue;
        // A time without a fraction, such as [01:02], is enough.
        if (line[at] == ']')
            return true;
        // A colon may also lead the fraction: [01:02:50] passes like [01:02.50].
        if (line[at] != '.' && line[at] != ':')
            continue;
        std::size_t fraction = 0;
        while (++at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
            ++fraction;
        // One to three digits, closed by the bracket: [00:01.0000] has four, so that line does not
        // count and the search goes on with the next.
        if (fraction >= 1 && fraction <= 3 && at < line.size() && line[at] == ']')
            return true;
    }
    return false;
}

// The record to store, or the reason it is refused.
std::expected<nlohmann::json, std::string> record_of(const nlohmann::json& body)
{
    const std::string track = string_field(body, "trackName");
    const std::string artist = string_field(body, "artistName");
    if (track.empty())
        return std::unexpected("trackName is required");
    if (artist.empty())
        return std::unexpected("artistName is required");
    // is_number() comes before get<double>(), which would throw on a string such as "200".
    const auto duration = body.find("duration");
    if (duration == body.end() || !duration->is_number() || !std::isfinite(duration->get<double>())
        || duration->get<double>() <= 0)
        return std::unexpected("duration must be a positive number of seconds");
    const std::string synced = string_field(body, "syncedLyrics");
    if (!has_timed_line(synced))
        return std::unexpected("syncedLyrics must be LRC text with line times");
    // Album and plain lyrics are optional and are stored as empty strings when missing. No id is
    // set here.
    return nlohmann::json { { "trackName", track }, { "artistName", artist },
        { "albumName", string_field(body, "albumName") }, { "duration", duration->get<double>() },
        { "instrumental", false }, { "plainLyrics", string_field(body, "plainLyrics") }, { "syncedLyrics", synced } };
}

} // namespace

void add_lrclib_publish_routes(httplib::Server& server, Service& service)
{
    server.Post(R"(/lrclib(?:/api)?/request-challenge)", [&service](const httplib::Request&, httplib::Response& res) {
        const Challenge challenge = service.publish_challenges().issue();
        reply_json(res, 200, { { "prefix", challenge.prefix }, { "target", challenge.target } });
    });

    server.Post(R"(/lrclib(?:/api)?/publish)", [&service](const httplib::Request& req, httplib::Response& res) {
        // The token is redeemed before the body is looked at, so a good token is spent even when
        // its record is then refused; the client needs a new challenge to try again.
        if (auto redeemed = service.publish_challenges().redeem(req.get_header_value("X-Publish-Token")); !redeemed)
            return refuse(res, "IncorrectPublishToken", redeemed.error());
        // With exceptions turned off, malformed JSON comes back as a discarded value and gets a
        // 400 here, not the exception handler's 500.
        auto body = nlohmann::json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object())
            return refuse(res, "InvalidParams", "The request body must be a JSON object");
        auto record = record_of(body);
        if (!record)
            return refuse(res, "InvalidParams", record.error());
        service.lrclib().publish(std::move(*record));
        res.status = 201;
    });
}

} // namespace devservice
