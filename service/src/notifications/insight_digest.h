#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "insights/insight_store.h"
#include "notifications/notification_channels.h"
#include "storage/database.h"

namespace halvex {

// Which insights each user's digest has already carried.
class DigestDeliveries {
public:
    explicit DigestDeliveries(Database& database) : m_database(database) {}

    // The insights of the list the user's digest has not carried yet, in the list's order.
    std::vector<Insight> unsent(const std::string& user_id, const std::vector<Insight>& insights);
    void mark_sent(const std::string& user_id, const std::vector<Insight>& insights, std::int64_t sent_at);

private:
    Database& m_database;
};

// The insights detected since the start of the UTC day of `now_ms`.
std::vector<Insight> detected_today(const std::vector<Insight>& insights, std::int64_t now_ms);

// The digest's subject ("Halvex digest: 3 new insights") and its text: one paragraph per insight with
// its severity, title, description and first recommended action.
std::string digest_subject(std::size_t count);
std::string digest_text(const std::vector<Insight>& insights);

struct DigestOutcome {
    int sent = 0;  // channels that delivered
    std::vector<std::string> errors;
    std::size_t insights = 0;  // insights carried
};

// Sends today's insights that this user's digest has not carried yet on each of `channels`, and marks
// them carried once at least one channel delivered. An enabled channel the service has not configured
// adds its reason to the errors; nothing to send is not an error.
DigestOutcome send_insight_digest(NotificationChannels& delivery, DigestDeliveries& deliveries, const std::vector<Insight>& insights,
                                  const std::string& user_id, const std::vector<DeliveryChannel>& channels, const Recipient& recipient,
                                  std::int64_t now_ms);

}  // namespace halvex
