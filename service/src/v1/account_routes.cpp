/*
 * Serves the account endpoints: creating and reading an account, signing in and out, issuing a JWT
 * and changing the name. Handlers answer a failure at once and return, so later steps can rely on
 * the earlier ones. Reading, renaming, signing out and issuing a JWT first resolve the caller from
 * the request. Signing in creates a session and packs the user id and session secret into one
 * value, sent both as a cookie and in a fallback header; signing out removes the session and
 * clears both.
 */
#include <chrono>

#include "accounts/account_rules.h"
#include "core/clock.h"
#include "core/rate_window.h"
#include "core/json_body.h"
#include "crypto/password_hasher.h"
#include "crypto/unique_id.h"
#include "v1/appwrite_reply.h"
#include "v1/session_credentials.h"
#include "v1/v1_caller.h"
#include "v1/v1_routes.h"

namespace halvex {

namespace {

// Parses the body and runs `handle` with it, or answers the parse error.
template <class Handle>
void with_body(const HttpRequest& request, HttpResponse& response, Handle handle) {
    auto body = parse_json_object(request.body);
    if (!body) return reply_appwrite_error(response, body.error());
    // The handler runs before this function returns, so the lambdas passed in may capture locals
    // by reference.
    handle(*body);
}

Result<User> create_account(const ServiceContext& context, const nlohmann::json& body) {
    std::string user_id = text_member(body, "userId");
    std::string email = text_member(body, "email");
    std::string password = text_member(body, "password");
    std::string name = text_member(body, "name");
    // Replace this marker before the check below, which would refuse its parentheses.
    if (user_id == "unique()") user_id = unique_id();
    if (!is_valid_custom_id(user_id))
        return invalid_param("userId", "Parameter must contain at most 36 chars. Valid chars are a-z, A-Z, 0-9, period, hyphen, and underscore. Can't start with a special char");
    return create_password_account(context.users, context.password_hashing, user_id, email, password, name);
}

// The attributes are appended as they stand, so they must begin with "; ". Setting and clearing
// both go through here, which keeps the name and path equal; a browser would otherwise treat them
// as two different cookies.
void reply_session_cookie(HttpResponse& response, const ServiceContext& context, const std::string& value,
                          const std::string& cookie_attributes) {
    std::string cookie_name = session_cookie_name(context.project_id);
    response.add_header("Set-Cookie", cookie_name + "=" + value + "; Path=/; HttpOnly; SameSite=Lax" + cookie_attributes);
}

void create_email_session(const ServiceContext& context, const HttpRequest& request, HttpResponse& response,
                          const nlohmann::json& body) {
    // Credentials block a new sign-in only if their secret still resolves to a session; a leftover
    // cookie from an ended session does not.
    if (auto credentials = read_session_credentials(request, context.project_id);
        credentials && context.authenticator.from_session_secret(credentials->user_id, credentials->secret))
        return reply_appwrite_error(response, unauthorized("Creation of a session is prohibited when a session is active.",
                                                           "user_session_already_exists"));
    std::string email = text_member(body, "email");
    std::string password = text_member(body, "password");
    // Checked before the user lookup and the costly hash. An attempt refused here returns before
    // record_failure(), so it does not count as a further failure.
    if (auto wait = context.sign_in_limiter.wait_for(email, request.remote_address)) {
        response.add_header("Retry-After", std::to_string(wait->count()));
        return reply_appwrite_error(response, {429, "general_rate_limit_exceeded",
                                               "Too many failed sign-in attempts. Please try again " + retry_phrase(*wait) + "."});
    }
    auto user = context.users.find_by_email(email);
    bool valid = false;
    {
        // The turn lives until the end of this block, so it covers the hashing but is not held
        // while the session is created. When no turn is free, the reply is sent without recording
        // a failed sign-in.
        auto turn = context.password_hashing.enter();
        if (!turn) {
            response.add_header("Retry-After", "5");
            return reply_appwrite_error(response, hashing_busy());
        }
        // An unknown address costs one hash too, so response time does not tell which addresses exist.
        static const std::string unknown_user_hash = PasswordHasher::hash("unknown user");
        // The final test of user is needed: for an unknown address the password "unknown user"
        // matches the fallback hash, and the code below would then read a user that does not
        // exist.
        valid = PasswordHasher::verify(password, user ? user->password_hash : unknown_user_hash) && user;
    }
    if (!valid) {
        // An unknown address and a wrong password are both recorded and get the same reply.
        context.sign_in_limiter.record_failure(email, request.remote_address);
        return reply_appwrite_error(response, unauthorized("Invalid credentials. Please check the email and password.",
                                                           "user_invalid_credentials"));
    }
    NewSession created = context.sessions.create(user->id, request.remote_address);
    std::string value = encode_session_value({user->id, created.secret});
    // Max-Age takes whole seconds, so a lifetime of one day would become 86400. Deriving it from
    // the store's constant keeps the cookie in step with that constant.
    auto expires = std::chrono::duration_cast<std::chrono::seconds>(SessionStore::lifetime).count();
    reply_session_cookie(response, context, value, "; Max-Age=" + std::to_string(expires));
    // Repeats the cookie as a JSON object of name and value, for clients that cannot keep the
    // cookie itself.
    response.add_header("X-Fallback-Cookies", nlohmann::json{{session_cookie_name(context.project_id), value}}.dump());
    response.set_json(201, session_json(created.session, user->email));
}

void delete_session(const ServiceContext& context, const HttpRequest& request, HttpResponse& response) {
    auto caller = resolve_v1_caller(request, context);
    if (!caller) return reply_appwrite_error(response, caller.error());
    const std::string& requested = request.path_params[0];
    // Only the session making the request can be ended here, by its own id or as "current". Any
    // other id gets a 404, even if it belongs to the same user.
    if (requested != "current" && requested != caller->session_id)
        return reply_appwrite_error(response, not_found("The current user session could not be found.", "user_session_not_found"));
    context.sessions.remove(caller->session_id);
    // An empty value with Max-Age=0 makes the browser drop the cookie at once; the empty list
    // below does the same for the fallback header.
    reply_session_cookie(response, context, "", "; Max-Age=0");
    response.add_header("X-Fallback-Cookies", "[]");
    response.status = 204;
}

}  // namespace

void register_account_routes(Router& router, const ServiceContext& context) {
    // The routes below capture `context` by reference: it outlives the router.
    router.add("POST", "/v1/account", [&context](HttpRequest& request, HttpResponse& response) {
        // Accounts come from the registration, which checks for a human and limits each address;
        // this route creates them only where the service was started with open sign-ups.
        if (!context.open_sign_ups)
            return reply_appwrite_error(response, forbidden("Sign-ups are closed on this server. Please register through the Halvex Agent registration instead.",
                                                            "user_sign_ups_closed"));
        with_body(request, response, [&](const nlohmann::json& body) {
            auto user = create_account(context, body);
            if (!user) return reply_appwrite_error(response, user.error());
            response.set_json(201, user_json(*user));
        });
    });

    router.add("GET", "/v1/account", [&context](HttpRequest& request, HttpResponse& response) {
        auto caller = resolve_v1_caller(request, context);
        if (!caller) return reply_appwrite_error(response, caller.error());
        // The caller may resolve while the user record is gone, so the lookup needs its own 404.
        auto user = context.users.find_by_id(caller->user_id);
        if (!user) return reply_appwrite_error(response, not_found("User with the requested ID could not be found.", "user_not_found"));
        response.set_json(200, user_json(*user));
    });

    router.add("POST", "/v1/account/sessions/email", [&context](HttpRequest& request, HttpResponse& response) {
        with_body(request, response, [&](const nlohmann::json& body) { create_email_session(context, request, response, body); });
    });

    router.add("DELETE", "/v1/account/sessions/:session", [&context](HttpRequest& request, HttpResponse& response) {
        delete_session(context, request, response);
    });

    router.add("POST", "/v1/account/jwts", [&context](HttpRequest& request, HttpResponse& response) {
        auto caller = resolve_v1_caller(request, context);
        if (!caller) return reply_appwrite_error(response, caller.error());
        response.set_json(201, {{"jwt", context.authenticator.issue_jwt(*caller)}});
    });

    router.add("PATCH", "/v1/account/name", [&context](HttpRequest& request, HttpResponse& response) {
        // The caller is resolved before the body is parsed, so a request without a valid sign-in
        // gets that error even when its JSON is malformed.
        auto caller = resolve_v1_caller(request, context);
        if (!caller) return reply_appwrite_error(response, caller.error());
        with_body(request, response, [&](const nlohmann::json& body) {
            // The order matters: the body is const, so reading a missing key with [] is undefined,
            // and get() throws on a value that is not a string. A missing name is an error here,
            // not an empty name.
            if (!body.contains("name") || !body["name"].is_string() || name_problem(body["name"].get<std::string>()))
                return reply_appwrite_error(response, invalid_param("name", "Value must be a valid string and at most 128 chars"));
            auto user = context.users.update_name(caller->user_id, body["name"].get<std::string>());
            if (!user) return reply_appwrite_error(response, user.error());
            // Replies with the user that update_name() returned, so no second lookup is needed.
            response.set_json(200, user_json(*user));
        });
    });
}

}  // namespace halvex
