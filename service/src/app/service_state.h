#pragma once

#include <filesystem>
#include <memory>

#include "app/deploy_profile.h"
#include "app/service_context.h"
#include "core/result.h"
#include "storage/database.h"

namespace halvex {

// The service's stores over one data folder: the database (migrated), the install key and the
// context the routes work with.
class ServiceState {
public:
    // Creates the folder when missing; fails with a one-line reason when it cannot be used.
    static Result<std::unique_ptr<ServiceState>> open(const std::filesystem::path& data_dir, const DeployProfile& profile);

    ServiceContext& context() { return m_context; }
    const std::filesystem::path& data_dir() const { return m_data_dir; }

private:
    ServiceState(std::filesystem::path data_dir, const DeployProfile& profile, std::string install_key);

    std::filesystem::path m_data_dir;
    Database m_database;
    JwtSigner m_signer;
    UserStore m_users;
    SessionStore m_sessions;
    Authenticator m_authenticator;
    SignInLimiter m_sign_in_limiter;
    DocumentStore m_documents;
    Memberships m_memberships;
    CollectionRegistry m_collections;
    SettingsStore m_settings;
    UsageStore m_usage;
    AuditStore m_audit;
    ConversationStore m_conversations;
    VerificationTokens m_verification;
    RegistrationSessions m_registrations;
    InsightStore m_insights;
    LastQueryStore m_last_queries;
    ServiceContext m_context;
};

}  // namespace halvex
