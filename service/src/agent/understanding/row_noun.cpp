#include "agent/understanding/row_noun.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "agent/understanding/column_vocabulary.h"
#include "agent/understanding/question_words.h"

namespace halvex {

namespace {

// Words of a source's name that say how it was stored, not what its records are.
const std::set<std::string> storage_words = {
    "csv", "xlsx", "xls", "json", "txt", "tsv", "data", "dataset", "export", "import", "file", "sheet", "table", "list", "final",
    "copy", "new", "old", "latest", "record", "row", "entry", "item", "line", "document", "report", "raw", "clean", "all", "my", "our",
};

bool is_name_word(const std::string& word) {
    return word.size() >= 3 && std::all_of(word.begin(), word.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }) &&
           !storage_words.count(word);
}

// Lower-case words of a name as written, split on everything but letters and digits ("Shipments 2024.csv" -> shipments, 2024, csv).
std::vector<std::string> written_words(const std::string& name) {
    std::vector<std::string> words;
    std::string current;
    for (char c : readable_column(name) + " ") {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            current += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!current.empty()) {
            words.push_back(current);
            current.clear();
        }
    }
    return words;
}

// The last word of the name written as a plural ("orders" in sales_orders), in the singular.
std::string plural_in_name(const DatasetSource& source) {
    std::vector<std::string> words = written_words(source.name);
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        std::string one = singular(*word);
        if (one != *word && is_name_word(one)) return one;
    }
    return "";
}

// The entity an identifier column names ("expense" for expense_id or "Expense ID"), when the name has none.
std::string identified_entity(const DatasetSource& source) {
    for (const std::string& column : source.columns) {
        std::vector<std::string> words = written_words(column);
        if (words.size() == 2 && (words[1] == "id" || words[1] == "no" || words[1] == "number") && is_name_word(words[0])) return singular(words[0]);
    }
    return "";
}

}  // namespace

std::string row_noun(const DatasetSource& source) {
    std::string noun = plural_in_name(source);
    if (noun.empty()) noun = identified_entity(source);
    return noun.empty() ? "record" : noun;
}

std::string plural_noun(const std::string& noun) {
    if (noun.size() > 1 && noun.back() == 'y' && std::string("aeiou").find(noun[noun.size() - 2]) == std::string::npos)
        return noun.substr(0, noun.size() - 1) + "ies";
    if (!noun.empty() && (noun.back() == 's' || noun.back() == 'x')) return noun + "es";
    return noun + "s";
}

}  // namespace halvex
