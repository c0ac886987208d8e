/*
 * Turns Japanese kana readings into Latin letters. Text is decoded to UTF-32 so that one array
 * element is one kana, katakana is folded to hiragana, and a lookup table keyed by one or two
 * hiragana supplies the syllables. The romanising loop carries two flags from one syllable to the
 * next, because っ and ん change how the following syllable is written.
 */
#include "kana.h"

#include <map>

#include "base/utf8.h"

namespace devservice {

namespace {

constexpr char32_t kSmallTsu = U'っ';
constexpr char32_t kProlonged = U'ー';
constexpr char32_t kN = U'ん';

using Table = std::map<std::u32string, std::string>;

// Built on the first call and shared read-only afterwards; C++ makes the initialisation of a
// function-local static thread-safe. The keys are hiragana only, so text must be folded before it
// is looked up.
const Table& table()
{
    static const Table built = [] {
        Table t;
        const std::pair<const char32_t*, const char*> singles[] = {
            { U"あ", "a" },
            { U"い", "i" },
            { U"う", "u" },
            { U"え", "e" },
            { U"お", "o" },
            { U"か", "ka" },
            { U"き", "ki" },
            { U"く", "ku" },
            { U"け", "ke" },
            { U"こ", "ko" },
            { U"さ", "sa" },
            { U"し", "shi" },
            { U"す", "su" },
            { U"せ", "se" },
            { U"そ", "so" },
            { U"た", "ta" },
            { U"ち", "chi" },
            { U"つ", "tsu" },
            { U"て", "te" },
            { U"と", "to" },
            { U"な", "na" },
            { U"に", "ni" },
            { U"ぬ", "nu" },
            { U"ね", "ne" },
            { U"の", "no" },
            { U"は", "ha" },
            { U"ひ", "hi" },
            { U"ふ", "fu" },
            { U"へ", "he" },
            { U"ほ", "ho" },
            { U"ま", "ma" },
            { U"み", "mi" },
            { U"む", "mu" },
            { U"め", "me" },
            { U"も", "mo" },
            { U"や", "ya" },
            { U"ゆ", "yu" },
            { U"よ", "yo" },
            { U"ら", "ra" },
            { U"り", "ri" },
            { U"る", "ru" },
            { U"れ", "re" },
            { U"ろ", "ro" },
            { U"わ", "wa" },
            { U"ゐ", "i" },
            { U"ゑ", "e" },
            { U"を", "o" },
            { U"ん", "n" },
            { U"が", "ga" },
            { U"ぎ", "gi" },
            { U"ぐ", "gu" },
            { U"げ", "ge" },
            { U"ご", "go" },
            { U"ざ", "za" },
            { U"じ", "ji" },
            { U"ず", "zu" },
            { U"ぜ", "ze" },
            { U"ぞ", "zo" },
            { U"だ", "da" },
            { U"ぢ", "ji" },
            { U"づ", "zu" },
            { U"で", "de" },
            { U"ど", "do" },
            { U"ば", "ba" },
            { U"び", "bi" },
            { U"ぶ", "bu" },
            { U"べ", "be" },
            { U"ぼ", "bo" },
            { U"ぱ", "pa" },
            { U"ぴ", "pi" },
            { U"ぷ", "pu" },
            { U"ぺ", "pe" },
            { U"ぽ", "po" },
            { U"ゔ", "vu" },
            { U"ぁ", "a" },
            { U"ぃ", "i" },
            { U"ぅ", "u" },
            { U"ぇ", "e" },
            { U"ぉ", "o" },
            { U"ゃ", "ya" },
            { U"ゅ", "yu" },
            { U"ょ", "yo" },
            { U"ゎ", "wa" },
            { U"ゕ", "ka" },
            { U"ゖ", "ke" },
        };
        for (const auto& [kana, roman] : singles)
            t[kana] = roman;
        // Yōon: a consonant kana with a small ya, yu or yo.
        const std::pair<char32_t, const char*> stems[] = {
            { U'き', "ky" },
            { U'し', "sh" },
            { U'ち', "ch" },
            { U'に', "ny" },
            { U'ひ', "hy" },
            { U'み', "my" },
            { U'り', "ry" },
            { U'ぎ', "gy" },
            { U'じ', "j" },
            { U'ぢ', "j" },
            { U'び', "by" },
            { U'ぴ', "py" },
        };
        // The stem already holds the whole consonant, so き gives kya, kyu, kyo, while し with "sh"
        // gives sha, shu, sho without a y.
        for (const auto& [kana, stem] : stems) {
            t[std::u32string { kana, U'ゃ' }] = std::string(stem) + "a";
            t[std::u32string { kana, U'ゅ' }] = std::string(stem) + "u";
            t[std::u32string { kana, U'ょ' }] = std::string(stem) + "o";
        }
        // Sounds written with a small vowel, mostly in loanwords.
        const std::pair<const char32_t*, const char*> extended[] = {
            { U"ふぁ", "fa" },
            { U"ふぃ", "fi" },
            { U"ふぇ", "fe" },
            { U"ふぉ", "fo" },
            { U"ふゅ", "fyu" },
            { U"てぃ", "ti" },
            { U"でぃ", "di" },
            { U"とぅ", "tu" },
            { U"どぅ", "du" },
            { U"てゅ", "tyu" },
            { U"でゅ", "dyu" },
            { U"しぇ", "she" },
            { U"じぇ", "je" },
            { U"ちぇ", "che" },
            { U"うぃ", "wi" },
            { U"うぇ", "we" },
            { U"うぉ", "wo" },
            { U"ゔぁ", "va" },
            { U"ゔぃ", "vi" },
            { U"ゔぇ", "ve" },
            { U"ゔぉ", "vo" },
            { U"つぁ", "tsa" },
            { U"つぃ", "tsi" },
            { U"つぇ", "tse" },
            { U"つぉ", "tso" },
            { U"いぇ", "ye" },
            { U"くぁ", "kwa" },
            { U"ぐぁ", "gwa" },
        };
        // These keys are two kana long like the yōon ones, and win over their single kana because
        // hepburn() tries the longer match first.
        for (const auto& [kana, roman] : extended)
            t[kana] = roman;
        return t;
    }();
    return built;
}

bool is_vowel(char c)
{
    return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o';
}

// The vowel at the end of `out` with a macron, for a long vowel mark.
void lengthen(std::string& out)
{
    // A mark with no vowel before it adds nothing. That also covers a second ー in a row: after "ā"
    // the last byte belongs to a multi-byte UTF-8 character and is no longer a plain vowel.
    if (out.empty() || !is_vowel(out.back()))
        return;
    static const std::map<char, const char*> macrons
        = { { 'a', "ā" }, { 'i', "ī" }, { 'u', "ū" }, { 'e', "ē" }, { 'o', "ō" } };
    // The plain vowel is one byte and its macron form two, so it is removed and the replacement
    // appended: "ra" becomes "rā".
    const char vowel = out.back();
    out.pop_back();
    out += macrons.at(vowel);
}

} // namespace

std::string to_hiragana(std::string_view text)
{
    std::u32string folded = cantora::utf8_to_u32(text);
    // カ U+30AB becomes か U+304B, for example. The long vowel mark ー is U+30FC, outside the range,
    // so it survives the folding and hepburn() can still see it.
    for (char32_t& c : folded)
        if (c >= 0x30A1 && c <= 0x30F6)
            c -= 0x60;
    return cantora::u32_to_utf8(folded);
}

// Walks the folded text from left to right, taking the longest table match at each position. っ and
// ー are handled before the lookup because they act on a neighbouring syllable instead of having a
// sound of their own here.
std::string hepburn(std::string_view kana)
{
    const std::u32string text = cantora::utf8_to_u32(to_hiragana(kana));
    const Table& romaji = table();
    std::string out;
    bool doubled = false; // a small tsu waits for the next consonant
    bool after_n = false; // the last syllable was ん
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = text[i];
        if (c == kSmallTsu) {
            // Nothing is written yet. Several っ in a row still double only once, and one at the
            // end of the text leaves no trace.
            doubled = true;
            ++i;
            continue;
        }
        if (c == kProlonged) {
            lengthen(out);
            after_n = false;
            ++i;
            continue;
        }
        std::string piece;
        std::size_t used = 0;
        // Two kana are tried before one; otherwise きゃ would come out as "kiya" instead of "kya".
        for (std::size_t width : { 2u, 1u }) {
            // On the last kana substr() would shorten the two-wide request and match a single kana
            // while counting two as used, so that width is skipped.
            if (i + width > text.size())
                continue;
            if (auto it = romaji.find(text.substr(i, width)); it != romaji.end()) {
                piece = it->second;
                used = width;
                break;
            }
        }
        // A character outside the table is copied through and clears both flags, so neither
        // doubling nor the apostrophe reaches across punctuation or kanji.
        if (used == 0) {
            out += cantora::u32_to_utf8(text.substr(i, 1));
            doubled = after_n = false;
            ++i;
            continue;
        }
        // っか becomes "k" + "ka" = "kka", っしゃ becomes "ssha", and っち takes a t to give "tchi".
        // Before a vowel or ん the small tsu is dropped.
        if (doubled && !is_vowel(piece[0]) && c != kN)
            piece = (piece.starts_with("ch") ? "t" : piece.substr(0, 1)) + piece;
        // The apostrophe keeps ん apart from the next syllable: ほんや is "hon'ya", whereas ほにゃ is
        // "honya".
        if (after_n && (is_vowel(piece[0]) || piece[0] == 'y'))
            out += '\'';
        out += piece;
        doubled = false;
        // Tested on the source kana, so only ん itself sets the flag for the next round.
        after_n = c == kN;
        i += used;
    }
    return out;
}

} // namespace devservice
