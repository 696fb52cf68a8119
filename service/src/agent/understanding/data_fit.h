#pragma once

#include <string>
#include <vector>

#include "agent/understanding/question_intent.h"
#include "datasets/organisation_records.h"

namespace halvex {

// How well the stored records fit a question, and the dataset that fits it best.
struct DataFit {
    Fit fit = Fit::none;
    std::string dataset;
    std::string question;  // for a match on given words: a complete question that reads them as data
};

// Fit::named when the question names a dataset (its name or its record noun, "orders"), Fit::data
// when it names a column or category value of one, else Fit::none.
DataFit data_fit(const OrganisationRecords& records, const std::string& question);

// Whether a dataset's name, columns or values hold any of `words` of the question (as Words spells
// them): then those words are data as much as a settings phrase, and the fit is Fit::phrase. The
// question offered for the data reading asks about the matched column ("Total tokens in
// subscriptions", "Subscriptions by plan"), value ("How many subscriptions with plan Business?") or
// dataset ("How many subscriptions?").
DataFit data_fit_on_words(const OrganisationRecords& records, const std::string& question, const std::vector<std::string>& words);

}  // namespace halvex
