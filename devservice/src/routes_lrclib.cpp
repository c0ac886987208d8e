// LRCLIB-shaped /lrclib/get, /lrclib/get/<id> and /lrclib/search (also under /lrclib/api, mirroring LRCLIB's own
// /api prefix) answered from fixture records, for offline end-to-end tests.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "http_helpers.h"
#include "service.h"

namespace devservice {

namespace {

// Answers lyric lookups from the service's fixture records with a linear scan, in record order.
// Both sides of each text comparison go through the same lower-casing, so case does not matter for
// plain letters. An exact lookup returns the first record that fits, a lookup by id returns that
// record, and a search returns an array that may be empty.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

void not_found(httplib::Response& res)
{
    reply_json(
        res, 404, { { "code", 404 }, { "name", "TrackNotFound" }, { "message", "Failed to find specified track" } });
}

// The needle must already be lower-cased, as only the record's side is converted here. An empty
// needle matches each record, which is how an omitted search parameter places no limit.
bool contains(const nlohmann::json& record, const char* field, const std::string& needle)
{
    return needle.empty() || lower(record.value(field, "")).find(needle) != std::string::npos;
}

} // namespace

void add_lrclib_routes(httplib::Server& server, Service& service)
{
    server.Get(R"(/lrclib(?:/api)?/get)", [&service](const httplib::Request& req, httplib::Response& res) {
        const std::string track = lower(param(req, "track_name"));
        const std::string artist = lower(param(req, "artist_name"));
        const std::string duration_text = param(req, "duration");
        // A negative value means that no duration was asked for and turns the filter below off.
        const double duration = duration_text.empty() ? -1 : std::atof(duration_text.c_str());
        for (const auto& record : service.lrclib_records()) {
            if (lower(record.value("trackName", "")) != track || lower(record.value("artistName", "")) != artist)
                continue;
            // Two seconds of difference are allowed: a request for 180 accepts 178 to 182 and
            // rejects 183. A record without a numeric duration is not ruled out.
            if (duration >= 0 && record.contains("duration") && record["duration"].is_number()
                && std::abs(record["duration"].get<double>() - duration) > 2)
                continue;
            return reply_json(res, 200, record);
        }
        not_found(res);
    });

    // A record by its id, as a pinned choice is fetched again.
    server.Get(R"(/lrclib(?:/api)?/get/([^/]+))", [&service](const httplib::Request& req, httplib::Response& res) {
        const std::string id_text = req.matches[1];
        int64_t id = 0;
        const auto* end = id_text.data() + id_text.size();
        // The whole text must be consumed, so "12abc" is refused although it starts with a number;
        // a value too large for 64 bits sets ec and is refused as well.
        if (auto [ptr, ec] = std::from_chars(id_text.data(), end, id); ec != std::errc() || ptr != end)
            return reply_json(
                res, 400, { { "code", 400 }, { "name", "InvalidParams" }, { "message", "The id must be a number" } });
        for (const auto& record : service.lrclib_records())
            if (record.contains("id") && record["id"].is_number_integer() && record["id"].get<int64_t>() == id)
                return reply_json(res, 200, record);
        not_found(res);
    });

    server.Get(R"(/lrclib(?:/api)?/search)", [&service](const httplib::Request& req, httplib::Response& res) {
        const std::string q = lower(param(req, "q"));
        const std::string track = lower(param(req, "track_name"));
        const std::string artist = lower(param(req, "artist_name"));
        if (q.empty() && track.empty())
            return reply_json(res, 400,
                { { "code", 400 }, { "name", "InvalidParams" }, { "message", "q or track_name is required" } });
        nlohmann::json found = nlohmann::json::array();
        for (const auto& record : service.lrclib_records()) {
            // The free text may hit either the title or the artist; the two named fields then
            // narrow the result further.
            const bool by_q = q.empty() || contains(record, "trackName", q) || contains(record, "artistName", q);
            if (by_q && contains(record, "trackName", track) && contains(record, "artistName", artist))
                found.push_back(record);
            // Caps the reply at 20 records.
            if (found.size() >= 20)
                break;
        }
        reply_json(res, 200, found);
    });
}

} // namespace devservice
