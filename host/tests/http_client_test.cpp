/*
 * Checks the HTTP client against real sockets on the loopback address, from single requests up to
 * the fetch facility that the host calls. The fixture starts a server, allows its address alone
 * and passes the same scope check and cancel flag to each request. Some routes deliberately stall,
 * trickle or announce too much, so that each limit can be seen to end an exchange with its own
 * error text. Pure parts, such as base64, the rate floor and argument decoding, are tested without
 * a network. The timed cases depend on delays in the routes being far from the limits they are
 * measured against.
 */
#include "base/config.h"
#include "base/facility_table.h"
#include "base/host_context.h"
#include "fakes/queue_executor.h"
#include "net/base64.h"
#include "net/http_client.h"
#include "net/http_facility.h"
#include "net/rate_floor.h"
#include "net/url_scope.h"
#include "silent_server.h"
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

using namespace cantora;
using namespace cantora::net;

namespace {

// A real HTTP server on 127.0.0.1 with a few routes, on a free port, for the life of one test.
struct LocalServer {
    httplib::Server server;
    // Read by the /stall handler on a server thread while the test thread sets it, hence atomic.
    std::atomic<bool> stopping { false };
    int port { 0 };
    std::thread thread;

    // Routes are registered before the server thread starts, so none is added while requests are
    // being served.
    LocalServer()
    {
        server.Get("/hello", [](httplib::Request const&, httplib::Response& res) {
            res.set_header("X-Answer", "42");
            res.set_content("hello", "text/plain");
        });
        server.Post("/echo", [](httplib::Request const& req, httplib::Response& res) {
            res.status = 201;
            res.set_content(req.body, req.get_header_value("Content-Type"));
        });
        // A 303 asks the client to go on with GET. /hello has no POST route, so repeating the POST
        // there would not bring back its body.
        server.Post(
            "/see-other", [](httplib::Request const&, httplib::Response& res) { res.set_redirect("/hello", 303); });
        server.Get("/away", [](httplib::Request const&, httplib::Response& res) {
            // An address outside the allowed scope; the test expects a refusal, so nothing has to
            // listen there.
            res.set_redirect("http://127.0.0.2:9/secret", 302);
        });
        server.Get("/missing", [](httplib::Request const&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server.Get("/slow", [](httplib::Request const&, httplib::Response& res) {
            // The provider never says it is done, so this answer ends through the client or the
            // server's stop. One byte per 20 ms makes at most 50 bytes a second.
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return sink.write("x", 1);
            });
        });
        // Announces 100,000,000 bytes and sends one every 20 ms.
        server.Get("/claims-much", [](httplib::Request const&, httplib::Response& res) {
            res.set_content_provider(
                100'000'000, "application/octet-stream", [](size_t, size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    return sink.write("x", 1);
                });
        });
        server.Get("/big", [](httplib::Request const&, httplib::Response& res) {
            // 3 MiB, or 3,145,728 bytes: above the default limit on an answer, and an exact number
            // to test the edge with.
            res.set_content(std::string(3 * 1024 * 1024, 'x'), "application/json");
        });
        // 200 KiB with its length announced, 1 KiB every 5 ms: about a second.
        server.Get("/sized", [](httplib::Request const&, httplib::Response& res) {
            res.set_content_provider(
                200 * 1024, "application/octet-stream", [](size_t offset, size_t length, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    // `length` is what remains, so the last piece cannot run past the announced
                    // size. The letter changes with the offset: 'a' at 0, 'k' at 1024, since 1024
                    // % 26 is 10.
                    std::string piece(std::min<size_t>(1024, length), char('a' + offset % 26));
                    return sink.write(piece.data(), piece.size());
                });
        });
        server.Get("/to-sized", [](httplib::Request const&, httplib::Response& res) {
            res.set_redirect("/sized", 302);
            // A redirect with a body of its own, so that the download test can show these 5000
            // bytes are not counted.
            res.set_content(std::string(5000, 'r'), "text/plain");
        });
        // Headers and one byte, then silence until the server stops.
        server.Get("/stall", [this](httplib::Request const&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
                if (offset == 0)
                    return sink.write("x", 1);
                // Waits in short steps so that the server's end is noticed within about 20 ms; a
                // plain endless wait would keep the destructor from joining.
                while (!stopping)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return false;
            });
        });
        // Binding happens here and not on the thread, so the port is known before the fixture
        // builds its allow list from it.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Without this wait a very short test could reach stop() before the server had begun to
        // listen.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer()
    {
        // Set before the join: a /stall handler leaves its loop through this flag, and the server
        // thread cannot finish while a handler is still running.
        stopping = true;
        server.stop();
        thread.join();
    }
    std::string url(std::string const& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

// The order of the members matters: `allow` reads the port, so the server must be constructed
// first.
struct HttpFixture : ::testing::Test {
    LocalServer server;
    std::vector<std::string> allow { "http://127.0.0.1:" + std::to_string(server.port) + "/*" };
    // Shared with the thread that cancels in one of the tests; the others leave it false.
    std::atomic<bool> cancelled { false };
    // Looks at `allow` on each call, so a test that adds an address later widens the scope for its
    // next requests.
    ScopeCheck scope = [this](std::string_view url) { return check_http_scope(allow, url); };
};

} // namespace

TEST(Base64, RoundTripsAndRejectsGarbage)
{
    // Lengths 0 to 3 cover both paddings and none. The last string gives its length because it
    // starts with a zero byte, which would otherwise end it at once.
    for (std::string bytes :
        { std::string(), std::string("f"), std::string("fo"), std::string("foo"), std::string("\0\xff\x10", 3) })
        EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
    EXPECT_EQ(base64_encode("foob"), "Zm9vYg==");
    // Missing padding is accepted: six digits carry the four bytes without doubt.
    EXPECT_EQ(*base64_decode("Zm9vYg"), "foob");
    // In turn: a lone fifth digit, which holds just 6 bits and no whole byte; a character outside
    // the alphabet; data after padding; and a single digit with three pads.
    for (std::string bad : { "Zm9vY", "Zm9v!A==", "Zg=a", "Z===" })
        EXPECT_FALSE(base64_decode(bad)) << bad;
}

TEST_F(HttpFixture, GetAnswersStatusHeadersAndBody)
{
    auto response = perform_http({ "GET", server.url("/hello"), {}, {} }, scope, cancelled);
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->status_text, "OK");
    EXPECT_EQ(response->body, "hello");
    EXPECT_EQ(response->url, server.url("/hello"));
    // Searches for the pair instead of comparing the list, since the server adds headers of its
    // own.
    auto has = std::find(
        response->headers.begin(), response->headers.end(), std::pair<std::string, std::string> { "X-Answer", "42" });
    EXPECT_NE(has, response->headers.end());
}

