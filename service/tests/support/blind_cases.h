#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace halvex::test {

// How a figure may be written in an answer: any of `forms` ("1,234.50", "1,234.5", ...), and whether
// "%" (or "percent") must, may or must not follow it.
struct FigureForms {
    enum class Percent { no, yes, either };
    std::vector<std::string> forms;
    Percent percent = Percent::no;
};

// A label of a ranked or grouped list with the figure beside it.
struct LabelledFigure {
    std::string label;
    FigureForms figure;
};

// What one answer of the blind question set must say.
struct BlindExpectation {
    enum class Kind { figure, list, text, asked_back };
    Kind kind = Kind::figure;
    std::vector<FigureForms> figures;                 // each stated somewhere in the answer
    std::vector<LabelledFigure> items;                // each label with its figure on one line
    std::vector<std::vector<std::string>> order;      // labels in rank order; labels of one group tie
    std::vector<std::vector<std::string>> mentions;   // each named by one of its spellings
    std::vector<std::string> absent;                  // foreseeable wrong figures
};

struct BlindTurn {
    std::string question;
    BlindExpectation expect;
};

// One case: a question, or a conversation of follow-ups asked in order.
struct BlindCase {
    std::string id;
    std::vector<std::string> kinds;  // the ways of asking it exercises ("verb", "superlative", ...)
    int round = 1;                   // the round of writing that added it: each round is a held-out extension
    std::vector<BlindTurn> turns;
};

struct BlindFixture {
    std::string name;                // the source name: the file name without ".csv"
    std::filesystem::path file;
};

struct BlindQuestionSet {
    std::vector<BlindFixture> fixtures;
    std::vector<BlindCase> cases;
};

// The answers known to state a wrong figure today, each "<case id>" or "<case id>#<turn>" (turns count
// from 1) on a line of its own, after which a comment may follow; "#" at the start of a line is a comment.
// Read from known_wrong.txt in `folder`; none when the file is missing.
std::set<std::string> load_known_wrong(const std::filesystem::path& folder);

// The name known_wrong.txt gives one turn of a case.
std::string turn_key(const BlindCase& blind_case, std::size_t turn);

// Reads the expectations the set's own script wrote (expected.json in `folder`). Throws
// std::runtime_error when the file is missing or not of that shape.
BlindQuestionSet load_blind_question_set(const std::filesystem::path& folder);

}  // namespace halvex::test
