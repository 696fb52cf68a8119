/*
 * Runs registration as a series of questions, with the draft's step deciding how the next answer
 * is read. answer_turn passes the answer to the matching take_ function, which checks it, adds it
 * to the draft and ends in ask with either the next question or the same one again. The draft is
 * not stored here: it goes back in the turn, and the caller supplies it with the next answer. Only
 * take_password reaches beyond the conversation, through register_account.
 */
#include "onboarding/registration_conversation.h"

#include "accounts/account_rules.h"
#include "onboarding/trimmed_text.h"

namespace halvex {

namespace {

// Sets the step and the question together, so the returned draft always matches what the user was
// just asked. The registered field starts empty; take_password fills it in afterwards.
RegistrationTurn ask(RegistrationDraft draft, const char* step, std::string reply) {
    draft.step = step;
    return {std::move(draft), std::move(reply), std::nullopt};
}

RegistrationTurn take_name(RegistrationDraft draft, const std::string& name) {
    // Handled before name_problem so that an empty answer gets its own wording instead of the one
    // about length.
    if (name.empty()) return ask(std::move(draft), registration_step::greet, "I didn't catch your name. What should I call you?");
    if (name_problem(name))
        return ask(std::move(draft), registration_step::greet, "That name is too long (at most 128 characters). What should I call you?");
    draft.name = name;
    return ask(std::move(draft), registration_step::company, "Nice to meet you, " + name + "! What is the name of your company?");
}

RegistrationTurn take_company(RegistrationDraft draft, const std::string& company) {
    // The organisation name is checked now with the same function register_account uses, so a bad
    // one is corrected at this question and not after the password.
    if (auto problem = organisation_name_problem(company))
        return ask(std::move(draft), registration_step::company, *problem + " What is the name of your company?");
    draft.company = company;
    return ask(std::move(draft), registration_step::email,
               "Great. Which e-mail address should " + company + "'s workspace use? You will sign in with it.");
}

RegistrationTurn take_email(RegistrationDraft draft, const std::string& email) {
    if (email_problem(email))
        return ask(std::move(draft), registration_step::email,
                   "That doesn't look like an e-mail address. Please type it in full, like name@company.com.");
    draft.email = email;
    return ask(std::move(draft), registration_step::password,
               "Last step: choose a password for " + email + ". It needs at least 8 characters.");
}

Result<RegistrationTurn> take_password(const ServiceContext& context, RegistrationDraft draft, const std::string& password,
                                       const std::string& client_address) {
    if (password.size() < min_password_length)
        return ask(std::move(draft), registration_step::password,
                   "That password is too short. Please choose one with at least 8 characters.");
    // Too short is already ruled out, so whatever password_problem still reports is answered as
    // too long; a further rule there would need its own reply here.
    if (password_problem(password))
        return ask(std::move(draft), registration_step::password,
                   "That password is too long. Please choose one with at most 256 characters.");
    // The fields are positional and must follow the order in RegistrationRequest; as they are
    // strings, a swapped pair would still compile. The description is an empty string, not an
    // absent one, so the workspace context is written with an empty description.
    auto registered = register_account(context, {draft.name, draft.email, password, draft.company, std::string(), client_address});
    // Returns to the e-mail question with name and company kept in the draft. The password is not
    // kept, so it is asked for again after the new address.
    if (!registered && registered.error().type == "user_already_exists")
        return ask(std::move(draft), registration_step::email,
                   "An account with " + draft.email + " already exists. Sign in with it instead, or give me another address.");
    // Other failures, such as the 429 for too many registrations, are returned as errors without a
    // turn, so no new step is reported.
    if (!registered) return registered.error();
    RegistrationTurn turn = ask(std::move(draft), registration_step::done,
                                "All set! Your account and the " + registered->organisation_name +
                                    " workspace are ready. Signing you in…");
    turn.registered = *registered;
    return turn;
}

}  // namespace

RegistrationTurn opening_turn(bool restarted) {
    std::string greeting =
        "Hi, I'm the Halvex registration agent. I'll set up your account and your company's workspace with a few "
        "questions. What's your name?";
    if (restarted) greeting = "Your earlier registration had expired, so let's start again. " + greeting;
    // The draft starts empty even after an expiry; nothing from the earlier conversation is
    // carried over.
    return ask({}, registration_step::greet, greeting);
}

Result<RegistrationTurn> answer_turn(const ServiceContext& context, RegistrationDraft draft, const std::string& answer,
                                     const std::string& client_address) {
    // The password is taken exactly as given; other answers without surrounding spaces.
    if (draft.step == registration_step::password) return take_password(context, std::move(draft), answer, client_address);
    std::string text = trimmed(answer);
    if (draft.step == registration_step::company) return take_company(std::move(draft), text);
    if (draft.step == registration_step::email) return take_email(std::move(draft), text);
    // Any step not matched above is read as the answer to the greeting, so a new step needs its
    // own branch before this line.
    return take_name(std::move(draft), text);
}

}  // namespace halvex
