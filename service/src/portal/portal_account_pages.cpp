/*
 * Renders the portal's start, account, AI settings, sign-in and not-found pages. Each function
 * returns a PortalPage made of a status, a title, body markup and labelled links; the account and
 * AI settings pages first fetch their data through the service context for the given viewer. Facts
 * and paragraphs are passed as plain text and escaped by the html_ helpers. List items and the
 * not-found text are assembled as markup, so their variable parts are escaped on the spot.
 */
#include <cctype>

#include "core/figure_format.h"
#include "knowledge/knowledge_datasets.h"
#include "portal/html_text.h"
#include "portal/portal_pages.h"
#include "usage/organisation_usage.h"

namespace halvex {

namespace {

// The limit handed to the knowledge store, which keeps the AI settings page from growing with the
// size of the knowledge base.
constexpr std::size_t listed_documents = 100;

std::string capitalised(std::string text) {
    // toupper is undefined for negative values, hence the cast to unsigned char. Only the first
    // byte changes: "free" becomes "Free", and an empty text is left alone.
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

std::string signed_in_as(const PortalViewer& viewer) {
    // The e-mail is shown either way; it stands in brackets after a name and alone when there is
    // none.
    return viewer.name.empty() ? viewer.email : viewer.name + " (" + viewer.email + ")";
}

std::string organisation_line(const PortalViewer& viewer) {
    // The id decides whether there is a workspace, not the name: one without a name is shown by
    // its id.
    if (viewer.organisation_id.empty()) return "No workspace yet: finish the setup in the app";
    return viewer.organisation_name.empty() ? viewer.organisation_id : viewer.organisation_name;
}

}  // namespace

PortalPage portal_home_page(const PortalViewer& viewer, const std::string& portal_path) {
    std::vector<std::string> pages;
    // The paths begin with a slash and are appended to portal_path, which therefore must not end
    // in one: "/portal" gives "/portal/account".
    for (const auto& [path, label] : {std::pair{"/account", "Plans & billing: your plan and this month's AI usage"},
                                      std::pair{"/ai", "AI conversations: the conversations you had with the agent"},
                                      std::pair{"/ai-feed", "AI Feed: the insights found in your workspace's data"},
                                      std::pair{"/ai-settings", "AI settings: your knowledge base and AI keys"},
                                      std::pair{"/data-sources", "Data sources: the files and systems of your workspace"}})
        pages.push_back(html_link(portal_path + path, label));
    // The list of pages is fixed and never empty, so the empty text given to html_list is not
    // shown.
    return {200, "Halvex portal",
            html_section("Account", html_facts({{"Signed in as", signed_in_as(viewer)}, {"Workspace", organisation_line(viewer)}})) +
                html_section("Pages", html_list(pages, "")),
            {{"Back to Halvex Agent", "/"}}};
}

PortalPage account_page(const PortalViewer& viewer, const ServiceContext& context) {
    // The result must hold tokensUsed, tokenLimit, percentage, accountType and throttled with the
    // types read below; the JSON library throws when one is missing or has another type.
    nlohmann::json usage = current_usage(context.documents, context.usage, UsageStore::account_of(viewer.organisation_id, viewer.user_id));
    std::string used = grouped_integer(usage["tokensUsed"].get<std::int64_t>()) + " of " +
                       grouped_integer(usage["tokenLimit"].get<std::int64_t>()) + " (" +
                       grouped_number(usage["percentage"].get<double>()) + "%)";
    std::vector<std::pair<std::string, std::string>> facts = {
        {"Signed in as", signed_in_as(viewer)},
        {"Workspace", organisation_line(viewer)},
        {"Plan", capitalised(usage["accountType"].get<std::string>())},
        {"AI tokens used this month", used},
    };
    // The Status row exists only once the limit is reached; otherwise the page has no such row.
    if (usage["throttled"].get<bool>()) facts.emplace_back("Status", "Monthly limit reached");
    return {200, "Plans & billing",
            html_section("Plan and usage", html_facts(facts)) +
                html_section("Billing and invoices", html_paragraph("Billing and invoices are not available in the local deployment.")),
            {{"Back to Settings", "/settings"}, {"Back to the chat", "/"}}};
}

PortalPage ai_settings_page(const PortalViewer& viewer, const ServiceContext& context) {
    // Supplies the dataset id the listing needs; the same call in register_account does not keep
    // it.
    std::string dataset_id = ensure_knowledge_dataset(context.documents, viewer.user_id);
    std::vector<std::string> documents;
    // html_list inserts items unescaped so that the span survives, which is why the document's
    // name and status are escaped one by one here.
    for (const KnowledgeDocument& document : context.knowledge.list(viewer.user_id, dataset_id, listed_documents))
        documents.push_back(html_escape(document.name) + " <span class=\"muted\">(" + html_escape(document.indexing_status) + ")</span>");
    std::string knowledge = html_list(documents, "Your knowledge base holds no documents yet. Add them on the Knowledge page of the app.");
    return {200, "AI settings",
            html_section("Knowledge base", knowledge) +
                html_section("AI keys", html_paragraph("Keys are provisioned centrally and used server-side; managing them is not "
                                                       "available in the local deployment.")),
            {{"Back to Settings", "/settings"}, {"Open Knowledge", "/knowledge"}}};
}

// Takes no viewer because there is none to show. It answers 200, not 401, as an ordinary page that
// leads to the app's sign-in.
PortalPage sign_in_page() {
    return {200, "Sign in to continue",
            html_paragraph("The portal shows the account that is signed in to Halvex Agent in this browser, and no one is "
                           "signed in here. Sign in within the app, then open this page again."),
            {{"Sign in to Halvex Agent", "/auth"}}};
}

PortalPage not_found_page(const std::string& path, const std::string& portal_path) {
    // The path is repeated inside hand-written markup, so it is escaped first: angle brackets in
    // it appear as characters and do not become tags. html_link escapes its own two arguments.
    return {404, "Page not found",
            "<p>There is no portal page at <code>" + html_escape(path) + "</code>.</p><p>" +
                html_link(portal_path, "Go to the portal's start page") + "</p>\n",
            {{"Back to Halvex Agent", "/"}}};
}

}  // namespace halvex
