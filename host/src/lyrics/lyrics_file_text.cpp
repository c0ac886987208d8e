/*
 * Decodes a lyrics file's bytes to UTF-8 by trying encodings from the surest sign to the weakest
 * and returning at the first that fits. Windows-1252 comes last because it gives a character for
 * every byte and so cannot fail.
 */
#include "lyrics/lyrics_file_text.h"
#include "base/utf8.h"

namespace cantora::lyrics {

namespace {

std::string utf16_bytes_to_utf8(std::string_view bytes, bool little_endian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        // Made unsigned first, else a byte above 0x7F could spill sign bits into the unit. In
        // little endian "A" is the bytes 41 00: 0x41 | (0x00 << 8) = 0x0041.
        auto first = static_cast<unsigned char>(bytes[at]);
        auto second = static_cast<unsigned char>(bytes[at + 1]);
        units.push_back(char16_t(little_endian ? first | (second << 8) : (first << 8) | second));
    }
    auto text = utf16_to_utf8(units);
    if (bytes.size() % 2 != 0)
        append_utf8(text, kReplacementCharacter); // a last byte cut in half
    return text;
}

// U+0080 to U+009F of Windows-1252; 0 where the byte keeps its own value.
constexpr char16_t kHighControls[32] = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
    0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };

} // namespace

std::string windows1252_to_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        char32_t code = byte;
        if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80] != 0)
            code = kHighControls[byte - 0x80];
        append_utf8(out, code);
    }
    return out;
}

std::string lyrics_file_text(std::string_view bytes, platform::TextCharsets* charsets)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return make_valid_utf8(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return utf16_bytes_to_utf8(bytes.substr(2), true);
    if (bytes.starts_with("\xFE\xFF"))
        return utf16_bytes_to_utf8(bytes.substr(2), false);
    // Repair changes only invalid bytes, so a text that comes back unchanged was valid UTF-8;
    // plain ASCII ends here too.
    if (make_valid_utf8(bytes) == bytes)
        return std::string(bytes);
    // A detector that gives no text falls through to Windows-1252.
    if (charsets)
        if (auto text = charsets->to_utf8(bytes))
            return *text;
    return windows1252_to_utf8(bytes);
}

} // namespace cantora::lyrics
