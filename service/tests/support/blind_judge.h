#pragma once

#include <string>

#include "support/analyst_conversation.h"
#include "support/blind_cases.h"

namespace halvex::test {

// How one answer of the blind set fared.
enum class BlindOutcome {
    correct,     // says what was expected, and none of the foreseeable wrong figures
    wrong,       // states a figure it should not: a computed result or figure that misses what was
                 // expected, or any figure where the question had to be asked back
    asked_back,  // no figure; asks the person instead
    declined,    // no figure and no question back
};

struct BlindVerdict {
    BlindOutcome outcome = BlindOutcome::declined;
    std::string why;  // what was missing or wrong; empty when correct
};

// Judges `reply` to `question` against what the set expects. Strict: every expected figure, label
// and name present and no foreseeable wrong figure stated.
BlindVerdict judge_blind_reply(const std::string& question, const AgentReply& reply, const BlindExpectation& expect);

// Whether `figure` is stated in `text` as a number of its own, followed by "%" (or "percent") when
// `percent` says it must be, and not when it must not.
bool states_blind_figure(const std::string& text, const FigureForms& figure);

const char* outcome_name(BlindOutcome outcome);

}  // namespace halvex::test
