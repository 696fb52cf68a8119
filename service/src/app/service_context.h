#pragma once

#include "agent/chat/last_query_store.h"
#include "agent/planning/model_planner.h"
#include <string>

#include "accounts/authenticator.h"
#include "app/route_shares.h"
#include "accounts/password_hash_gate.h"
#include "accounts/sign_in_limiter.h"
#include "accounts/user_store.h"
#include "audit/audit_store.h"
#include "conversations/conversation_store.h"
#include "core/rate_window.h"
#include "decisions/decision_state_store.h"
#include "documents/collections/collection_registry.h"
#include "documents/document_store.h"
#include "documents/stored_record_quota.h"
#include "insights/insight_store.h"
#include "notifications/insight_digest.h"
#include "notifications/notification_channels.h"
#include "reports/report_store.h"
#include "knowledge/knowledge_store.h"
#include "integrations/integration_settings.h"
#include "onboarding/registration_sessions.h"
#include "settings/settings_store.h"
#include "usage/usage_settings.h"
#include "usage/usage_store.h"
#include "verification/verification_tokens.h"

namespace halvex {

// Everything a route needs, handed to each area's route registration.
struct ServiceContext {
    std::string project_id;
    std::string database_id;
    UserStore& users;
    SessionStore& sessions;
    const Authenticator& authenticator;
    SignInLimiter& sign_in_limiter;
    DocumentStore& documents;
    const StoredRecordQuota& record_quota;  // bounds each organisation's integration_data documents
    Memberships& memberships;
    const CollectionRegistry& collections;
    SettingsStore& settings;
    UsageStore& usage;
    const UsageSettings& usage_settings;
    AuditStore& audit;
    ConversationStore& conversations;
    VerificationTokens& verification;
    RegistrationSessions& registrations;
    InsightStore& insights;
    ReportStore& reports;
    NotificationChannels& notifications;
    DigestDeliveries& digests;
    KnowledgeStore& knowledge;
    DecisionStateStore& decisions;
    const IntegrationSettings& integration_settings;
    LastQueryStore& last_queries;
    // Guards against abuse by one client: slow hashes, new accounts and verification tokens per
    // client address, and whether the account API may create accounts at all.
    PasswordHashGate& password_hashing;
    RateWindow& registrations_by_address;
    RateWindow& verification_tokens_by_address;
    // The shares of the workers that expensive requests may take, per caller and in all.
    RouteShares& route_shares;
    bool open_sign_ups = false;
    // The language model that may plan queries the analyst cannot read; null when none is configured.
    const ModelPlanner* model_planner = nullptr;
};

}  // namespace halvex
