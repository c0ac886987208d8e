#pragma once
// Start-up work before serving: the signing key, the seeded development account, seed analyses, LRCLIB fixtures.
// Main thread only, before the server starts.
#include <expected>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "jwt.h"
#include "service.h"
#include "store.h"

namespace devservice {

using Environment = std::map<std::string, std::string>;

// Refuses a data folder the service cannot write to, before it serves: it would otherwise answer every sign-in
// with an error. Checks the folder itself and then the database in it.
std::expected<void, std::string> check_data_folder(const std::filesystem::path& dir);
std::expected<void, std::string> check_database_writable(Store& store, const std::filesystem::path& file, int64_t now);

// CANTORA_DEVSERVICE_SIGNING_KEY when set, else the data folder's own key, made on first start.
std::expected<SigningKey, std::string> load_signing_key(Store& store, const Environment& env);

// CANTORA_DEV_EMAIL / CANTORA_DEV_PASSWORD when set; otherwise a fixed e-mail and a password derived from
// the data folder's signing key, so it stays the same across starts without being stored.
std::expected<DevAccount, std::string> ensure_dev_account(Store& store, const SigningKey& key, const Environment& env);

// Stores every analyses/*.json document of the seed folder under its content key; returns how many were read.
std::expected<int, std::string> seed_analyses(Store& store, const std::filesystem::path& seed_dir, int64_t now);

// Every *.json file of the folder: one LRCLIB record, or a list of them.
std::expected<std::vector<nlohmann::json>, std::string> load_lrclib_fixtures(const std::filesystem::path& dir);

} // namespace devservice
