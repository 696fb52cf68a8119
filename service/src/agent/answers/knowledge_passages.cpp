/*
 * Answers from knowledge documents by counting shared words and quoting a stored sentence, so the
 * quoted wording comes from the document. A request to summarise a named document gets its first
 * sentences. Otherwise each sentence is scored by the question's terms found in it and in its
 * document's name, and the best one is quoted if it covers enough of them. For questions about an
 * amount, only sentences with a digit compete, and a number with a fitting unit is placed in
 * front.
 */
#include "agent/answers/knowledge_passages.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "core/figure_format.h"
#include "agent/answers/knowledge_citations.h"
#include "agent/understanding/question_words.h"

namespace halvex {

namespace {

constexpr std::size_t max_quote = 400;
constexpr std::size_t max_summary_sentences = 3;
// Limit for each document: splitting stops once this many sentences have been kept.
constexpr std::size_t max_sentences = 5000;

struct Sentence {
    std::string text;
    std::set<std::string> words;  // simple singular forms
};

// A plain comparison also works for negative char values, which std::isdigit accepts only after a
// cast.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The text cut into sentences: at ". ", "! ", "? " and at line breaks; heading and list marks dropped.
std::vector<Sentence> sentences_of(const std::string& text) {
    std::vector<Sentence> sentences;
    std::string current;
    // Stores the collected text as a sentence and starts a new one. "## Returns " becomes
    // "Returns"; text made only of marks or blanks, or without a word, is dropped.
    auto flush = [&] {
        std::size_t start = current.find_first_not_of(" \t#>*-");
        std::size_t end = current.find_last_not_of(" \t");
        if (start != std::string::npos && end >= start) {
            std::string trimmed = current.substr(start, end - start + 1);
            Words words = words_of(trimmed);
            if (!words.list.empty()) sentences.push_back({trimmed, {words.list.begin(), words.list.end()}});
        }
        current.clear();
    };
    for (std::size_t i = 0; i < text.size() && sentences.size() < max_sentences; ++i) {
        char c = text[i];
        // A line break ends a sentence without punctuation, so headings and list items don't run
        // into the text after them.
        if (c == '\n' || c == '\r') {
            flush();
            continue;
        }
        current += c;
        // Blank space or the end of the text must follow the mark, so "3.5 kg" stays whole while
        // "30 days. Then" is cut after "days.".
        bool ends = (c == '.' || c == '!' || c == '?') && (i + 1 == text.size() || std::isspace(static_cast<unsigned char>(text[i + 1])));
        if (ends && !(c == '.' && i > 0 && is_digit(text[i - 1]) && i + 1 < text.size() && is_digit(text[i + 1]))) flush();
    }
    // Keeps a last sentence that ends without a mark or line break.
    flush();
    return sentences;
}

std::string bounded(const std::string& text) {
    if (text.size() <= max_quote) return text;
    // Cuts at the last space within the limit, unless that would lose more than half: a space at
    // 392 cuts there, while one at 150 is ignored and the cut falls at 400.
    std::size_t cut = text.rfind(' ', max_quote);
    return text.substr(0, cut == std::string::npos || cut < max_quote / 2 ? max_quote : cut) + " …";
}

std::string quote(const std::string& sentence) { return "> " + markdown_text(bounded(sentence)); }

// Questions whose answer is an amount: the passage must hold a number.
bool asks_for_amount(const Words& w) {
    return w.has_phrase({"how", "many"}) || w.has_phrase({"how", "much"}) || w.has_phrase({"how", "long"}) || w.has_phrase({"how", "often"}) ||
           w.has("percentage") || w.has_phrase({"what", "percent"});
}

// "30 days" in the sentence when the question asks about days: the number with the unit asked about.
std::string amount_in(const std::string& sentence, const Words& question) {
    for (std::size_t at = 0; at < sentence.size(); ++at) {
        // A number must start here: the 4 in "A4" follows a letter and is passed over.
        if (!is_digit(sentence[at]) || (at > 0 && std::isalnum(static_cast<unsigned char>(sentence[at - 1])))) continue;
        // Runs over digits, commas and points, then steps back over trailing punctuation, so
        // "1,500." gives "1,500".
        std::size_t end = at;
        while (end < sentence.size() && (is_digit(sentence[end]) || sentence[end] == ',' || sentence[end] == '.')) ++end;
        while (end > at && !is_digit(sentence[end - 1])) --end;
        std::size_t unit = end;
        while (unit < sentence.size() && sentence[unit] == ' ') ++unit;
        std::size_t unit_end = unit;
        while (unit_end < sentence.size() && std::isalpha(static_cast<unsigned char>(sentence[unit_end]))) ++unit_end;
        std::string unit_word = sentence.substr(unit, unit_end - unit);
        // Asked about days, "Over 5 kg, return within 30 days" passes over 5, because "kg" isn't
        // in the question, and returns "30 days".
        if (!unit_word.empty() && question.has(singular(lower_case(unit_word))))
            return sentence.substr(at, unit_end - at);
        // A percent sign is accepted whatever unit the question mentions.
        if (end < sentence.size() && sentence[end] == '%') return sentence.substr(at, end - at + 1);
        at = end;
    }
    // Tells the caller to lead with the document's name instead of a figure.
    return "";
}

bool has_number(const std::string& sentence) { return std::any_of(sentence.begin(), sentence.end(), is_digit); }

// Counts terms rather than occurrences, so a word repeated in a sentence scores once.
std::size_t covered(const std::set<std::string>& words, const std::vector<std::string>& terms) {
    return static_cast<std::size_t>(std::count_if(terms.begin(), terms.end(), [&](const std::string& term) { return words.count(term) > 0; }));
}

// The document the question names to be summarised ("Summarise Returns policy.md …"), if any.
const KnowledgeText* named_for_summary(const std::string& question, const Words& words, const std::vector<KnowledgeText>& documents) {
    if (!words.has_any({"summarise", "summarize", "summary", "overview"})) return nullptr;
    std::string lower = lower_case(question);
    // The name may stand anywhere in the question in any case; if several documents match, the
    // first in the list wins.
    for (const KnowledgeText& document : documents)
        if (lower.find(lower_case(document.name)) != std::string::npos) return &document;
    return nullptr;
}

AnalystAnswer summary_of(const KnowledgeText& document) {
    AnalystAnswer answer;
    std::vector<Sentence> sentences = sentences_of(document.text);
    answer.markdown = "**" + markdown_text(document.name) + "** (" + grouped_integer(static_cast<std::int64_t>(words_of(document.text).list.size())) +
                      " words) opens with:\n";
    // The line with a lone quote mark between two sentences keeps them in one quotation, as
    // separate paragraphs.
    for (std::size_t i = 0; i < sentences.size() && i < max_summary_sentences; ++i) answer.markdown += (i == 0 ? "\n" : "\n>\n") + quote(sentences[i].text);
    // Replaces the opening written above, which would otherwise announce sentences that don't
    // exist.
    if (sentences.empty()) answer.markdown = "**" + markdown_text(document.name) + "** holds no text to summarise.";
    answer.source_names.push_back(document.name);
    return answer;
}

}  // namespace

std::optional<AnalystAnswer> answer_from_knowledge(const std::string& question, const std::vector<KnowledgeText>& documents) {
    if (documents.empty()) return std::nullopt;
    Words words = words_of(question);
    if (const KnowledgeText* named = named_for_summary(question, words, documents)) return summary_of(*named);
    std::vector<std::string> terms = knowledge_terms(question);
    bool amount = asks_for_amount(words);
    const KnowledgeText* best_document = nullptr;
    const Sentence* best = nullptr;
    std::size_t best_score = 0;
    // Keeps the sentences of all documents until the answer is written, because best points into
    // them.
    std::vector<std::vector<Sentence>> split;
    // Reserved in full so that the outer vector doesn't reallocate while best is in use.
    split.reserve(documents.size());
    for (const KnowledgeText& document : documents) {
        split.push_back(sentences_of(document.text));
        Words name_words = words_of(document.name);
        std::size_t from_name = covered({name_words.list.begin(), name_words.list.end()}, terms);
        for (const Sentence& sentence : split.back()) {
            std::size_t own = covered(sentence.words, terms);
            // The name alone can't make a sentence win; it must hold a term itself. Without any
            // terms nothing qualifies, best stays null and the question is declined.
            if (own == 0 || (amount && !has_number(sentence.text))) continue;
            // With the terms "refund", "policy" and "period", a document called "Refund policy"
            // gives 2 and a sentence holding only "period" adds 1, making 3.
            std::size_t score = own + from_name;
            // The strict comparison keeps the earliest sentence of the earliest document when
            // scores are equal.
            if (score > best_score) best_score = score, best = &sentence, best_document = &document;
        }
    }
    AnalystAnswer answer;
    // Every term but one must be in the passage or its document's name: a question about "warranty"
    // is not answered by a refund passage that shares only "days" and "policy".
    if (!best || best_score + 1 < terms.size()) {
        answer.markdown = "None of your knowledge documents states that, so I haven't guessed. Add a document that covers it on the "
                          "Knowledge page, or ask about the figures in your data.";
        return answer;
    }
    std::string figure = amount ? amount_in(best->text, words) : "";
    std::string source = "**" + markdown_text(best_document->name) + "**";
    answer.markdown = (figure.empty() ? "According to " + source + ":" : "**" + markdown_text(figure) + "**, according to " + source + ":") + "\n\n" +
                      quote(best->text);
    answer.source_names.push_back(best_document->name);
    return answer;
}

}  // namespace halvex
