// The stand-in's LRCLIB publishing API: challenge, proof of work, the fields,
// and the library afterwards.
#include "publish_challenges.h"
#include "service_fixture.h"

namespace {

using namespace service_testing;

// The duration has a fraction on purpose: a look-up with the whole number 123 has to find this
// record.
json good_record()
{
    return { { "trackName", "Tapped Song" }, { "artistName", "Band" }, { "albumName", "Album" }, { "duration", 123.4 },
        { "plainLyrics", "One\nTwo" }, { "syncedLyrics", "[00:01.00]One\n[00:02.50]Two\n" } };
}

class LrclibPublishTest : public ServiceTest {
protected:
    json challenge()
    {
        auto res = m_client->Post("/lrclib/api/request-challenge", "", "application/json");
        EXPECT_EQ(res->status, 200);
        return json::parse(res->body);
    }
    // Tries the nonces 0, 1, 2 and so on until one meets the target, then returns
    // "<prefix>:<nonce>" as the publish header wants it. There is no upper limit, so the target
    // the tests run with has to be an easy one.
    static std::string solve(const json& challenge)
    {
        const std::string prefix = challenge["prefix"];
        const auto target = parse_pow_target(challenge["target"].get<std::string>());
        EXPECT_TRUE(target);
        for (uint64_t nonce = 0;; ++nonce)
            if (solves(prefix, std::to_string(nonce), *target))
                return prefix + ":" + std::to_string(nonce);
    }
    // An empty token still sends the header, with an empty value.
    httplib::Result publish(const std::string& token, const json& body)
    {
        return m_client->Post("/lrclib/api/publish", { { "X-Publish-Token", token } }, body.dump(), "application/json");
    }
    static std::string message(const httplib::Result& res) { return json::parse(res->body).value("message", ""); }
};

TEST_F(LrclibPublishTest, AChallengeIsARandomPrefixAndTheConfiguredTarget)
{
    const json first = challenge();
    const json second = challenge();
    EXPECT_EQ(first["prefix"].get<std::string>().size(), 32u);
    EXPECT_NE(first["prefix"], second["prefix"]);
    // A default-constructed Options holds the expected target, so this also pins that the fixture
    // leaves that option alone.
    EXPECT_EQ(first["target"], Options().lrclib_pow_target);
}

TEST_F(LrclibPublishTest, AGoodTokenPublishesARecordThatGetAndSearchAnswer)
{
    const auto res = publish(solve(challenge()), good_record());
    ASSERT_EQ(res->status, 201) << res->body;

    // 123 stands against the stored 123.4, so the match on duration cannot be an exact one.
    auto got = get("/lrclib/api/get?track_name=Tapped%20Song&artist_name=Band&duration=123");
    ASSERT_EQ(got->status, 200);
    const json record = json::parse(got->body);
    EXPECT_EQ(record["syncedLyrics"], good_record()["syncedLyrics"]);
    EXPECT_EQ(record["plainLyrics"], "One\nTwo");
    EXPECT_EQ(record["albumName"], "Album");
    // Ids go on after the fixtures' largest.
    EXPECT_EQ(record["id"], 8);
    EXPECT_EQ(json::parse(get("/lrclib/api/get/8")->body)["trackName"], "Tapped Song");
    // The lower-case query has to find "Tapped Song", and nothing else.
    EXPECT_EQ(json::parse(get("/lrclib/api/search?q=tapped")->body).size(), 1u);
}

TEST_F(LrclibPublishTest, ASharedSongIsAnsweredBeforeTheRecordItWasMadeFrom)
{
    json newer = good_record();
    newer["trackName"] = "Song";
    ASSERT_EQ(publish(solve(challenge()), newer)->status, 201);
    // The query gives no duration, so title and artist alone must lead to the record just
    // published.
    const json record = json::parse(get("/lrclib/api/get?track_name=Song&artist_name=Band")->body);
    EXPECT_EQ(record["syncedLyrics"], newer["syncedLyrics"]);
}

TEST_F(LrclibPublishTest, TokensThatAreNotGoodAreRefusedWithAMessage)
{
    // One challenge serves the whole test: the bad tokens are built around its prefix and nonce,
    // and the good token is sent only after them.
    const json open = challenge();
    const std::string token = solve(open);
    const std::string prefix = open["prefix"];
    const std::string nonce = token.substr(token.find(':') + 1);
    // A nonce whose hash lies above the target.
    std::string wrong;
    const auto target = *parse_pow_target(open["target"].get<std::string>());
    // Stops at the first nonce that does not solve the challenge; like solve(), it counts up from
    // 0.
    for (uint64_t n = 0; wrong.empty(); ++n)
        if (!solves(prefix, std::to_string(n), target))
            wrong = std::to_string(n);

    // Each case breaks one part of the token. The last puts a minus sign before a nonce that is
    // right in itself, so only its form can be the reason for the refusal.
    const struct {
        const char* what;
        std::string token;
        const char* message;
    } cases[] = {
        { "no token", "", "The publish token must be <prefix>:<nonce>" },
        { "unknown prefix", "00112233445566778899aabbccddeeff:" + nonce,
            "The challenge is unknown or was used already" },
        { "wrong nonce", prefix + ":" + wrong, "The provided publish token is incorrect" },
        { "nonce not decimal", prefix + ":-" + nonce, "The provided publish token is incorrect" },
    };
    for (const auto& c : cases) {
        const auto res = publish(c.token, good_record());
        EXPECT_EQ(res->status, 400) << c.what;
        EXPECT_EQ(message(res), c.message) << c.what;
        EXPECT_EQ(json::parse(res->body)["name"], "IncorrectPublishToken") << c.what;
    }
    // A wrong try leaves the challenge open; once used, it is gone.
    EXPECT_EQ(publish(token, good_record())->status, 201);
    // The very token that was just accepted now gets the same message as a prefix that was never
    // issued.
    const auto reused = publish(token, good_record());
    EXPECT_EQ(reused->status, 400);
    EXPECT_EQ(message(reused), "The challenge is unknown or was used already");
}

TEST_F(LrclibPublishTest, AChallengeExpiresAfterFiveMinutes)
{
    // Both challenges are issued at the same clock time, so they run out together; two are needed
    // because publishing spends the first.
    const std::string kept = solve(challenge());
    const std::string late = solve(challenge());
    // Exactly at the end of its lifetime a challenge is still good; the one second added below is
    // what makes the other expire.
    m_now += PublishChallenges::kLifetimeSeconds;
    EXPECT_EQ(publish(kept, good_record())->status, 201);
    m_now += 1;
    const auto res = publish(late, good_record());
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(message(res), "The challenge has expired");
}

TEST_F(LrclibPublishTest, RecordsWithoutTheRequiredFieldsAreRefused)
{
    const struct {
        const char* field;
        // Null means the field is removed from the record; other values replace the good one.
        json value;
        const char* message;
    } cases[] = {
        { "trackName", nullptr, "trackName is required" },
        { "trackName", "", "trackName is required" },
        { "artistName", 5, "artistName is required" },
        { "duration", 0, "duration must be a positive number of seconds" },
        { "duration", "200", "duration must be a positive number of seconds" },
        { "syncedLyrics", "One\nTwo", "syncedLyrics must be LRC text with line times" },
        { "syncedLyrics", "[ar:Band]\n[00:01.0000]One", "syncedLyrics must be LRC text with line times" },
    };
    // Only one field differs from a good record, so the message must come from that field. The
    // token is solved anew each time, as the service spends it before it checks the record.
    for (const auto& c : cases) {
        json body = good_record();
        if (c.value.is_null())
            body.erase(c.field);
        else
            body[c.field] = c.value;
        const auto res = publish(solve(challenge()), body);
        EXPECT_EQ(res->status, 400) << c.field << " " << c.value;
        EXPECT_EQ(message(res), c.message) << c.field << " " << c.value;
    }
    // "[1]" is valid JSON but no object, so this reaches the is_object() check and not the parse
    // failure.
    const auto not_json = m_client->Post(
        "/lrclib/api/publish", { { "X-Publish-Token", solve(challenge()) } }, "[1]", "application/json");
    EXPECT_EQ(not_json->status, 400);
    // None of the refused records may have reached the library: those that kept the title "Tapped
    // Song" would turn up in this search.
    EXPECT_EQ(get("/lrclib/api/search?q=tapped")->body, "[]");
}

TEST(PowTarget, ReadsSixtyFourHexDigitsOnly)
{
    // Capital digits count as hex too.
    EXPECT_TRUE(parse_pow_target(std::string(64, 'F')));
    EXPECT_FALSE(parse_pow_target(std::string(63, 'f')));
    // 62 and 2 make the right length of 64, so only the 'g' can be the cause here.
    EXPECT_FALSE(parse_pow_target(std::string(62, 'f') + "fg"));
    // SHA-256("abc") = ba7816bf…: a target just above passes, one just below does
    // not.
    EXPECT_TRUE(solves("ab", "c", *parse_pow_target("ba7816bf" + std::string(56, 'f'))));
    // solves() hashes prefix and nonce joined without a separator, here "ab" and "c". The targets
    // differ from each other in the eighth digit, f against e, which decides the comparison
    // whatever digits follow.
    EXPECT_FALSE(solves("ab", "c", *parse_pow_target("ba7816be" + std::string(56, 'f'))));
}

} // namespace

namespace {

TEST(LrclibPowOption, TakesATargetOfSixtyFourHexDigits)
{
    using devservice::parse_options;
    // Four zeros and 60 times 'f' make the 64 digits; the option keeps the text as given, and the
    // Service constructor turns it into a target.
    const std::string hard = "0000" + std::string(60, 'f');
    auto given = parse_options({ "--lrclib-pow-target", hard }, {});
    ASSERT_TRUE(given) << given.error();
    EXPECT_EQ(given->lrclib_pow_target, hard);
    // These are hex digits, but only four of them: a short target is refused, not padded.
    auto wrong = parse_options({ "--lrclib-pow-target", "0fff" }, {});
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), "--lrclib-pow-target must be 64 hex digits");
}

} // namespace
