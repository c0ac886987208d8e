// Where a request's headers end and whether its body is all here, as the
// server's gate reads them.
#include <gtest/gtest.h>

#include "request_frame.h"

using namespace devservice;

// Runs request_frame over a table of raw header blocks. An unfinished block must give no frame.
// Each framed case stops exactly at its blank line, so the expected header end is simply the size
// of the bytes; a case with body bytes added here would fail that check.
TEST(RequestFrame, HeadersEndAtTheBlankLineAndNameTheBody)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool framed;
        BodyKind body;
        // Expected as 0 unless the body is of the Length kind: a zero or unreadable Content-Length
        // and a chunked body all leave it at 0.
        std::size_t length;
        bool expects_continue;
    };
    const Case cases[] = {
        { "headers not yet ended", "GET / HTTP/1.1\r\nHost: a\r\n", false, BodyKind::None, 0, false },
        { "no body", "GET / HTTP/1.1\r\nHost: a\r\n\r\n", true, BodyKind::None, 0, false },
        { "a length", "POST / HTTP/1.1\r\ncontent-length:  12 \r\n\r\n", true, BodyKind::Length, 12, false },
        { "a zero length", "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", true, BodyKind::None, 0, false },
        { "a length that is no number", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", true, BodyKind::None, 0,
            false },
        { "chunked wins over a length",
            "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, Chunked\r\nContent-Length: "
            "5\r\n\r\n",
            true, BodyKind::Chunked, 0, false },
        { "a go-ahead wanted", "POST / HTTP/1.1\r\nExpect: 100-Continue\r\nContent-Length: 3\r\n\r\n", true,
            BodyKind::Length, 3, true },
    };
    for (const auto& c : cases) {
        const auto frame = request_frame(c.bytes);
        ASSERT_EQ(frame.has_value(), c.framed) << c.what;
        if (!frame)
            continue;
        EXPECT_EQ(frame->header_end, c.bytes.size()) << c.what;
        EXPECT_EQ(frame->body, c.body) << c.what;
        EXPECT_EQ(frame->length, c.length) << c.what;
        EXPECT_EQ(frame->expects_continue, c.expects_continue) << c.what;
        // The range covers the whole header line with its CRLF. In the one case that gets here it
        // starts at 17, right after the request line, and is 22 bytes long.
        if (frame->expects_continue)
            EXPECT_EQ(c.bytes.substr(frame->expect_line, frame->expect_line_size), "Expect: 100-Continue\r\n")
                << c.what;
    }
}

// body_complete gets the frame and all bytes so far, headers included. True means there is nothing
// more to wait for, not that the body is valid: a malformed size line counts as complete.
TEST(RequestFrame, ABodyIsCompleteOnlyWithItsLastByteOrLastChunk)
{
    const std::string length_head = "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\n";
    const std::string chunked_head = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        bool complete;
    };
    // Chunk sizes are hexadecimal: `a;x=y` announces ten bytes, with an extension after the
    // semicolon, and 0123456789 fills them. Sixteen f's are the largest 64-bit value, so adding an
    // offset to that size would wrap round; the case must still come out as incomplete.
    const Case cases[] = {
        { "no body yet", length_head, false },
        { "four of five bytes", length_head + "abcd", false },
        { "all five", length_head + "abcde", true },
        { "five and the next request", length_head + "abcdeGET / HTTP/1.1\r\n", true },
        { "a chunk without the last one", chunked_head + "3\r\nabc\r\n", false },
        { "the last chunk without its blank line", chunked_head + "3\r\nabc\r\n0\r\n", false },
        { "the last chunk", chunked_head + "3\r\nabc\r\n0\r\n\r\n", true },
        { "the last chunk with a trailer", chunked_head + "a;x=y\r\n0123456789\r\n0\r\nT: v\r\n\r\n", true },
        { "a chunk cut short", chunked_head + "a\r\n01234", false },
        { "a size line that is no number: the server refuses it", chunked_head + "zz\r\n", true },
        { "a size past anything sent", chunked_head + "ffffffffffffffff\r\nab", false },
    };
    for (const auto& c : cases) {
        const auto frame = request_frame(c.bytes);
        ASSERT_TRUE(frame) << c.what;
        EXPECT_EQ(body_complete(*frame, c.bytes), c.complete) << c.what;
    }
}
