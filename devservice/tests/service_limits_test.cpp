// The service's limits under pressure: full decks under concurrent saves,
// clients that never finish their request headers or bodies, and sign-in limits
// that stop guessing without stopping the right password.
#include <chrono>
#include <deque>

#include "service_fixture.h"

using namespace devservice;
using nlohmann::json;
using service_testing::kPassword;

namespace {

class ServiceLimitsTest : public service_testing::ServiceTest {
protected:
    // Looks the account up in the store on each call; the result is dereferenced unchecked, so the
    // account of m_dev must already exist.
    std::string dev_account_id() { return m_store->account_by_email(m_dev.email)->id; }

    // Five honest requests a second apart, each given 10 s: how many were answered.
    int honest_requests_answered()
    {
        int answered = 0;
        for (int i = 0; i < 5; ++i) {
            // A new client each round, so every request needs a connection of its own to be
            // accepted and cannot ride on one kept from before the load.
            httplib::Client client("127.0.0.1", m_port);
            client.set_connection_timeout(10, 0);
            client.set_read_timeout(10, 0);
            auto res = client.Get("/api/v1/config");
            // A timeout or a refused connection leaves the result empty and counts as unanswered,
            // the same as a status other than 200.
            if (res && res->status == 200)
                ++answered;
            // The pause follows the last request too, so a call lasts at least five seconds, and
            // the caller's background load has to keep going that long.
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return answered;
    }

    // Builds the body of a card save. Only the deck and the front vary between calls, so the front
    // decides whether two cards made here for one deck differ.
    json card_for(const std::string& deck_id, const std::string& front)
    {
        return { { "lang", "ja" }, { "kind", "word" }, { "front", front }, { "meaning", "m" },
            { "line", { { "text", front }, { "hl", { 0, 1 } } } }, { "song", { { "title", "T" }, { "artist", "A" } } },
            { "gloss", "en" }, { "deckId", deck_id } };
    }

    // Asks over HTTP instead of reading the store, so the count is the one a client sees. A deck
    // missing from the list gives -1, which cannot be mistaken for the 0 of an empty deck.
    int64_t card_count(const std::string& token, const std::string& deck_id)
    {
        const json answer = json::parse(get("/api/v1/lyrics/decks", token)->body);
        for (const auto& deck : answer["decks"])
            if (deck["id"] == deck_id)
                return deck["cardCount"].get<int64_t>();
        return -1;
    }
};

TEST_F(ServiceLimitsTest, AFullDeckRefusesNewCardsAndStoresNoneOfThem)
{
    const std::string token = login_ok()["accessToken"];
    auto deck = m_store->create_deck(dev_account_id(), Deck { .title = "Big", .lyrics = false, .language = "ja" });
    ASSERT_TRUE(deck) << deck.error();
    // The numbers below rest on this capacity: 3000 less the 2990 cards put in first leaves ten
    // places for forty saves.
    ASSERT_EQ(deck->capacity, 3000);
    // Filled through the store to spare 2990 HTTP requests. The fronts run from w0 to w2989, and
    // the duplicate check at the end relies on w7 being among them.
    for (int i = 0; i < 2990; ++i)
        ASSERT_TRUE(m_store->add_card(deck->id, "word", "w" + std::to_string(i), json::object(), 0));

    // Forty saves at once for ten free places: exactly ten get in.
    constexpr int kSaves = 40;
    std::atomic<int> created { 0 };
    std::atomic<int> full { 0 };
    std::vector<std::thread> savers;
    for (int i = 0; i < kSaves; ++i)
        savers.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", m_port);
            client.set_read_timeout(30, 0);
            auto res = client.Post("/api/v1/lyrics/cards", { { "Authorization", "Bearer " + token } },
                card_for(deck->id, "new" + std::to_string(i)).dump(), "application/json");
            // A save without an answer enters neither total, so the two counts would no longer add
            // up to 40 and the checks below would show it.
            if (!res)
                return;
            // A duplicate is also answered with 200, so the status alone does not prove that a
            // card was stored; a newly stored one is recognised by both flags being false.
            if (res->status == 200 && json::parse(res->body)["created"] == false
                && json::parse(res->body)["duplicate"] == false)
                ++created;
            if (res->status == 409 && json::parse(res->body)["message"] == "This deck is full")
                ++full;
        });
    for (auto& saver : savers)
        saver.join();
    EXPECT_EQ(created.load(), 10);
    EXPECT_EQ(full.load(), kSaves - 10);
    // Compares what is stored with what was answered: 2990 + 10. A save that slipped past the
    // limit during the race would show here even if its answer looked right.
    EXPECT_EQ(card_count(token, deck->id), 3000);

