#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "agent/answers/analyst_answer.h"
#include "datasets/organisation_records.h"
#include "insights/insight_store.h"

namespace halvex {

// The insight title an investigation prompt names ("Investigate this insight from the AI Feed:
// "<title>" ..."); none for any other question.
std::optional<std::string> investigated_insight_title(const std::string& question);

// The organisation's most recently detected insight with this title; none when it has none.
std::optional<Insight> insight_titled(InsightStore& insights, const std::string& organisation_id, const std::string& title);

// An answer about one insight: the records behind it, its size against the rest, what changed and
// the next checks, computed again from the stored records with the same query engine. Says so
// plainly when the insight or its source is no longer there.
AnalystAnswer investigate_insight(const std::string& title, const std::optional<Insight>& insight, const OrganisationRecords& records);

}  // namespace halvex
