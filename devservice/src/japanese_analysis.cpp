/*
 * Builds the JSON for one analysed line in two passes. The first walks the morphemes alongside the
 * text, joins endings to their verb or adjective and turns skipped white space into blank groups,
 * so the token texts put together give the line again. The second makes a token of each group and
 * adds its sound to the romanised row. The helpers compare MeCab's part-of-speech tags literally,
 * so they depend on a dictionary that uses these Japanese names.
 */
#include "japanese_analysis.h"

#include <set>

#include "base/utf8.h"
#include "kana.h"
#include "script_class.h"

namespace devservice {

namespace {

struct Group {
    // Points into the caller's morphemes, which must outlive the group. Empty for a blank, so test
    // blank before calling parts.front().
    std::vector<const Morpheme*> parts;
    bool blank = false;
    std::string surface;
};

bool has_han(const std::string& text)
{
    for (char32_t c : cantora::utf8_to_u32(text))
        if (is_han(c))
            return true;
    return false;
}

// Endings that stay with the verb or adjective before them.
bool attaches(const Morpheme& m)
{
    static const std::set<std::string> te = { "て", "で", "ちゃ", "じゃ" };
    if (m.pos == "助動詞")
        return true;
    if (m.pos == "助詞" && m.pos_detail == "接続助詞" && te.contains(m.surface))
        return true;
    // Helper verbs: in 食べ+て+い+ます the い is tagged 非自立 and stays with 食べ.
    if ((m.pos == "動詞" || m.pos == "形容詞") && (m.pos_detail == "非自立" || m.pos_detail == "接尾"))
        return true;
    return false;
}

bool inflects(const Morpheme& m)
{
    return m.pos == "動詞" || m.pos == "形容詞";
}

// Judged by the first morpheme of a group: です after a noun starts its own group and is "p", while
// ます joined to a verb is part of a "w".
std::string kind_of(const Morpheme& head)
{
    if (head.pos == "記号")
        return head.pos_detail == "空白" ? "s" : "x";
    if (head.pos == "助詞" || head.pos == "助動詞" || head.pos == "接続詞")
        return "p";
    return "w";
}

bool opens(const std::string& symbol)
{
    static const std::set<std::string> brackets
        = { "「", "『", "（", "(", "[", "【", "〈", "《", "“", "‘", "〔", "｛" };
    return brackets.contains(symbol);
}

std::string spoken(const Group& group)
{
    std::string kana;
    // Pronunciation goes before reading because they can differ: the particle は is read ハ but
    // pronounced ワ. A word with neither falls back to its surface.
    for (const Morpheme* m : group.parts) {
        // The volitional う lengthens the vowel before it (会おう aō); the dictionary gives it as a sound of its own.
        if (m->pos == "助動詞" && m->surface == "う" && m != group.parts.front())
            kana += "ー";
        else
            kana += !m->pronunciation.empty() ? m->pronunciation : !m->reading.empty() ? m->reading : m->surface;
    }
    return hepburn(kana);
}

} // namespace

std::string capitalised(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
            break;
        } else if (c >= 'A' && c <= 'Z') {
            // A capital ends the search, so "Tokyo" does not become "TOkyo".
            break;
        }
    return text;
}

std::optional<nlohmann::json> japanese_line(
    const std::string& text, const std::vector<Morpheme>& morphemes, const BaseReading& base_reading)
{
    // Groups in text order; white space MeCab skipped becomes a blank of its own.
    std::vector<Group> groups;
    // Offset in UTF-8 bytes of the text consumed so far; the token offsets below are counted in
    // another unit.
    std::size_t byte = 0;
    for (const Morpheme& m : morphemes) {
        if (m.space_before > 0) {
            groups.push_back(Group { {}, true, text.substr(byte, m.space_before) });
            byte += m.space_before;
        }
        // A morpheme without a surface adds nothing but the white space before it.
        if (m.surface.empty())
            continue;
        // The surfaces must match the text byte for byte, or the offsets would point at the wrong
        // words.
        if (text.compare(byte, m.surface.size(), m.surface) != 0)
            return std::nullopt;
        byte += m.surface.size();
        // The test looks at the group's first part, not its last, so a chain of endings keeps
        // joining the same verb. White space in between stops it.
        const bool joins = m.space_before == 0 && !groups.empty() && !groups.back().blank
            && inflects(*groups.back().parts.front()) && attaches(m);
        if (joins) {
            groups.back().parts.push_back(&m);
            groups.back().surface += m.surface;
        } else {
            groups.push_back(Group { { &m }, false, m.surface });
        }
    }
    if (byte < text.size())
        groups.push_back(Group { {}, true, text.substr(byte) });

    nlohmann::json tokens = nlohmann::json::array();
    std::string ro;
    // A space is owed rather than written, so the row never ends with one, and a blank at the
    // start of the line leaves none.
    bool space_due = false;
    std::size_t unit = 0;
    for (const Group& group : groups) {
        // Tokens cover the half-open range from s to e in UTF-16 units: 本を is six bytes, but 本
        // gets 0 to 1 and を gets 1 to 2.
        const std::size_t end = unit + cantora::utf16_units(cantora::utf8_to_u32(group.surface));
        nlohmann::json token = { { "s", unit }, { "e", end }, { "t", group.surface } };
        unit = end;
        if (group.blank) {
            token["k"] = "s";
            tokens.push_back(std::move(token));
            space_due = !ro.empty();
            continue;
        }
        const Morpheme& head = *group.parts.front();
        const std::string kind = kind_of(head);
        token["k"] = kind;
        if (!head.pos.empty())
            token["pos"] = head.pos;
        // White space that MeCab returned as a symbol of its own; unlike a skipped blank, it keeps
        // its part of speech.
        if (kind == "s") {
            tokens.push_back(std::move(token));
            space_due = !ro.empty();
            continue;
        }
        if (kind == "x") {
            // Opening brackets keep a blank before them and none after; other symbols follow the word before.
            if (opens(group.surface)) {
                if (!ro.empty())
                    ro += ' ';
                ro += group.surface;
                space_due = false;
            } else {
                ro += group.surface;
                space_due = true;
            }
            tokens.push_back(std::move(token));
            continue;
        }

        std::string reading;
        bool known = true;
        for (const Morpheme* m : group.parts) {
            // One part without a reading leaves out "r" altogether, since a partial reading would
            // not match the surface.
            known = known && !m->reading.empty();
            reading += m->reading;
        }
        if (known && has_han(group.surface))
            token["r"] = to_hiragana(reading);
        // 食べた gets the base 食べる, while 食べる itself gets none. base_reading must hold a function, as
        // calling an empty one throws; when it finds nothing, "lr" is left out.
        if (inflects(head) && !head.base.empty() && head.base != group.surface) {
            token["lm"] = head.base;
            if (const std::string base = base_reading(head.base); !base.empty())
                token["lr"] = to_hiragana(base);
        }
        if (space_due)
            ro += ' ';
        ro += spoken(group);
        space_due = true;
        tokens.push_back(std::move(token));
    }
    return nlohmann::json { { "text", text }, { "tokens", tokens }, { "spans", nlohmann::json::array() }, { "tr", "" },
        { "ro", capitalised(ro) } };
}

} // namespace devservice
