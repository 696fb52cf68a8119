#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/analyst_conversation.h"

namespace halvex::test {

// What one answer must and must not say.
struct Expected {
    enum class Kind {
        answer,          // states the figures
        answer_or_ask,   // states the figures, or asks back without any figure
        choice,          // asks back with options, each a question naming one of `mentions`
        no_figure,       // declines or asks back: no computed result, none of the `absent` figures
    };
    Kind kind = Kind::answer;
    std::vector<std::string> figures;                           // each stated as a figure of its own
    std::vector<std::pair<std::string, std::string>> lines;     // a label and its figure on one line
    std::vector<std::string> mentions;                          // words the answer (or its options) must hold
    std::vector<std::string> absent;                            // foreseeable wrong figures
    std::vector<std::string> absent_words;                      // foreseeable wrong texts
};

// Lower case, Markdown escapes dropped and underscores read as spaces: "sales\\_orders" reads as
// "sales orders".
std::string readable(const std::string& text);

// Whether `figure` ("1,234.50") stands in `text` as a number of its own: not inside a longer number,
// a word or a percentage.
bool states_figure(const std::string& text, const std::string& figure);

// Whether one line of `text` holds `label` (as a word, any letter case) and `figure`.
bool states_line(const std::string& text, const std::string& label, const std::string& figure);

// Records a test failure, naming `where`, for each way `reply` misses `expected`.
void expect_reply(const AgentReply& reply, const Expected& expected, const std::string& where);

}  // namespace halvex::test
