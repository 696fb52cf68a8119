/*
 * Replies where a person has to act: entering connection details, approving a change to data, or
 * going on after either. The replies consist of text and, where input is needed, an interaction
 * for the chat to present; nothing is saved or changed here. Follow-up messages are recognised by
 * their fixed opening words and are handled before the word tests, because their content could set
 * off those tests again.
 */
#include "agent/answers/person_questions.h"

#include "core/utf8_cut.h"
#include "decisions/action_words.h"

namespace halvex {

namespace {

// Must match the opening of the incoming message exactly, including the final space, since the
// name is read from right behind it.
const std::string saved_configuration_lead = "I saved the secure configuration for ";
constexpr std::size_t max_quoted_bytes = 200;
constexpr std::size_t max_url_bytes = 500;

// A text shorter than the lead compares as different, so no length check is needed.
bool starts_with(const std::string& text, const std::string& lead) { return text.compare(0, lead.size(), lead) == 0; }

AnalystAnswer plain(std::string markdown) {
    AnalystAnswer answer;
    answer.markdown = std::move(markdown);
    return answer;
}

// Needs a word for connecting and one for a system: "connect the crm" qualifies, while "connect
// sales and costs" doesn't.
bool asks_to_connect(const Words& words) {
    bool connecting = words.has_any({"connect", "integrate", "link"}) || words.has("setup") || words.has_phrase({"set", "up"});
    bool system = words.has_any({"integration", "api", "system", "sage", "sap", "sheet", "crm", "erp", "endpoint"});
    return connecting && system;
}

// The first https address in the question, when one is there.
std::string address_in(const std::string& question) {
    std::size_t at = question.find("https://");
    if (at == std::string::npos) return "";
    std::size_t end = question.find_first_of(" \t\r\n\"'<>", at);
    std::string address = question.substr(at, end == std::string::npos ? std::string::npos : end - at);
    while (!address.empty() && (address.back() == '.' || address.back() == ',' || address.back() == ')')) address.pop_back();
    // An address over the limit is dropped whole, since a shortened one would point somewhere
    // else.
    return address.size() > max_url_bytes ? "" : address;
}

nlohmann::json known_integration(const Words& words, const std::string& question) {
    // Starting values for the setup form. The known systems below overwrite only the members they
    // list, so the others keep these values.
    nlohmann::json integration = {{"name", ""}, {"type", "custom"}, {"grantType", "client_credentials"}, {"method", "GET"}, {"responsePath", "data"}};
    if (words.has("sage")) integration.update({{"name", "Sage"}, {"type", "sage"}, {"grantType", "password"}});
    else if (words.has("sap")) integration.update({{"name", "SAP"}, {"type", "sap"}});
    else if (words.has("google") && words.has("sheet")) integration.update({{"name", "Google Sheets"}, {"type", "google_sheets"}});
    // The order of this list decides, not the order in the question: "customers and invoices"
    // gives "invoices".
    for (const char* kind : {"order", "invoice", "customer", "product", "payment"}) {
        if (!words.has(kind)) continue;
        std::string plural = std::string(kind) + "s";
        integration["dataType"] = plural;
        // Capitalises the first letter, so "orders" becomes "Orders"; the arithmetic relies on the
        // kinds above being lower-case ASCII.
        integration["endpointLabel"] = std::string(1, static_cast<char>(plural[0] - 'a' + 'A')) + plural.substr(1);
        break;
    }
    std::string address = address_in(question);
    // The member is left out altogether when the question holds no usable address.
    if (!address.empty()) integration["dataUrl"] = address;
    return integration;
}

AnalystAnswer integration_setup(const Words& words, const std::string& question) {
    nlohmann::json integration = known_integration(words, question);
    // An empty name means that no known system was mentioned, and the sentences then use a general
    // wording.
    std::string system = integration["name"].get<std::string>().empty() ? "the system" : integration["name"].get<std::string>();
    AnalystAnswer answer = plain("To connect " + system +
                                 ", fill in the secure setup form below. Credentials go straight to your workspace settings and never into "
                                 "this conversation, so please don't paste them here.");
    answer.interaction = {{"kind", "integration_setup"},
                          {"question", "Enter the connection details for " + system + "."},
                          {"integration", integration}};
    return answer;
}

AnalystAnswer approval(const std::string& question) {
    // The shortened request is used both in the question and in the option, so what the person
    // reads is what comes back as approved.
    std::string request = cut_utf8(question, max_quoted_bytes);
    AnalystAnswer answer = plain("This would change or remove data in your workspace, so I need your approval first.");
    // The first option begins with the prefix that answer_needing_a_person looks for, so sending
    // it back as a message leads to approved().
    answer.interaction = {{"kind", "approval"},
                          {"question", "Do you approve this change: “" + request + "”?"},
                          {"options", {approved_request_prefix + request, "Cancel"}}};
    return answer;
}

// Receives the request without its prefix. Approval ends in an explanation of where to make the
// change; no store is touched.
AnalystAnswer approved(const std::string& request) {
    return plain("Approved: “" + cut_utf8(request, max_quoted_bytes) +
                 "”.\n\nI can't change or remove stored data from the chat in this workspace, so **nothing was changed**. "
                 "To change or remove a data source, open **Data** and manage it there; for a connected system, use **Integrations**.");
}

AnalystAnswer configuration_saved(const std::string& question) {
    // The caller has already checked the lead, so this position lies within the text.
    std::string rest = question.substr(saved_configuration_lead.size());
    // The name runs up to this phrase, not to the first full stop: "Store v2.1. Do not repeat"
    // gives "Store v2.1". Without the phrase, the rest of the message is taken.
    std::size_t end = rest.find(". Do not repeat");
    std::string name = cut_utf8(rest.substr(0, end), max_quoted_bytes);
    return plain("The configuration for **" + name +
                 "** is saved in your workspace settings; I won't repeat any credentials.\n\n"
                 "Safest next steps:\n"
                 "1. Open **Integrations** and press **Test** on " + name + " to check the connection over HTTPS.\n"
                 "2. When the test passes, press **Fetch** to store its records, then **Sync** to add them to the knowledge base.\n"
                 "3. Come back here and ask about the new data.");
}

}  // namespace

std::optional<AnalystAnswer> answer_needing_a_person(const Words& words, const std::string& question) {
    if (starts_with(question, saved_configuration_lead)) return configuration_saved(question);
    // Must come before the test for data changes: the approved request still holds the words that
    // asked for the change and would bring up the approval question again.
    if (starts_with(question, approved_request_prefix)) return approved(question.substr(approved_request_prefix.size()));
    // Only a message consisting of this one word counts; "cancel the last order" goes on to the
    // tests below.
    if (words.list == std::vector<std::string>{"cancel"}) return plain("Cancelled — nothing was saved or changed.");
    // A question that fits both this test and the next gets the setup form rather than the
    // approval question.
    if (asks_to_connect(words)) return integration_setup(words, question);
    if (asks_to_change_data(words)) return approval(question);
    return std::nullopt;
}

}  // namespace halvex
