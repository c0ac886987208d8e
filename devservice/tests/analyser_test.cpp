// The development analyser: MeCab tokens and readings, Hepburn, the Revised Romanization, and lines it cannot read.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "analysis.h"
#include "base/utf8.h"
#include "hangul.h"
#include "kana.h"
#include "mecab_tagger.h"
#include "script_class.h"

using namespace devservice;
using nlohmann::json;

namespace {

// One drawn piece of a token; the defaulted equality lets EXPECT_EQ compare whole vectors of
// parts.
struct Part {
    std::string base;
    std::string ruby; // empty for a plain part
    bool operator==(const Part&) const = default;
};

// Katakana lies 0x60 above hiragana, so ア (0x30A2) becomes あ (0x3042). The length never changes,
// which lets ruby_parts use one index for both the folded and the original text.
std::u32string folded(std::u32string text)
{
    for (char32_t& c : text)
        if (c >= 0x30A1 && c <= 0x30F6)
            c -= 0x60;
    return text;
}

// The reading rule the interface draws tokens with: kana the text and its reading share at both ends stay
// plain, the middle carries the middle of the reading.
std::vector<Part> ruby_parts(const std::string& text, const std::string& reading)
{
    const std::u32string t = cantora::utf8_to_u32(text);
    const std::u32string r = cantora::utf8_to_u32(reading);
    bool han = false;
    for (char32_t c : t)
        han = han || is_han(c);
    // Without a reading or a Han character there is nothing to annotate, so the whole token is one
    // plain part.
    if (r.empty() || !han)
        return { { text, "" } };
    const std::u32string ft = folded(t);
    const std::u32string fr = folded(r);
    std::size_t prefix = 0;
    while (prefix < t.size() && prefix < r.size() && is_kana(t[prefix]) && ft[prefix] == fr[prefix])
        ++prefix;
    // Counting stops at the end of the prefix, so the two runs cannot overlap. For 目覚まし with めざまし
    // the prefix is 0 and the suffix 2 (し, then ま), which leaves 目覚 over めざ.
    std::size_t suffix = 0;
    while (suffix < t.size() - prefix && suffix < r.size() - prefix && is_kana(t[t.size() - 1 - suffix])
        && ft[t.size() - 1 - suffix] == fr[r.size() - 1 - suffix])
        ++suffix;
    const std::u32string base = t.substr(prefix, t.size() - prefix - suffix);
    const std::u32string ruby = r.substr(prefix, r.size() - prefix - suffix);
    // A reading made up only of the shared kana leaves no ruby for the middle, and the token then
    // falls back to plain text.
    if (base.empty() || ruby.empty())
        return { { text, "" } };
    std::vector<Part> parts;
    if (prefix)
        parts.push_back({ cantora::u32_to_utf8(t.substr(0, prefix)), "" });
    parts.push_back({ cantora::u32_to_utf8(base), cantora::u32_to_utf8(ruby) });
    if (suffix)
        parts.push_back({ cantora::u32_to_utf8(t.substr(t.size() - suffix)), "" });
    return parts;
}

// Tokens cover the text in order, with UTF-16 offsets and known kinds.
void expect_covering_tokens(const json& line)
{
    const std::string text = line["text"];
    std::string joined;
    // Running end of the previous token in UTF-16 units: each token must start exactly there,
    // which rules out gaps and overlaps. The length is recomputed from the token's text, so an
    // emoji has to advance it by 2.
    std::size_t unit = 0;
    for (const auto& token : line["tokens"]) {
        EXPECT_EQ(token["s"].get<std::size_t>(), unit) << line.dump();
        unit = token["e"].get<std::size_t>();
        EXPECT_EQ(unit - token["s"].get<std::size_t>(),
            cantora::utf16_units(cantora::utf8_to_u32(token["t"].get<std::string>())));
        const std::string kind = token["k"];
        EXPECT_TRUE(kind == "w" || kind == "p" || kind == "s" || kind == "x") << kind;
        joined += token["t"].get<std::string>();
    }
    // The joined text shows lost or altered characters, while the final offset shows that the
    // tokens reach the end of the line.
    EXPECT_EQ(joined, text);
    EXPECT_EQ(unit, cantora::utf16_units(cantora::utf8_to_u32(text)));
}

// Finds the first token whose text matches exactly, or null. The pointer leads into `line`, so
// that object must outlive it; passing a temporary would leave it dangling.
const json* token_with(const json& line, const std::string& surface)
{
    for (const auto& token : line["tokens"])
        if (token["t"] == surface)
            return &token;
    return nullptr;
}

// Each test gets a freshly opened tagger. If opening fails, the fatal assertion in SetUp reports
// the error and the test body is not run.
class JapaneseAnalyser : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto tagger = MecabTagger::open();
        ASSERT_TRUE(tagger) << tagger.error();
        m_tagger = std::move(*tagger);
    }
    // Analyses a single line and returns a copy of its entry, so the result outlives the temporary
    // answer it is taken from.
    json line(const std::string& text) { return analyse_lines({ "ja", "en", { text } }, m_tagger.get())["lines"][0]; }
    std::unique_ptr<MecabTagger> m_tagger;
};

} // namespace

