/*
 * Wraps a term in quotation marks, doubling inner ones: a"b becomes "a""b".
 */
#include "knowledge/full_text_phrase.h"

namespace halvex {

std::string full_text_phrase(const std::string& term) {
    std::string phrase = "\"";
    for (char c : term) {
        if (c == '"') phrase += '"';
        phrase += c;
    }
    return phrase + "\"";
}

}  // namespace halvex
