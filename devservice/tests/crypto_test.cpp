#include <gtest/gtest.h>
#include <sodium.h>

#include "analysis.h"
#include "encoding.h"
#include "jwt.h"
#include "passwords.h"

using namespace devservice;

namespace {
SigningKey key_of(unsigned char fill)
{
    return SigningKey(32, fill);
}
} // namespace

TEST(Jwt, SignedTokensVerifyOnlyWithTheirKeyAndBeforeExpiry)
{
    ASSERT_GE(sodium_init(), 0);
    const std::string token = jwt_sign({ { "sub", "u1" }, { "exp", 1000 } }, key_of(1));
    auto good = jwt_verify(token, key_of(1), 999);
    ASSERT_TRUE(good) << good.error();
    EXPECT_EQ((*good)["sub"], "u1");

    struct Case {
        std::string token;
        unsigned char key;
        int64_t now;
        const char* why;
    };
    std::string tampered = token;
    // The first dot ends the header, so two places on is the payload's second character. Flipping
    // its lowest bit changes the payload under an unchanged signature.
    tampered[token.find('.') + 2] ^= 1;
    // The token has exp 1000: it works at 999 and is refused at 1000, so exp itself is already too
    // late.
    const Case refused[] = {
        { token, 2, 999, "another key" },
        { token, 1, 1000, "expired at exp" },
        { tampered, 1, 999, "payload changed" },
        { "abc", 1, 0, "no dots" },
        { jwt_sign({ { "sub", "u1" } }, key_of(1)), 1, 0, "no exp" },
    };
    for (const auto& c : refused)
        EXPECT_FALSE(jwt_verify(c.token, key_of(c.key), c.now)) << c.why;
}

TEST(Passwords, HashIsSaltedAndVerifiesOnlyTheSamePassword)
{
    ASSERT_GE(sodium_init(), 0);
    auto first = hash_password("correct horse");
    auto second = hash_password("correct horse");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->find("correct horse"), std::string::npos);
    EXPECT_TRUE(password_matches(*first, "correct horse"));
    EXPECT_FALSE(password_matches(*first, "correct horse "));
    EXPECT_FALSE(password_matches("", "anything"));
}

TEST(ContentKey, MatchesTheAppsSerialisationByteForByte)
{
    // Reference value from JSON.stringify + SHA-256 in the interface layer.
    AnalysisRequest request { "ja", "en", { "目覚ましが鳴っても まだ夢の続き", "say \"hi\"\\ \u0001\t😀" } };
    EXPECT_EQ(content_key(request), "453dfdfd9546b8ebd2e7ff0eefa25f1cd8985859eb421a2ee010b299603095a8");
}

TEST(Pkce, S256OfTheRfc7636VerifierGivesItsChallenge)
{
    ASSERT_GE(sodium_init(), 0);
    EXPECT_EQ(
        sha256_base64url("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(StandInAnalysis, TokensCoverTheLineInUtf16Offsets)
{
    auto document = analyse_lines({ "zh-TW", "en", { "夢 😀, go" } }, nullptr);
    const auto& tokens = document["lines"][0]["tokens"];
    std::string joined;
    int64_t expected_start = 0;
    for (const auto& token : tokens) {
        // Each token must begin where the one before ended, which rules out gaps and overlaps.
        EXPECT_EQ(token["s"].get<int64_t>(), expected_start);
        expected_start = token["e"].get<int64_t>();
        joined += token["t"].get<std::string>();
    }
    EXPECT_EQ(joined, "夢 😀, go");
    EXPECT_EQ(expected_start, 8); // 😀 counts two UTF-16 units
    EXPECT_TRUE(request_of_document(document));
}
