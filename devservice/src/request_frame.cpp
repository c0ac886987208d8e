/*
 * Finds where an HTTP request ends in bytes received so far, without consuming them.
 * request_frame() reads the header block once it is whole and notes how the body is delimited;
 * body_complete() then takes that frame and the bytes, from the same start, and tells whether the
 * body has arrived. Neither keeps state, so both can be called again as more bytes come in.
 */
#include "request_frame.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace devservice {

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    // Sizes are compared first, as std::equal would otherwise read past the end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool contains_ignoring_case(std::string_view text, std::string_view word)
{
    // Written as a sum because text.size() - word.size() would wrap around for a text shorter than
    // the word.
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at)
        if (equals_ignoring_case(text.substr(at, word.size()), word))
            return true;
    return false;
}

} // namespace

std::optional<RequestFrame> request_frame(std::string_view bytes)
{
    const auto blank = bytes.find("\r\n\r\n");
    if (blank == std::string_view::npos)
        return std::nullopt;
    RequestFrame frame;
    frame.header_end = blank + 4;
    // Header lines follow the request line; each ends with CRLF.
    std::size_t line = bytes.find("\r\n") + 2;
    // header_end - 2 is where the blank line starts, so a request without headers skips the loop.
    while (line < frame.header_end - 2) {
        const auto end = bytes.find("\r\n", line);
        const auto text = bytes.substr(line, end - line);
        const auto colon = text.find(':');
        if (colon != std::string_view::npos) {
            const auto name = trimmed(text.substr(0, colon));
            const auto value = trimmed(text.substr(colon + 1));
            // Chunked wins over Content-Length in either order: it overwrites a length seen before
            // and blocks one that follows.
            if (equals_ignoring_case(name, "Transfer-Encoding") && contains_ignoring_case(value, "chunked")) {
                frame.body = BodyKind::Chunked;
            } else if (equals_ignoring_case(name, "Content-Length") && frame.body != BodyKind::Chunked) {
                std::size_t length = 0;
                const auto [end_of_number, error] = std::from_chars(value.data(), value.data() + value.size(), length);
                // A value such as "12x", one too large for size_t, or 0 leaves the frame as it
                // was.
                if (error == std::errc() && end_of_number == value.data() + value.size() && length > 0) {
                    frame.body = BodyKind::Length;
                    frame.length = length;
                }
            } else if (equals_ignoring_case(name, "Expect") && equals_ignoring_case(value, "100-continue")) {
                frame.expects_continue = true;
                frame.expect_line = line;
                // Counts the CRLF too: "Expect: 100-continue" gives 22.
                frame.expect_line_size = end + 2 - line;
            }
        }
        line = end + 2;
    }
    return frame;
}

bool body_complete(const RequestFrame& frame, std::string_view bytes)
{
    switch (frame.body) {
    case BodyKind::None:
        return true;
    case BodyKind::Length:
        // std::min keeps the subtraction from wrapping when fewer bytes than the header are
        // passed. With header_end 50 and length 10, 59 bytes are too few and 60 suffice.
        return bytes.size() - std::min(bytes.size(), frame.header_end) >= frame.length;
    case BodyKind::Chunked:
        break;
    }
    // Chunks: a hexadecimal size line, that many bytes and CRLF; the last has
    // size 0 and ends after its trailer lines with a blank line.
    std::size_t at = frame.header_end;
    // Walks from the first chunk on every call. The search for the final blank line starts at the
    // size line's own CRLF, so "0\r\n\r\n" is complete without trailers.
    for (;;) {
        const auto end = bytes.find("\r\n", at);
        if (end == std::string_view::npos)
            return false;
        auto size_text = bytes.substr(at, end - at);
        // Drops a chunk extension: "1a;x=1" leaves "1a", which is 26 bytes.
        size_text = size_text.substr(0, size_text.find(';'));
        std::size_t size = 0;
        const auto [stop, error] = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size, 16);
        if (error != std::errc() || stop == size_text.data())
            return true; // not a chunk: the server answers it as the bad request it
                         // is
        if (size == 0)
            return bytes.find("\r\n\r\n", end) != std::string_view::npos;
        // Such a chunk cannot have arrived yet, and returning here keeps a huge size from
        // overflowing the sum below.
        if (size > bytes.size())
            return false;
        // Skips the size line's CRLF, the data and its CRLF: for "5\r\nhello\r\n" at 0, end is 1
        // and the next chunk starts at 10.
        at = end + 2 + size + 2;
        if (at > bytes.size())
            return false;
    }
}

} // namespace devservice
