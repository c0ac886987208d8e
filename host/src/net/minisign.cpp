/*
 * Verifies a minisign signature over a block of data and returns the trusted comment once both
 * signatures in the file hold. Key and signature arrive as base64 of whole text files, so each is
 * decoded twice: first the file, then the line inside it. The steps run from parsing through
 * matching key ids to the data's signature and then the comment's, and the first failure ends the
 * check with an error text.
 */
#include "net/minisign.h"
#include "net/base64.h"
#include <sodium.h>
#include <vector>

namespace cantora::net {

namespace {

// The lines are views into text, which must outlive them. Empty lines in the middle are kept, so
// the fixed line positions used below hold; a final newline adds no extra line, so "a\nb\n" gives
// two.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == text.npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Cuts spaces and tabs at the end only; leading blanks and line breaks stay.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

constexpr std::string_view kTrusted = "trusted comment: ";

} // namespace

std::expected<std::string, std::string> verify_minisign(
    std::string_view public_key, std::string_view signature, std::string_view data)
{
    // sodium_init returns 1 when the library is already running, so only a negative result is a
    // failure and repeated calls are fine.
    if (sodium_init() < 0)
        return std::unexpected(std::string("libsodium could not start"));

    auto key_file = net::base64_decode(trimmed(public_key));
    if (!key_file)
        return std::unexpected("the update public key is not base64: " + key_file.error());
    auto key_lines = lines_of(*key_file);
    if (key_lines.size() < 2 || !key_lines[0].starts_with("untrusted comment:"))
        return std::unexpected(std::string("the update public key is not a minisign public-key file"));
    auto key = net::base64_decode(trimmed(key_lines[1]));
    // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the Ed25519 public key.
    if (!key || key->size() != 42 || key->substr(0, 2) != "Ed")
        return std::unexpected(std::string("the update public key is not an Ed25519 minisign key"));

    auto sig_file = net::base64_decode(trimmed(signature));
    if (!sig_file)
        return std::unexpected("the signature is not base64: " + sig_file.error());
    auto sig_lines = lines_of(*sig_file);
    if (sig_lines.size() < 4 || !sig_lines[0].starts_with("untrusted comment:") || !sig_lines[2].starts_with(kTrusted))
        return std::unexpected(std::string("the signature is not a minisign signature file"));
    auto sig = net::base64_decode(trimmed(sig_lines[1]));
    // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature.
    if (!sig || sig->size() != 74)
        return std::unexpected(std::string("the signature line is malformed"));
    auto algorithm = sig->substr(0, 2);
    if (algorithm != "Ed" && algorithm != "ED")
        return std::unexpected(std::string("unknown signature algorithm"));
    // The id merely tells which key was used and gives a clearer error; the proof is the
    // verification below.
    if (sig->substr(2, 8) != key->substr(2, 8))
        return std::unexpected(std::string("the file was signed with a different key"));

    // Offset 10 skips algorithm and key id. The size checks above guarantee the 32 and 64 bytes
    // that libsodium reads from these pointers.
    auto const* pk = reinterpret_cast<unsigned char const*>(key->data() + 10);
    auto const* signature_bytes = reinterpret_cast<unsigned char const*>(sig->data() + 10);
    bool good;
    if (algorithm == "ED") {
        // The "ED" form signs the 64-byte unkeyed BLAKE2b hash instead of the data, so the hash
        // length must be the maximum.
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash(
            hash, sizeof hash, reinterpret_cast<unsigned char const*>(data.data()), data.size(), nullptr, 0);
        good = crypto_sign_verify_detached(signature_bytes, hash, sizeof hash, pk) == 0;
    } else {
        good = crypto_sign_verify_detached(
                   signature_bytes, reinterpret_cast<unsigned char const*>(data.data()), data.size(), pk)
            == 0;
    }
    if (!good)
        return std::unexpected(std::string("the signature does not match the file"));

    auto global = net::base64_decode(trimmed(sig_lines[3]));
    if (!global || global->size() != crypto_sign_BYTES)
        return std::unexpected(std::string("the trusted comment's signature is malformed"));
    // The second signature covers the 64 raw signature bytes followed by the comment without its
    // prefix. This ties the comment to this one signature: a comment taken from another signature
    // file fails here.
    std::string signed_comment(sig->substr(10, 64));
    signed_comment += sig_lines[2].substr(kTrusted.size());
    if (crypto_sign_verify_detached(reinterpret_cast<unsigned char const*>(global->data()),
            reinterpret_cast<unsigned char const*>(signed_comment.data()), signed_comment.size(), pk)
        != 0)
        return std::unexpected(std::string("the trusted comment was altered"));
    // Copied, because the line is a view into sig_file, which ends with this function. Trailing
    // blanks are still in it.
    return std::string(sig_lines[2].substr(kTrusted.size()));
}

} // namespace cantora::net
