#include <atomic>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "support/blind_cases.h"
#include "support/blind_judge.h"
#include "support/csv_table.h"
#include "support/service_test.h"
#include "support/workspace_files.h"

namespace halvex::test {

namespace {

// The answers are paced for people to read, so the set is asked by several people of their own
// workspaces at once. The service lets one person run three questions side by side and frees a place
// only just after the last byte of an answer went out, so each asks two at a time.
constexpr std::size_t askers = 3;
constexpr std::size_t conversations_per_asker = 2;
constexpr std::size_t shown_answer_chars = 160;

struct TurnResult {
    const BlindCase* blind_case = nullptr;
    std::size_t turn = 0;
    BlindVerdict verdict;
    std::string answer;
};

// The answer on one line, cut to a readable length.
std::string shortened(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            if (!line.empty() && line.back() != ' ') line += " / ";
        } else {
            line.push_back(c);
        }
    }
    if (line.size() <= shown_answer_chars) return line;
    std::size_t cut = shown_answer_chars;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 character
    return line.substr(0, cut) + "…";
}

// A person with a workspace of their own holding every fixture, imported as the Web UI imports files.
TestUser asker_with_fixtures(const ServiceClient& client, const BlindQuestionSet& set) {
    TestUser user = sign_up(client);
    std::string organisation = create_organisation(client, user);
    for (const auto& fixture : set.fixtures)
        import_file(client, user, organisation, fixture.name + ".csv", read_csv_table(fixture.file));
    return user;
}

// Asks every case's questions, each case in a conversation of its own, several at a time.
std::vector<TurnResult> ask_all(const ServiceClient& client, const std::vector<TestUser>& users, const BlindQuestionSet& set) {
    std::vector<std::vector<TurnResult>> per_case(set.cases.size());
    std::atomic<std::size_t> next{0};
    auto work = [&](const TestUser& user) {
        for (std::size_t index = next++; index < set.cases.size(); index = next++) {
            const BlindCase& blind_case = set.cases[index];
            AnalystConversation conversation(client, user.jwt);
            for (std::size_t turn = 0; turn < blind_case.turns.size(); ++turn) {
                const BlindTurn& asked = blind_case.turns[turn];
                AgentReply reply = conversation.ask(asked.question);
                per_case[index].push_back({&blind_case, turn, judge_blind_reply(asked.question, reply, asked.expect), reply.text});
            }
        }
    };
    std::vector<std::thread> workers;
    for (const auto& user : users)
        for (std::size_t worker = 0; worker < conversations_per_asker; ++worker) workers.emplace_back(work, std::cref(user));
    for (auto& worker : workers) worker.join();
    std::vector<TurnResult> results;
    for (auto& turns : per_case) results.insert(results.end(), turns.begin(), turns.end());
    return results;
}

// Whether an environment variable is set to "1".
bool flag(const char* name) {
    const char* value = std::getenv(name);
    return value && std::string(value) == "1";
}

// How many answers fared which way.
struct OutcomeTally {
    std::size_t total = 0, correct = 0, wrong = 0, asked_back = 0;

    void add(BlindOutcome outcome) {
        ++total;
        if (outcome == BlindOutcome::correct) ++correct;
        if (outcome == BlindOutcome::wrong) ++wrong;
        if (outcome == BlindOutcome::asked_back || outcome == BlindOutcome::declined) ++asked_back;
    }
};

// One summary line: "<name>: 120 questions, 90 correct (75.0 %), 3 wrong, 27 asked back or declined".
void print_summary(const std::string& name, const OutcomeTally& tally) {
    std::ostringstream percent;
    percent << std::fixed << std::setprecision(1)
            << (tally.total ? 100.0 * static_cast<double>(tally.correct) / static_cast<double>(tally.total) : 0.0);
    std::cout << name << ": " << tally.total << " questions, " << tally.correct << " correct (" << percent.str() << " %), " << tally.wrong
              << " wrong, " << tally.asked_back << " asked back or declined" << std::endl;
}

