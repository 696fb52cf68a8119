/*
 * Lists the words an organisation has learned and lets a member remove one, by GET and DELETE on
 * the same path. Both read their input from the query string and go through named_organisation
 * first, so membership is settled before the store is touched. Removal finds the entry before
 * forgetting it, because the audit record and the reply still have to describe it afterwards.
 */
#include "agent/chat/word_learning.h"
#include "agent/understanding/learned_words.h"
#include "api/api_auth.h"
#include "api/api_reply.h"
#include "api/api_routes.h"
#include "audit/service_action.h"
#include "core/clock.h"
#include "settings/learned_word_store.h"

namespace halvex {

namespace {

// Extends the stored form with a readable meaning and an ISO 8601 time. Listing and removal both
// use it, so a removed word is returned in the same shape as a listed one.
nlohmann::json listed_word(const LearnedWord& word) {
    nlohmann::json listed = learned_word_json(word);
    listed["meaning"] = learned_meaning(word.column, word.value);
    listed["learnedAt"] = iso8601(word.learned_at);
    return listed;
}

// The organisation the request names, which the caller must belong to.
Result<std::string> named_organisation(const ApiCaller& caller, const HttpRequest& request) {
    std::string organisation_id = request.query_value("organisationId");
    if (organisation_id.empty()) return bad_request("organisationId is required.");
    if (!caller.belongs_to(organisation_id)) return forbidden("You are not a member of this organisation.");
    return organisation_id;
}

void list_learned_words(const ServiceContext& context, const ApiCaller& caller, const HttpRequest& request, HttpResponse& response) {
    auto organisation_id = named_organisation(caller, request);
    if (!organisation_id) return reply_api_error(response, organisation_id.error());
    nlohmann::json words = nlohmann::json::array();
    for (const LearnedWord& word : LearnedWordStore(context.settings).list(*organisation_id)) words.push_back(listed_word(word));
    response.set_json(200, {{"words", words}, {"total", words.size()}});
}

void forget_learned_word(const ServiceContext& context, const ApiCaller& caller, const HttpRequest& request, HttpResponse& response) {
    auto organisation_id = named_organisation(caller, request);
    if (!organisation_id) return reply_api_error(response, organisation_id.error());
    std::string word = request.query_value("word"), dataset = request.query_value("dataset");
    if (word.empty() || dataset.empty()) return reply_api_error(response, 400, "word and dataset are required.");
    // size() counts bytes and a UTF-8 character takes up to four, hence the factor 4 on the limit
    // in characters. The dataset limit is already in bytes.
    if (word.size() > 4 * max_learned_word_characters || dataset.size() > max_learned_name_bytes)
        return reply_api_error(response, 400, "word or dataset is too long.");
    LearnedWordStore store(context.settings);
    std::optional<LearnedWord> removed;
    // The requested word is normalised before comparing, so its spelling may differ from the
    // stored one, but the dataset has to match exactly. The match is copied, which keeps it usable
    // after the store has dropped it.
    for (const LearnedWord& kept : store.list(*organisation_id))
        if (kept.word == normalised_word(word) && kept.dataset == dataset) removed = kept;
    // forget runs only if the entry was found. Should it fail even so, for instance because
    // another request removed the word in between, the answer is the same 404 and no audit record
    // is written.
    if (!removed || !store.forget(*organisation_id, word, dataset)) return reply_api_error(response, 404, "This workspace has not learned that word.");
    record_service_action(context.audit, caller.user_id, *organisation_id, "settings.learned_word_removed", learned_words_setting,
                          "Removed the learned word " + learned_word_summary(*removed) + ".");
    response.set_json(200, {{"removed", listed_word(*removed)}});
}

}  // namespace

void register_learned_word_routes(Router& router, const ServiceContext& context) {
    router.add("GET", "/api/settings/learned-words",
               authenticated(context, [&context](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
                   list_learned_words(context, caller, request, response);
               }));
    router.add("DELETE", "/api/settings/learned-words",
               authenticated(context, [&context](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
                   forget_learned_word(context, caller, request, response);
               }));
}

}  // namespace halvex
