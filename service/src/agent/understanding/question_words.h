#pragma once

#include <string>
#include <vector>

namespace halvex {

// A question (or a column or source name) as lower-case words, each reduced to a simple singular
// form so that "orders" meets "order_id" and "categories" meets "category".
struct Words {
    std::vector<std::string> list;

    bool has(const std::string& word) const;
    bool has_any(std::initializer_list<const char*> words) const;
    // Whether `phrase` (already split into words) occurs as consecutive words.
    bool has_phrase(const std::vector<std::string>& phrase) const;
    // The position of the first occurrence of `word`, or list.size().
    std::size_t find(const std::string& word, std::size_t from = 0) const;
};

std::string lower_case(std::string text);
// "categories" -> "category", "orders" -> "order", "status" -> "status".
std::string singular(const std::string& word);
// Splits on everything but letters and digits; "order_date" -> {"order", "date"}.
Words words_of(const std::string& text);

}  // namespace halvex
