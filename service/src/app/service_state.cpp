/*
 * Builds the service's long-lived objects and ties them into one context for the routes. open
 * reads the profile's settings, prepares the data folder and install key, constructs the state and
 * then brings the database up to date. A step that fails returns its error at once, so the later
 * ones do not run. The stores share one database object, and the context refers to them rather
 * than owning them.
 */
#include "app/service_state.h"

#include <chrono>
#include <limits>
#include <system_error>

#include "app/kept_row_setting.h"
#include "storage/database_error.h"
#include "storage/install_key.h"
#include "storage/migrations.h"

namespace halvex {

namespace {

// Failed sign-ins: 10 per e-mail address and 30 per client address in 15 minutes.
constexpr std::size_t sign_in_failures_per_email = 10;
constexpr std::size_t sign_in_failures_per_address = 30;
constexpr std::chrono::minutes sign_in_window{15};
// Password hashes (about 0.1 s of one core each): two at once, 16 more waiting.
constexpr std::size_t hashes_at_once = 2;
constexpr std::size_t hashes_waiting = 16;

// Readies the folder before the key and database are placed in it. A folder that already exists is
// not an error, but its permissions are reset as well.
Status prepare_folder(const std::filesystem::path& data_dir) {
    std::error_code error;
    std::filesystem::create_directories(data_dir, error);
    if (error) return internal_error("cannot create the data folder " + data_dir.string() + ": " + error.message());
    // replace drops whatever access group and others had and leaves the owner with full access,
    // which matters because the install key is kept in this folder.
    std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, error);
    if (error) return internal_error("cannot use the data folder " + data_dir.string() + ": " + error.message());
    return success();
}

}  // namespace

// Members are initialised in the order the class declares them, not in the order of this list, so
// anything handed on, such as m_database or m_record_quota, has to be declared before its users.
// The path is moved into m_data_dir, hence later initialisers read the member. m_context holds
// references to other members and a pointer to the model planner, null when no model is
// configured, so a ServiceState must stay at one address while the context is in use.
ServiceState::ServiceState(std::filesystem::path data_dir, const DeployProfile& profile, const AddressLimits& limits,
                           std::string install_key, bool open_sign_ups, IntegrationSettings integration_settings,
                           UsageSettings usage_settings, StoredRecordLimits record_limits, KeptRowLimits kept_row_limits,
                           AnalystModelSettings model_settings)
    : m_data_dir(std::move(data_dir)),
      m_database(m_data_dir / "halvex.db"),
      m_signer(install_key),
      m_users(m_database),
      m_sessions(m_database),
      m_authenticator(m_sessions, m_signer),
      m_sign_in_limiter(sign_in_failures_per_email, sign_in_failures_per_address, sign_in_window),
      m_documents(m_database),
      m_record_quota(m_database, record_limits),
      m_kept_datasets(m_database),
      m_dataset_imports(m_kept_datasets, m_record_quota, kept_row_limits),
      m_memberships(m_database),
      m_collections(m_memberships),
      m_settings(m_database),
      m_usage(m_database),
      m_usage_settings(usage_settings),
      m_audit(m_database),
      m_conversations(m_database),
      m_verification(m_database, install_key, profile.value("RECAPTCHA_SITE_KEY")),
      m_registrations(m_database),
      m_insights(m_database),
      m_password_hashing(hashes_at_once, hashes_waiting),
      m_registrations_by_address(limits.registrations_per_hour, std::chrono::hours(1)),
      m_verification_tokens_by_address(limits.verification_tokens_per_hour, std::chrono::hours(1)),
      m_reports(m_database),
      m_notifications(channel_settings_of(profile), m_database, install_key),
      m_digests(m_database),
      m_knowledge(m_database, m_data_dir / "knowledge"),
      m_decisions(m_database),
      m_integration_settings(std::move(integration_settings)),
      m_last_queries(m_database),
      m_model_planner(model_settings.configured() ? std::optional<ModelPlanner>(std::move(model_settings)) : std::nullopt),
      m_context{profile.value("APPWRITE_PROJECT_ID"), profile.value("DATABASE_ID"), m_users, m_sessions, m_authenticator,
                m_sign_in_limiter, m_documents, m_record_quota, m_memberships, m_collections, m_settings, m_usage,
                m_usage_settings, m_audit,
                m_conversations, m_verification, m_registrations, m_insights, m_reports, m_notifications, m_digests,
                m_knowledge, m_decisions, m_integration_settings, m_last_queries, m_password_hashing,
                m_registrations_by_address, m_verification_tokens_by_address, m_route_shares, open_sign_ups,
                m_model_planner ? &*m_model_planner : nullptr} {}

Result<std::unique_ptr<ServiceState>> ServiceState::open(const std::filesystem::path& data_dir, const DeployProfile& profile,
                                                        bool open_sign_ups) {
    auto limits = address_limits(profile);
    if (!limits) return limits.error();
    // The folder has to exist before the key file can be written into it.
    Status folder = prepare_folder(data_dir);
    if (!folder) return folder.error();
    auto key = load_or_create_install_key(data_dir / "jwt.key");
    if (!key) return key.error();
    // This and the remaining settings are read before the state is constructed, so a bad value
    // stops the start before the database is used.
    auto integration_settings = read_integration_settings(profile);
    if (!integration_settings) return integration_settings.error();
    auto usage_settings = read_usage_settings(profile);
    if (!usage_settings) return usage_settings.error();
    auto record_limits = stored_record_limits(profile);
    if (!record_limits) return record_limits.error();
    auto kept_rows = kept_row_limits(profile);
    if (!kept_rows) return kept_rows.error();
    auto model_settings = read_analyst_model_settings(profile);
    if (!model_settings) return model_settings.error();
    try {
        // The unique_ptr owns the state at once, so a throw from a step below destroys it again.
        std::unique_ptr<ServiceState> state(new ServiceState(data_dir, profile, *limits, *key, open_sign_ups, *integration_settings,
                                                             *usage_settings, *record_limits, *kept_rows, *model_settings));
        // Runs before the two cleanup steps, which work on the migrated database. The stores are
        // already constructed by now, so their constructors run ahead of the migrations.
        migrate(state->m_database);
        state->m_conversations.settle_unfinished();
        // Nobody can go on with an import across a restart: its rows are dropped.
        state->m_dataset_imports.drop_unfinished(std::numeric_limits<std::int64_t>::max());
        return state;
    } catch (const DatabaseError& error) {
        // Only a DatabaseError becomes a Result here; other exceptions pass on to the caller of
        // open.
        return internal_error(std::string("cannot use the database in ") + data_dir.string() + ": " + error.what());
    }
}

}  // namespace halvex
