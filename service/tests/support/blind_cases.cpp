/*
 * Loads the blind question set from its folder: expected.json becomes fixtures, cases and turns,
 * and known_wrong.txt a set of turn names. The small converters above the loader each turn one
 * JSON level into its struct and throw when a required key is absent or has the wrong type. The
 * loader gives those errors one exception type. The names in known_wrong.txt are meant to be
 * compared with what turn_key builds, so both must keep the same format.
 */
#include "support/blind_cases.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace halvex::test {

namespace {

FigureForms figure_of(const nlohmann::json& figure) {
    FigureForms forms;
    forms.forms = figure.at("any").get<std::vector<std::string>>();
    // The judge quotes the first form when a figure is missing, so the list must never be empty.
    if (forms.forms.empty()) throw std::runtime_error("a figure without any form");
    const nlohmann::json& percent = figure.at("percent");
    // The key is required and takes either a boolean or the string "either"; any other value,
    // including another string, ends up as "no".
    forms.percent = percent.is_string() && percent == "either" ? FigureForms::Percent::either
                    : percent.is_boolean() && percent.get<bool>() ? FigureForms::Percent::yes
                                                                  : FigureForms::Percent::no;
    return forms;
}

BlindExpectation::Kind kind_of(const std::string& name) {
    if (name == "figure") return BlindExpectation::Kind::figure;
    if (name == "list") return BlindExpectation::Kind::list;
    if (name == "text") return BlindExpectation::Kind::text;
    if (name == "asked_back") return BlindExpectation::Kind::asked_back;
    throw std::runtime_error("unknown expectation kind " + name);
}

// Only "kind" is required. The other keys default to empty lists, which the judge treats as
// nothing to check.
BlindExpectation expectation_of(const nlohmann::json& expect) {
    BlindExpectation expectation;
    expectation.kind = kind_of(expect.at("kind").get<std::string>());
    for (const auto& figure : expect.value("figures", nlohmann::json::array())) expectation.figures.push_back(figure_of(figure));
    for (const auto& item : expect.value("items", nlohmann::json::array()))
        expectation.items.push_back({item.at("label").get<std::string>(), figure_of(item.at("figure"))});
    expectation.order = expect.value("order", std::vector<std::vector<std::string>>{});
    expectation.mentions = expect.value("mentions", std::vector<std::vector<std::string>>{});
    expectation.absent = expect.value("absent", std::vector<std::string>{});
    return expectation;
}

}  // namespace

BlindQuestionSet load_blind_question_set(const std::filesystem::path& folder) {
    std::ifstream stream(folder / "expected.json");
    if (!stream) throw std::runtime_error("cannot read " + (folder / "expected.json").string());
    // With exceptions switched off, a syntax error yields a discarded value, which the next line
    // tests for.
    nlohmann::json document = nlohmann::json::parse(stream, nullptr, false);
    if (document.is_discarded()) throw std::runtime_error("expected.json is not JSON");
    BlindQuestionSet set;
    // Covers missing keys and wrong types found by at(), get() and value(), also inside the
    // converters. The std::runtime_error they throw themselves is not a JSON exception and passes
    // through with its own message.
    try {
        for (const auto& fixture : document.at("datasets"))
            set.fixtures.push_back({fixture.at("name").get<std::string>(), folder / fixture.at("file").get<std::string>()});
        for (const auto& entry : document.at("cases")) {
            // The turns start out empty and are filled below; "round" may be left out and is then
            // 1.
            BlindCase blind_case{entry.at("id").get<std::string>(), entry.at("kinds").get<std::vector<std::string>>(), entry.value("round", 1), {}};
            for (const auto& turn : entry.at("turns"))
                blind_case.turns.push_back({turn.at("question").get<std::string>(), expectation_of(turn.at("expect"))});
            if (blind_case.turns.empty()) throw std::runtime_error(blind_case.id + " has no question");
            set.cases.push_back(std::move(blind_case));
        }
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(std::string("expected.json is not of the expected shape: ") + error.what());
    }
    return set;
}

// When the file cannot be opened the first getline fails, so the loop never runs and the set stays
// empty.
std::set<std::string> load_known_wrong(const std::filesystem::path& folder) {
    std::set<std::string> known;
    std::ifstream file(folder / "known_wrong.txt");
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line.front() == '#') continue;
        // Cuts at the first space or tab: "c7#2 rounded" gives "c7#2". Without one, find_first_of
        // returns npos and the whole line is kept.
        known.insert(line.substr(0, line.find_first_of(" \t")));
    }
    return known;
}

// `turn` counts from 0 but the name from 1: index 1 of a three-turn case "c7" gives "c7#2", while
// a single-turn case is just "c7".
std::string turn_key(const BlindCase& blind_case, std::size_t turn) {
    return blind_case.turns.size() > 1 ? blind_case.id + "#" + std::to_string(turn + 1) : blind_case.id;
}

}  // namespace halvex::test