    // Once full, a new card is refused and not stored; one already there is still
    // a duplicate.
    auto refused = post("/api/v1/lyrics/cards", card_for(deck->id, "one more"), token);
    EXPECT_EQ(refused->status, 409);
    EXPECT_EQ(json::parse(refused->body)["error"], "deck_full");
    // The stored w7 has an empty object as its content, yet this fuller card still counts as its
    // duplicate. The answer must be 200 although the deck is full, so a duplicate must not be
    // turned away for lack of room.
    auto again = post("/api/v1/lyrics/cards", card_for(deck->id, "w7"), token);
    ASSERT_EQ(again->status, 200);
    EXPECT_EQ(json::parse(again->body)["duplicate"], true);
    EXPECT_EQ(card_count(token, deck->id), 3000);
}

TEST_F(ServiceLimitsTest, HalfWrittenRequestsEvery20MsLeaveHonestRequestsAnswered)
{
    // The attacker opens a connection every 20 ms, sends half a request and never
    // finishes it.
    std::atomic<bool> attacking { true };
    std::thread attacker([&] {
        // Stops inside a header value, so the blank line that would end the headers never comes.
        const std::string half = "GET /api/v1/config HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        // Open connections with their opening times, oldest in front, so only the front needs
        // checking for expiry. One every 20 ms, each held for 20 s, levels off at about 1000. Only
        // this thread touches the queue, so it needs no lock.
        std::deque<std::pair<std::chrono::steady_clock::time_point, int>> held;
        while (attacking) {
            const auto now = std::chrono::steady_clock::now();
            // The attacker's own side lets go after 20 s, only to stay within its
            // descriptor limit.
            while (!held.empty() && now - held.front().first > std::chrono::seconds(20)) {
                close(held.front().second);
                held.pop_front();
            }
            // A failed connection or send is let pass, since only the honest requests are judged.
            // MSG_NOSIGNAL turns a write to a closed connection into an error; a SIGPIPE would end
            // the whole test process.
            if (const int fd = connect_raw(); fd >= 0) {
                (void)send(fd, half.data(), half.size(), MSG_NOSIGNAL);
                held.emplace_back(now, fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (const auto& [at, fd] : held)
            close(fd);
    });
    // Lets up to 150 unfinished connections pile up (3 s at one per 20 ms) before the first honest
    // request.
    std::this_thread::sleep_for(std::chrono::seconds(3));

    int answered = honest_requests_answered();
    // Cleared only after the count is in, so the load lasts through all five requests, and before
    // the join, which would otherwise wait for ever.
    attacking = false;
    attacker.join();
    EXPECT_EQ(answered, 5);
}

TEST_F(ServiceLimitsTest, AClientThatNeverFinishesItsHeadersGets408)
{
    const int fd = connect_raw();
    ASSERT_GE(fd, 0);
    const std::string half = "GET /api/v1/config HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    ASSERT_EQ(send(fd, half.data(), half.size(), MSG_NOSIGNAL), static_cast<ssize_t>(half.size()));
    // Keep trickling one byte a second: each byte comes well within the read
    // limit, the headers never end.
    std::string answer;
    for (int second = 0; second < 30 && answer.empty(); ++second) {
        pollfd ready { fd, POLLIN, 0 };
        // The one-second wait is also the pace of the trickle: an answer ends it at once, and a
        // timeout sends the next byte.
        if (poll(&ready, 1, 1000) > 0) {
            char chunk[512];
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            // An end of stream or an error becomes `closed`. That ends the loop and fails the
            // check for 408, so a connection dropped without a word is not taken for one still
            // waiting.
            answer = n > 0 ? std::string(chunk, static_cast<std::size_t>(n)) : "closed";
        } else {
            (void)send(fd, "a", 1, MSG_NOSIGNAL);
        }
    }
    close(fd);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 408")) << answer;
}

TEST_F(ServiceLimitsTest, TricklingRequestBodiesLeaveHonestRequestsAnsweredAndGet408)
{
    // Eighty posts announce 100,000 bytes and send one byte a second: each byte
    // well within the read limit, more of them than there are workers.
    constexpr int kTricklers = 80;
    // The headers are complete and the body has its first byte, so only the body is outstanding.
    // At one byte a second the announced 100,000 would take more than 27 hours; only a limit on
    // the total time can end the wait.
    const std::string head = "POST /api/v1/auth/login HTTP/1.1\r\nHost: "
                             "127.0.0.1\r\nContent-Type: application/json\r\n"
                             "Content-Length: 100000\r\n\r\n{";
    std::vector<int> tricklers;
    for (int i = 0; i < kTricklers; ++i) {
        const int fd = connect_raw();
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
        tricklers.push_back(fd);
    }
    // Every trickler is answered once its body's time is up, however faithfully
    // it keeps sending.
    std::vector<std::string> answers(kTricklers);
    // This thread alone touches the answers until it is joined, so they need no lock. The vector
    // has its full size beforehand, one slot for each connection.
    std::thread trickle([&] {
        // Bounds the test when some connections are never answered; their slots stay empty and
        // fail the check for 408.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        auto waiting = [&] { return std::ranges::any_of(answers, [](const std::string& a) { return a.empty(); }); };
        while (waiting() && std::chrono::steady_clock::now() < give_up) {
            for (std::size_t i = 0; i < tricklers.size(); ++i) {
                // An answered connection is left alone, so a later close cannot overwrite the
                // status already recorded.
                if (!answers[i].empty())
                    continue;
                pollfd ready { tricklers[i], POLLIN, 0 };
                // A zero timeout only looks, so one silent connection cannot hold up the other 79.
                // The pace comes from the sleep after each round.
                if (poll(&ready, 1, 0) > 0) {
                    char chunk[512];
                    const ssize_t n = recv(tricklers[i], chunk, sizeof chunk, 0);
                    answers[i] = n > 0 ? std::string(chunk, static_cast<std::size_t>(n)) : "closed";
                } else {
                    (void)send(tricklers[i], " ", 1, MSG_NOSIGNAL);
                }
            }
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    });

    int answered = honest_requests_answered();
    // EXPECT and not ASSERT: an early return would destroy a thread not yet joined, which
    // terminates the program.
    EXPECT_EQ(answered, 5);

    trickle.join();
    for (std::size_t i = 0; i < tricklers.size(); ++i) {
        EXPECT_TRUE(answers[i].starts_with("HTTP/1.1 408")) << i << ": " << answers[i];
        close(tricklers[i]);
    }
}

// Writes each case as raw bytes, reads until the service closes the connection, then compares the
// status codes in order. Each case must therefore end with something that makes the service close:
// a `Connection: close` header or, for the oversized headers, the refusal itself.
TEST_F(ServiceLimitsTest, RequestsThatPassTheGateAreAnsweredInFull)
{
    const std::string request = "GET /api/v1/config HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string last = "GET /api/v1/config HTTP/1.1\r\nHost: "
                             "127.0.0.1\r\nConnection: close\r\n\r\n";
    const std::string sign_in = json { { "email", m_dev.email }, { "password", kPassword } }.dump();
    // Ends after the Content-Length line without the blank line, so a case can either close the
    // headers or add an Expect line first.
    const std::string post = "POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: "
                             "close\r\n"
                             "Content-Type: application/json\r\nContent-Length: "
        + std::to_string(sign_in.size()) + "\r\n";
    std::string chunked = "POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: "
                          "close\r\n"
                          "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The second chunk takes the odd byte: a body of 51 bytes splits into 25 and 26, announced in
    // hexadecimal as 19 and 1a.
    const auto half = sign_in.size() / 2;
    auto hex = [](std::size_t n) {
        char text[16];
        return std::string(text, static_cast<std::size_t>(std::snprintf(text, sizeof text, "%zx", n)));
    };
    const std::string first_chunk = hex(half) + "\r\n" + sign_in.substr(0, half) + "\r\n";
    // Carries the closing zero-size chunk as well, so the body stays incomplete until the second
    // piece arrives.
    const std::string second_chunk = hex(sign_in.size() - half) + "\r\n" + sign_in.substr(half) + "\r\n0\r\n\r\n";
    struct Case {
        const char* name;
        std::vector<std::string> pieces; // sent 200 ms apart
        std::vector<std::string> statuses;
    };
    // The three-piece case cuts at byte 10, inside the path, and at byte 40, inside the Host
    // value. The go-ahead case sends its body after the pause without reading first; the 100 is
    // then found ahead of the 200 in the collected answer.
    const Case cases[] = {
        { "in one piece", { last }, { "200" } },
        { "headers in three pieces", { last.substr(0, 10), last.substr(10, 30), last.substr(40) }, { "200" } },
        { "two requests in one write", { request + last }, { "200", "200" } },
        { "one after another on a kept connection", { request, last }, { "200", "200" } },
        { "20 KiB of headers", { "GET / HTTP/1.1\r\nX-Big: " + std::string(20 * 1024, 'a') + "\r\n\r\n" }, { "431" } },
        { "a body after its headers", { post + "\r\n", sign_in.substr(0, 5), sign_in.substr(5) }, { "200" } },
        { "a body that waits for the go-ahead", { post + "Expect: 100-continue\r\n\r\n", sign_in }, { "100", "200" } },
        { "a chunked body in two chunks", { chunked + first_chunk, second_chunk }, { "200" } },
        { "a body larger than any route takes",
            { "POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
              "Content-Length: 2000000\r\n\r\n{" },
            { "413" } },
    };
    for (const auto& c : cases) {
        const int fd = connect_raw();
        ASSERT_GE(fd, 0);
        for (const auto& piece : c.pieces) {
            (void)send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        std::string answer;
        char chunk[4096];
        // Ends only when the service closes the connection or the read fails, so a connection kept
        // open would hold the test here.
        for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;)
            answer.append(chunk, static_cast<std::size_t>(n));
        close(fd);
        std::vector<std::string> statuses;
        // The prefix `HTTP/1.1 ` is nine characters long, so `HTTP/1.1 200 OK` yields `200`.
        // Scanning the whole text finds each answer of a kept connection, but a body containing
        // the prefix would be counted too.
        for (auto at = answer.find("HTTP/1.1 "); at != std::string::npos; at = answer.find("HTTP/1.1 ", at + 1))
            statuses.push_back(answer.substr(at + 9, 3));
        EXPECT_EQ(statuses, c.statuses) << c.name;
    }
}

// All fifty share one account and one address, so neither a limit on simultaneous sign-ins nor the
// failure count may turn a correct password away. The read timeout of 60 s leaves room for
// sign-ins that have to queue.
TEST_F(ServiceLimitsTest, FiftySimultaneousCorrectSignInsAllSucceed)
{
    constexpr int kClients = 50;
    std::atomic<int> signed_in { 0 };
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&] {
            httplib::Client client("127.0.0.1", m_port);
            client.set_read_timeout(60, 0);
            auto res = client.Post("/api/v1/auth/login",
                json { { "email", m_dev.email }, { "password", kPassword } }.dump(), "application/json");
            if (res && res->status == 200)
                ++signed_in;
        });
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(signed_in.load(), kClients);
}

TEST_F(ServiceLimitsTest, FailedSignInsLockOutOnlyTheClientThatFailed)
{
    const json wrong = { { "email", m_dev.email }, { "password", "wrong" } };
    const json right = { { "email", m_dev.email }, { "password", kPassword } };
    // 127.0.0.2 is another loopback address: a second machine as far as the
    // service can tell.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(post_from("127.0.0.2", "/api/v1/auth/login", wrong), 401);
    // Five failures lock this address, so even the right password gets 429, while the same account
    // still signs in from the other address.
    EXPECT_EQ(post_from("127.0.0.2", "/api/v1/auth/login", right), 429);
    EXPECT_EQ(post_from("127.0.0.1", "/api/v1/auth/login", right), 200);
    // Asked again because the other address has just succeeded, and that must not lift this one's
    // lock.
    EXPECT_EQ(post_from("127.0.0.2", "/api/v1/auth/login", right), 429);
    // Correct sign-ins are not failures: many of them leave room for a mistyped
    // password.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(post_from("127.0.0.1", "/api/v1/auth/login", right), 200);
    // Nine correct sign-ins came from here, more than the five failures that locked the other
    // address, and the answer is still 401 and not 429.
    EXPECT_EQ(post_from("127.0.0.1", "/api/v1/auth/login", wrong), 401);
    // Moves the fixture's time on by 960 seconds instead of waiting; the lock must have lapsed by
    // then.
    m_now += 16 * 60;
    EXPECT_EQ(post_from("127.0.0.2", "/api/v1/auth/login", right), 200);
}

} // namespace
