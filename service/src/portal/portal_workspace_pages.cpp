/*
 * Builds the portal's pages on conversations, insights and data sources from the stores in the
 * service context. Lookups are bound to the user or organisation id in the viewer, not to one from
 * the request. The insight and data source lists link to single-item pages, where an id that is
 * not found leads to the not-found page. The functions only return a PortalPage; PortalSite::serve
 * has it written to the response.
 */
#include "core/clock.h"
#include "core/json_body.h"
#include "datasets/organisation_records.h"
#include "integrations/integration_config.h"
#include "portal/html_text.h"
#include "portal/portal_pages.h"

namespace halvex {

namespace {

// There is no paging, so entries beyond these limits do not appear in the portal.
constexpr std::size_t listed_conversations = 50;
constexpr std::size_t listed_insights = 50;

const char* no_workspace = "No workspace is linked to this account yet. Finish the setup in the app.";

// An ISO 8601 timestamp such as "2024-06-11T08:30:00Z" starts with its date, which takes ten
// characters.
std::string day_of(std::int64_t epoch_ms) { return iso8601(epoch_ms).substr(0, 10); }

// The workspace's integrations_config entries that have an id; none without a workspace.
std::vector<nlohmann::json> data_sources_of(const PortalViewer& viewer, const ServiceContext& context) {
    std::vector<nlohmann::json> sources;
    if (viewer.organisation_id.empty()) return sources;
    // An entry without an id could be neither linked to nor found by data_source_page, so it is
    // left out. is_object comes first so that text_member is only asked about objects.
    for (const nlohmann::json& entry : integration_configs(context.settings, viewer.user_id, viewer.organisation_id))
        if (entry.is_object() && !text_member(entry, "id").empty()) sources.push_back(entry);
    return sources;
}

// Falls back to the id, which data_sources_of has checked to be non-empty, so a link to the source
// has a visible label.
std::string source_name(const nlohmann::json& entry) {
    std::string name = text_member(entry, "name");
    return name.empty() ? text_member(entry, "id") : name;
}

}  // namespace

// Conversations hang on the user id, so this page needs no workspace, unlike the feed and the data
// sources.
PortalPage conversations_page(const PortalViewer& viewer, const ServiceContext& context) {
    ConversationFilter filter;
    filter.limit = listed_conversations;
    std::vector<std::string> items;
    // percent_encode keeps an id with a slash or another reserved character within one segment of
    // the route.
    for (const ConversationRecord& conversation : context.conversations.list(viewer.user_id, filter))
        items.push_back(html_link("/#/c/" + percent_encode(conversation.id), conversation.name.empty() ? "Untitled conversation" : conversation.name) +
                        " <span class=\"muted\">" + day_of(conversation.updated_at) + "</span>");
    std::string list = html_list(items, "No conversations yet. Ask the agent a question in the app and it will be listed here.");
    return {200, "AI conversations", html_section("Your latest conversations", list),
            {{"Back to the chat", "/"}, {"Open History", "/sessions"}}};
}

PortalPage feed_page(const PortalViewer& viewer, const ServiceContext& context, const std::string& portal_path) {
    // This text stays only when the viewer has no organisation. A workspace without insights gets
    // the empty-list text further down instead.
    std::string list = html_paragraph(no_workspace);
    if (!viewer.organisation_id.empty()) {
        std::vector<std::string> items;
        // Severity and status are joined into the markup by hand, so they are escaped here; day_of
        // yields only a formatted date.
        for (const Insight& insight : context.insights.latest(viewer.organisation_id, listed_insights))
            items.push_back(html_link(portal_path + "/ai-feed/" + percent_encode(insight.id), insight.title) + " <span class=\"muted\">" +
                            html_escape(insight.severity) + " · " + html_escape(insight.status) + " · " + day_of(insight.last_detected_at) + "</span>");
        list = html_list(items, "No insights yet. Generate them from the AI Feed of the app.");
    }
    return {200, "AI Feed", html_section("Insights of your workspace", list), {{"Back to the AI Feed", "/feed"}}};
}

PortalPage insight_page(const PortalViewer& viewer, const ServiceContext& context, const std::string& insight_id,
                        const std::string& portal_path) {
    // Without an organisation the store is not asked at all. That case and an unknown id get the
    // same not-found answer.
    auto insight = viewer.organisation_id.empty() ? std::nullopt : context.insights.find(insight_id, {viewer.organisation_id});
    // insight_id comes from the request's path, so the path handed on here is outside text as
    // well.
    if (!insight) return not_found_page(portal_path + "/ai-feed/" + insight_id, portal_path);
    std::string body = html_section("Finding", html_facts({{"Severity", insight->severity},
                                                           {"Status", insight->status},
                                                           {"Source", insight->source_label},
                                                           {"First detected", day_of(insight->first_detected_at)},
                                                           {"Last detected", day_of(insight->last_detected_at)},
                                                           {"Times seen", std::to_string(insight->occurrence_count)}}) +
                                                   html_paragraph(insight->description));
    return {200, insight->title, body, {{"Back to the AI Feed", "/feed"}}};
}

PortalPage data_sources_page(const PortalViewer& viewer, const ServiceContext& context, const std::string& portal_path) {
    std::string list = html_paragraph(no_workspace);
    // data_sources_of would return an empty list without a workspace anyway; the check is here to
    // choose between the "no workspace" and "no data sources" texts.
    if (!viewer.organisation_id.empty()) {
        std::vector<std::string> items;
        for (const nlohmann::json& entry : data_sources_of(viewer, context))
            items.push_back(html_link(portal_path + "/data-sources/" + percent_encode(text_member(entry, "id")), source_name(entry)) +
                            " <span class=\"muted\">" + html_escape(text_member(entry, "type")) + "</span>");
        list = html_list(items, "No data sources yet. Import a file or connect a system in the app.");
    }
    return {200, "Data sources", html_section("Your workspace's data sources", list),
            {{"Back to Data", "/data"}, {"Open Integrations", "/integrations"}}};
}

PortalPage data_source_page(const PortalViewer& viewer, const ServiceContext& context, const std::string& integration_id,
                            const std::string& portal_path) {
    // Searches only the entries of the viewer's own workspace. An id from elsewhere, or a viewer
    // without a workspace, falls through to the not-found page after the loop.
    for (const nlohmann::json& entry : data_sources_of(viewer, context)) {
        if (text_member(entry, "id") != integration_id) continue;
        // lastSyncAt is shown as the stored text, not shortened by day_of, and an empty one reads
        // "never".
        std::vector<std::pair<std::string, std::string>> facts = {
            {"Name", source_name(entry)},
            {"Type", text_member(entry, "type")},
            {"Last sync", text_member(entry, "lastSyncAt").empty() ? "never" : text_member(entry, "lastSyncAt")},
        };
        // An empty status adds no row, whereas a missing last sync still gets one.
        if (std::string status = text_member(entry, "lastSyncStatus"); !status.empty()) facts.emplace_back("Last sync status", status);
        std::vector<std::string> endpoints;
        // find_integration_config takes an array of entries, so the one already found is wrapped
        // in an array. If it returns nothing, endpoints stays empty and the section shows the text
        // about an imported file.
        if (auto config = find_integration_config(nlohmann::json::array({entry}), integration_id))
            for (const IntegrationEndpoint& endpoint : config->endpoints) endpoints.push_back(html_escape(endpoint.display_name()));
        return {200, source_name(entry), html_section("Details", html_facts(facts)) + html_section("Endpoints", html_list(endpoints, "No endpoints: its records come from an imported file.")),
                {{"Back to Data", "/data"}}};
    }
    return not_found_page(portal_path + "/data-sources/" + integration_id, portal_path);
}

}  // namespace halvex
