/*
 * Downloads one HTTPS address with libcurl into memory, blocking the calling thread. https_get
 * configures the handle and runs it; libcurl passes each piece to on_body together with the shared
 * Download, which holds the caller's limit and callbacks and the growing body. The start callback
 * runs once, before the first piece is stored, or after the transfer if no piece came.
 */
#include "net/https_get.h"
#include <curl/curl.h>
#include <memory>

namespace cantora::net {

namespace {

struct Download {
    HttpsGet const* get { nullptr };
    HttpResponse response;
    bool started { false };
    bool too_large { false };
    CURL* curl { nullptr };
};

// Called from on_body for every piece and again after the transfer; the started flag lets the
// first call through and turns the rest into no-ops.
void announce(Download& download)
{
    if (download.started)
        return;
    download.started = true;
    long status = 0;
    curl_easy_getinfo(download.curl, CURLINFO_RESPONSE_CODE, &status);
    // libcurl reports -1 when the length is unknown, which reaches the caller as nullopt.
    curl_off_t length = -1;
    curl_easy_getinfo(download.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (download.get->on_start)
        download.get->on_start(length >= 0 ? std::optional<std::uint64_t>(std::uint64_t(length)) : std::nullopt);
}

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto& download = *static_cast<Download*>(user);
    size_t bytes = size * count;
    // Tested before appending, so the body never grows past max_bytes. With a limit of 100 and 90
    // bytes held, a piece of 10 fits and a piece of 11 ends the download.
    if (download.response.body.size() + bytes > download.get->max_bytes) {
        download.too_large = true;
        // Any count other than the one received makes libcurl abort with a write error; too_large
        // records the real reason.
        return 0;
    }
    announce(download);
    download.response.body.append(data, bytes);
    if (download.get->on_chunk)
        download.get->on_chunk(bytes);
    return bytes;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

std::expected<HttpResponse, std::string> https_get(HttpsGet const& get)
{
    if (!get.url.starts_with("https://"))
        return std::unexpected("only HTTPS addresses are accepted: " + get.url);
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return std::unexpected(std::string("could not start an HTTP request"));
    Download download;
    download.get = &get;
    download.curl = curl.get();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, get.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect to plain HTTP fails the transfer instead of being followed.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(kMaxRedirects));
    // Keeps libcurl from using signals for timeouts, which is needed when transfers run on several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled transfer (under 1 byte/s for 60 s) ends instead of hanging the update.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &download);
    if (!get.test_ca_file.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, get.test_ca_file.c_str());
    curl_slist* raw = nullptr;
    for (auto const& [name, value] : get.headers)
        raw = curl_slist_append(raw, (name + ": " + value).c_str());
    // libcurl keeps the pointer without copying the list, so this owner must live until the
    // transfer has ended.
    std::unique_ptr<curl_slist, SlistDeleter> headers(raw);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    CURLcode code = curl_easy_perform(c);
    // Tested before the curl code, which in this case would report just a write error.
    if (download.too_large)
        return std::unexpected(std::string("the download is too large"));
    // An HTTP error status is not a failure here: a 404 comes back as a normal response, and the
    // caller must look at status.
    if (code != CURLE_OK)
        return std::unexpected("error sending request for url (" + get.url + "): " + curl_easy_strerror(code));
    // An empty answer may never reach on_body; this call still gives the caller its on_start.
    announce(download);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &download.response.status);
    // The string belongs to the curl handle, so it is copied into the response before the handle
    // is cleaned up.
    char* effective = nullptr;
    curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective);
    download.response.url = effective ? effective : get.url;
    // A member of a local is not moved implicitly; without the move the whole body would be
    // copied.
    return std::move(download.response);
}

} // namespace cantora::net