TEST_F(HttpFixture, PostCarriesBodyAndHeaders)
{
    // The route sends back the body with status 201, so the test sees both that the body arrived
    // whole and that a success other than 200 is kept.
    auto response = perform_http(
        { "POST", server.url("/echo"), { { "Content-Type", "application/json" } }, std::string("{\"a\":1}") }, scope,
        cancelled);
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->status, 201);
    EXPECT_EQ(response->body, "{\"a\":1}");
}

TEST_F(HttpFixture, ErrorStatusesAreAnswersNotFailures)
{
    auto response = perform_http({ "GET", server.url("/missing"), {}, {} }, scope, cancelled);
    // An exchange that was completed is a value whatever its status; the error side is for
    // requests that got no usable answer.
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 404);
    EXPECT_EQ(response->status_text, "Not Found");
}

TEST_F(HttpFixture, RedirectsAreFollowedInsideTheScopeOnly)
{
    auto followed = perform_http({ "POST", server.url("/see-other"), {}, std::string("x") }, scope, cancelled);
    ASSERT_TRUE(followed) << followed.error();
    EXPECT_EQ(followed->body, "hello");
    // The address reported is the one that answered in the end, not the one asked for.
    EXPECT_EQ(followed->url, server.url("/hello"));

    auto refused = perform_http({ "GET", server.url("/away"), {}, {} }, scope, cancelled);
    ASSERT_FALSE(refused);
    // The first address was allowed, so this text shows that the scope is checked again for the
    // redirect's target.
    EXPECT_TRUE(refused.error().starts_with("redirect refused: url not allowed")) << refused.error();
}

TEST_F(HttpFixture, OutOfScopeAndHeaderInjectionAreRefusedBeforeSending)
{
    auto outside = perform_http({ "GET", "http://127.0.0.2:9/", {}, {} }, scope, cancelled);
    // The whole text is compared: it is the scope's own refusal and not a failed connection.
    EXPECT_EQ(outside.error(), "url not allowed on the configured scope: http://127.0.0.2:9/");
    // A line break inside a value would start a second header on the wire, so the request has to
    // fail instead of sending X-B.
    auto injected = perform_http({ "GET", server.url("/hello"), { { "X-A", "1\r\nX-B: 2" } }, {} }, scope, cancelled);
    EXPECT_FALSE(injected);
}

