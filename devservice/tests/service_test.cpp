// The service's endpoints over real HTTP on 127.0.0.1, with an in-memory database and a settable clock.
#include "service_fixture.h"

using namespace devservice;
using nlohmann::json;
using service_testing::kPassword;
using service_testing::ServiceTest;

namespace {

TEST_F(ServiceTest, LoginAnswersTheDocumentedStatuses)
{
    ASSERT_TRUE(m_service->social_account("social@cantora.test", "Social"));
    struct Case {
        json body;
        int status;
        std::string code;
    };
    // A wrong password and an unknown address give the same code, so the answer does not tell
    // which it was. An account made by social sign-in has a code of its own. With the extra
    // request after the loop, this test causes four 401 answers; the fifth failure is the last
    // before throttling, so further failing rows could start to get 429.
    const Case cases[] = {
        { { { "email", m_dev.email }, { "password", kPassword } }, 200, "" },
        { { { "email", m_dev.email }, { "password", "nope" } }, 401, "invalid_credentials" },
        { { { "email", "nobody@cantora.test" }, { "password", "x" } }, 401, "invalid_credentials" },
        { { { "email", "social@cantora.test" }, { "password", "x" } }, 401, "social_login" },
        { { { "email", "" }, { "password", "x" } }, 400, "invalid_request" },
        { { { "email", m_dev.email } }, 400, "invalid_request" },
    };
    for (const auto& c : cases) {
        auto res = post("/api/v1/auth/login", c.body);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << c.body.dump();
        auto body = json::parse(res->body);
        if (c.status == 200) {
            EXPECT_TRUE(body["accessToken"].is_string());
            EXPECT_EQ(body["user"]["email"], m_dev.email);
        } else {
            // Failures are told apart by "error", which is why 401 can stand for two different
            // codes in the table.
            EXPECT_EQ(body["error"], c.code);
        }
    }
    auto social = post("/api/v1/auth/login", { { "email", "social@cantora.test" }, { "password", "x" } });
    EXPECT_NE(json::parse(social->body)["message"].get<std::string>().find("social login"), std::string::npos);
}

TEST_F(ServiceTest, RepeatedWrongPasswordsAreThrottledWith429)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(post("/api/v1/auth/login", { { "email", m_dev.email }, { "password", "wrong" } })->status, 401);
    // The right password gets 429 too: once the limit is reached, the answer no longer depends on
    // the password.
    EXPECT_EQ(post("/api/v1/auth/login", { { "email", m_dev.email }, { "password", kPassword } })->status, 429);
    // Only the test clock moves, so the lockout passes at once; 16 minutes are enough to end it.
    m_now += 16 * 60;
    EXPECT_EQ(post("/api/v1/auth/login", { { "email", m_dev.email }, { "password", kPassword } })->status, 200);
}

TEST_F(ServiceTest, ParallelWrongPasswordsGetExactlyTheLimitOfChecks)
{
    // Each attempt is counted before its password is hashed, so a burst cannot slip past the limit.
    constexpr int kAttempts = 24;
    std::atomic<int> unauthorized { 0 };
    std::atomic<int> throttled { 0 };
    std::atomic<int> unanswered { 0 }; // lost on a loaded machine before an answer; never an extra check
    std::vector<std::thread> clients;
    for (int i = 0; i < kAttempts; ++i)
        clients.emplace_back([&] {
            // One client for each thread, so that the attempts really overlap; a shared client
            // would send them in turn.
            httplib::Client client("127.0.0.1", m_port);
            client.set_read_timeout(30, 0);
            auto res = client.Post("/api/v1/auth/login",
                json { { "email", m_dev.email }, { "password", "wrong" } }.dump(), "application/json");
            if (!res)
                ++unanswered;
            else if (res->status == 401)
                ++unauthorized;
            else if (res->status == 429)
                ++throttled;
        });
    for (auto& client : clients)
        client.join();
    // Exactly five, not at most five: fewer would mean that the burst had used up attempts without
    // checking them. The other 24 - 5 = 19 are throttled or lost on the way.
    EXPECT_EQ(unauthorized.load(), 5);
    EXPECT_EQ(throttled.load() + unanswered.load(), kAttempts - 5) << unanswered.load() << " unanswered";
    // The clock has not moved since the burst, so its count still stands, even against the right
    // password.
    EXPECT_EQ(post("/api/v1/auth/login", { { "email", m_dev.email }, { "password", kPassword } })->status, 429);
}

