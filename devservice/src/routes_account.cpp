// /users/me, /users/me/tokens, /config and the update manifest.

#include "http_helpers.h"
#include "release_manifest.h"
#include "service.h"
#include "time_text.h"

namespace devservice {

void add_account_routes(httplib::Server& server, Service& service)
{
    server.Get("/api/v1/users/me", [&service](const httplib::Request& req, httplib::Response& res) {
        // The token only names the account; its record is read from the store for this request, so
        // the balance is the present one and not the one at sign-in.
        auto account = service.bearer_account(req);
        if (!account)
            return reply_error(res, 401, "unauthorized", "Sign in again");
        reply_json(res, 200,
            { { "user",
                { { "id", account->id }, { "email", account->email }, { "displayName", account->display_name },
                    { "tokenBalance", account->token_balance } } } });
    });

    server.Get("/api/v1/users/me/tokens", [&service](const httplib::Request& req, httplib::Response& res) {
        auto account = service.bearer_account(req);
        if (!account)
            return reply_error(res, 401, "unauthorized", "Sign in again");
        // Counting starts on Monday 00:00 UTC, and the same start makes the label, so the numbers
        // and the week they are shown under cannot drift apart.
        const int64_t start = week_start(service.now());
        auto usage = service.store().usage_since(account->id, start);
        // Stays 0 when nothing was used this week. An amount that is a string, say, makes get
        // throw, which the exception handler set in service.cpp turns into a 500.
        int64_t total = 0;
        for (const auto& [feature, amount] : usage.items())
            total += amount.get<int64_t>();
        reply_json(res, 200, { { "usage", usage }, { "weekTotal", total }, { "weekLabel", week_label(start) } });
    });

    // Reads no Authorization header, so a client can ask before anyone has signed in.
    server.Get("/api/v1/config", [&service](const httplib::Request&, httplib::Response& res) {
        reply_json(res, 200, { { "cantora", { { "appleSignIn", service.options().apple_sign_in } } } });
    });

    // A release manifest dropped into the data folder is offered as an update; without one there is none.
    server.Get("/api/v1/cantora/latest.json", [&service](const httplib::Request&, httplib::Response& res) {
        reply_release_manifest(res, service.options().data_dir / "latest.json");
    });
}

} // namespace devservice
