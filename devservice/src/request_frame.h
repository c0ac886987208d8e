#pragma once
// Where a request's headers end and how long its body is, read off the bytes
// received so far, so the header gate can also hold a connection until its
// whole body has arrived. Pure functions, any thread.
#include <cstddef>
#include <optional>
#include <string_view>

namespace devservice {

enum class BodyKind { None, Length, Chunked };

struct RequestFrame {
    std::size_t header_end = 0; // just past the blank line that ends the headers
    BodyKind body = BodyKind::None;
    std::size_t length = 0;        // of a BodyKind::Length body
    bool expects_continue = false; // "Expect: 100-continue": the client waits for
                                   // a go-ahead before its body
    std::size_t expect_line = 0;   // where that header line starts, and its length with its line break
    std::size_t expect_line_size = 0;
};

// The frame of the request at the start of `bytes`; nothing while its headers
// are incomplete. A Content-Length that is no number counts as no body: the
// server itself answers such a request.
std::optional<RequestFrame> request_frame(std::string_view bytes);

// Whether the request's body has fully arrived (a chunked body with its last
// chunk and trailers).
bool body_complete(const RequestFrame& frame, std::string_view bytes);

} // namespace devservice
