/*
 * Checks analysis requests, files them under a hash of their content, and cuts their lines into
 * tokens. Request bodies and stored documents both go through parse_analysis_request, so they meet
 * the same limits. analyse_lines then picks a route by language tag: morphemes for ja, romanised
 * runs for ko, plain runs for the rest. script_run_tokens serves the last two and is what Japanese
 * falls back on.
 */
#include "analysis.h"

#include "base/utf8.h"
#include "encoding.h"
#include "hangul.h"
#include "japanese_analysis.h"
#include "script_class.h"

namespace devservice {

namespace {

// The refusal text in parse_analysis_request spells this number out, so change both together.
constexpr std::size_t kMaxLines = 150;
// Counted in UTF-16 units: a character above U+FFFF takes two, so 100 of those fill a line.
constexpr std::size_t kMaxLineUnits = 200;

enum class CharKind { Blank, Symbol, Word };

CharKind kind_of(char32_t c)
{
    if (c == ' ' || c == '\t' || c == 0x3000)
        return CharKind::Blank;
    // The range test comes first because isalnum is undefined for values beyond unsigned char. An
    // apostrophe is a symbol, so "don't" becomes three tokens.
    if (c < 0x80 && !std::isalnum(static_cast<int>(c)))
        return CharKind::Symbol;
    // U+3000 lies in this range too, and is a blank only because the test above catches it first.
    if ((c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF0F) || c == 0x30FB)
        return CharKind::Symbol;
    return CharKind::Word;
}

} // namespace

std::string content_key(const AnalysisRequest& request)
{
    // Ordered, because plain nlohmann::json sorts its keys, which would change the hashed text and
    // so the key.
    nlohmann::ordered_json key;
    key["v"] = 1;
    key["lang"] = request.lang;
    key["gloss"] = request.gloss;
    key["lines"] = request.lines;
    // Strict handling throws on invalid UTF-8; replacing bad bytes could give different texts the
    // same key.
    return sha256_hex(key.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict));
}