TEST_F(HttpFixture, CancellationEndsARunningRequest)
{
    // The pause lets the request get under way first. /slow does not end by itself, so the cancel
    // flag is what ends it here.
    std::thread canceller([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancelled = true;
    });
    auto response = perform_http({ "GET", server.url("/slow"), {}, {} }, scope, cancelled);
    // Joined before the assertions, because a failing ASSERT returns at once and destroying a
    // thread that can still be joined ends the program.
    canceller.join();
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error(), "Request cancelled");
}

TEST_F(HttpFixture, SilenceAndSlownessEndAsNetworkErrors)
{
    cantora::testing::SilentServer silent;
    // The silent server has its own port, so it needs its own entry in the scope.
    allow.push_back("http://127.0.0.1:" + std::to_string(silent.port()) + "/*");
    // Only the 1 s stall limit can be reached in the first two cases: one server never answers,
    // the other stops after its first byte.
    HttpLimits limits {
        .connect = std::chrono::seconds(5), .stall = std::chrono::seconds(1), .total = std::chrono::seconds(30)
    };
    struct Case {
        std::string url;
        HttpLimits limits;
        // The end of the message names the limit that struck, which tells the cases apart.
        std::string error_end;
    };
    std::vector<Case> cases = {
        { "http://127.0.0.1:" + std::to_string(silent.port()) + "/never", limits, "): no data for 1 s" },
        { server.url("/stall"), limits, "): no data for 1 s" },
        // A trickle keeps the stall limit at bay; the whole exchange still has its deadline.
        { server.url("/slow"),
            { .connect = std::chrono::seconds(5),
                .stall = std::chrono::seconds(10),
                .total = std::chrono::milliseconds(1500) },
            "): no answer within 1500 ms" },
    };
    for (auto const& c : cases) {
        auto response = perform_http({ "GET", c.url, {}, {} }, scope, cancelled, c.limits);
        ASSERT_FALSE(response) << c.url;
        // The start carries the address and the end the reason, so together they pin down the
        // message around the closing bracket.
        EXPECT_TRUE(response.error().starts_with("error sending request for url (" + c.url)) << response.error();
        EXPECT_TRUE(response.error().ends_with(c.error_end)) << response.error();
    }
}

TEST_F(HttpFixture, AnAnswerLargerThanTheRequestAllowsEndsTheExchange)
{
    // The limit is inclusive: 3 MiB passes with exactly 3 MiB allowed and fails with one byte
    // less. That limit, 3,145,727, is no whole number of KiB and is therefore named in bytes,
    // while 100 * 1024 reads as 100 KiB.
    struct Case {
        char const* path;
        std::optional<std::size_t> max_bytes; // nullopt: the default
        char const* error;                    // nullptr: answered
    } const cases[] = {
        { "/big", std::nullopt, "the answer is larger than 2 MiB" },
        { "/big", 4 * 1024 * 1024, nullptr },
        { "/big", 3 * 1024 * 1024, nullptr },
        { "/big", 3 * 1024 * 1024 - 1, "the answer is larger than 3145727 bytes" },
        { "/hello", 5, nullptr },
        { "/hello", 4, "the answer is larger than 4 bytes" },
        { "/sized", 100 * 1024, "the answer is larger than 100 KiB" },
    };
    for (auto const& c : cases) {
        HttpRequest request { "GET", server.url(c.path), {}, {} };
        // Left alone when the case gives none, so the request keeps the default it was built with.
        if (c.max_bytes)
            request.max_bytes = *c.max_bytes;
        auto response = perform_http(request, scope, cancelled);
        if (c.error) {
            ASSERT_FALSE(response) << c.path;
            EXPECT_EQ(response.error(), c.error);
        } else {
            EXPECT_TRUE(response && response->status == 200) << c.path << (response ? "" : response.error());
        }
    }
}

