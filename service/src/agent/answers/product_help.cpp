/*
 * Matches the words of a question against four fixed topics about using the product and returns
 * prepared Markdown for the first topic that fits, or nothing. No data is read and no state is
 * kept, so the same words give the same answer. Each topic has its own small builder on top of
 * plain(); the one for data sources also attaches a structured choice next to its text.
 */
#include "agent/answers/product_help.h"

#include <string>
#include <vector>

namespace halvex {

namespace {

// These two texts are shown as options. The first holds "how", "import" and "file", the words the
// import rule below looks for; the second lacks the phrase "data source", so none of the rules
// here takes it.
const std::string import_file_question = "How do I import a CSV or Excel file?";
const std::string connect_system_question = "Connect a system such as Sage, SAP, Google Sheets or an API";

AnalystAnswer plain(std::string markdown) {
    AnalystAnswer answer;
    answer.markdown = std::move(markdown);
    return answer;
}

AnalystAnswer add_data_source() {
    AnalystAnswer answer = plain("What kind of data do you have? A file (CSV or Excel) is imported in a moment; a system such as Sage, SAP, "
                                 "Google Sheets or your own API is connected once and then fetched and synced.");
    // One list feeds both the Markdown bullets and the interaction, so the two cannot offer
    // different options.
    std::vector<std::string> options = {import_file_question, connect_system_question};
    for (const std::string& option : options) answer.markdown += "\n- " + option;
    answer.interaction = {{"kind", "choice"}, {"question", "What kind of data do you have?"}, {"options", options}};
    return answer;
}

AnalystAnswer import_file() {
    return plain("Drop the CSV or Excel file on this chat (or on the **Data** page), or attach it with the paperclip. I profile it first and show "
                 "its fields; then choose **Analytics** to store its rows as a data source I can count, total and trend, and **AI Knowledge** "
                 "to make its text searchable. **Ask about it without saving** answers questions about the file without storing it.");
}

AnalystAnswer add_knowledge_document() {
    return plain("Open **Knowledge** and drop the document there, or drop it on this chat and choose **AI Knowledge**. Text, Markdown, CSV and "
                 "JSON documents are indexed, so I can quote the passage that answers a question; other files are stored and listed but "
                 "not searched. Then ask me about it, for example \"What does our refund policy say about returns?\".");
}

AnalystAnswer invite_member() {
    return plain("Team members are invited in the Halvex portal, where their access is managed too: open it with the portal button under "
                 "this answer and invite your colleague by e-mail from the team settings there. Invitations are not sent from the chat.");
}

}  // namespace

// The rules run from top to bottom and the first match wins. A question that names knowledge, a
// document and a data source together is therefore answered as a knowledge document.
std::optional<AnalystAnswer> answer_product_help(const Words& w) {
    if (w.has("invite") && w.has_any({"member", "team", "colleague", "user", "people", "person"})) return invite_member();
    if (w.has("knowledge") && w.has_any({"add", "upload"}) && w.has_any({"document", "file", "doc"})) return add_knowledge_document();
    // Needs a word such as "how" or "help" as well, so a bare "connect a data source" falls
    // through and ends in nullopt.
    if (w.has_phrase({"data", "source"}) && w.has_any({"add", "connect"}) && w.has_any({"help", "how", "guide"})) return add_data_source();
    if (w.has("import") && w.has("file") && w.has_any({"how", "help"})) return import_file();
    return std::nullopt;
}

}  // namespace halvex
