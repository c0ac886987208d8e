/*
 * Encodes bytes and text for URLs, hex and HTML, decodes base64url and hex, and makes random
 * strings; libsodium does the base64, hex, hashing and random work. The two digest functions pass
 * one raw SHA-256 result to the encoder they need, and random_token feeds its bytes to the same
 * base64url encoder. Decoders report bad input as an error string in std::expected. No state is
 * kept between calls.
 */
#include "encoding.h"

#include <sodium.h>

#include <array>
#include <cctype>

namespace devservice {

std::string base64url_encode(std::span<const unsigned char> bytes)
{
    const auto variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), variant);
    // The encoded length counts a terminating zero, so the text is cut there: one byte needs a
    // buffer of 3 and gives 2 characters.
    out.resize(out.find('\0'));
    return out;
}

std::string base64url_encode(std::string_view text)
{
    return base64url_encode(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

std::expected<std::string, std::string> base64url_decode(std::string_view text)
{
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    // With no end pointer passed, libsodium fails on any character left over, "=" padding
    // included.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
            &length, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING)
        != 0)
        return std::unexpected("bad base64url");
    out.resize(length);
    return out;
}

std::string hex_encode(std::span<const unsigned char> bytes)
{
    std::string out(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes.data(), bytes.size());
    // Drops the terminating zero that libsodium writes after the digits.
    out.pop_back();
    return out;
}

std::expected<std::vector<unsigned char>, std::string> hex_decode(std::string_view text)
{
    std::vector<unsigned char> out(text.size() / 2 + 1);
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, sodium_hex2bin stops at the first non-hex character and still
    // succeeds, so the end is checked too: "12zz" decodes one byte and is refused here.
    if (sodium_hex2bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end) != 0
        || end != text.data() + text.size())
        return std::unexpected("bad hex");
    out.resize(length);
    return out;
}

static std::array<unsigned char, crypto_hash_sha256_BYTES> sha256(std::string_view text)
{
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest {};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return digest;
}

std::string sha256_hex(std::string_view text)
{
    return hex_encode(sha256(text));
}

std::string sha256_base64url(std::string_view text)
{
    return base64url_encode(sha256(text));
}

// The argument counts random bytes, not characters: 32 bytes give 43 characters.
std::string random_token(std::size_t bytes)
{
    std::vector<unsigned char> buffer(bytes);
    randombytes_buf(buffer.data(), buffer.size());
    return base64url_encode(buffer);
}

std::string random_code(std::size_t length)
{
    // 32 symbols, so each character carries 5 random bits.
    static constexpr std::string_view alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        out.push_back(alphabet[randombytes_uniform(static_cast<uint32_t>(alphabet.size()))]);
    return out;
}

std::string html_escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the & of an entity just written is not escaped again.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

std::string url_encode(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because isalnum must not get a negative value and the shift below needs an index
    // from 0 to 15: byte C3 gives %C3.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

} // namespace devservice
