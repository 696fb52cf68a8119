/*
 * Ties the lifetime of the service's stores, signer, limiters and settings to one object. The
 * constructor is private, so open is the way to get one, and it hands it over in a unique_ptr.
 * Members are built in declaration order and destroyed in reverse, so a member that refers to
 * another has to stand below it.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "api/dataset_routes.h"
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
    // `open_sign_ups` lets the account API create accounts without the registration.
    static Result<std::unique_ptr<ServiceState>> open(const std::filesystem::path& data_dir, const DeployProfile& profile,
                                                      bool open_sign_ups = false);

    // The three accessors return references into this object, so none may be kept beyond its life.
    ServiceContext& context() { return m_context; }
    DatasetStores& datasets() { return m_datasets; }
    const std::filesystem::path& data_dir() const { return m_data_dir; }

private:
    ServiceState(std::filesystem::path data_dir, const DeployProfile& profile, const AddressLimits& limits,
                 std::string install_key, bool open_sign_ups, IntegrationSettings integration_settings,
                 UsageSettings usage_settings, StoredRecordLimits record_limits, KeptRowLimits kept_row_limits,
                 AnalystModelSettings model_settings);

    std::filesystem::path m_data_dir;
    // Stands ahead of the stores because AuditStore and ConversationStore keep a reference to the
    // Database they are given; it has to be built before them and outlive them.
    Database m_database;
    JwtSigner m_signer;
    UserStore m_users;
    SessionStore m_sessions;
    Authenticator m_authenticator;
    SignInLimiter m_sign_in_limiter;
    DocumentStore m_documents;
    StoredRecordQuota m_record_quota;
    KeptDatasets m_kept_datasets;
    DatasetImports m_dataset_imports;
    Memberships m_memberships;
    CollectionRegistry m_collections;
    SettingsStore m_settings;
    UsageStore m_usage;
    UsageSettings m_usage_settings;
    AuditStore m_audit;
    ConversationStore m_conversations;
    VerificationTokens m_verification;
    RegistrationSessions m_registrations;
    InsightStore m_insights;
    PasswordHashGate m_password_hashing;
    RateWindow m_registrations_by_address;
    RateWindow m_verification_tokens_by_address;
    ReportStore m_reports;
    NotificationChannels m_notifications;
    DigestDeliveries m_digests;
    KnowledgeStore m_knowledge;
    DecisionStateStore m_decisions;
    IntegrationSettings m_integration_settings;
    LastQueryStore m_last_queries;
    RouteShares m_route_shares;
    // May be empty, so code has to check it before use.
    std::optional<ModelPlanner> m_model_planner;
    ServiceContext m_context;
    // This member and the next are initialised here, not from constructor arguments. m_datasets
    // takes this one together with m_kept_datasets and m_dataset_imports, so all three must stay
    // declared above it.
    RouteShare m_dataset_import_share{{2, 8}, "dataset imports", std::chrono::seconds(2)};
    DatasetStores m_datasets{m_kept_datasets, m_dataset_imports, m_dataset_import_share};
};

}  // namespace halvex