TEST_F(JapaneseAnalyser, ReadingsGiveTheRubyPartsOfTheReadingRule)
{
    const json analysed = line("「目覚ましが鳴っても」");
    expect_covering_tokens(analysed);
    const json* alarm = token_with(analysed, "目覚まし");
    const json* ringing = token_with(analysed, "鳴って");
    // Both pointers are dereferenced below, so a missing token has to end the test here, with the
    // analysis printed.
    ASSERT_TRUE(alarm && ringing) << analysed.dump();
    EXPECT_EQ(ruby_parts("目覚まし", (*alarm)["r"]), (std::vector<Part> { { "目覚", "めざ" }, { "まし", "" } }));
    EXPECT_EQ(ruby_parts("鳴って", (*ringing)["r"]), (std::vector<Part> { { "鳴", "な" }, { "って", "" } }));
    EXPECT_EQ((*alarm)["k"], "w");
    EXPECT_EQ((*alarm)["pos"], "名詞");
    EXPECT_EQ((*ringing)["pos"], "動詞");
    // The inflected 鳴って stays one token, while lm and lr carry its dictionary form 鳴る and that
    // form's reading.
    EXPECT_EQ((*ringing)["lm"], "鳴る");
    EXPECT_EQ((*ringing)["lr"], "なる");
    EXPECT_EQ((*token_with(analysed, "が"))["k"], "p");
    EXPECT_EQ((*token_with(analysed, "「"))["k"], "x");
    // The brackets stay in the row, and the capital goes to the first letter after the opening
    // one.
    EXPECT_EQ(analysed["ro"], "「Mezamashi ga natte mo」");
    EXPECT_EQ(analysed["tr"], "");
    // The key must be absent altogether; an empty value would fail, unlike tr above, which is
    // expected as an empty string.
    EXPECT_FALSE(alarm->contains("g"));
}

// Checks whole rows: word spacing, the capital at the start, を written as o, and long vowels with
// a macron. The blank in the source adds no second space to the row.
TEST_F(JapaneseAnalyser, RomanisationRowsOfTheDemoSong)
{
    struct Case {
        const char* text;
        const char* ro;
    };
    const Case cases[] = {
        { "目覚ましが鳴っても まだ夢の続き", "Mezamashi ga natte mo mada yume no tsuzuki" },
        { "トーストが冷めるまでに", "Tōsuto ga sameru made ni" },
        { "もう一度 ここで 会おう", "Mōichido koko de aō" },
        { "言葉にできないまま 窓を開ける", "Kotoba ni dekinai mama mado o akeru" },
    };
    for (const auto& c : cases) {
        const json analysed = line(c.text);
        expect_covering_tokens(analysed);
        EXPECT_EQ(analysed["ro"], c.ro) << analysed.dump();
    }
    const json blank = line("もう一度 ここで 会おう");
    EXPECT_EQ((*token_with(blank, " "))["k"], "s");
    // The reading keeps the kana spelling もういちど although the row above has Mōichido, so the two
    // are expected to differ in long vowels.
    EXPECT_EQ((*token_with(blank, "もう一度"))["r"], "もういちど");
}

// Odd input only has to yield tokens that cover it. The separate check for an empty list matters
// because the covering loop makes no checks of its own when there are no tokens.
TEST_F(JapaneseAnalyser, LinesItCannotReadStillGiveTokens)
{
    // The emoji and 𠮷 take two UTF-16 units each. The last string passes its length, 3 + 1 + 3 = 7
    // bytes, because a plain literal would end at the NUL and lose の.
    const std::string lines[]
        = { "🎵🎵 ♪", "ｌａｌａ　ｌａ", "\u0007\u0001", "Love is 愛 𠮷野家", "ᄀᄀ ᅡ", "x", std::string("夢\0の", 7) };
    for (const auto& text : lines) {
        const json analysed = line(text);
        EXPECT_FALSE(analysed["tokens"].empty()) << text;
        expect_covering_tokens(analysed);
    }
    // Without MeCab Japanese is cut like any other language.
    expect_covering_tokens(analyse_lines({ "ja", "en", { "目覚ましが鳴っても" } }, nullptr)["lines"][0]);
}

