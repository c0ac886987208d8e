#pragma once
// `http.fetch` and `http.cancel`: requests of the document carried out by the host within the manifest's
// HTTP scope. Handlers run on the event-loop thread; the exchange itself runs on the I/O pool.
#include "base/facility_table.h"
#include "commands/command_table.h"
#include "net/http_client.h"
#include <expected>
#include <string>

namespace cantora {
struct HostContext;
}

namespace cantora::net {

struct FetchCall {
    double rid { 0 };
    HttpRequest request;
};

// The most a document may ask for with `maxBytes`.
inline constexpr std::size_t kMaxFetchBytes = 64 * 1024 * 1024;

// {rid, method, url, headers: [[name, value]], body: base64 | undefined, maxBytes: number | undefined};
// without `maxBytes` an answer may have kDefaultMaxResponseBytes.
std::expected<FetchCall, std::string> decode_fetch_args(Json const& args);
// {status, statusText, url, headers: [[name, value]], body: base64}
Json response_json(HttpResponse const& response);

void register_http_facility(FacilityTable& table, HostContext& context);

} // namespace cantora::net
