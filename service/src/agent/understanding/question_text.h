#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace halvex {

// One word, number, date, symbol or quoted phrase of a question.
struct QuestionToken {
    std::string raw;    // as typed (quotes removed)
    std::string word;   // lower case, reduced to a simple singular ("orders" -> "order")
    bool quoted = false;
    bool used = false;  // consumed by the query
};

// A question cut into tokens. The parser marks each token it turns into part of the query, so that
// what is left over afterwards is exactly what it did not understand.
class QuestionText {
public:
    explicit QuestionText(const std::string& question);

    std::vector<QuestionToken> tokens;

    std::size_t size() const { return tokens.size(); }
    const std::string& word(std::size_t at) const;  // empty past the end
    // Whether the words starting at `at` are `phrase` (each compared with word()).
    bool matches(std::size_t at, const std::vector<std::string>& phrase) const;
    // Where any of the phrases starts first (and which); none when none occurs among unused tokens.
    std::optional<std::size_t> find(const std::vector<std::string>& phrase, std::size_t from = 0) const;
    bool has(const std::string& word) const;
    bool has_any(std::initializer_list<const char*> words) const;
    void use(std::size_t from, std::size_t count = 1);
    // A plain number at `at` ("12", "1,200.50", "$40", "15%"), none otherwise.
    std::optional<double> number(std::size_t at) const;
    // The question text with the token range replaced by `text`.
    std::string rewritten(std::size_t from, std::size_t count, const std::string& text) const;
};

// Words of a column or source name ("order_date" -> {"order", "date"}) in the same form as tokens.
std::vector<std::string> name_words(const std::string& name);

}  // namespace halvex
