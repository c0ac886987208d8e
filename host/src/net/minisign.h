#pragma once
// Minisign signatures (Ed25519; "Ed" over the file, "ED" over its BLAKE2b-512 hash) checked with libsodium,
// the trusted comment's global signature included. Pure, any thread.
#include <expected>
#include <string>
#include <string_view>

namespace cantora::net {

// `public_key`: the base64 text of the whole minisign public-key file (152 characters).
// `signature`: the base64 text of the whole signature file. `data`: the signed file's bytes.
// Answers the trusted comment, which the signer vouches for as much as for the file.
std::expected<std::string, std::string> verify_minisign(
    std::string_view public_key, std::string_view signature, std::string_view data);

} // namespace cantora::net
