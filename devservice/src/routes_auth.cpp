// /auth: e-mail and password, refresh, social (Google ID tokens from the stand-in), Apple exchange, device sign-in.
#include "encoding.h"
#include "http_helpers.h"
#include "passwords.h"
#include "service.h"
#include "time_text.h"

namespace devservice {

namespace {

// Answers the JSON sign-in endpoints: each handler checks its body, proves who is asking, and ends
// in a session made by the service. Password, social, Apple and approved device sign-ins finish
// through one shared helper, while a refresh carries on the token family it was given. Device
// sign-in takes two endpoints: the start stores a pending session under a secret poll token, and
// the poll watches that session until it is approved, denied or expired. Handlers keep no state of
// their own between requests; it lives in the service and its store.
constexpr int64_t kDeviceTtlSeconds = 300;

// Called without a family, unlike refresh, so the session does not continue an earlier one. A null
// result means that no session could be made and becomes a 500.
void sign_in(httplib::Response& res, Service& service, const Account& account)
{
    auto result = service.sign_in_result(account);
    if (result.is_null())
        return reply_error(res, 500, "internal", "Could not start a session");
    reply_json(res, 200, result);
}

void login(Service& service, const httplib::Request& req, httplib::Response& res)
{
    auto body = json_body(req, res);
    if (!body)
        return;
    const std::string email = string_field(*body, "email");
    const std::string password = string_field(*body, "password");
    // The limits count bytes, and they apply before the input reaches the attempt limiter, the
    // store or the password hash.
    if (email.empty() || password.empty() || email.size() > 320 || password.size() > 1024)
        return reply_error(res, 400, "invalid_request", "Email and password are required");

    // Must come before the account lookup and the password check, so that a refused attempt costs
    // neither. The attempt stays in scope until the handler returns, and only a matching password
    // marks it as succeeded.
    auto attempt = service.sign_ins().begin(email, req.remote_addr, service.now());
    if (!attempt)
        return reply_error(res, 429, "too_many_attempts", "Too many attempts, try again later");

    auto account = service.store().account_by_email(email);
    // An account without a password hash must leave here, because the next check dereferences the
    // hash.
    if (account && !account->password_hash)
        return reply_error(res, 401, "social_login", "This account uses social login (Google or Apple)");
    if (!account || !password_matches(*account->password_hash, password))
        return reply_error(res, 401, "invalid_credentials", "Invalid email or password");
    attempt->succeeded();
    sign_in(res, service, *account);
}

void refresh(Service& service, const httplib::Request& req, httplib::Response& res)
{
    auto body = json_body(req, res);
    if (!body)
        return;
    auto claims = service.verify(string_field(*body, "refreshToken"));
    // A signed token of another type is not accepted as a refresh token. The id and subject must
    // be strings before they are read as such below, since get throws on another type.
    const bool well_formed = claims && claims->value("typ", "") == "refresh" && (*claims)["jti"].is_string()
        && (*claims)["sub"].is_string();
    // The token id is presented to the store only when the claims are well formed; a malformed
    // token and one the store turns down end in the same 401.
    const auto family = well_formed
        ? service.store().use_refresh_token((*claims)["jti"].get<std::string>(), service.now())
        : std::nullopt;
    if (!family)
        return reply_error(res, 401, "invalid_token", "The refresh token is invalid or has expired");
    auto account = service.store().account_by_id((*claims)["sub"].get<std::string>());
    if (!account)
        return reply_error(res, 401, "invalid_token", "The account no longer exists");
    // Passing the family on ties the new tokens to the session that the old refresh token belonged
    // to.
    auto result = service.sign_in_result(*account, *family);
    if (result.is_null())
        return reply_error(res, 500, "internal", "Could not start a session");
    reply_json(res, 200, result);
}

void social(Service& service, const httplib::Request& req, httplib::Response& res)
{
    auto body = json_body(req, res);
    if (!body)
        return;
    if (string_field(*body, "provider") != "google")
        return reply_error(res, 400, "unsupported_provider", "Unsupported sign-in provider");
    auto claims = service.verify(string_field(*body, "idToken"));
    // The service signs these ID tokens with the same call that google_token uses, so a valid
    // signature alone is not enough: the issuer tells them from its other tokens.
    if (!claims || claims->value("iss", "") != "cantora-devservice/google" || !(*claims)["email"].is_string())
        return reply_error(res, 401, "invalid_token", "The Google sign-in could not be verified");
    auto account = service.social_account((*claims)["email"].get<std::string>(), claims->value("name", ""));
    if (!account)
        return reply_error(res, 500, "internal", account.error());
    sign_in(res, service, *account);
}

void apple_exchange(Service& service, const httplib::Request& req, httplib::Response& res)
{
    auto body = json_body(req, res);
    if (!body)
        return;
    const std::string ticket = string_field(*body, "ticket");
    const std::string verifier = string_field(*body, "verifier");
    if (ticket.empty() || verifier.empty())
        return reply_error(res, 400, "invalid_request", "Ticket and verifier are required");
    // The provider name keeps the two browser flows apart: a code granted by the Google page is
    // asked for as "google", this ticket as "apple". A grant made at second 1000 with 300 seconds
    // to live is refused from 1300 on.
    auto grant = service.store().take_browser_grant(ticket, "apple");
    if (!grant || grant->expires_at <= service.now())
        return reply_error(res, 401, "invalid_ticket", "The Apple sign-in ticket is invalid or has expired");
    // The challenge was stored by apple_start_decide when the browser flow began, so only the
    // client that holds the matching verifier can redeem the ticket.
    if (sha256_base64url(verifier) != grant->challenge)
        return reply_error(res, 401, "invalid_verifier", "The Apple sign-in could not be verified");
    auto account = service.social_account(grant->email, grant->display_name);
    if (!account)
        return reply_error(res, 500, "internal", account.error());
    sign_in(res, service, *account);
}

void device_start(Service& service, const httplib::Request& req, httplib::Response& res)
{
    auto body = json_body(req, res);
    if (!body)
        return;
    std::string name = string_field(*body, "deviceName");
    const std::string platform = string_field(*body, "platform");
    if (name.empty() || name.size() > 200 || platform.empty() || platform.size() > 40)
        return reply_error(res, 400, "invalid_request", "deviceName and platform are required");

    // The poll token goes only into this reply and identifies the waiting app; the short code is
    // what a person sees and types on the approval page.
    const std::string poll_token = random_token(32);
    DeviceSession session { random_code(8), name, platform, "pending", std::nullopt,
        service.now() + kDeviceTtlSeconds };
    if (auto ok = service.store().add_device_session(poll_token, session); !ok)
        return reply_error(res, 500, "internal", ok.error());
    reply_json(res, 200,
        { { "pollToken", poll_token }, { "code", session.code },
            { "url", service.base_url() + "/dev/device?code=" + session.code },
            { "expiresAt", iso8601_utc(session.expires_at) } });
}

void device_poll(Service& service, const httplib::Request& req, httplib::Response& res)
{
    auto body = json_body(req, res);
    if (!body)
        return;
    const std::string poll_token = string_field(*body, "pollToken");
    auto session = poll_token.empty() ? std::nullopt : service.store().device_by_poll_token(poll_token);
    if (!session)
        return reply_error(res, 404, "not_found", "Unknown sign-in request");
    if (session->status == "denied")
        return reply_error(res, 403, "denied", "Sign-in was denied on the phone");
    // The order matters: consume_device runs only for an approved session with an account, and its
    // success is required to sign in. When it fails, the approved status falls through to the 410
    // below.
    if (session->status == "approved" && session->account_id && service.store().consume_device(poll_token)) {
        auto account = service.store().account_by_id(*session->account_id);
        if (!account)
            return reply_error(res, 410, "expired", "The sign-in request has expired");
        return sign_in(res, service, *account);
    }
    // Past this check the session is pending and in time, so the client may keep polling.
    if (session->status != "pending" || session->expires_at <= service.now())
        return reply_error(res, 410, "expired", "The sign-in request has expired");
    reply_json(res, 200, { { "status", "pending" } });
}

} // namespace

void add_auth_routes(httplib::Server& server, Service& service)
{
    server.Post("/api/v1/auth/login", with_service(service, login));
    server.Post("/api/v1/auth/refresh", with_service(service, refresh));
    server.Post("/api/v1/auth/social", with_service(service, social));
    server.Post("/api/v1/auth/apple/web/exchange", with_service(service, apple_exchange));
    server.Post("/api/v1/auth/device/start", with_service(service, device_start));
    server.Post("/api/v1/auth/device/poll", with_service(service, device_poll));
}

} // namespace devservice
