/*
 * Registers three commands that carry one refresh token between their caller and the platform's
 * credential store. Each handler keeps the store pointer it was registered with and names the
 * entry by the same pair, the service from the manifest and a fixed account, so what one command
 * saves another can load or clear.
 */
#include "session/session_commands.h"
#include "build_settings.h"
#include "commands/args.h"
#include "platform/credential_store.h"

namespace cantora::session {

using commands::CommandResult;
using commands::RunsOn;

std::string credential_service()
{
    // Worked out on the first call and kept for the life of the process. Parsing runs with
    // exceptions off: a malformed manifest gives a value that fails is_object and leads to the
    // constant.
    static std::string const service = [] {
        auto manifest = Json::parse(build::manifest_json, nullptr, false);
        if (manifest.is_object() && manifest.contains("identity") && manifest["identity"].value("identifier", "") != "")
            return manifest["identity"]["identifier"].get<std::string>();
        return std::string("com.vocabrie.cantora");
    }();
    return service;
}

void register_commands(commands::CommandTable& table, platform::CredentialStore* store)
{
    static constexpr char const* no_store = "no credential store is available";
    table.add("session_load", RunsOn::IoWorker, [store](Json const&) -> CommandResult {
        if (!store)
            return std::unexpected(no_store);
        auto token = store->load(credential_service(), credential_account);
        if (!token)
            return std::unexpected(token.error());
        // Having no stored token is not a failure, so it answers null rather than an error.
        if (!*token)
            return nullptr;
        return Json(std::move(**token));
    });
    table.add("session_save", RunsOn::IoWorker, [store](Json const& args) -> CommandResult {
        // Checked before the store, so a bad argument is reported even where no store exists.
        auto token = commands::Args("session_save", args).string("refreshToken");
        if (!token)
            return std::unexpected(token.error());
        if (!store)
            return std::unexpected(no_store);
        auto saved = store->save(credential_service(), credential_account, *token);
        if (!saved)
            return std::unexpected(saved.error());
        return nullptr;
    });
    table.add("session_clear", RunsOn::IoWorker, [store](Json const&) -> CommandResult {
        if (!store)
            return std::unexpected(no_store);
        auto cleared = store->clear(credential_service(), credential_account);
        if (!cleared)
            return std::unexpected(cleared.error());
        return nullptr;
    });
}

} // namespace cantora::session