bool is_content_key(const std::string& text)
{
    // 32 digest bytes make 64 hex digits. Upper case is refused, so a digest has one accepted
    // spelling.
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::expected<AnalysisRequest, std::string> parse_analysis_request(const nlohmann::json& body)
{
    if (!body.is_object())
        return std::unexpected("body must be an object");
    const auto lang = body.find("lang");
    const auto gloss = body.find("gloss");
    const auto lines = body.find("lines");
    if (lang == body.end() || !lang->is_string() || lang->get<std::string>().empty())
        return std::unexpected("lang is required");
    if (gloss == body.end() || !gloss->is_string() || gloss->get<std::string>().empty())
        return std::unexpected("gloss is required");
    if (lines == body.end() || !lines->is_array() || lines->empty())
        return std::unexpected("lines are required");
    if (lines->size() > kMaxLines)
        return std::unexpected("at most 150 lines");
    AnalysisRequest request { lang->get<std::string>(), gloss->get<std::string>(), {} };
    for (const auto& line : *lines) {
        if (!line.is_string())
            return std::unexpected("lines must be strings");
        const auto text = line.get<std::string>();
        if (text.empty() || cantora::utf16_units(text) > kMaxLineUnits)
            return std::unexpected("a line is empty or too long");
        request.lines.push_back(text);
    }
    return request;
}

std::expected<AnalysisRequest, std::string> request_of_document(const nlohmann::json& document)
{
    if (!document.is_object() || !document.contains("lines") || !document["lines"].is_array())
        return std::unexpected("not an analysis document");
    // A missing lang or gloss becomes empty text, which parse_analysis_request then refuses.
    nlohmann::json body = { { "lang", document.value("lang", "") }, { "gloss", document.value("gloss", "") },
        { "lines", nlohmann::json::array() } };
    for (const auto& line : document["lines"]) {
        if (!line.is_object() || !line.contains("text") || !line["text"].is_string())
            return std::unexpected("analysis line without text");
        body["lines"].push_back(line["text"]);
    }
    return parse_analysis_request(body);
}

// Tokens cover the text without gaps; s and e are UTF-16 offsets, e exclusive. "Hi, 世界" gives w
// 0-2, x 2-3, s 3-4, w 4-6, though the last word is six bytes long.
nlohmann::json script_run_tokens(const std::string& text)
{
    nlohmann::json tokens = nlohmann::json::array();
    std::size_t byte = 0;
    std::size_t unit = 0;
    while (byte < text.size()) {
        const CharKind kind = kind_of(cantora::decode_utf8_char(std::string_view(text).substr(byte)).code);
        std::size_t end_byte = byte;
        std::size_t end_unit = unit;
        // Words run on; blanks and symbols are one token each.
        do {
            const auto cp = cantora::decode_utf8_char(std::string_view(text).substr(end_byte));
            // The first pass takes its character whatever its kind, so each token moves the loop
            // on, provided the decoded length is above zero.
            if (end_byte != byte && (kind != CharKind::Word || kind_of(cp.code) != CharKind::Word))
                break;
            end_byte += cp.length;
            end_unit += cp.code > 0xFFFF ? 2 : 1;
        } while (end_byte < text.size());
        tokens.push_back({ { "s", unit }, { "e", end_unit }, { "t", text.substr(byte, end_byte - byte) },
            { "k",
                kind == CharKind::Word        ? "w"
                    : kind == CharKind::Blank ? "s"
                                              : "x" } });
        byte = end_byte;
        unit = end_unit;
    }
    return tokens;
}

namespace {

nlohmann::json plain_line(const std::string& text, nlohmann::json tokens, std::string ro)
{
    return { { "text", text }, { "tokens", std::move(tokens) }, { "spans", nlohmann::json::array() }, { "tr", "" },
        { "ro", std::move(ro) } };
}

// Falls back to plain runs when there is no tagger, when parsing fails, or when japanese_line
// gives no line.
nlohmann::json japanese_or_plain(const std::string& text, const MecabTagger* japanese)
{
    if (japanese) {
        auto morphemes = japanese->morphemes(text);
        const BaseReading base_reading = [japanese](const std::string& base) {
            auto parts = japanese->morphemes(base);
            std::string reading;
            if (!parts)
                return reading;
            for (const auto& part : *parts) {
                // One part without a reading voids the whole, so a partial reading is never passed
                // on.
                if (part.reading.empty())
                    return std::string();
                reading += part.reading;
            }
            return reading;
        };
        if (morphemes)
            if (auto line = japanese_line(text, *morphemes, base_reading))
                return *line;
    }
    return plain_line(text, script_run_tokens(text), "");
}

nlohmann::json korean_line(const std::string& text)
{
    nlohmann::json tokens = script_run_tokens(text);
    for (auto& token : tokens) {
        const std::string surface = token["t"];
        // Only a token holding a Hangul syllable gets "r": in "한국어 OK" the first token gets
        // "hangugeo" and "OK" gets none.
        for (char32_t c : cantora::utf8_to_u32(surface))
            if (is_hangul_syllable(c)) {
                token["r"] = revised_romanization(surface);
                break;
            }
    }
    return plain_line(text, std::move(tokens), capitalised(revised_romanization(text)));
}

// Matches the bare code or the code before a hyphen, case-sensitively: "ja" and "ja-JP" pass for
// "ja", "jav" does not.
bool language_is(const std::string& lang, const char* code)
{
    const std::string_view prefix(code);
    return lang == prefix || (lang.starts_with(prefix) && lang.size() > prefix.size() && lang[prefix.size()] == '-');
}

} // namespace

nlohmann::json analyse_lines(const AnalysisRequest& request, const MecabTagger* japanese)
{
    nlohmann::json lines = nlohmann::json::array();
    for (const auto& text : request.lines) {
        if (language_is(request.lang, "ja"))
            lines.push_back(japanese_or_plain(text, japanese));
        else if (language_is(request.lang, "ko"))
            lines.push_back(korean_line(text));
        else
            lines.push_back(plain_line(text, script_run_tokens(text), ""));
    }
    // Output lines keep the request's order. With lang and gloss, their texts are what
    // request_of_document reads back.
    return { { "v", 1 }, { "lang", request.lang }, { "gloss", request.gloss }, { "lines", lines } };
}

} // namespace devservice
