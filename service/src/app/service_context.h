#pragma once

#include "agent/last_query_store.h"
#include <string>

#include "accounts/authenticator.h"
#include "accounts/sign_in_limiter.h"
#include "accounts/user_store.h"
#include "audit/audit_store.h"
#include "conversations/conversation_store.h"
#include "documents/collections/collection_registry.h"
#include "documents/document_store.h"
#include "insights/insight_store.h"
#include "onboarding/registration_sessions.h"
#include "settings/settings_store.h"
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
    Memberships& memberships;
    const CollectionRegistry& collections;
    SettingsStore& settings;
    UsageStore& usage;
    AuditStore& audit;
    ConversationStore& conversations;
    VerificationTokens& verification;
    RegistrationSessions& registrations;
    InsightStore& insights;
    LastQueryStore& last_queries;
};

}  // namespace halvex
