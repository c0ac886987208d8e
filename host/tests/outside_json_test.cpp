/*
 * Checks the depth guard on JSON from outside: text nested deeper than 64 levels is refused with
 * its own error, other bad text as invalid JSON. The last test takes the same limit through the
 * update manifest reader, whose error names the manifest.
 */
#include "base/outside_json.h"
#include "net/update_manifest.h"
#include <gtest/gtest.h>

using namespace cantora;

namespace {

std::string nested(std::size_t depth, std::string const& inside = "")
{
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

} // namespace

TEST(OutsideJson, NestingIsCountedOutsideStringsOnly)
{
    // The result is the deepest level, not the number of brackets, so three arrays side by side
    // give 1. An escaped quote does not end a string, while after an escaped backslash the next
    // quote does.
    struct Case {
        std::string text;
        int depth;
    } const cases[] = {
        { "1", 0 },
        { "[]", 1 },
        { R"({"a":[{"b":[]}]})", 4 },
        { R"(["[[[[", "\"[[", "\\"])", 1 },
        { R"({"a":"}}}}"})", 1 },
        { "[][][]", 1 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(json_nesting_depth(c.text, 64), c.depth) << c.text;
}

TEST(OutsideJson, TheLimitIsAcceptedAndOneMoreLevelIsRefused)
{
    // The unclosed arrays are invalid JSON as well, yet the depth error is expected, so depth has
    // to be judged before validity.
    struct Case {
        char const* name;
        std::string text;
        char const* error; // nullptr: parsed
    } const cases[] = {
        { "at the limit", nested(64, "1"), nullptr },
        { "one past", nested(65, "1"), "nested deeper than 64 levels" },
        { "400,000 nested arrays", nested(400'000), "nested deeper than 64 levels" },
        { "400,000 unclosed arrays", std::string(400'000, '['), "nested deeper than 64 levels" },
        { "not JSON", "<html>", "not valid JSON" },
        { "cut short", "[[1,", "not valid JSON" },
    };
    for (auto const& c : cases) {
        auto parsed = parse_outside_json(c.text);
        if (!c.error) {
            ASSERT_TRUE(parsed) << c.name << ": " << parsed.error();
            Json copy = *parsed; // copying and printing recurse per level
            // Compact output adds no spaces, so the 64 + 1 + 64 = 129 characters of the input come
            // back.
            EXPECT_EQ(copy.dump().size(), c.text.size()) << c.name;
        } else {
            ASSERT_FALSE(parsed) << c.name;
            EXPECT_EQ(parsed.error(), c.error) << c.name;
        }
    }
}

TEST(OutsideJson, ANestedFieldInAnOtherwiseGoodManifestIsRefused)
{
    std::string const head = R"({"version":"0.3.0","url":"https://a/top","signature":"S","extra":)";
    // The manifest object is a level of its own, so 60 arrays make 61, still within 64.
    auto good = net::read_manifest(200, head + nested(60) + "}", "0.2.4", { "linux-x86_64", "archive" });
    ASSERT_TRUE(good && *good) << (good ? "" : good.error());
    EXPECT_EQ(net::offer_json(**good, 1)["rawJson"]["extra"].dump(), nested(60));

    auto deep = net::read_manifest(200, head + nested(400'000) + "}", "0.2.4", { "linux-x86_64", "archive" });
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error(), "the update manifest is nested deeper than 64 levels");
}
