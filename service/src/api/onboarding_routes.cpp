/*
 * Registers new accounts, either from one form post or through a chat that collects the details
 * turn by turn. The form and the start of a chat both pass the human check before anything is
 * created. Between chat requests context.registrations holds the draft under a session id:
 * starting creates it, each answer loads and saves it, and a finished registration removes it. A
 * turn whose session is not found goes to restart_conversation.
 */
#include "api/api_reply.h"
#include "api/api_routes.h"
#include "core/json_body.h"
#include "onboarding/account_registration.h"
#include "onboarding/registration_conversation.h"
#include "verification/human_check.h"

namespace halvex {

namespace {

// The registration form: {name, email, password, organisationName, captchaToken}.
void register_from_form(const ServiceContext& context, const HttpRequest& request, const nlohmann::json& body,
                        HttpResponse& response) {
    // Comes before register_account, so a visitor who fails the check causes no account to be
    // created.
    Status verified = check_human_verification(context.verification, request, text_member(body, "captchaToken"));
    if (!verified) return reply_api_error(response, verified.error());
    auto registered = register_account(context, {text_member(body, "name"), text_member(body, "email"),
                                                 text_member(body, "password"), text_member(body, "organisationName"),
                                                 std::nullopt, request.remote_address});
    if (!registered) return reply_api_error(response, registered.error());
    response.set_json(201, {{"userId", registered->user_id},
                            {"organisationId", registered->organisation_id},
                            {"email", registered->email},
                            {"organisationName", registered->organisation_name}});
}

// done and the registration member both follow turn.registered, so a client sees registration
// exactly when done is true.
void reply_turn(HttpResponse& response, const std::string& session_id, const RegistrationTurn& turn) {
    nlohmann::json body = {{"sessionId", session_id}, {"step", turn.draft.step}, {"reply", turn.reply},
                           {"done", turn.registered.has_value()}};
    if (turn.registered)
        body["registration"] = {{"email", turn.registered->email}, {"organisationName", turn.registered->organisation_name}};
    response.set_json(200, body);
}

void start_conversation(const ServiceContext& context, const HttpRequest& request, const nlohmann::json& body,
                        HttpResponse& response) {
    Status verified = check_human_verification(context.verification, request, text_member(body, "captchaToken"));
    if (!verified) return reply_api_error(response, verified.error());
    RegistrationTurn turn = opening_turn();
    // The draft is stored while the arguments are evaluated, so the session already exists when
    // its id is sent.
    reply_turn(response, context.registrations.create(turn.draft), turn);
}

// A turn of a session that is unknown or expired. The desktop host, which needs no check, simply gets
// a new conversation; a web page has to pass the check again, which takes a reload.
void restart_conversation(const ServiceContext& context, const HttpRequest& request, HttpResponse& response) {
    // The empty token means only a visitor who is exempt from the check gets through. The others
    // receive 410, which tells the page that the session is gone.
    if (!check_human_verification(context.verification, request, ""))
        return reply_api_error(response, 410,
                               "This registration has expired after 30 minutes without activity. Reload the page to start again.");
    RegistrationTurn turn = opening_turn(true);
    // The reply carries a new session id that the client must use from now on. The message that
    // led here is dropped, not taken as an answer to the opening question.
    reply_turn(response, context.registrations.create(turn.draft), turn);
}

void continue_conversation(const ServiceContext& context, const HttpRequest& request, const nlohmann::json& body,
                           HttpResponse& response) {
    // Needs message to be present, because looking up an absent key in a const JSON object is
    // undefined. The chat route tests for it before calling.
    if (!body["message"].is_string()) return reply_api_error(response, 400, "message must be text.");
    std::string session_id = text_member(body, "sessionId");
    auto draft = context.registrations.find(session_id);
    if (!draft) return restart_conversation(context, request, response);
    // The draft is moved into the turn, so from here the current state is in turn->draft. If the
    // turn fails, the session is neither saved nor removed.
    auto turn = answer_turn(context, std::move(*draft), body["message"].get<std::string>(), request.remote_address);
    if (!turn) return reply_api_error(response, turn.error());
    // Removing a finished session keeps a repeated message from running the same registration
    // again; it is treated as an unknown session instead.
    if (turn->registered)
        context.registrations.remove(session_id);
    else
        context.registrations.save(session_id, turn->draft);
    reply_turn(response, session_id, *turn);
}

// Runs `handle` with the request's JSON object body, or answers why it cannot be read. These routes
// serve visitors without an account, so they take no JWT.
template <class Handle>
HttpHandler with_body(const ServiceContext& context, Handle handle) {
    // handle is copied into the route but context is held by reference and must outlive it. The
    // handlers receive a body that is known to be an object, so they can ask for members directly.
    return [&context, handle](HttpRequest& request, HttpResponse& response) {
        auto body = parse_json_object(request.body);
        if (!body) return reply_api_error(response, body.error());
        handle(context, request, *body, response);
    };
}

}  // namespace

void register_onboarding_routes(Router& router, const ServiceContext& context) {
    router.add("POST", "/api/onboarding/register", with_body(context, register_from_form));
    // {captchaToken?} starts a conversation; {sessionId, message} answers its current question.
    router.add("POST", "/api/onboarding/chat",
               with_body(context, [](const ServiceContext& context, const HttpRequest& request, const nlohmann::json& body,
                                     HttpResponse& response) {
                   // The presence of message decides, not that of sessionId. A message without a
                   // session therefore counts as a turn of an unknown session and does not start a
                   // chat here.
                   if (body.contains("message")) return continue_conversation(context, request, body, response);
                   start_conversation(context, request, body, response);
               }));
}

}  // namespace halvex