TEST_F(HttpFixture, ARateFloorLetsADownloadFinishAndEndsATrickleWhateverLengthItAnnounces)
{
    // Stall and total limits are generous here, so that the rate floor is the one that strikes.
    HttpLimits floor {
        .connect = std::chrono::seconds(5), .stall = std::chrono::seconds(10), .total = std::chrono::seconds(30)
    };
    floor.min_bytes_per_second = 50 * 1024; // /sized sends about 200 KiB a second
    // Over 300 ms this floor asks for 15,360 bytes; a trickle of 50 bytes a second brings about
    // 15.
    floor.rate_window = std::chrono::milliseconds(300);
    std::optional<std::uint64_t> announced;
    std::size_t received = 0;
    int starts = 0;
    HttpTransfer transfer;
    // The healthy download's floor is far below what the server sends, over a window long enough that a
    // loaded machine's pause (the test runs beside hundreds of others) is not a slow download.
    transfer.limits = floor;
    transfer.limits.min_bytes_per_second = 1024;
    transfer.limits.rate_window = std::chrono::seconds(1);
    // The length is optional because an answer may not announce one.
    transfer.on_start = [&](std::optional<std::uint64_t> length) {
        ++starts;
        announced = length;
    };
    transfer.on_chunk = [&](std::size_t bytes) { received += bytes; };

    // Through a redirect whose own body is not progress of the download.
    auto finished = perform_http({ "GET", server.url("/to-sized"), {}, {} }, scope, cancelled, transfer);
    ASSERT_TRUE(finished) << finished.error();
    EXPECT_EQ(finished->body.size(), 200u * 1024);
    // One start for two answers: the redirect is not reported as the beginning of the download.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(announced, 200u * 1024);
    // Exactly 204,800 bytes. Had the redirect's body been counted, it would be 209,800.
    EXPECT_EQ(received, 200u * 1024);

    // 50 bytes a second: ended by the floor, with or without an announced length.
    for (char const* path : { "/slow", "/claims-much" }) {
        auto trickle = perform_http({ "GET", server.url(path), {}, {} }, scope, cancelled, floor);
        ASSERT_FALSE(trickle) << path;
        EXPECT_TRUE(trickle.error().ends_with("slower than 50 KiB/s for 300 ms")) << trickle.error();
    }

    // Without a floor the whole exchange still ends on time: 100,000,000 bytes announced buy no more.
    HttpLimits const ceiling {
        .connect = std::chrono::seconds(5), .stall = std::chrono::seconds(10), .total = std::chrono::milliseconds(300)
    };
    auto claimed = perform_http({ "GET", server.url("/claims-much"), {}, {} }, scope, cancelled, ceiling);
    ASSERT_FALSE(claimed);
    // Each byte arrives well within the 10 s stall limit and no floor is set, so the total is what
    // remains to end it.
    EXPECT_TRUE(claimed.error().ends_with("no answer within 300 ms")) << claimed.error();
}

TEST(RateFloor, EndsOnlyWhenAWholeWindowCameSlowerThanTheFloor)
{
    using namespace std::chrono_literals;
    using Clock = RateFloor::Clock;
    // Times are made up and passed in, so five minutes of transfer are tested without waiting.
    auto const start = Clock::time_point {} + 1h;
    struct Case {
        char const* what;
        std::uint64_t bytes_per_second; // what the transfer delivers, sampled every second
        std::chrono::seconds burst_for; // at 1 MB/s first, then the rate above
        std::optional<int> ends_after;  // seconds; nothing: runs the whole 5 minutes
    };
    // After 60 s the floor asks for 245,760 bytes. 3 KiB/s has brought 184,320 and ends; exactly 4
    // KiB/s has brought just that many and goes on. The burst case shows that early speed earns no
    // credit beyond one window: fast until second 30, it ends at 90.
    Case const cases[] = {
        { "a steady 5 KiB/s over a 4 KiB/s floor", 5 * 1024, 0s, std::nullopt },
        { "exactly the floor", 4 * 1024, 0s, std::nullopt },
        { "3 KiB/s: the first whole minute", 3 * 1024, 0s, 60 },
        { "nothing at all", 0, 0s, 60 },
        { "a fast start, then a trickle: a minute after the burst", 10, 30s, 90 },
    };
    for (auto const& c : cases) {
        RateFloor floor(4 * 1024, 60s, start);
        std::uint64_t received = 0;
        std::optional<int> ended;
        for (int second = 1; second <= 300 && !ended; ++second) {
            // The count is a running total, not the bytes of this second. A burst of 30 s covers
            // seconds 1 to 30, both included.
            received += std::chrono::seconds(second) <= c.burst_for ? 1'000'000 : c.bytes_per_second;
            // The loop stops at the first report, so `ended` holds the earliest second and stays
            // empty when the floor never struck.
            if (floor.below(start + std::chrono::seconds(second), received))
                ended = second;
        }
        EXPECT_EQ(ended, c.ends_after) << c.what;
    }
}

