#include "net/base64.h"
#include "net/http_client.h"
#include "net/http_facility.h"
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
    std::atomic<bool> stopping { false };
    int port { 0 };
    std::thread thread;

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
        server.Post(
            "/see-other", [](httplib::Request const&, httplib::Response& res) { res.set_redirect("/hello", 303); });
        server.Get("/away", [](httplib::Request const&, httplib::Response& res) {
            res.set_redirect("http://127.0.0.2:9/secret", 302);
        });
        server.Get("/missing", [](httplib::Request const&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server.Get("/slow", [](httplib::Request const&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return sink.write("x", 1);
            });
        });
        // Headers and one byte, then silence until the server stops.
        server.Get("/stall", [this](httplib::Request const&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
                if (offset == 0)
                    return sink.write("x", 1);
                while (!stopping)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return false;
            });
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer()
    {
        stopping = true;
        server.stop();
        thread.join();
    }
    std::string url(std::string const& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

struct HttpFixture : ::testing::Test {
    LocalServer server;
    std::vector<std::string> allow { "http://127.0.0.1:" + std::to_string(server.port) + "/*" };
    std::atomic<bool> cancelled { false };
    ScopeCheck scope = [this](std::string_view url) { return check_http_scope(allow, url); };
};

} // namespace

TEST(Base64, RoundTripsAndRejectsGarbage)
{
    for (std::string bytes :
        { std::string(), std::string("f"), std::string("fo"), std::string("foo"), std::string("\0\xff\x10", 3) })
        EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
    EXPECT_EQ(base64_encode("foob"), "Zm9vYg==");
    EXPECT_EQ(*base64_decode("Zm9vYg"), "foob");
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
    auto has = std::find(
        response->headers.begin(), response->headers.end(), std::pair<std::string, std::string> { "X-Answer", "42" });
    EXPECT_NE(has, response->headers.end());
}

TEST_F(HttpFixture, PostCarriesBodyAndHeaders)
{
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
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 404);
    EXPECT_EQ(response->status_text, "Not Found");
}

TEST_F(HttpFixture, RedirectsAreFollowedInsideTheScopeOnly)
{
    auto followed = perform_http({ "POST", server.url("/see-other"), {}, std::string("x") }, scope, cancelled);
    ASSERT_TRUE(followed) << followed.error();
    EXPECT_EQ(followed->body, "hello");
    EXPECT_EQ(followed->url, server.url("/hello"));

    auto refused = perform_http({ "GET", server.url("/away"), {}, {} }, scope, cancelled);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("redirect refused: url not allowed")) << refused.error();
}

TEST_F(HttpFixture, OutOfScopeAndHeaderInjectionAreRefusedBeforeSending)
{
    auto outside = perform_http({ "GET", "http://127.0.0.2:9/", {}, {} }, scope, cancelled);
    EXPECT_EQ(outside.error(), "url not allowed on the configured scope: http://127.0.0.2:9/");
    auto injected = perform_http({ "GET", server.url("/hello"), { { "X-A", "1\r\nX-B: 2" } }, {} }, scope, cancelled);
    EXPECT_FALSE(injected);
}

TEST_F(HttpFixture, CancellationEndsARunningRequest)
{
    std::thread canceller([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancelled = true;
    });
    auto response = perform_http({ "GET", server.url("/slow"), {}, {} }, scope, cancelled);
    canceller.join();
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error(), "Request cancelled");
}

TEST_F(HttpFixture, SilenceAndSlownessEndAsNetworkErrors)
{
    cantora::testing::SilentServer silent;
    allow.push_back("http://127.0.0.1:" + std::to_string(silent.port()) + "/*");
    HttpLimits limits {
        .connect = std::chrono::seconds(5), .stall = std::chrono::seconds(1), .total = std::chrono::seconds(30)
    };
    struct Case {
        std::string url;
        HttpLimits limits;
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
        EXPECT_TRUE(response.error().starts_with("error sending request for url (" + c.url)) << response.error();
        EXPECT_TRUE(response.error().ends_with(c.error_end)) << response.error();
    }
}

TEST(FetchArgs, DecodesTheDocumentsShapeAndRefusesBadParts)
{
    auto call = decode_fetch_args(
        Json::parse(R"({"rid":3,"method":"post","url":"http://x/","headers":[["a","b"]],"body":"aGk="})"));
    ASSERT_TRUE(call) << call.error();
    EXPECT_EQ(call->request.method, "POST");
    EXPECT_EQ(call->request.body, "hi");
    EXPECT_EQ(call->request.headers.at(0).second, "b");
    EXPECT_FALSE(decode_fetch_args(Json::parse(R"({"rid":3,"method":"GET","url":"http://x/"})"))->request.body);

    for (std::string bad : { R"({"method":"GET","url":"u"})", R"({"rid":1,"method":"G T","url":"u"})",
             R"({"rid":1,"method":"GET","url":"u","headers":[["a"]]})",
             R"({"rid":1,"method":"GET","url":"u","body":"@@"})" }) {
        auto decoded = decode_fetch_args(Json::parse(bad));
        ASSERT_FALSE(decoded) << bad;
        EXPECT_TRUE(decoded.error().starts_with("invalid args `")) << decoded.error();
        EXPECT_TRUE(decoded.error().contains("for command `http.fetch`")) << decoded.error();
    }
}

TEST(FetchArgs, ResponseJsonCarriesBase64Body)
{
    HttpResponse response { 200, "OK", "http://x/", { { "a", "b" } }, "hi" };
    EXPECT_EQ(response_json(response).dump(),
        R"({"status":200,"statusText":"OK","url":"http://x/","headers":[["a","b"]],"body":"aGk="})");
}