TEST(Hepburn, KanaReadingsRomanise)
{
    struct Case {
        const char* kana;
        const char* roman;
    };
    // The pairs fix the special rules: っ doubles the next consonant but gives t before ch, ん takes
    // an apostrophe before a vowel or y, ー becomes a macron, and a spelled-out う stays, as in
    // kyou. Text without kana passes through.
    const Case cases[] = {
        { "めざまし", "mezamashi" },
        { "キョウ", "kyou" },
        { "がっこう", "gakkou" },
        { "まっちゃ", "matcha" },
        { "しんいち", "shin'ichi" },
        { "こんや", "kon'ya" },
        { "トースト", "tōsuto" },
        { "ヴァイオリン", "vaiorin" },
        { "ふぁん", "fan" },
        { "きっぷ", "kippu" },
        { "ぢゃ", "ja" },
        { "つづき", "tsuzuki" },
        { "ティー", "tī" },
        { "ABC", "ABC" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(hepburn(c.kana), c.roman) << c.kana;
    // ヴ lies inside the shifted katakana range and becomes ゔ, while the middle dot has no hiragana
    // form and must stay as it is.
    EXPECT_EQ(to_hiragana("メザマシ・ヴ"), "めざまし・ゔ");
}

TEST(RevisedRomanization, FollowsTheStandardTable)
{
    // Examples from the Revised Romanization of Korean: carried-over finals, nasalisation, ㄹ, aspiration,
    // tense consonants unmarked.
    struct Case {
        const char* hangul;
        const char* roman;
    };
    // Many results depend on the neighbouring syllable, so syllables cannot be romanised one by
    // one. In 왕십리 the final ㅂ turns to m and the following ㄹ to n, giving wangsimni; in 읽어 the
    // second final of ㄺ moves on to the empty initial, giving ilgeo.
    const Case cases[] = {
        { "구미", "gumi" },
        { "영동", "yeongdong" },
        { "백암", "baegam" },
        { "옥천", "okcheon" },
        { "합덕", "hapdeok" },
        { "호법", "hobeop" },
        { "월곶", "wolgot" },
        { "벚꽃", "beotkkot" },
        { "한밭", "hanbat" },
        { "구리", "guri" },
        { "설악", "seorak" },
        { "칠곡", "chilgok" },
        { "임실", "imsil" },
        { "울릉", "ulleung" },
        { "대관령", "daegwallyeong" },
        { "백마", "baengma" },
        { "종로", "jongno" },
        { "왕십리", "wangsimni" },
        { "별내", "byeollae" },
        { "신라", "silla" },
        { "좋고", "joko" },
        { "놓다", "nota" },
        { "잡혀", "japyeo" },
        { "낳지", "nachi" },
        { "압구정", "apgujeong" },
        { "낙동강", "nakdonggang" },
        { "울산", "ulsan" },
        { "광희문", "gwanghuimun" },
        { "읽어", "ilgeo" },
        { "없어", "eopseo" },
        { "많다", "manta" },
        { "좋아", "joa" },
        { "감사합니다", "gamsahamnida" },
        { "안녕하세요", "annyeonghaseyo" },
        { "사랑해", "saranghae" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(revised_romanization(c.hangul), c.roman) << c.hangul;
}

// Korean needs no tagger, hence the null pointer. The row starts with a capital and keeps the
// comma, while the token's own reading stays in lower case.
TEST(RevisedRomanization, KoreanLinesGetARomanisationRow)
{
    const json analysed = analyse_lines({ "ko", "en", { "사랑해 너를, 영원히" } }, nullptr)["lines"][0];
    expect_covering_tokens(analysed);
    EXPECT_EQ(analysed["ro"], "Saranghae neoreul, yeongwonhi");
    EXPECT_EQ((*token_with(analysed, "사랑해"))["r"], "saranghae");
}

// Stored analyses are looked up by content key, so a change in how the key is computed, or in the
// request rebuilt from the seed document, must show up here.
TEST(ContentKey, OfTheDemoSongIsItsBuiltInKey)
{
    std::ifstream file(std::string(CANTORA_DEVSERVICE_SEED_DIR) + "/analyses/demo-ja-zh-TW.json");
    std::stringstream text;
    // A missing file leaves this text empty, and json::parse then throws, which fails the test.
    text << file.rdbuf();
    auto request = request_of_document(json::parse(text.str()));
    ASSERT_TRUE(request) << request.error();
    // Checking the line count first separates a wrongly rebuilt request from a change in the key
    // itself.
    ASSERT_EQ(request->lines.size(), 8u);
    EXPECT_EQ(content_key(*request), "29ab30e15acc0cb67125b7e33b091b46cfa60d3b03c611ff55f9118bc05f329c");
}
