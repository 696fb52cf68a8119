/*
 * Answers chat questions as an event stream and tells which language model, if any, may plan them.
 * A question is first validated in full: text, asker, organisation, context, files, conversation,
 * monthly credits and size. Failures at this stage get an ordinary JSON error, because a status
 * can no longer change once streaming has begun. The accepted turn is then paired with a workspace
 * of callbacks that fetch the organisation's data when called, and both move into the stream's
 * callback.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "agent/answers/answer_text.h"
#include "agent/chat/chat_turn.h"
#include "core/figure_format.h"
#include "agent/answers/knowledge_citations.h"
#include "agent/answers/insight_investigation.h"
#include "api/api_auth.h"
#include "datasets/kept_sources.h"
#include "datasets/record_sources.h"
#include "api/api_reply.h"
#include "api/api_routes.h"
#include "api/route_share.h"
#include "audit/service_action.h"
#include "core/clock.h"
#include "core/json_body.h"
#include "crypto/base64.h"
#include "datasets/organisation_records.h"
#include "agent/chat/word_learning.h"
#include "agent/understanding/learned_words.h"
#include "usage/organisation_usage.h"
#include "usage/usage_summary.h"

namespace halvex {

namespace {

// Both text limits count bytes, so text outside ASCII reaches them with fewer characters. The
// error messages in ask and files_of repeat these numbers and must change with them.
constexpr std::size_t max_question_bytes = 20'000;
constexpr std::size_t max_context_bytes = 100'000;
constexpr int default_max_iterations = 6;
constexpr std::size_t max_files = 10;

// The files sent with a question ({name, mimeType, base64} each), decoded; an error for a malformed list.
Result<std::vector<AttachedFile>> files_of(const nlohmann::json& body) {
    std::vector<AttachedFile> files;
    // A missing or null list means no files and is not an error.
    if (!body.contains("files") || body["files"].is_null()) return files;
    const nlohmann::json& list = body["files"];
    if (!list.is_array()) return bad_request("files must be a list.");
    if (list.size() > max_files) return bad_request("files holds more than 10 files.");
    for (const nlohmann::json& item : list) {
        // The null default makes a missing member fail the same test as one of the wrong type,
        // without an exception.
        if (!item.is_object() || !item.value("name", nlohmann::json()).is_string() || !item.value("base64", nlohmann::json()).is_string())
            return bad_request("Each file needs a name and its base64 content.");
        // One undecodable file refuses the whole question, so a turn does not run with part of its
        // files.
        auto content = base64_decode(item["base64"].get<std::string>());
        if (!content) return bad_request("The content of " + item["name"].get<std::string>() + " is not valid base64.");
        files.push_back({item["name"].get<std::string>(), text_member(item, "mimeType"), std::move(*content)});
    }
    return files;
}

// The organisation-scoped setting `key` as JSON, or null when it is not stored.
nlohmann::json organisation_setting(const ServiceContext& context, const ApiCaller& caller, const std::string& organisation_id,
                                    const std::string& key) {
    if (organisation_id.empty()) return nullptr;
    SettingsFilter filter{std::nullopt, organisation_id, key, std::nullopt, 1};
    auto records = context.settings.list(filter, {caller.user_id, caller.organisation_ids});
    if (records.empty()) return nullptr;
    // Parsing runs with exceptions off; text that is not JSON gives a discarded value, which is
    // returned as null so that callers treat it like a setting that is not stored.
    nlohmann::json value = nlohmann::json::parse(records.front().value_json, nullptr, false);
    return value.is_discarded() ? nlohmann::json() : value;
}

// "agent_settings" → maxIterations, a whole number from 1 to 12 (6 when unset or unreadable).
int max_iterations_of(const nlohmann::json& agent_settings) {
    if (!agent_settings.is_object() || !agent_settings.contains("maxIterations") || !agent_settings["maxIterations"].is_number())
        return default_max_iterations;
    // Rounds to the nearest whole number, halves upwards: 2.5 gives 3. A result of 0, as from 0.3,
    // counts as unset and gives 6, while -3 is raised to 1 and 40 lowered to 12. Clamping before
    // the cast keeps the value within int.
    double steps = std::floor(agent_settings["maxIterations"].get<double>() + 0.5);
    if (!std::isfinite(steps) || steps == 0) return default_max_iterations;
    return static_cast<int>(std::clamp(steps, 1.0, 12.0));
}

// Keeps the analyst's report for the user and notes it in the action log.
void save_report(const ServiceContext& context, const std::string& user_id, const std::string& organisation_id, const nlohmann::json& report) {
    // The log entry uses the title of the report as saved, so the save has to come first.
    SavedReport saved = context.reports.save({"", user_id, organisation_id, text_member(report, "title"), text_member(report, "period"), report.dump(), 0});
    record_service_action(context.audit, user_id, organisation_id, "report.saved", saved.title, "Saved the report \"" + saved.title + "\".");
}

// The model the organisation lets plan its questions: the configured one, unless its owners keep
// everything on this machine ("keep_on_this_machine" set to true).
const ModelPlanner* model_planner_for(const ServiceContext& context, const ApiCaller& caller, const std::string& organisation_id) {
    if (!context.model_planner || organisation_id.empty()) return nullptr;
    nlohmann::json keep = organisation_setting(context, caller, organisation_id, "keep_on_this_machine");
    // Only a stored boolean true withholds the model; an absent setting reads as null and leaves
    // it available.
    return keep.is_boolean() && keep.get<bool>() ? nullptr : context.model_planner;
}

// Builds the callbacks through which the analyst reaches one organisation's data. They run later,
// while the answer is streamed, so ids are captured by value and only the context and the kept
// datasets by reference; those two must outlive the stream. The planner is the exception: it is
// chosen here, once. The values are matched to the workspace's members by position, so their order
// matters.
AnalystWorkspace workspace_of(const ServiceContext& context, const KeptDatasets& kept, const ApiCaller& caller, const std::string& organisation_id) {
    return {
        [&context, &kept, user_id = caller.user_id, organisation_id] {
            // Without an organisation there is nothing to look up, and the analyst gets empty
            // records.
            if (organisation_id.empty()) return OrganisationRecords{};
            // The records are read first because the following steps add to them: source
            // descriptions, kept tables and learned words. Nothing is cached here, so each call
            // reads everything again.
            OrganisationRecords records = read_record_sources(kept, context.documents, organisation_id);
            describe_sources(records, integration_configs(context.settings, user_id, organisation_id));
            attach_kept_tables(records, kept, organisation_id);
            attach_learned_words(records, LearnedWordStore(context.settings).list(organisation_id));
            return records;
        },
        [&context, caller, organisation_id] { return organisation_setting(context, caller, organisation_id, "workspace_context"); },
        [&context, organisation_id] {
            // A caller without an organisation is shown the usage of the plan named by the empty
            // string, with nothing used.
            return organisation_id.empty() ? usage_summary(plan_named(""), 0) : current_usage(context.documents, context.usage, organisation_id);
        },
        [&context, user_id = caller.user_id, organisation_id](const nlohmann::json& report) { save_report(context, user_id, organisation_id, report); },
        [&context, user_id = caller.user_id](const std::string& question) { return cited_knowledge_documents(context.knowledge, user_id, question); },
        [&context, organisation_id](const std::string& title) { return insight_titled(context.insights, organisation_id, title); },
        [&context, user_id = caller.user_id](const std::string& name) { return context.knowledge.text_of(user_id, name); },
        model_planner_for(context, caller, organisation_id),
    };
}

// The organisation the question is asked in: the one named (which the caller must belong to), else the
// caller's first, else none.
Result<std::string> organisation_for(const ApiCaller& caller, const nlohmann::json& body) {
    std::string named = text_member(body, "organisationId");
    // An empty result is valid and means no organisation; later steps test for it before reading
    // settings or usage.
    if (named.empty()) return caller.organisation_ids.empty() ? std::string() : caller.organisation_ids.front();
    if (!caller.belongs_to(named)) return forbidden("You are not a member of this organisation.");
    return named;
}

// Why a question is refused: the tokens it takes leave no answer within one question's share.
std::string question_share_text(std::int64_t max_tokens, const UsageSettings& settings, std::int64_t question_tokens) {
    char percent[32];
    // %g drops needless zeros, so 5.0 prints as "5%" and 2.5 as "2.5%".
    std::snprintf(percent, sizeof percent, "%g%%", settings.question_share_percent);
    return "This question is too long: one question may use at most " + grouped_integer(max_tokens) + " AI tokens (" + percent +
           " of the monthly allowance), and this one takes " + grouped_integer(question_tokens) + " before it is answered. Please shorten it.";
}

// Checks a question and starts its stream. Each failed check replies and returns, so the order
// decides which error a request with several faults receives. The organisation is settled early
// because the settings, usage and workspace below depend on it.
void ask(const ServiceContext& context, const KeptDatasets& kept, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    std::string question = text_member(body, "message");
    // A message of nothing but white space counts as missing; any other is passed on untrimmed.
    if (question.find_first_not_of(" \t\r\n") == std::string::npos) return reply_api_error(response, 400, "message is required.");
    if (question.size() > max_question_bytes) return reply_api_error(response, 400, "message is too long (at most 20,000 bytes).");
    // The asker may be left out, but when given must match the signed-in user.
    std::string asker = text_member(body, "user_id");
    if (!asker.empty() && asker != caller.user_id) return reply_api_error(response, 403, "You can only ask as yourself.");
    auto organisation_id = organisation_for(caller, body);
    if (!organisation_id) return reply_api_error(response, organisation_id.error());

    ChatTurn turn{caller.user_id, *organisation_id, question, text_member(body, "source"), std::nullopt,
                  text_member(body, "mode") == "agent", default_max_iterations};
    if (turn.source.empty()) turn.source = "chat";
    // Null counts as absent; a value of another type is refused, not ignored.
    if (body.contains("context") && !body["context"].is_null() && !body["context"].is_string()) return reply_api_error(response, 400, "context must be text.");
    turn.context = text_member(body, "context");
    if (turn.context.size() > max_context_bytes) return reply_api_error(response, 400, "context is too long (at most 100,000 bytes).");
    auto files = files_of(body);
    if (!files) return reply_api_error(response, files.error());
    turn.files = std::move(*files);
    // Only a real boolean true asks for a new answer; "true" as text does not.
    turn.regenerate = body.contains("regenerate") && body["regenerate"].is_boolean() && body["regenerate"].get<bool>();
    std::string conversation_id = text_member(body, "conversationId");
    if (!conversation_id.empty()) {
        // The lookup takes the caller's id along with the conversation's, and finding nothing ends
        // the request with 404.
        turn.conversation = context.conversations.find(conversation_id, caller.user_id);
        if (!turn.conversation) return reply_api_error(response, 404, "Conversation not found.");
    }
    // This plan's limit applies when there is no organisation, and it also stands in when the
    // usage summary has no tokenLimit.
    std::int64_t monthly_tokens = plan_named("").monthly_token_limit;
    if (!turn.organisation_id.empty()) {
        nlohmann::json usage = current_usage(context.documents, context.usage, turn.organisation_id);
        // Exhausted credits stop the question before any work is done. The body is written by hand
        // because the shared error reply would give 402 the general code REQUEST_FAILED.
        if (usage.value("throttled", false))
            return response.set_json(402, {{"error", "Your AI credits for this month are used up."}, {"code", "AI_CREDITS_EXHAUSTED"}});
        turn.max_iterations = max_iterations_of(organisation_setting(context, caller, turn.organisation_id, "agent_settings"));
        monthly_tokens = usage.value("tokenLimit", monthly_tokens);
    }
    turn.max_tokens = question_token_limit(monthly_tokens, context.usage_settings);
    // Room for a minimal answer is reserved beside the question. If that minimum were 200, a
    // question of 900 tokens would be refused at a limit of 1,000 and accepted at 1,100.
    if (estimated_tokens(question) + min_answer_tokens > turn.max_tokens)
        return response.set_json(400, {{"error", question_share_text(turn.max_tokens, context.usage_settings, estimated_tokens(question))},
                                       {"code", "QUESTION_TOO_LARGE"}});

    // This must come before the next statement, which moves the turn away.
    AnalystWorkspace workspace = workspace_of(context, kept, caller, turn.organisation_id);
    // The callback owns the turn and the workspace, since the caller and body are references it
    // cannot rely on later. The context stays a reference and must outlive the stream.
    response.set_stream(200, "text/event-stream", [&context, turn = std::move(turn), workspace = std::move(workspace)](BodyWriter& writer) {
        // Stores what a chosen option teaches. It refers to the turn and workspace held by the
        // enclosing callback, and reads the records afresh when it is called.
        auto learn = [&context, &turn, &workspace](const ChosenOption& chosen) {
            LearnedWordStore store(context.settings);
            learn_from_choice(chosen, workspace.records(), {store, context.audit, turn.user_id, turn.organisation_id});
        };
        stream_chat_turn(turn, workspace, {context.conversations, context.usage, context.last_queries, learn}, AgentPace{}, writer);
    });
    response.add_header("Cache-Control", "no-cache");
    // Asks proxies that honour this header not to buffer, so that events reach the client as they
    // are written.
    response.add_header("X-Accel-Buffering", "no");
}

// Whether a language model may plan questions, and which one where: never the key.
void describe_model(const ServiceContext& context, HttpResponse& response) {
    // The reply has the same members with or without a model, with null for host and model when
    // none is configured.
    if (!context.model_planner) return response.set_json(200, {{"configured", false}, {"host", nullptr}, {"model", nullptr}});
    const AnalystModelSettings& settings = context.model_planner->settings();
    response.set_json(200, {{"configured", true}, {"host", settings.host()}, {"model", settings.model}});
}

}  // namespace

void register_chat_routes(Router& router, const ServiceContext& context, const KeptDatasets& kept) {
    // The wrappers run from the outside in: token, then JSON body, then the share of answers, then
    // ask. A request with a bad token or body therefore never reaches the share.
    router.add("POST", "/api/ai/chat",
               authenticated_with_body(context, within_share(context.route_shares.answers,
                                                             [&context, &kept](const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
                                                                 ask(context, kept, caller, body, response);
                                                             })));
    router.add("GET", "/api/ai/model", authenticated(context, [&context](const ApiCaller&, HttpRequest&, HttpResponse& response) {
                   describe_model(context, response);
               }));
}

}  // namespace halvex
