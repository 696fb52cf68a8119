/*
 * Builds a digest of the insights detected today and sends it over the user's enabled channels.
 * Insights already recorded as delivered to the user are left out, and the rest form one text that
 * goes to each configured channel. They are recorded only after a delivery succeeds, so a digest
 * that failed everywhere can be tried again the same day.
 */
#include "notifications/insight_digest.h"

#include <cctype>

namespace halvex {

namespace {

constexpr std::int64_t day_ms = 24 * 60 * 60 * 1000;

std::string upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Without a line break find returns npos, and substr then gives the whole text.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

std::vector<Insight> DigestDeliveries::unsent(const std::string& user_id, const std::vector<Insight>& insights) {
    Connection connection = m_database.connect();
    std::vector<Insight> left;
    for (const Insight& insight : insights) {
        Statement sent = connection.prepare("SELECT 1 FROM digest_deliveries WHERE user_id = ? AND insight_id = ?");
        sent.add(user_id).add(insight.id);
        if (!sent.step()) left.push_back(insight);
    }
    return left;
}

void DigestDeliveries::mark_sent(const std::string& user_id, const std::vector<Insight>& insights, std::int64_t sent_at) {
    Connection connection = m_database.connect();
    Transaction transaction(connection);
    // One transaction records the digest as a whole, and OR IGNORE passes over pairs that are
    // already there.
    for (const Insight& insight : insights)
        connection.prepare("INSERT OR IGNORE INTO digest_deliveries (user_id, insight_id, sent_at) VALUES (?, ?, ?)")
            .add(user_id).add(insight.id).add(sent_at)
            .run();
    transaction.commit();
}

std::vector<Insight> detected_today(const std::vector<Insight>& insights, std::int64_t now_ms) {
    // Rounds down to midnight UTC: 200000000 % 86400000 is 27200000, so the day starts at
    // 172800000 and an insight last detected at 172799999 is left out.
    std::int64_t day_start = now_ms - now_ms % day_ms;
    std::vector<Insight> today;
    for (const Insight& insight : insights)
        if (insight.last_detected_at >= day_start) today.push_back(insight);
    return today;
}

std::string digest_subject(std::size_t count) {
    return "Halvex digest: " + std::to_string(count) + (count == 1 ? " new insight" : " new insights");
}

std::string digest_text(const std::vector<Insight>& insights) {
    std::string text;
    for (const Insight& insight : insights) {
        if (!text.empty()) text += "\n\n";
        // An insight without a severity is shown as [MEDIUM].
        text += "[" + upper(insight.severity.empty() ? "medium" : insight.severity) + "] " + insight.title;
        if (!insight.description.empty()) text += "\n" + insight.description;
        if (!insight.recommended_actions.empty()) text += "\nNext step: " + first_line(insight.recommended_actions);
    }
    return text;
}

DigestOutcome send_insight_digest(NotificationChannels& delivery, DigestDeliveries& deliveries, const std::vector<Insight>& insights,
                                  const std::string& user_id, const std::vector<DeliveryChannel>& channels, const Recipient& recipient,
                                  std::int64_t now_ms) {
    DigestOutcome outcome;
    if (channels.empty()) {
        outcome.errors.push_back("No delivery channel is enabled. Turn on Email or Telegram and save your notification settings.");
        return outcome;
    }
    std::vector<DeliveryChannel> ready;
    for (DeliveryChannel channel : channels) {
        // A channel that is not configured adds its reason to the errors but does not hold back
        // the others.
        if (delivery.configured(channel)) ready.push_back(channel);
        else outcome.errors.push_back(delivery_unavailable_reason(channel));
    }
    std::vector<Insight> pending = deliveries.unsent(user_id, detected_today(insights, now_ms));
    // Nothing to send is not an error: the outcome then carries only the reasons gathered above,
    // if there are any.
    if (ready.empty() || pending.empty()) return outcome;
    std::string subject = digest_subject(pending.size());
    std::string text = digest_text(pending);
    for (DeliveryChannel channel : ready) {
        Status sent = delivery.deliver(channel, recipient, subject, text);
        if (sent) ++outcome.sent;
        else outcome.errors.push_back(sent.error().message);
    }
    // Records are kept per user and insight, not per channel, so one successful channel is enough
    // to mark the insights as sent.
    if (outcome.sent > 0) {
        deliveries.mark_sent(user_id, pending, now_ms);
        outcome.insights = pending.size();
    }
    return outcome;
}

}  // namespace halvex
