/*
 * Cuts a question into tokens in one left-to-right pass, then lets a reader search them, mark
 * those it has consumed and read numbers from them. The constructor fills the token list and the
 * other methods address it by index. Searches go through matches(), which refuses used tokens, so
 * marking a token hides it from find(), has() and has_any(). word(), number() and rewritten()
 * ignore the used flag, so a caller that needs an unused token must check it separately.
 */
#include "agent/understanding/question_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "agent/understanding/question_words.h"

namespace halvex {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80; }

// Whether the character at `at` joins digits on both sides ("1,200", "19.5", "2026-03-01").
bool joins_digits(const std::string& text, std::size_t at) {
    // Both neighbours must be digits, so the comma in "1,200" stays in the number while the one in
    // "12, 15" ends it. The bounds are tested first to keep both lookups inside the text.
    return at > 0 && at + 1 < text.size() && is_digit(text[at - 1]) && is_digit(text[at + 1]) &&
           (text[at] == '.' || text[at] == ',' || text[at] == '-' || text[at] == '/' || text[at] == ':');
}

QuestionToken token_of(const std::string& raw, bool quoted) {
    QuestionToken token;
    token.raw = raw;
    token.quoted = quoted;
    // Quoted text is lowered but keeps its plural: Orders becomes "orders" in quotes and "order"
    // without them.
    token.word = quoted ? lower_case(raw) : singular(lower_case(raw));
    return token;
}

}  // namespace

QuestionText::QuestionText(const std::string& question) {
    const std::string& q = question;
    std::string current;
    auto flush = [&] {
        if (!current.empty()) tokens.push_back(token_of(current, false));
        current.clear();
    };
    for (std::size_t i = 0; i < q.size(); ++i) {
        char c = q[i];
        // An apostrophe right after a word character, as in "don't", opens no quote.
        bool opens_quote = (c == '"' || (c == '\'' && (i == 0 || !is_word_char(q[i - 1])))) && current.empty();
        if (opens_quote) {
            std::size_t close = q.find(c, i + 1);
            // A quote needs a closing mark, some content and no word character straight after it;
            // otherwise the opening mark just separates words.
            if (close != std::string::npos && close > i + 1 && (close + 1 == q.size() || !is_word_char(q[close + 1]))) {
                tokens.push_back(token_of(q.substr(i + 1, close - i - 1), true));
                i = close;
                continue;
            }
        }
        if (is_word_char(c) || joins_digits(q, i)) {
            current += c;
            continue;
        }
        flush();
        if (c == '>' || c == '<' || c == '=' || c == '%') {
            std::string symbol(1, c);
            // Takes the = along, so ">=" is one token instead of two.
            if ((c == '>' || c == '<') && i + 1 < q.size() && q[i + 1] == '=') symbol += q[++i];
            tokens.push_back(token_of(symbol, false));
        }
    }
    flush();
}

const std::string& QuestionText::word(std::size_t at) const {
    // Static, so the returned reference outlives the call.
    static const std::string none;
    return at < tokens.size() ? tokens[at].word : none;
}

bool QuestionText::matches(std::size_t at, const std::vector<std::string>& phrase) const {
    if (phrase.empty() || at + phrase.size() > tokens.size()) return false;
    for (std::size_t i = 0; i < phrase.size(); ++i)
        if (tokens[at + i].used || tokens[at + i].word != phrase[i]) return false;
    return true;
}

std::optional<std::size_t> QuestionText::find(const std::vector<std::string>& phrase, std::size_t from) const {
    for (std::size_t at = from; at < tokens.size(); ++at)
        if (matches(at, phrase)) return at;
    return std::nullopt;
}

bool QuestionText::has(const std::string& w) const { return find({w}).has_value(); }

bool QuestionText::has_any(std::initializer_list<const char*> words) const {
    return std::any_of(words.begin(), words.end(), [this](const char* w) { return has(w); });
}

void QuestionText::use(std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count && i < tokens.size(); ++i) tokens[i].used = true;
}

std::optional<double> QuestionText::number(std::size_t at) const {
    if (at >= tokens.size() || tokens[at].quoted) return std::nullopt;
    std::string text = tokens[at].raw;
    // Dates and times such as "2026-03-01" or "10:30" are single tokens that start with a digit,
    // so they are turned away before parsing.
    if (text.find('-') != std::string::npos || text.find('/') != std::string::npos || text.find(':') != std::string::npos) return std::nullopt;
    if (text.empty() || !is_digit(text[0])) return std::nullopt;
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    double scale = 1;
    if (!text.empty() && (text.back() == 'k' || text.back() == 'K')) scale = 1000, text.pop_back();
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must parse: "12kg" gives none, while "1.5k" has already lost its k and gives
    // 1.5 * 1000 = 1500.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value * scale;
}

std::string QuestionText::rewritten(std::size_t from, std::size_t count, const std::string& text) const {
    std::string result;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // The replacement goes in when the loop reaches this index, so from must be that of an
        // existing token.
        if (i == from) result += (result.empty() ? "" : " ") + text;
        if (i >= from && i < from + count) continue;
        result += (result.empty() ? "" : " ") + (tokens[i].quoted ? "\"" + tokens[i].raw + "\"" : tokens[i].raw);
    }
    return result;
}

std::vector<std::string> name_words(const std::string& name) {
    std::vector<std::string> words;
    for (const QuestionToken& token : QuestionText(name).tokens) words.push_back(token.word);
    return words;
}

}  // namespace halvex
