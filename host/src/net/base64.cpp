/*
 * Converts bytes to base64 text and back, both directions built on one alphabet. Encoding takes
 * three bytes at a time and pads the tail; decoding collects six bits per character and gives out
 * a byte whenever eight are there.
 */
#include "net/base64.h"
#include <array>

namespace cantora::net {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> make_reverse()
{
    // -1 marks the characters outside the alphabet, '=' among them.
    std::array<int, 256> table {};
    table.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = int(i);
    return table;
}

constexpr auto kReverse = make_reverse();

} // namespace

std::string base64_encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One byte left gives two digits and two signs of padding, two bytes give three and one: "M"
    // becomes "TQ==", "Ma" becomes "TWE=".
    if (auto rest = bytes.size() - i; rest > 0) {
        unsigned v = (unsigned char)bytes[i] << 16 | (rest == 2 ? (unsigned char)bytes[i + 1] << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::expected<std::string, std::string> base64_decode(std::string_view text)
{
    auto end = text.size();
    // Takes off two '=' at most; a third stays among the digits and is refused there.
    while (end > 0 && text.size() - end < 2 && text[end - 1] == '=')
        --end;
    auto digits = text.substr(0, end);
    // A lone last digit holds six bits, too few for a byte. If there is padding, it must fill the
    // last group: "TQ" and "TQ==" pass, "TQ=" does not.
    if (digits.size() % 4 == 1 || (end != text.size() && text.size() % 4 != 0))
        return std::unexpected("invalid base64 length");
    std::string out;
    out.reserve(digits.size() / 4 * 3 + 2);
    unsigned buffer = 0;
    int bits = 0;
    for (char c : digits) {
        int value = kReverse[static_cast<unsigned char>(c)];
        if (value < 0)
            return std::unexpected("invalid base64 character");
        buffer = (buffer << 6) | unsigned(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

} // namespace cantora::net
