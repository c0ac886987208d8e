/*
 * Carries out an HTTP request hop by hop. perform_http checks the headers and the URL, then calls
 * one_hop until an answer is no redirect, passing each new URL through the caller's scope first.
 * one_hop sets up a fresh libcurl handle whose callbacks all work on one Exchange: they collect
 * headers and body, tell the caller about progress, and stop the transfer on cancellation or a
 * broken limit. The flags they leave there let one_hop say why it ended. One start time serves all
 * hops, so redirects do not win extra time.
 */
#include "net/http_client.h"
#include "net/rate_floor.h"
#include <algorithm>
#include <curl/curl.h>
#include <memory>

namespace cantora::net {

namespace {

using Clock = std::chrono::steady_clock;

// State of one hop, shared by one_hop and the callbacks through a raw pointer, so it must stay in
// place until the transfer is over. The curl handle is freed when one_hop returns; the pointer to
// it must not be used after that.
struct Exchange {
    HttpResponse response;
    CURL* curl { nullptr };
    std::atomic<bool> const* cancelled { nullptr };
    HttpTransfer const* transfer { nullptr };
    std::size_t max_bytes { 0 };
    Clock::time_point start; // of the whole exchange, redirects included
    std::optional<std::uint64_t> announced;
    bool started { false };
    bool too_large { false };
    bool too_slow { false };
    std::optional<RateFloor> rate_floor;
};

bool is_redirect_status(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The answer's length as announced, told once to the caller; not for the body of a redirect.
void announce(Exchange& exchange)
{
    if (exchange.started)
        return;
    exchange.started = true;
    // libcurl reports -1 when the length is not known; the caller then gets an empty optional.
    curl_off_t length = -1;
    curl_easy_getinfo(exchange.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length >= 0)
        exchange.announced = std::uint64_t(length);
    if (exchange.transfer->on_start)
        exchange.transfer->on_start(exchange.announced);
}

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    size_t bytes = size * count;
    // Checked before appending, so the stored body does not grow past max_bytes, even if the
    // server announced no length or a wrong one.
    if (exchange->response.body.size() + bytes > exchange->max_bytes) {
        exchange->too_large = true;
        // Taking fewer bytes than offered makes libcurl end the transfer with a write error;
        // too_large lets one_hop give the real reason.
        return 0;
    }
    long status = 0;
    curl_easy_getinfo(exchange->curl, CURLINFO_RESPONSE_CODE, &status);
    // A redirect's body is stored and counted against the limit, but the caller's callbacks hear
    // nothing of it.
    bool final_answer = !is_redirect_status(status);
    if (final_answer)
        announce(*exchange);
    exchange->response.body.append(data, bytes);
    if (final_answer && exchange->transfer->on_chunk)
        exchange->transfer->on_chunk(bytes);
    return bytes;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new status line (an interim 1xx answer came first): start over.
        exchange->response.headers.clear();
        auto first = line.find(' ');
        // In "HTTP/1.1 404 Not Found" the text after the second space is "Not Found". A status
        // line without such a text leaves it empty.
        auto second = first == line.npos ? line.npos : line.find(' ', first + 1);
        exchange->response.status_text = second == line.npos ? "" : std::string(trim(line.substr(second + 1)));
        return size * count;
    }
    auto colon = line.find(':');
    // The blank line that ends the headers has no colon and is skipped here.
    if (colon != line.npos && colon > 0)
        exchange->response.headers.emplace_back(
            std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
    return size * count;
}

// libcurl calls this often while data flows and about once a second while it does not.
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    auto* exchange = static_cast<Exchange*>(user);
    if (exchange->cancelled->load(std::memory_order_acquire))
        return 1;
    // received starts from zero with each hop, and so does the rate floor, which one_hop makes
    // anew.
    if (exchange->rate_floor
        && exchange->rate_floor->below(Clock::now(), std::uint64_t(std::max<curl_off_t>(0, received)))) {
        exchange->too_slow = true;
        return 1;
    }
    return 0;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// A line break would end the header line early and a NUL would cut the C string given to libcurl.
// The explicit length 3 keeps the NUL in the searched set.
bool safe_header_text(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// 30000 ms reads "30 s", while 1500 ms stays "1500 ms" rather than being rounded.
std::string seconds_text(std::chrono::milliseconds span)
{
    auto ms = span.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// libcurl's process-wide set-up, made once before the first transfer: a function-local static is
// initialised by exactly one thread, whichever asks first.
bool curl_ready()
{
    static bool const ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// Performs a single request without following a redirect; the address it points to goes into
// redirect_to, empty if there is none. The body and the URL belong to request, which must stay
// unchanged until the transfer ends, because libcurl does not copy the body.
std::expected<Exchange, std::string> one_hop(HttpRequest const& request, std::atomic<bool> const& cancelled,
    HttpTransfer const& transfer, Clock::time_point start, std::string& redirect_to)
{
    auto const& limits = transfer.limits;
    auto deadline = start + limits.total;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Must be caught here: libcurl takes a timeout of 0 as no time limit at all.
    if (left.count() <= 0)
        return std::unexpected(
            "error sending request for url (" + request.url + "): no answer within " + seconds_text(limits.total));
    std::unique_ptr<CURL, CurlDeleter> curl(curl_ready() ? curl_easy_init() : nullptr);
    if (!curl)
        return std::unexpected("could not start an HTTP request");
    Exchange exchange;
    exchange.curl = curl.get();
    exchange.cancelled = &cancelled;
    exchange.transfer = &transfer;
    exchange.max_bytes = request.max_bytes;
    exchange.start = start;
    if (limits.min_bytes_per_second > 0)
        exchange.rate_floor.emplace(limits.min_bytes_per_second, limits.rate_window, Clock::now());
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are left to perform_http; if libcurl followed them itself, they would bypass the
    // caller's scope check.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which do not work well with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connect.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(left.count()));
    if (!transfer.ca_file.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, transfer.ca_file.c_str());
    // Under one byte a second for the whole stall time counts as a dead connection.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl counts whole seconds here, so the stall time is rounded up: 1500 ms becomes 2 s. At
    // least 1, as 0 would switch the check off.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(std::max<long long>(1, (limits.stall.count() + 999) / 1000)));
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &exchange);
    // Without this libcurl does not call on_progress, and neither cancellation nor the rate floor
    // would work.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &exchange);

    if (request.method == "HEAD") {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else if (request.method != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (request.body) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body->data());
        // The explicit size lets the body contain zero bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body->size()));
    }

    curl_slist* raw = nullptr;
    for (auto const& [name, value] : request.headers)
        raw = curl_slist_append(raw, (name + ": " + value).c_str());
    // A name without a value removes the header. libcurl would otherwise add "Expect:
    // 100-continue" to some requests with a body and wait for the server's consent.
    raw = curl_slist_append(raw, "Expect:");
    std::unique_ptr<curl_slist, SlistDeleter> headers(raw);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    CURLcode code = curl_easy_perform(c);
    // The order of these checks matters. A slow transfer is also aborted by the callback and would
    // pass for a cancelled one if that were asked first; an answer that is too large would show up
    // as a mere write error.
    if (exchange.too_slow)
        return std::unexpected("error sending request for url (" + request.url + "): slower than "
            + byte_size_text(limits.min_bytes_per_second) + "/s for " + seconds_text(limits.rate_window));
    if (code == CURLE_ABORTED_BY_CALLBACK || cancelled.load(std::memory_order_acquire))
        return std::unexpected(std::string(kCancelledText));
    if (exchange.too_large)
        return std::unexpected("the answer is larger than " + byte_size_text(request.max_bytes));
    if (code == CURLE_OPERATION_TIMEDOUT) {
        // libcurl's own timer may end a little before the deadline.
        bool whole = Clock::now() + std::chrono::milliseconds(100) >= deadline;
        std::string why
            = whole ? "no answer within " + seconds_text(limits.total) : "no data for " + seconds_text(limits.stall);
        return std::unexpected("error sending request for url (" + request.url + "): " + why);
    }
    if (code != CURLE_OK)
        return std::unexpected("error sending request for url (" + request.url + "): " + curl_easy_strerror(code));
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &exchange.response.status);
    // An answer without a body, such as one to HEAD, never reaches on_body, so on_start is called
    // here. After a body this does nothing.
    if (!is_redirect_status(exchange.response.status))
        announce(exchange);
    char* location = nullptr;
    // libcurl gives the full address, also for a relative Location. The text belongs to the handle
    // and is copied before that is freed.
    curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
    redirect_to = location ? location : "";
    exchange.response.url = request.url;
    return exchange;
}

} // namespace

// Uses a larger unit only when it divides evenly: 1536 bytes stay "1536 bytes", and one and a half
// MiB reads "1536 KiB".
std::string byte_size_text(std::size_t bytes)
{
    constexpr std::size_t kib = 1024;
    if (bytes >= kib * kib && bytes % (kib * kib) == 0)
        return std::to_string(bytes / (kib * kib)) + " MiB";
    if (bytes >= kib && bytes % kib == 0)
        return std::to_string(bytes / kib) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::expected<HttpResponse, std::string> perform_http(
    HttpRequest request, ScopeCheck const& scope, std::atomic<bool> const& cancelled, HttpLimits const& limits)
{
    HttpTransfer transfer;
    transfer.limits = limits;
    return perform_http(std::move(request), scope, cancelled, transfer);
}

std::expected<HttpResponse, std::string> perform_http(
    HttpRequest request, ScopeCheck const& scope, std::atomic<bool> const& cancelled, HttpTransfer const& transfer)
{
    auto start = Clock::now();
    // A colon within the name would shift the border between name and value once both are joined
    // into one line.
    for (auto const& [name, value] : request.headers)
        if (name.empty() || !safe_header_text(name) || !safe_header_text(value) || name.find(':') != std::string::npos)
            return std::unexpected("invalid header " + name);
    auto first = scope(request.url);
    if (!first)
        return std::unexpected(first.error());
    // From here on the URL is the one the scope check answered, not the one passed in.
    request.url = *first;
    for (int hop = 0;; ++hop) {
        std::string redirect_to;
        auto exchange = one_hop(request, cancelled, transfer, start, redirect_to);
        if (!exchange)
            return std::unexpected(exchange.error());
        long status = exchange->response.status;
        bool redirect = is_redirect_status(status) && !redirect_to.empty();
        if (!redirect)
            return std::move(exchange->response);
        // The first request is hop 0, so 20 redirects are followed and the 21st is refused.
        if (hop + 1 > kMaxRedirects)
            return std::unexpected("too many redirects for url (" + request.url + ")");
        auto next = scope(redirect_to);
        if (!next)
            return std::unexpected("redirect refused: " + next.error());
        request.url = *next;
        // As browsers do: 303, and 301/302 after a POST, continue as GET without a body.
        if (status == 303 ? request.method != "HEAD" : ((status == 301 || status == 302) && request.method == "POST")) {
            request.method = "GET";
            request.body.reset();
            // These two described the body that was just dropped.
            std::erase_if(request.headers, [](auto const& header) {
                std::string lower;
                for (char ch : header.first)
                    lower += char(std::tolower((unsigned char)ch));
                return lower == "content-type" || lower == "content-length";
            });
        }
    }
}

} // namespace cantora::net
