/*
 * Calls the datasets API over HTTP on behalf of one user and organisation. An import runs in three
 * stages tied together by the id that the start reply returns: start, any number of row batches,
 * then finish or cancel. Most calls hand back the raw Reply so that a test can judge status and
 * body itself, while the lookups unpack the reply into plain JSON or text.
 */
#include "support/dataset_imports.h"

#include <algorithm>

#include "support/chat_events.h"

namespace halvex::test {

std::string with_thousands(long long value) {
    std::string digits = std::to_string(value), text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: for "20000" that is before
        // index 2, giving "20,000". The test for '-' keeps "-123456" from getting a comma right
        // after its sign.
        if (i > 0 && digits[i - 1] != '-' && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

Reply DatasetApi::start(const ImportedFile& file, const nlohmann::json& extra) const {
    nlohmann::json body = {{"organisationId", m_organisation}, {"name", file.name}, {"type", "csv"}, {"columns", file.columns}, {"totalRows", file.rows.size()}};
    // Assigned after the defaults, so a member of the same name in `extra` replaces the default,
    // for example to announce a wrong totalRows.
    for (const auto& [name, value] : extra.items()) body[name] = value;
    return m_client.api("POST", "/datasets/imports", m_user.jwt, body);
}

Reply DatasetApi::send(const std::string& import_id, const nlohmann::json& rows) const {
    return m_client.api("POST", "/datasets/imports/" + import_id + "/rows", m_user.jwt, nlohmann::json{{"rows", rows}});
}

Reply DatasetApi::finish(const std::string& import_id) const { return m_client.api("POST", "/datasets/imports/" + import_id + "/finish", m_user.jwt); }

Reply DatasetApi::cancel(const std::string& import_id) const { return m_client.api("DELETE", "/datasets/imports/" + import_id, m_user.jwt); }

// Stops at the first reply that is not the expected success and returns it, leaving the import as
// it is, without a cancel. A file without rows goes straight from start to finish.
Reply DatasetApi::import_whole(const ImportedFile& file, const nlohmann::json& extra, std::size_t batch) const {
    Reply started = start(file, extra);
    if (started.status != 201) return started;
    std::string import_id = started.body["importId"];
    // `batch` must be above zero, or `first` would never advance. With 12,000 rows and 5,000 per
    // batch the calls carry 5,000, 5,000 and 2,000 rows.
    for (std::size_t first = 0; first < file.rows.size(); first += batch) {
        nlohmann::json rows = nlohmann::json::array();
        for (std::size_t row = first; row < std::min(file.rows.size(), first + batch); ++row) rows.push_back(file.rows[row]);
        Reply sent = send(import_id, rows);
        if (sent.status != 200) return sent;
    }
    return finish(import_id);
}

Reply DatasetApi::list() const { return m_client.api("GET", "/datasets?organisationId=" + url_encode(m_organisation), m_user.jwt); }

Reply DatasetApi::preview(const std::string& dataset_id, const std::string& limit) const {
    // Without a limit the parameter is left out altogether, not sent empty.
    return m_client.api("GET", "/datasets/" + dataset_id + "/preview?organisationId=" + url_encode(m_organisation) + (limit.empty() ? "" : "&limit=" + limit),
                        m_user.jwt);
}

Reply DatasetApi::remove(const std::string& dataset_id) const {
    return m_client.api("DELETE", "/datasets/" + dataset_id + "?organisationId=" + url_encode(m_organisation), m_user.jwt);
}

// Null stands both for a failed list call and for an id that is not in the list.
nlohmann::json DatasetApi::listed(const std::string& dataset_id) const {
    Reply reply = list();
    if (reply.status != 200) return nullptr;
    for (const auto& dataset : reply.body["datasets"])
        if (dataset["id"] == dataset_id) return dataset;
    return nullptr;
}

std::vector<nlohmann::json> DatasetApi::records(const std::string& dataset_id) const {
    // The query asks for at most 5,000 records, so a count taken from the result cannot exceed
    // that.
    std::string query = queries({{{"method", "equal"}, {"attribute", "integration_id"}, {"values", {dataset_id}}}, {{"method", "limit"}, {"values", {5000}}}});
    Reply reply = m_client.v1("GET", documents_path + "integration_data/documents" + query, std::nullopt, m_user.session());
    std::vector<nlohmann::json> found;
    for (const auto& document : reply.body["documents"]) found.push_back(document);
    return found;
}

nlohmann::json DatasetApi::source_list() const {
    Reply reply = m_client.api("GET", "/settings?userId=" + m_user.id + "&organisationId=" + url_encode(m_organisation) + "&settingKey=integrations_config",
                               m_user.jwt);
    for (const auto& record : reply.body["documents"]) {
        nlohmann::json value = nlohmann::json::parse(record["setting_value"].get<std::string>());
        // The setting is JSON kept as text and may have been encoded twice; a string after the
        // first parse is therefore parsed again. Only the first record is used.
        return value.is_string() ? nlohmann::json::parse(value.get<std::string>()) : value;
    }
    return nlohmann::json::array();
}

std::string DatasetApi::ask(const std::string& question) const {
    Reply reply = m_client.api("POST", "/ai/chat", m_user.jwt, nlohmann::json{{"message", question}, {"mode", "chat"}, {"organisationId", m_organisation}});
    // The reply is an event stream, so its raw text is read and the pieces of the answer are
    // joined.
    return answer_text(events_of(reply.text));
}

}  // namespace halvex::test
