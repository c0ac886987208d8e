// Pages a person opens in a browser: the phone app's device approval and upload token, and stand-ins for Google's
// authorization and token endpoints and for the service's Apple web start. They end by sending the
// browser to the app's deep-link schemes.
#include "encoding.h"
#include "http_helpers.h"
#include "pages.h"
#include "passwords.h"
#include "service.h"

namespace devservice {

namespace {

// Serves the HTML pages and the token endpoint that stand between the app and a browser during
// sign-in. A GET handler shows a form, and the POST handler on the same path validates again
// whatever the form carried, since nothing is kept between the two. The Google and Apple pages
// store a short-lived grant under a random code and redirect to the app with it; the app then
// trades it in with its verifier, at the token endpoint here or at the Apple exchange route.
// Device approval updates the session that the app is polling, and the upload page shows a token
// to copy.
constexpr int64_t kGrantTtlSeconds = 300;
// The fixed return address of the Apple flow; the client does not send one, so there is none to
// validate.
constexpr std::string_view kAppleReturn = "cantora://auth/apple";

void redirect(httplib::Response& res, const std::string& location)
{
    res.status = 302;
    res.set_header("Location", location);
    // The body repeats the target as a link, for a browser that does not follow a redirect to an
    // app scheme by itself. The location is escaped because it goes into an HTML attribute.
    reply_html(res, 302,
        page("Returning to Cantora",
            "<h1>Returning to Cantora…</h1><p><a href=\"" + html_escape(location) + "\">Open Cantora</a></p>"));
}

// A stand-in page asked for with missing or wrong parameters.
void refuse(httplib::Response& res, const std::string& title, const std::string& problem)
{
    reply_html(res, 400, page(title, "<h1>Request refused</h1>" + error_line(problem)));
}

// A rough shape test, not a full address check: "a@b" passes, while "@b" and "a@" fail because a
// character is needed on each side of the first @. Whitespace and angle brackets are refused
// anywhere.
bool looks_like_email(const std::string& text)
{
    const auto at = text.find('@');
    return at != std::string::npos && at > 0 && at + 1 < text.size() && text.size() <= 320
        && text.find_first_of(" \t\r\n<>") == std::string::npos;
}

// The length and character rules of PKCE. A SHA-256 digest has 32 bytes, which unpadded base64url
// writes as 43 characters, so an S256 challenge just meets the lower limit.
bool is_pkce_value(const std::string& text)
{
    if (text.size() < 43 || text.size() > 128)
        return false;
    for (unsigned char c : text)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.' && c != '~')
            return false;
    return true;
}

// ---- Device approval ("Profile → Sign in to Cantora (desktop)" in the phone app).

std::string device_form(
    const Service& service, const DeviceSession& session, const std::string& email, const std::string& error)
{
    // The code is shown in two halves, "ABCD1234" as "ABCD-1234", but the hidden field carries it
    // whole. An empty email falls back to the dev account's; after a failed try the caller passes
    // the typed one, so it is kept. Device name and platform come from the client that asked for
    // the sign-in and are escaped for that reason.
    return page("Sign in to Cantora",
        "<h1>Sign in to Cantora</h1><p>" + html_escape(session.device_name) + " (" + html_escape(session.platform)
            + ") wants to sign in with your Vocabrie account.</p>"
              "<p>Code <span class=\"code\">"
            + html_escape(session.code.substr(0, 4)) + "-" + html_escape(session.code.substr(4)) + "</span></p>"
            + error_line(error) + "<form method=\"post\" action=\"/dev/device\">"
            + hidden_fields({ { "code", session.code } })
            + "<label for=\"email\">Email</label><input id=\"email\" name=\"email\" type=\"email\" value=\""
            + html_escape(email.empty() ? service.dev_account().email : email)
            + "\" autocomplete=\"username\">"
              "<label for=\"password\">Password</label><input id=\"password\" name=\"password\" "
              "type=\"password\" autocomplete=\"current-password\">"
              "<div class=\"row\"><button name=\"decision\" value=\"deny\">Deny</button>"
              "<button class=\"primary\" name=\"decision\" value=\"allow\">Allow</button></div></form>");
}

// Sends the code with GET to the same path, so typing it leads to the same page as opening the
// link from device_start.
std::string code_entry_form(const std::string& error)
{
    return page("Sign in to Cantora",
        "<h1>Sign in to Cantora</h1><p>Enter the code that Cantora shows.</p>" + error_line(error)
            + "<form method=\"get\" action=\"/dev/device\"><label for=\"code\">Code</label>"
              "<input id=\"code\" name=\"code\" class=\"code\" autocomplete=\"off\">"
              "<div class=\"row\"><button class=\"primary\">Continue</button></div></form>");
}

// Lets a person type the code as it is displayed or in lower case: "abcd-1234" becomes "ABCD1234".
// Input without letters or digits becomes empty, which callers treat as no code.
std::string normalised_code(std::string code)
{
    std::string out;
    for (unsigned char c : code)
        if (std::isalnum(c))
            out.push_back(static_cast<char>(std::toupper(c)));
    return out;
}

void device_page(Service& service, const httplib::Request& req, httplib::Response& res)
{
    const std::string code = normalised_code(param(req, "code"));
    if (code.empty())
        return reply_html(res, 200, code_entry_form(""));
    auto session = service.store().device_by_code(code);
    if (!session)
        return reply_html(res, 404, code_entry_form("No sign-in request has this code."));
    // Decided and expired sessions get the same answer, so the form is shown only while a decision
    // can still be made.
    if (session->status != "pending" || session->expires_at <= service.now())
        return reply_html(res, 410, code_entry_form("This sign-in request is no longer open."));
    reply_html(res, 200, device_form(service, *session, "", ""));
}

void device_decide(Service& service, const httplib::Request& req, httplib::Response& res)
{
    const std::string code = normalised_code(param(req, "code"));
    auto session = code.empty() ? std::nullopt : service.store().device_by_code(code);
    // Tested again on submit, because the session may have been decided or have expired while the
    // form was open.
    if (!session || session->status != "pending" || session->expires_at <= service.now())
        return reply_html(res, 410, code_entry_form("This sign-in request is no longer open."));

    // Anything but an explicit "allow" counts as a refusal, including a missing field. Denying
    // needs no password, so this comes before the sign-in attempt.
    if (param(req, "decision") != "allow") {
        service.store().decide_device(code, "denied", std::nullopt);
        return reply_html(
            res, 200, page("Sign-in cancelled", "<h1>Sign-in cancelled</h1><p>Cantora was not signed in.</p>"));
    }
    const std::string email = param(req, "email");
    const std::string password = param(req, "password");
    // Uses the same limiter as the login route, with the same email and remote address, so tries
    // on either count in one place.
    auto attempt = service.sign_ins().begin(email, req.remote_addr, service.now());
    if (!attempt)
        return reply_html(
            res, 429, device_form(service, *session, email, "Too many attempts. Please try again later."));
    auto account = service.store().account_by_email(email);
    // An unknown email, an account without a password and a wrong password share one message. The
    // order matters too, as the hash is dereferenced only after it is known to exist.
    if (!account || !account->password_hash || !password_matches(*account->password_hash, password))
        return reply_html(res, 401, device_form(service, *session, email, "Wrong email or password."));
    attempt->succeeded();
    // The session was read before the password check, so the update can still fail if it changed
    // in the meantime; the page must not claim success then.
    if (!service.store().decide_device(code, "approved", account->id))
        return reply_html(res, 410, code_entry_form("This sign-in request is no longer open."));
    reply_html(res, 200,
        page("Cantora is signed in",
            "<h1>Cantora is signed in</h1><p>You can close this page and go back to Cantora.</p>"));
}

// ---- Google stand-in.

// Google's installed-app redirect: the client id reversed, as a URL scheme.
std::string google_redirect_for(const std::string& client_id)
{
    // Splits the id at its dots and joins the parts in reverse: "123.apps.example" gives
    // "example.apps.123:/oauth2redirect".
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto dot = client_id.find('.', start);
        // For the last part dot is npos, and the resulting huge length is cut by substr to the end
        // of the text.
        parts.push_back(client_id.substr(start, dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    std::string scheme;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        scheme += (scheme.empty() ? "" : ".") + *it;
    return scheme + ":/oauth2redirect";
}

// Returns the first problem found, or nothing when the request is usable. Both the page and its
// submit handler call it, so the submitted fields meet the same rules as the original query.
std::optional<std::string> google_request_problem(const httplib::Request& req)
{
    const std::string client_id = param(req, "client_id");
    if (client_id.empty() || client_id.size() > 200)
        return "client_id is missing.";
    // The redirect target is derived from the client id and compared exactly, so the browser is
    // never sent to an address that was merely passed in.
    if (param(req, "redirect_uri") != google_redirect_for(client_id))
        return "redirect_uri does not belong to this client.";
    if (param(req, "response_type") != "code")
        return "response_type must be code.";
    if (param(req, "code_challenge_method") != "S256" || !is_pkce_value(param(req, "code_challenge")))
        return "A PKCE S256 code_challenge is required.";
    return std::nullopt;
}

// Appends to a query that is already there or starts one: the first pair is joined with "?" or "&"
// depending on the base, later pairs with "&". Names and values are URL-encoded; the base is taken
// as it is.
std::string with_query(const std::string& base, const std::vector<std::pair<std::string, std::string>>& query)
{
    std::string url = base;
    char joint = base.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [key, value] : query) {
        url += joint + url_encode(key) + "=" + url_encode(value);
        joint = '&';
    }
    return url;
}

// The stand-ins' account chooser: an email (the dev account's at first), a name, Cancel and Continue.
std::string account_form(const Service& service, const std::string& action, const Hidden& carried)
{
    return "<form method=\"post\" action=\"" + action + "\">" + hidden_fields(carried)
        + "<label for=\"email\">Email</label><input id=\"email\" name=\"email\" type=\"email\" value=\""
        + html_escape(service.dev_account().email)
        + "\">"
          "<label for=\"name\">Name</label><input id=\"name\" name=\"name\" value=\"Dev User\">"
          "<div class=\"row\"><button name=\"decision\" value=\"cancel\">Cancel</button>"
          "<button class=\"primary\" name=\"decision\" value=\"continue\">Continue</button></div></form>";
}

std::string google_form(const Service& service, const httplib::Request& req, const std::string& error)
{
    // Each authorization parameter travels through the form as a hidden field, because the submit
    // handler needs them all again and keeps nothing from the GET.
    Hidden carried;
    for (const char* name :
        { "client_id", "redirect_uri", "response_type", "scope", "code_challenge", "code_challenge_method", "state" })
        carried.emplace_back(name, param(req, name));
    return page("Sign in with Google",
        "<h1>Choose an account</h1><p>to continue to Cantora (Google stand-in)</p>" + error_line(error)
            + account_form(service, "/dev/google/auth", carried));
}

void google_auth_page(Service& service, const httplib::Request& req, httplib::Response& res)
{
    if (auto problem = google_request_problem(req))
        return refuse(res, "Sign in with Google", *problem);
    reply_html(res, 200, google_form(service, req, ""));
}

void google_auth_decide(Service& service, const httplib::Request& req, httplib::Response& res)
{
    // Has to pass before any redirect, the cancelled one included, as the target comes from the
    // request.
    if (auto problem = google_request_problem(req))
        return refuse(res, "Sign in with Google", *problem);
    const std::string redirect_uri = param(req, "redirect_uri");
    const std::string state = param(req, "state");
    // The state goes back unchanged on both outcomes, so the app can match the answer to its
    // request.
    if (param(req, "decision") != "continue")
        return redirect(res, with_query(redirect_uri, { { "error", "access_denied" }, { "state", state } }));
    const std::string email = param(req, "email");
    if (!looks_like_email(email))
        return reply_html(res, 400, google_form(service, req, "Enter an email address."));
    const std::string code = random_token(24);
    // Keeps what the token endpoint must compare later: the challenge, the client id and the
    // redirect address. The name is cut to 100 bytes, and substr accepts a shorter one.
    BrowserGrant grant { "google", param(req, "code_challenge"), param(req, "client_id"), redirect_uri, email,
        param(req, "name").substr(0, 100), service.now() + kGrantTtlSeconds };
    if (auto ok = service.store().add_browser_grant(code, grant); !ok)
        return reply_html(res, 500, page("Sign in with Google", error_line(ok.error())));
    redirect(res, with_query(redirect_uri, { { "code", code }, { "state", state } }));
}

void google_token(Service& service, const httplib::Request& req, httplib::Response& res)
{
    // Errors here use the OAuth field names error and error_description instead of the service's
    // own error shape, since the caller expects a token endpoint.
    auto fail = [&res](const std::string& code, const std::string& description) {
        reply_json(res, 400, { { "error", code }, { "error_description", description } });
    };
    if (param(req, "grant_type") != "authorization_code")
        return fail("unsupported_grant_type", "Unsupported grant type.");
    auto grant = service.store().take_browser_grant(param(req, "code"), "google");
    if (!grant || grant->expires_at <= service.now())
        return fail("invalid_grant", "Malformed auth code.");
    // The code is good only for the client and redirect address it was issued to, so both must be
    // sent again unchanged.
    if (grant->client_id != param(req, "client_id") || grant->redirect_uri != param(req, "redirect_uri"))
        return fail("invalid_grant", "The client or redirect URI does not match.");
    // Hashing the verifier must give the challenge stored with the grant; this ties the exchange
    // to the app that opened the page.
    if (sha256_base64url(param(req, "code_verifier")) != grant->challenge)
        return fail("invalid_grant", "Invalid code verifier.");
    const int64_t now = service.now();
    // The issuer must stay the same as the one that the social route checks, or no Google sign-in
    // is accepted. The subject comes from the email's hash, so the same address gets the same id
    // each time: "g_" and 20 hex digits.
    const std::string id_token = service.sign({ { "iss", "cantora-devservice/google" }, { "aud", grant->client_id },
        { "sub", "g_" + sha256_hex(grant->email).substr(0, 20) }, { "email", grant->email },
        { "name", grant->display_name }, { "iat", now }, { "exp", now + 3600 } });
    reply_json(res, 200,
        { { "access_token", random_token(24) }, { "expires_in", 3599 }, { "token_type", "Bearer" },
            { "scope", "openid email profile" }, { "id_token", id_token } });
}

// ---- Apple web start stand-in.

std::string apple_form(const Service& service, const std::string& challenge, const std::string& error)
{
    // Only the challenge has to be carried along, as the return address is a constant.
    return page("Sign in with Apple",
        "<h1>Sign in with Apple</h1><p>Use your Apple ID with Cantora (Apple stand-in).</p>" + error_line(error)
            + account_form(service, "/api/v1/auth/apple/web/start", { { "challenge", challenge } }));
}

void apple_start_page(Service& service, const httplib::Request& req, httplib::Response& res)
{
    const std::string challenge = param(req, "challenge");
    if (!is_pkce_value(challenge))
        return refuse(res, "Sign in with Apple", "A challenge is required.");
    reply_html(res, 200, apple_form(service, challenge, ""));
}

void apple_start_decide(Service& service, const httplib::Request& req, httplib::Response& res)
{
    const std::string challenge = param(req, "challenge");
    if (!is_pkce_value(challenge))
        return refuse(res, "Sign in with Apple", "A challenge is required.");
    // Here the cancel goes back as an error parameter on the app's own scheme, with no state,
    // because this flow takes none.
    if (param(req, "decision") != "continue")
        return redirect(res, with_query(std::string(kAppleReturn), { { "error", "user_cancelled_authorize" } }));
    const std::string email = param(req, "email");
    if (!looks_like_email(email))
        return reply_html(res, 400, apple_form(service, challenge, "Enter an email address."));
    const std::string ticket = random_token(24);
    // The client id is empty because the Apple exchange does not compare one; it relies on the
    // ticket, the expiry and the challenge.
    BrowserGrant grant { "apple", challenge, "", std::string(kAppleReturn), email, param(req, "name").substr(0, 100),
        service.now() + kGrantTtlSeconds };
    if (auto ok = service.store().add_browser_grant(ticket, grant); !ok)
        return reply_html(res, 500, page("Sign in with Apple", error_line(ok.error())));
    redirect(res, with_query(std::string(kAppleReturn), { { "ticket", ticket } }));
}

// ---- Upload token ("Profile → App Settings → Account Settings → Copy upload token" in the phone app).

std::string upload_form(const Service& service, const std::string& error)
{
    // The email is filled in with the dev account's each time, also after a failed try, unlike on
    // the device form.
    return page("Copy upload token",
        "<h1>Copy upload token</h1><p>Sign in to get a token to paste into Cantora.</p>" + error_line(error)
            + "<form method=\"post\" action=\"/dev/upload-token\">"
              "<label for=\"email\">Email</label><input id=\"email\" name=\"email\" type=\"email\" value=\""
            + html_escape(service.dev_account().email)
            + "\" autocomplete=\"username\">"
              "<label for=\"password\">Password</label><input id=\"password\" name=\"password\" "
              "type=\"password\" autocomplete=\"current-password\">"
              "<div class=\"row\"><button class=\"primary\">Get token</button></div></form>");
}

void upload_token_page(Service& service, const httplib::Request&, httplib::Response& res)
{
    reply_html(res, 200, upload_form(service, ""));
}

void upload_token_issue(Service& service, const httplib::Request& req, httplib::Response& res)
{
    const std::string email = param(req, "email");
    // Taken before the account lookup, as in login, so this page is held to the same limit on
    // attempts.
    auto attempt = service.sign_ins().begin(email, req.remote_addr, service.now());
    if (!attempt)
        return reply_html(res, 429, upload_form(service, "Too many attempts. Please try again later."));
    auto account = service.store().account_by_email(email);
    if (!account || !account->password_hash || !password_matches(*account->password_hash, param(req, "password")))
        return reply_html(res, 401, upload_form(service, "Wrong email or password."));
    attempt->succeeded();
    // An upload token is a refresh token of its own; using it in Cantora starts a separate session.
    auto result = service.sign_in_result(*account);
    // Only the refresh token of the new session is shown; the rest of the result is dropped.
    if (result.is_null())
        return reply_html(res, 500, upload_form(service, "Could not make a token."));
    reply_html(res, 200,
        page("Copy upload token",
            "<h1>Your upload token</h1><p>Paste it into Cantora’s “Sign in with an upload token”. "
            "It works once.</p><textarea id=\"token\" readonly rows=\"6\" style=\"width:100%;"
            "font-family:ui-monospace,monospace;font-size:12px\">"
                + html_escape(result["refreshToken"].get<std::string>()) + "</textarea>"));
}

} // namespace

// Pages and their submit handlers share a path and differ in the method, which the forms depend on
// because their action names that same path. The token endpoint has no page, as the app calls it
// directly.
void add_standin_routes(httplib::Server& server, Service& service)
{
    server.Get("/dev/device", with_service(service, device_page));
    server.Post("/dev/device", with_service(service, device_decide));
    server.Get("/dev/upload-token", with_service(service, upload_token_page));
    server.Post("/dev/upload-token", with_service(service, upload_token_issue));
    server.Get("/dev/google/auth", with_service(service, google_auth_page));
    server.Post("/dev/google/auth", with_service(service, google_auth_decide));
    server.Post("/dev/google/token", with_service(service, google_token));
    server.Get("/api/v1/auth/apple/web/start", with_service(service, apple_start_page));
    server.Post("/api/v1/auth/apple/web/start", with_service(service, apple_start_decide));
}

} // namespace devservice
