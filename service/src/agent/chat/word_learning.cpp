/*
 * Turns a picked option into a learned word and logs the outcome. The dataset is found by name,
 * word_taught_by_choice derives the word from it, and the store keeps or refuses that word.
 * Without an organisation, a matching dataset or a word to teach, nothing is stored or logged.
 */
#include "agent/chat/word_learning.h"

#include "agent/understanding/learned_words.h"
#include "audit/service_action.h"
#include "core/utf8_cut.h"

namespace halvex {

std::string learned_word_summary(const LearnedWord& word) {
    return "\u201c" + cut_utf8(word.word, 2 * max_learned_word_characters) + "\u201d as " + learned_meaning(word.column, word.value) +
           " in " + word.dataset;
}

void learn_from_choice(const ChosenOption& chosen, const OrganisationRecords& records, const WordLearner& learner) {
    if (learner.organisation_id.empty()) return;
    for (const DatasetSource& source : records.sources) {
        if (source.name != chosen.dataset) continue;
        std::optional<LearnedWord> word = word_taught_by_choice(chosen.asked, chosen.chosen, source);
        if (!word) return;
        // Normalised before both the store and the summary use it, so that the log shows the word
        // in the form handed to the store.
        word->word = normalised_word(word->word);
        Status kept = learner.store.learn(learner.organisation_id, *word);
        std::string summary = kept ? "Learned " + learned_word_summary(*word) + " from a choice in the chat."
                                   : "Did not learn " + learned_word_summary(*word) + ": " + kept.error().message;
        record_service_action(learner.audit, learner.user_id, learner.organisation_id, "settings.learned_word", learned_words_setting, summary,
                              kept ? "completed" : "failed");
        return;
    }
}

}  // namespace halvex
