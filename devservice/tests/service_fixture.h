/*
 * Starts a fresh service for each test and stops it afterwards, with helpers to talk to it. SetUp
 * builds the store, the dev account and the service in that order, binds a free port, and only
 * then starts the server thread and the shared client. The service takes over the store, so
 * m_store is a plain pointer that is good only while m_service lives. Tests move time by changing
 * m_now, which the service reads through its clock callback. The JSON and form helpers share one
 * client, while the raw helpers open connections of their own.
 */
#pragma once
// The service over real HTTP on 127.0.0.1, with an in-memory database and a settable clock.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "analysis.h"
#include "bootstrap.h"
#include "encoding.h"
#include "service.h"

namespace service_testing {

using namespace devservice;
using nlohmann::json;

constexpr const char* kPassword = "pass word 1";

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GE(sodium_init(), 0);
        auto store = Store::open_in_memory();
        ASSERT_TRUE(store) << store.error();
        // Taken before the owner is moved into the service; the move hands over ownership and
        // leaves the Store at the same address.
        m_store = store->get();
        SigningKey key(32);
        randombytes_buf(key.data(), key.size());
        auto dev = ensure_dev_account(**store, key, { { "CANTORA_DEV_PASSWORD", kPassword } });
        ASSERT_TRUE(dev) << dev.error();
        m_dev = *dev;
        Options options;
        options.port = 0;
        // Tests that let an access token expire step the clock by more than these 120 seconds.
        options.access_ttl_seconds = 120;
        options.data_dir = ::testing::TempDir();
        m_service = std::make_unique<Service>(options, std::move(*store), key, m_dev,
            std::vector<json> { { { "id", 7 }, { "trackName", "Song" }, { "artistName", "Band" }, { "duration", 200 },
                { "syncedLyrics", "[00:01.00]x" } } },
            [this] { return m_now.load(); });
        auto port = m_service->bind();
        ASSERT_TRUE(port) << port.error();
        m_port = *port;
        m_thread = std::thread([this] { m_service->run(); });
        m_client = std::make_unique<httplib::Client>("127.0.0.1", *port);
    }
    void TearDown() override
    {
        // stop must come first, because the join waits for run to return.
        m_service->stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    httplib::Result post(const std::string& path, const json& body, const std::string& token = "")
    {
        httplib::Headers headers;
        if (!token.empty())
            headers.emplace("Authorization", "Bearer " + token);
        return m_client->Post(path, headers, body.dump(), "application/json");
    }
    httplib::Result get(const std::string& path, const std::string& token = "")
    {
        httplib::Headers headers;
        if (!token.empty())
            headers.emplace("Authorization", "Bearer " + token);
        return m_client->Get(path, headers);
    }
    httplib::Result form(const std::string& path, const httplib::Params& params)
    {
        return m_client->Post(path, params);
    }
    json login_ok()
    {
        auto res = post("/api/v1/auth/login", { { "email", m_dev.email }, { "password", kPassword } });
        EXPECT_EQ(res->status, 200);
        return json::parse(res->body);
    }
    // Finds the first "key=" as plain text, so the key must not also be the end of an earlier
    // parameter's name. With "r?code=ab&state=x" and "code", the value starts after the equals
    // sign and runs for two characters. For the last parameter find gives npos, and substr simply
    // stops at the end of the text. A missing key gives an empty string.
    static std::string query_value(const std::string& url, const std::string& key)
    {
        const auto at = url.find(key + "=");
        if (at == std::string::npos)
            return {};
        const auto start = at + key.size() + 1;
        return httplib::detail::decode_url(url.substr(start, url.find('&', start) - start), true);
    }

    // A raw TCP connection to the service, for clients that misbehave; `source` picks another loopback address,
    // so a test can stand for a second client machine.
    int connect_raw(const char* source = nullptr) const
    {
        // The caller owns the returned descriptor and must close it; -1 means that no connection
        // was made and nothing is left open.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return -1;
        if (source) {
            sockaddr_in local {};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, source, &local.sin_addr);
            // The port in `local` stays 0, so the system picks one and only the source address is
            // fixed.
            if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
                close(fd);
                return -1;
            }
        }
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // Posts JSON from `source` over a connection of its own; the answer's status, or 0 without one.
    int post_from(const char* source, const std::string& path, const json& body) const
    {
        const int fd = connect_raw(source);
        if (fd < 0)
            return 0;
        const std::string text = body.dump();
        const std::string request = "POST " + path
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
              "Content-Type: application/json\r\nContent-Length: "
            + std::to_string(text.size()) + "\r\n\r\n" + text;
        std::string answer;
        // MSG_NOSIGNAL turns a write to a closed connection into an error; the default signal
        // would end the test process.
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char chunk[4096];
            // The request asks for Connection: close, so recv returns 0 after the answer and the
            // loop ends.
            for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;)
                answer.append(chunk, static_cast<std::size_t>(n));
        }
        close(fd);
        // "HTTP/1.1 " is 9 characters and the status takes 3 more, hence 12: "HTTP/1.1 401
        // Unauthorized" gives 401.
        if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12)
            return 0;
        return std::stoi(answer.substr(9, 3));
    }

    // Atomic because tests change it while server threads read it.
    std::atomic<int64_t> m_now { 1'700'000'000 };
    int m_port = 0;
    Store* m_store = nullptr;
    DevAccount m_dev;
    std::unique_ptr<Service> m_service;
    std::thread m_thread;
    std::unique_ptr<httplib::Client> m_client;
};

} // namespace service_testing