// Lists the answers that were not correct (all of them when `all`), how each kind of question fared,
// and the summary of each round of the set and of the whole set.
void print_report(const std::vector<TurnResult>& results, bool all) {
    OutcomeTally overall;
    std::map<int, OutcomeTally> by_round;
    std::map<std::string, std::pair<std::size_t, std::size_t>> by_kind;  // correct, asked
    std::cout << (all ? "blind set: every answer\n" : "blind set: answers that were not correct\n");
    for (const auto& result : results) {
        overall.add(result.verdict.outcome);
        by_round[result.blind_case->round].add(result.verdict.outcome);
        for (const auto& kind : result.blind_case->kinds) {
            by_kind[kind].second++;
            if (result.verdict.outcome == BlindOutcome::correct) by_kind[kind].first++;
        }
        if (result.verdict.outcome == BlindOutcome::correct && !all) continue;
        const BlindTurn& turn = result.blind_case->turns[result.turn];
        std::cout << "  [" << outcome_name(result.verdict.outcome) << "] " << result.blind_case->id;
        if (result.blind_case->turns.size() > 1) std::cout << " (turn " << result.turn + 1 << ")";
        std::cout << ": " << turn.question << "\n      " << result.verdict.why << " | " << shortened(result.answer) << "\n";
    }
    std::cout << "blind set by kind of question (correct / asked):\n";
    for (const auto& [kind, tally] : by_kind) std::cout << "  " << std::left << std::setw(24) << kind << tally.first << " / " << tally.second << "\n";
    for (const auto& [round, tally] : by_round) print_summary("blind set round " + std::to_string(round), tally);
    print_summary("blind set", overall);
}

}  // namespace

// Questions written without looking at how the analyst reads them, over nine datasets imported the way
// the Web UI imports files; each expected figure comes from the set's own script over the same rows.
class BlindQuestionSetTest : public ServiceTest {};

TEST_F(BlindQuestionSetTest, AnswersWithoutAWrongFigure) {
    BlindQuestionSet set = load_blind_question_set(HALVEX_BLIND_DIR);
    ASSERT_FALSE(set.cases.empty());
    std::vector<TestUser> users(askers);
    std::vector<std::thread> imports;
    std::vector<std::string> failures(askers);
    for (std::size_t at = 0; at < askers; ++at)
        imports.emplace_back([&, at] {
            try {
                users[at] = asker_with_fixtures(client, set);
            } catch (const std::exception& error) {
                failures[at] = error.what();
            }
        });
    for (auto& import : imports) import.join();
    for (const auto& failure : failures) ASSERT_TRUE(failure.empty()) << failure;

    std::vector<TurnResult> results = ask_all(client, users, set);
    // HALVEX_BLIND_SHOW_ALL=1 lists correct answers too; HALVEX_BLIND_REPORT_ONLY=1 (the benchmark's
    // setting) reports without failing on wrong answers.
    print_report(results, flag("HALVEX_BLIND_SHOW_ALL"));
    if (flag("HALVEX_BLIND_REPORT_ONLY")) return;
    // A wrong figure fails unless known_wrong.txt lists it as a fault still to mend; a listed answer that
    // is no longer wrong fails too, so that the list only ever shrinks.
    std::set<std::string> known_wrong = load_known_wrong(HALVEX_BLIND_DIR);
    for (const auto& result : results) {
        std::string key = turn_key(*result.blind_case, result.turn);
        bool wrong = result.verdict.outcome == BlindOutcome::wrong;
        bool known = known_wrong.erase(key) > 0;
        EXPECT_TRUE(wrong == known) << key << (known ? " is no longer wrong: remove it from known_wrong.txt" : " states a wrong figure") << ": "
                                    << result.blind_case->turns[result.turn].question << "\n  " << result.verdict.why
                                    << "\n  answer: " << shortened(result.answer);
    }
    for (const auto& key : known_wrong) ADD_FAILURE() << "known_wrong.txt names " << key << ", which the set does not ask";
}

}  // namespace halvex::test