TEST(HttpFacility, FetchesStillRunningWhenTheHostClosesAreCancelled)
{
    cantora::testing::SilentServer silent;
    std::string url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/never";
    AppConfig config;
    config.http_allow = { "http://127.0.0.1:" + std::to_string(silent.port()) + "/*" };
    fakes::QueueExecutor executor;
    HostContext context;
    // The context holds plain pointers, so the config and the executor are declared before the
    // table and outlive it.
    context.config = &config;
    context.executor = &executor;
    // On the heap so that the test can destroy it at a chosen moment, while a fetch is still
    // running.
    auto table = std::make_unique<FacilityTable>();
    register_http_facility(*table, context);
    std::optional<FacilityResult> answer;
    table->find("http.fetch")
        ->
        operator()(CallOrigin { "main" }, Json { { "rid", 1 }, { "method", "GET" }, { "url", url } },
            [&answer](FacilityResult result) { answer = std::move(result); });
    // The fetch blocks the thread that drains the executor, so it gets its own; this one has to
    // stay free to destroy the table.
    std::thread worker([&executor] { executor.drain(); });
    // Waits until the request has reached the server. Destroying the table earlier might cancel a
    // fetch that had not begun, which is a different case.
    while (silent.connections() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    table.reset(); // what the Application's end does
    // The join must come before `answer` is read: it is written on the worker, and no lock guards
    // it.
    worker.join();
    // Being cancelled still counts as an answer: the caller's callback runs instead of being
    // dropped.
    ASSERT_TRUE(answer.has_value());
    ASSERT_FALSE(*answer);
    EXPECT_EQ(answer->error(), "Request cancelled");
}

TEST(FetchArgs, DecodesTheDocumentsShapeAndRefusesBadParts)
{
    // The method arrives in lower case and comes out as POST; the body arrives as base64, "aGk="
    // for "hi".
    auto call = decode_fetch_args(
        Json::parse(R"({"rid":3,"method":"post","url":"http://x/","headers":[["a","b"]],"body":"aGk="})"));
    ASSERT_TRUE(call) << call.error();
    EXPECT_EQ(call->request.method, "POST");
    EXPECT_EQ(call->request.body, "hi");
    EXPECT_EQ(call->request.headers.at(0).second, "b");
    auto plain = decode_fetch_args(Json::parse(R"({"rid":3,"method":"GET","url":"http://x/"})"));
    // A body left out is no body at all, which is not the same as an empty one.
    EXPECT_FALSE(plain->request.body);
    EXPECT_EQ(plain->request.max_bytes, kDefaultMaxResponseBytes);
    EXPECT_EQ(decode_fetch_args(Json::parse(R"({"rid":3,"method":"GET","url":"http://x/","maxBytes":300000})"))
                  ->request.max_bytes,
        300000u);

    // One bad part each: no rid, a space in the method, a header without a value, a body that is
    // not base64, then a maxBytes of zero, with a fraction, as text and as 1e12.
    for (std::string bad : { R"({"method":"GET","url":"u"})", R"({"rid":1,"method":"G T","url":"u"})",
             R"({"rid":1,"method":"GET","url":"u","headers":[["a"]]})",
             R"({"rid":1,"method":"GET","url":"u","body":"@@"})", R"({"rid":1,"method":"GET","url":"u","maxBytes":0})",
             R"({"rid":1,"method":"GET","url":"u","maxBytes":1.5})",
             R"({"rid":1,"method":"GET","url":"u","maxBytes":"big"})",
             R"({"rid":1,"method":"GET","url":"u","maxBytes":1e12})" }) {
        auto decoded = decode_fetch_args(Json::parse(bad));
        ASSERT_FALSE(decoded) << bad;
        // The text between these two checks differs from case to case, so only the common frame is
        // compared.
        EXPECT_TRUE(decoded.error().starts_with("invalid args `")) << decoded.error();
        EXPECT_TRUE(decoded.error().contains("for command `http.fetch`")) << decoded.error();
    }
}

TEST(FetchArgs, ResponseJsonCarriesBase64Body)
{
    HttpResponse response { 200, "OK", "http://x/", { { "a", "b" } }, "hi" };
    // Comparing the dumped text fixes the names and the order of the fields as well as their
    // values. The body goes out encoded because JSON strings cannot carry arbitrary bytes.
    EXPECT_EQ(response_json(response).dump(),
        R"({"status":200,"statusText":"OK","url":"http://x/","headers":[["a","b"]],"body":"aGk="})");
}