TEST_F(ServiceTest, IdleAndTricklingConnectionsLeaveRoomForARealRequest)
{
    std::vector<int> idle;
    // These connections send nothing at all, which is a different load from the trickling one
    // below.
    for (int i = 0; i < 20; ++i) {
        const int fd = connect_raw();
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
    }
    // One header byte every 2 s holds a worker for as long as it keeps trickling; the others stay free.
    const int trickler = connect_raw();
    ASSERT_GE(trickler, 0);
    std::atomic<bool> trickling { true };
    std::thread trickle([&] {
        const std::string request = "GET /api/v1/config HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        for (std::size_t i = 0; i < request.size() && trickling; ++i) {
            if (send(trickler, request.data() + i, 1, MSG_NOSIGNAL) != 1)
                break;
            // The two seconds are slept in 20 steps of 100 ms, so the thread notices the flag
            // within about a tenth of a second. The 48 bytes would otherwise take about 96 s, and
            // the join would wait for them.
            for (int tick = 0; tick < 20 && trickling; ++tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Gives the service time to accept the idle connections and read the first trickled byte
    // before the real request comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    httplib::Client client("127.0.0.1", m_port);
    client.set_connection_timeout(2, 0);
    // Short limits turn a lack of free workers into a failed request, where a longer wait could
    // hide it.
    client.set_read_timeout(2, 0);
    auto res = client.Get("/api/v1/config");
    // The thread is stopped and joined before the first ASSERT that follows, because an early
    // return with a joinable thread ends the process. The trickling socket is closed only after
    // the join, since the thread writes to it until then.
    trickling = false;
    trickle.join();
    for (int fd : idle)
        close(fd);
    close(trickler);
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
}

TEST_F(ServiceTest, RefreshTokensRotateAndAccessTokensExpire)
{
    const json first = login_ok();
    EXPECT_EQ(get("/api/v1/users/me", first["accessToken"])->status, 200);

    auto refreshed = post("/api/v1/auth/refresh", { { "refreshToken", first["refreshToken"] } });
    ASSERT_EQ(refreshed->status, 200);
    // A refresh token works once. Sending it again also ends the tokens that came from it, so the
    // tokens in `refreshed` must not be used after this line.
    EXPECT_EQ(post("/api/v1/auth/refresh", { { "refreshToken", first["refreshToken"] } })->status, 401);
    // An access token is no substitute for a refresh token, although it comes from the same
    // sign-in and is still valid at this time.
    EXPECT_EQ(post("/api/v1/auth/refresh", { { "refreshToken", first["accessToken"] } })->status, 401);
    EXPECT_EQ(post("/api/v1/auth/refresh", { { "refreshToken", "garbage" } })->status, 401);

    // The fixture gives access tokens 120 seconds, so 121 is just past the end.
    m_now += 121;
    EXPECT_EQ(get("/api/v1/users/me", first["accessToken"])->status, 401);
    EXPECT_EQ(get("/api/v1/users/me")->status, 401);
}

TEST_F(ServiceTest, AReplayedRefreshTokenRevokesItsWholeFamily)
{
    const json first = login_ok();
    // A second sign-in before the replay, to show at the end how far the revocation reaches.
    const json other = login_ok();
    auto rotated = post("/api/v1/auth/refresh", { { "refreshToken", first["refreshToken"] } });
    ASSERT_EQ(rotated->status, 200);
    const json second = json::parse(rotated->body);
    auto again = post("/api/v1/auth/refresh", { { "refreshToken", second["refreshToken"] } });
    ASSERT_EQ(again->status, 200);
    const json third = json::parse(again->body);

    // The first token comes back: someone else holds a copy, so every token rotated from it stops working.
    EXPECT_EQ(post("/api/v1/auth/refresh", { { "refreshToken", first["refreshToken"] } })->status, 401);
    // The third token has never been used, so only the revocation can explain its 401. The second
    // would prove nothing, because its own rotation had already used it up.
    EXPECT_EQ(post("/api/v1/auth/refresh", { { "refreshToken", third["refreshToken"] } })->status, 401);
    // Another sign-in of the same account is a family of its own.
    EXPECT_EQ(post("/api/v1/auth/refresh", { { "refreshToken", other["refreshToken"] } })->status, 200);
}

TEST_F(ServiceTest, ProfileUsageAndConfig)
{
    const std::string token = login_ok()["accessToken"];
    // The balance is read before the analysis, which charges the account.
    auto me = json::parse(get("/api/v1/users/me", token)->body);
    EXPECT_EQ(me["user"]["tokenBalance"], 12345);
    EXPECT_EQ(me["user"]["displayName"], "Dev User");

    // A new analysis of one line costs 10. It is the only charge in this fresh database, so both
    // the usage entry and the week's total must be 10.
    post("/api/v1/lyrics/analyze", { { "lang", "ja" }, { "gloss", "en" }, { "lines", { "夢" } } }, token);
    auto usage = json::parse(get("/api/v1/users/me/tokens", token)->body);
    EXPECT_EQ(usage["usage"]["lyrics_analysis"], 10);
    EXPECT_EQ(usage["weekTotal"], 10);
    EXPECT_TRUE(usage["weekLabel"].is_string());
    // The config is read without a token, as it has to be available before anyone signs in.
    EXPECT_EQ(json::parse(get("/api/v1/config")->body)["cantora"]["appleSignIn"], true);
    EXPECT_EQ(get("/api/v1/cantora/latest.json")->status, 204);
}

TEST_F(ServiceTest, DeviceSignInApprovedOnThePageSignsInOnce)
{
    // The markup in the device name is there for the page check below, where it must come back
    // escaped.
    auto start = post("/api/v1/auth/device/start", { { "deviceName", "Desk <b>" }, { "platform", "windows" } });
    ASSERT_EQ(start->status, 200);
    const json record = json::parse(start->body);
    EXPECT_EQ(record["code"].get<std::string>().size(), 8u);
    EXPECT_TRUE(record["expiresAt"].get<std::string>().ends_with("Z"));
    const std::string code = record["code"];
    EXPECT_NE(record["url"].get<std::string>().find("/dev/device?code=" + code), std::string::npos);

    // A waiting request also answers 200; the client knows that it is still waiting because there
    // is no accessToken.
    auto pending = post("/api/v1/auth/device/poll", { { "pollToken", record["pollToken"] } });
    EXPECT_EQ(pending->status, 200);
    EXPECT_FALSE(json::parse(pending->body).contains("accessToken"));

    auto page = get("/dev/device?code=" + code);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Desk &lt;b&gt;"), std::string::npos);
    // The wrong password must leave the request open, because the next form approves the same
    // code.
    EXPECT_EQ(form("/dev/device",
                  { { "code", code }, { "email", m_dev.email }, { "password", "bad" }, { "decision", "allow" } })
                  ->status,
        401);
    EXPECT_EQ(form("/dev/device",
                  { { "code", code }, { "email", m_dev.email }, { "password", kPassword }, { "decision", "allow" } })
                  ->status,
        200);

    auto approved = post("/api/v1/auth/device/poll", { { "pollToken", record["pollToken"] } });
    ASSERT_EQ(approved->status, 200);
    EXPECT_EQ(json::parse(approved->body)["user"]["email"], m_dev.email);
    // Signing in uses the poll token up. A spent token answers 410 and an unknown one 404, so a
    // client can tell "over" from "never existed".
    EXPECT_EQ(post("/api/v1/auth/device/poll", { { "pollToken", record["pollToken"] } })->status, 410);
    EXPECT_EQ(post("/api/v1/auth/device/poll", { { "pollToken", "unknown" } })->status, 404);
}

TEST_F(ServiceTest, DeviceSignInDeniedOrExpired)
{
    auto denied
        = json::parse(post("/api/v1/auth/device/start", { { "deviceName", "A" }, { "platform", "windows" } })->body);
    // Denying needs no email or password, only the code.
    form("/dev/device", { { "code", denied["code"] }, { "decision", "deny" } });
    EXPECT_EQ(post("/api/v1/auth/device/poll", { { "pollToken", denied["pollToken"] } })->status, 403);

    auto late
        = json::parse(post("/api/v1/auth/device/start", { { "deviceName", "B" }, { "platform", "macos" } })->body);
    // A start is over after 301 seconds, and both sides learn it: the poll and the page each
    // answer 410. The denied request was polled before the clock moved, so its 403 has nothing to
    // do with age.
    m_now += 301;
    EXPECT_EQ(post("/api/v1/auth/device/poll", { { "pollToken", late["pollToken"] } })->status, 410);
    EXPECT_EQ(get("/dev/device?code=" + late["code"].get<std::string>())->status, 410);
}

TEST_F(ServiceTest, GoogleStandInRunsPkceToTheReversedClientIdScheme)
{
    const std::string client = "123-abc.apps.googleusercontent.com";
    // The scheme is the client id with its dotted parts in reverse:
    // "123-abc.apps.googleusercontent.com" becomes "com.googleusercontent.apps.123-abc".
    const std::string redirect = "com.googleusercontent.apps.123-abc:/oauth2redirect";
    const std::string verifier = random_token(32);
    // The page gets only the hash of the verifier. The verifier itself appears first in the token
    // request, where it shows that the same client began the sign-in.
    const httplib::Params auth = { { "client_id", client }, { "redirect_uri", redirect }, { "response_type", "code" },
        { "scope", "openid email profile" }, { "code_challenge", sha256_base64url(verifier) },
        { "code_challenge_method", "S256" }, { "state", "st4te" } };
    EXPECT_EQ(get("/dev/google/auth?" + httplib::detail::params_to_query_str(auth))->status, 200);

    auto foreign = auth;
    // Params is a multimap, so the entry is changed in place; adding another would leave the old
    // address there as well. The answer has to be 400 and not a redirect, since a redirect would
    // carry the result to the foreign address.
    foreign.find("redirect_uri")->second = "https://evil.example/cb";
    EXPECT_EQ(get("/dev/google/auth?" + httplib::detail::params_to_query_str(foreign))->status, 400);

    auto cancel = auth;
    cancel.emplace("decision", "cancel");
    auto cancelled = form("/dev/google/auth", cancel);
    // httplib does not follow redirects unless asked to, so the test can read the Location header
    // itself.
    EXPECT_EQ(cancelled->status, 302);
    EXPECT_EQ(query_value(cancelled->get_header_value("Location"), "error"), "access_denied");

    auto go = auth;
    go.emplace("decision", "continue");
    go.emplace("email", "g@cantora.test");
    auto redirected = form("/dev/google/auth", go);
    ASSERT_EQ(redirected->status, 302);
    const std::string location = redirected->get_header_value("Location");
    EXPECT_TRUE(location.starts_with(redirect + "?"));
    // The state comes back unchanged, which lets the app match the answer to the sign-in it
    // started.
    EXPECT_EQ(query_value(location, "state"), "st4te");
    const std::string code = query_value(location, "code");

    // One extra character gives the verifier another hash, which no longer matches the challenge
    // sent to the page.
    auto wrong = form("/dev/google/token",
        { { "client_id", client }, { "code", code }, { "code_verifier", "x" + verifier },
            { "grant_type", "authorization_code" }, { "redirect_uri", redirect } });
    EXPECT_EQ(wrong->status, 400);
    EXPECT_TRUE(json::parse(wrong->body)["error_description"].is_string());

    // The failed attempt used the code up; run the page again for a fresh one.
    const std::string fresh = query_value(form("/dev/google/auth", go)->get_header_value("Location"), "code");
    auto token = form("/dev/google/token",
        { { "client_id", client }, { "code", fresh }, { "code_verifier", verifier },
            { "grant_type", "authorization_code" }, { "redirect_uri", redirect } });
    ASSERT_EQ(token->status, 200);
    const std::string id_token = json::parse(token->body)["id_token"];
    auto signed_in = post("/api/v1/auth/social", { { "provider", "google" }, { "idToken", id_token } });
    ASSERT_EQ(signed_in->status, 200);
    EXPECT_EQ(json::parse(signed_in->body)["user"]["email"], "g@cantora.test");
    // One more character spoils the signature, so the token is refused although the one before it
    // was accepted.
    EXPECT_EQ(post("/api/v1/auth/social", { { "provider", "google" }, { "idToken", id_token + "x" } })->status, 401);
    // The account made by Google has no password.
    EXPECT_EQ(post("/api/v1/auth/login", { { "email", "g@cantora.test" }, { "password", "x" } })->status, 401);
}

TEST_F(ServiceTest, AppleStandInReturnsATicketToTheCantoraScheme)
{
    const std::string verifier = random_token(32);
    const std::string challenge = sha256_base64url(verifier);
    // The challenge is required when the page is opened, so that the exchange later has something
    // to check the verifier against.
    EXPECT_EQ(get("/api/v1/auth/apple/web/start?challenge=" + challenge)->status, 200);
    EXPECT_EQ(get("/api/v1/auth/apple/web/start")->status, 400);
    auto redirected = form("/api/v1/auth/apple/web/start",
        { { "challenge", challenge }, { "decision", "continue" }, { "email", "a@cantora.test" } });
    ASSERT_EQ(redirected->status, 302);
    const std::string location = redirected->get_header_value("Location");
    EXPECT_TRUE(location.starts_with("cantora://auth/apple?ticket="));
    const std::string ticket = query_value(location, "ticket");
    // The ticket passes through a URL; the verifier does not, so the exchange asks for both.
    EXPECT_EQ(post("/api/v1/auth/apple/web/exchange", { { "ticket", ticket }, { "verifier", verifier } })->status, 200);
    // The same ticket and verifier fail the second time: a ticket can be exchanged once.
    EXPECT_EQ(post("/api/v1/auth/apple/web/exchange", { { "ticket", ticket }, { "verifier", verifier } })->status, 401);
}

TEST_F(ServiceTest, AnalysesAreLookedUpByContentKeyAndCharged)
{
    const std::string token = login_ok()["accessToken"];
    const AnalysisRequest request { "ja", "en", { "夢の続き" } };
    // The key is computed here from the same languages and lines that are posted below. Finding
    // the analysis under it at the end shows that the service arrives at the same key.
    const std::string key = content_key(request);
    EXPECT_EQ(get("/api/v1/lyrics/analysis/" + key, token)->status, 404);
    // A text that is not a key at all gets 400, while a well-formed key with no analysis behind it
    // gets 404.
    EXPECT_EQ(get("/api/v1/lyrics/analysis/NOTAKEY", token)->status, 400);

    auto first = json::parse(
        post("/api/v1/lyrics/analyze", { { "lang", "ja" }, { "gloss", "en" }, { "lines", { "夢の続き" } } }, token)
            ->body);
    EXPECT_EQ(first["charged"], 10);
    EXPECT_EQ(first["cached"], false);
    const json dream = first["analysis"]["lines"][0]["tokens"][0];
    EXPECT_EQ(dream["t"], "夢");
    EXPECT_EQ(dream["r"], "ゆめ");
    EXPECT_EQ(first["analysis"]["lines"][0]["ro"], "Yume no tsuzuki");
    auto again = json::parse(
        post("/api/v1/lyrics/analyze", { { "lang", "ja" }, { "gloss", "en" }, { "lines", { "夢の続き" } } }, token)
            ->body);
    // The repeat is answered from the stored analysis, so it costs nothing; a second charge of 10
    // here would mean that the lookup by content had failed.
    EXPECT_EQ(again["charged"], 0);
    EXPECT_EQ(again["cached"], true);
    auto found = get("/api/v1/lyrics/analysis/" + key, token);
    ASSERT_EQ(found->status, 200);
    EXPECT_EQ(json::parse(found->body)["analysis"]["lines"][0]["text"], "夢の続き");
}

TEST_F(ServiceTest, AnalysisWithoutEnoughTokensAnswers402WithFigures)
{
    auto poor = m_service->social_account("poor@cantora.test", "");
    ASSERT_TRUE(poor);
    // Ten charges of 10 use up 100, which is the whole balance of a new account, as the 0
    // available below confirms.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(m_store->charge(poor->id, "lyrics_analysis", 10, 0));
    // A social account has no password to log in with, so the session is made through the service
    // directly.
    const std::string token = json::parse(m_service->sign_in_result(*poor).dump())["accessToken"];
    auto res
        = post("/api/v1/lyrics/analyze", { { "lang", "ja" }, { "gloss", "en" }, { "lines", { "新しい" } } }, token);
    ASSERT_EQ(res->status, 402);
    auto body = json::parse(res->body);
    EXPECT_EQ(body["required"], 10);
    EXPECT_EQ(body["available"], 0);
}

TEST_F(ServiceTest, CardsAnswerTheDocumentedErrorStatuses)
{
    const std::string token = login_ok()["accessToken"];
    auto decks = json::parse(get("/api/v1/lyrics/decks", token)->body)["decks"];
    // Gives an empty string when no deck has the title, so a renamed deck shows up as a wrong
    // status in the table below.
    auto id_of = [&](const std::string& title) {
        for (const auto& deck : decks)
            if (deck["title"] == title)
                return deck["id"].get<std::string>();
        return std::string();
    };
    const json card = { { "lang", "ja" }, { "kind", "word" }, { "front", "夢" }, { "meaning", "dream" },
        { "line", { { "text", "夢の続き" }, { "hl", { 0, 1 } } } }, { "song", { { "title", "T" }, { "artist", "A" } } },
        { "gloss", "en" } };
    // update replaces top-level fields in a copy, so each case differs from the valid card in just
    // the named fields and `card` stays as it is.
    auto with = [&](json extra) {
        json body = card;
        body.update(extra);
        return body;
    };
    struct Case {
        json body;
        int status;
        std::string code;
    };
    // Naming both an existing deck and a new one is refused as contradictory. The other refusals
    // depend on the state or the owner of the chosen deck, or on an unknown kind.
    const Case cases[] = {
        { with({ { "deckId", id_of("Full deck") } }), 409, "deck_full" },
        { with({ { "deckId", id_of("Picture book") } }), 413, "deck_too_large" },
        { with({ { "deckId", id_of("JLPT N5 (published)") } }), 403, "forbidden_published" },
        { with({ { "deckId", "dck_missing" } }), 404, "not_found" },
        { with({ { "deckId", "x" }, { "newDeckTitle", "y" } }), 400, "invalid_request" },
        { with({ { "kind", "sentence" } }), 400, "invalid_request" },
    };
    for (const auto& c : cases) {
        auto res = post("/api/v1/lyrics/cards", c.body, token);
        EXPECT_EQ(res->status, c.status) << c.body.dump();
        EXPECT_EQ(json::parse(res->body)["error"], c.code);
    }

    auto first = json::parse(post("/api/v1/lyrics/cards", card, token)->body);
    // With no deck named, the card goes to a default deck for its language, made on first use.
    // "created" being true also shows that none of the refused cards above had made that deck.
    EXPECT_EQ(first["created"], true);
    EXPECT_EQ(first["duplicate"], false);
    // The escape is the katakana middle dot, U+30FB. The Latin middle dot looks much the same but
    // would not compare equal.
    EXPECT_EQ(first["deckTitle"], "Lyric Words\u30FBJapanese");
    auto second = json::parse(post("/api/v1/lyrics/cards", card, token)->body);
    // The same card again finds the same deck, adds nothing and is reported as a duplicate, not as
    // an error.
    EXPECT_EQ(second["deckId"], first["deckId"]);
    EXPECT_EQ(second["created"], false);
    EXPECT_EQ(second["duplicate"], true);
    // Spaces around a new deck's title are cut off before it is stored.
    auto named = json::parse(post("/api/v1/lyrics/cards", with({ { "newDeckTitle", "  Songs  " } }), token)->body);
    EXPECT_EQ(named["deckTitle"], "Songs");
    EXPECT_EQ(post("/api/v1/lyrics/cards", card)->status, 401);
}

TEST_F(ServiceTest, CorsPreflightAndHeadersForTheBrowserPreview)
{
    // A browser sends this request by itself before a cross-origin call with JSON or an
    // Authorization header, and makes the call only if the answer allows it.
    auto preflight = m_client->Options("/api/v1/auth/login");
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
    EXPECT_EQ(get("/api/v1/config")->get_header_value("Access-Control-Allow-Origin"), "*");
    // An array is valid JSON but has no fields to read, so it must be refused like the text below,
    // which is not JSON at all.
    EXPECT_EQ(post("/api/v1/auth/login", json::array())->status, 400);
    auto raw = m_client->Post("/api/v1/auth/login", "<html>", "text/html");
    EXPECT_EQ(raw->status, 400);
}

TEST_F(ServiceTest, LrclibFixturesAnswerGetAndSearch)
{
    // The fixture's record is "Song" by "Band" with 200 seconds. Names match whatever their case,
    // and 201 is close enough, while 230 further down is not. The next request leaves the duration
    // out, and the match then rests on the names.
    EXPECT_EQ(get("/lrclib/get?track_name=song&artist_name=BAND&duration=201")->status, 200);
    EXPECT_EQ(get("/lrclib/api/get?track_name=Song&artist_name=Band")->status, 200);
    // A search with no terms is a bad request, not an empty result.
    EXPECT_EQ(get("/lrclib/api/search")->status, 400);
    EXPECT_EQ(get("/lrclib/get?track_name=song&artist_name=band&duration=230")->status, 404);
    auto by_id = get("/lrclib/api/get/7");
    ASSERT_EQ(by_id->status, 200);
    EXPECT_EQ(json::parse(by_id->body)["trackName"], "Song");
    // The same record answers with and without "api" in the path.
    EXPECT_EQ(get("/lrclib/get/7")->status, 200);
    auto missing = get("/lrclib/api/get/8");
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(json::parse(missing->body)["name"], "TrackNotFound");
    // An id that is not a number is a bad request; a number with no record, like 8 above, is a 404
    // with a named error.
    EXPECT_EQ(get("/lrclib/api/get/seven")->status, 400);
    // Search accepts part of a title: "son" finds "Song", where the get route is given whole
    // names.
    auto found = json::parse(get("/lrclib/search?q=son")->body);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["trackName"], "Song");
}

} // namespace

namespace {

TEST_F(ServiceTest, UploadTokenPageGivesARefreshTokenThatSignsInOnce)
{
    EXPECT_EQ(form("/dev/upload-token", { { "email", m_dev.email }, { "password", "wrong" } })->status, 401);
    auto page = form("/dev/upload-token", { { "email", m_dev.email }, { "password", kPassword } });
    ASSERT_EQ(page->status, 200);
    // Finds the text box by its attributes, so a change to them on the page breaks this test. The
    // token runs from the end of that opening tag to the first closing textarea tag on the page,
    // which must therefore belong to this box.
    const auto start = page->body.find("readonly rows=\"6\"");
    ASSERT_NE(start, std::string::npos);
    const auto open = page->body.find('>', start) + 1;
    const std::string token = page->body.substr(open, page->body.find("</textarea>") - open);
    EXPECT_EQ(post("/api/v1/auth/refresh", { { "refreshToken", token } })->status, 200);
    // The token from the page follows the same rule as one from a login: the first refresh uses it
    // up.
    EXPECT_EQ(post("/api/v1/auth/refresh", { { "refreshToken", token } })->status, 401);
}

} // namespace
