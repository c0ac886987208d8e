/*
 * Hashes passwords into text and checks them against it. The text carries its own salt and cost
 * settings, so nothing else need be stored.
 */
#include "passwords.h"

#include <sodium.h>

namespace devservice {

std::expected<std::string, std::string> hash_password(const std::string& password)
{
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return std::unexpected("out of memory while hashing a password");
    return std::string(out);
}

bool password_matches(const std::string& stored_hash, const std::string& password)
{
    // A hash this long would leave no room for the terminator within libsodium's size limit; it
    // matches no password, nor does an empty one.
    if (stored_hash.empty() || stored_hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(stored_hash.c_str(), password.data(), password.size()) == 0;
}

} // namespace devservice
