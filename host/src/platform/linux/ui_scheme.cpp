/*
 * Answers requests for the application's URI scheme from resources embedded in the executable.
 * register_ui_scheme registers the resources and hands WebKit the serve callback with the policy
 * text; for each request serve turns the path into a resource path, looks up the bytes and replies
 * with them, a built-in notice or a 404. Each of these replies carries the same policy header, and
 * the MIME type of a served file follows from the resolved path, not the requested one.
 */
#include "platform/linux/ui_scheme.h"
#include "platform/linux/glib_handles.h"
#include <gio/gio.h>
#include <webkit2/webkit2.h>

extern "C" void cantora_register_resource(void);

namespace cantora::platform::linux_backend {

namespace {

// The bundle is registered by hand so that the linker keeps it in the executable.
void ensure_resources()
{
    // The static's initialiser runs once, so later calls register nothing again.
    static bool registered = [] {
        cantora_register_resource();
        return true;
    }();
    (void)registered;
}

constexpr char const* kResourceRoot = "/com/vocabrie/cantora/ui";

// One instance serves all requests of a context, which only read it.
struct SchemeState {
    std::string csp;
};

void fail_request(WebKitURISchemeRequest* request, int status, char const* reason, SchemeState const& state)
{
    static constexpr char body[] = "Not found";
    // The stream does not copy the text, so the body must be static; sizeof less 1 drops the NUL,
    // leaving 9 bytes.
    ObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_data(body, sizeof body - 1, nullptr));
    ObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), sizeof body - 1));
    webkit_uri_scheme_response_set_status(response.get(), status, reason);
    webkit_uri_scheme_response_set_content_type(response.get(), "text/plain; charset=utf-8");
    // The response takes the headers over.
    auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", state.csp.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve(WebKitURISchemeRequest* request, gpointer data)
{
    auto const& state = *static_cast<SchemeState*>(data);
    // A null path counts as the root and so leads to index.html.
    auto path = resource_path_for(
        webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "/");
    // A refused path is empty and skips the lookup, so it ends in the 404 below like an unknown
    // file.
    BytesPtr bytes(path.empty() ? nullptr
                                : g_resources_lookup_data((std::string(kResourceRoot) + path).c_str(),
                                    G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    if (!bytes) {
        if (path == "/index.html") {
            // No document was embedded at build time: say so instead of an empty window.
            static constexpr char notice[] = "<!doctype html><meta charset=utf-8><title>Cantora</title>"
                                             "<p>The interface was not built. Run <code>cd ui &amp;&amp; npx vite "
                                             "build</code> and rebuild the host.</p>";
            bytes.reset(g_bytes_new_static(notice, sizeof notice - 1));
        } else {
            return fail_request(request, 404, "Not Found", state);
        }
    }
    // Only the length is wanted here; the stream holds its own reference to the bytes.
    gsize size = 0;
    g_bytes_get_data(bytes.get(), &size);
    ObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    ObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), gint64(size)));
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    auto mime = mime_type_for(path);
    webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
    // The response takes the headers over.
    auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", state.csp.c_str());
    soup_message_headers_append(headers, "Content-Type", mime.c_str());
    // nosniff makes the engine keep to the declared type, so a wrong table entry can stop a script
    // or style sheet from loading.
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

std::string mime_type_for(std::string_view path)
{
    struct Entry {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr Entry table[] = {
        { ".html", "text/html; charset=utf-8" },
        { ".js", "text/javascript; charset=utf-8" },
        { ".mjs", "text/javascript; charset=utf-8" },
        { ".css", "text/css; charset=utf-8" },
        { ".json", "application/json" },
        { ".svg", "image/svg+xml" },
        { ".png", "image/png" },
        { ".jpg", "image/jpeg" },
        { ".jpeg", "image/jpeg" },
        { ".webp", "image/webp" },
        { ".gif", "image/gif" },
        { ".ico", "image/x-icon" },
        { ".woff2", "font/woff2" },
        { ".woff", "font/woff" },
        { ".ttf", "font/ttf" },
        { ".otf", "font/otf" },
        { ".wasm", "application/wasm" },
        { ".txt", "text/plain; charset=utf-8" },
        { ".lrc", "text/plain; charset=utf-8" },
        { ".map", "application/json" },
    };
    // The dot is part of each suffix, so "app.mjs" does not match ".js"; the comparison is
    // case-sensitive, and "A.PNG" gets the fallback type.
    for (auto const& entry : table)
        if (path.ends_with(entry.extension))
            return std::string(entry.type);
    return "application/octet-stream";
}

std::string resource_path_for(std::string_view request_path)
{
    std::string path(request_path.empty() ? "/" : request_path);
    if (path.front() != '/')
        path.insert(path.begin(), '/');
    // A folder stands for its document: "/x/" becomes "/x/index.html".
    if (path.back() == '/')
        path += "index.html";
    std::size_t at = 0;
    // Checks the segments between slashes in turn: in "/a/../b" the first is "a", the second "..",
    // and the whole path is refused. An empty segment, as in "//", is refused too.
    while ((at = path.find('/', at)) != std::string::npos) {
        auto next = path.find('/', at + 1);
        auto segment
            = std::string_view(path).substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        if (segment == ".." || segment == "." || segment.empty())
            return {};
        at = at + 1;
    }
    return path;
}

void register_ui_scheme(WebKitWebContext* context, std::string csp)
{
    ensure_resources();
    // The context owns the state and frees it with the scheme.
    auto* state = new SchemeState { std::move(csp) };
    webkit_web_context_register_uri_scheme(
        context, kUiScheme, serve, state, [](gpointer data) { delete static_cast<SchemeState*>(data); });
    // Marked secure, the pages are not treated as insecure content; marked CORS-enabled, the
    // scheme can be the target of cross-origin requests.
    auto* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kUiScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kUiScheme);
}

} // namespace cantora::platform::linux_backend
