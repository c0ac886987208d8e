#pragma once
// Password hashing with libsodium's crypto_pwhash (Argon2id). Pure functions, any thread; each call is slow on purpose.
#include <expected>
#include <string>

namespace devservice {

std::expected<std::string, std::string> hash_password(const std::string& password);
bool password_matches(const std::string& stored_hash, const std::string& password);

} // namespace devservice
