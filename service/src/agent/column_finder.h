#pragma once

#include <optional>
#include <string>
#include <vector>

#include "agent/question_words.h"
#include "agent/record_query.h"
#include "datasets/organisation_records.h"

namespace halvex {

// The source a question is about: the one whose name it mentions most, else the largest. None when
// the organisation has no records.
const DatasetSource* choose_source(const OrganisationRecords& records, const Words& question);
// Whether the word is part of the source's name ("order" for "sales_orders").
bool names_source(const DatasetSource& source, const std::string& word);

// A column of one of `kinds` that the question names: all of its words, or its last word when that is
// specific ("price" names "unit_price"; "date" alone does not name "order_date").
std::optional<std::size_t> mentioned_column(const DatasetSource& source, const Words& question,
                                            std::initializer_list<DatasetValue::Kind> kinds);
// The numeric column to add up: the one the question names, else one named like an amount when the
// question speaks of revenue or sales or names no column.
std::optional<std::size_t> measure_column(const DatasetSource& source, const Words& question);
// The date column for periods and months: the one the question names, else the most date-like.
std::optional<std::size_t> date_column(const DatasetSource& source, const Words& question);
// The column to break records down by: the text column the question names, else the one with the
// most distinct values from 2 to 20 (a region or category rather than an id).
std::optional<std::size_t> category_column(const DatasetSource& source, const Words& question);
// Text values the question names, such as a status, region or customer ("refunded", "North").
std::vector<ValueFilter> value_filters(const DatasetSource& source, const Words& question);

}  // namespace halvex
