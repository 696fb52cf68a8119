#include "app/service_state.h"

#include <chrono>
#include <system_error>

#include "storage/database_error.h"
#include "storage/install_key.h"
#include "storage/migrations.h"

namespace halvex {

namespace {

constexpr std::size_t sign_in_attempts = 10;
constexpr std::chrono::minutes sign_in_window{60};

Status prepare_folder(const std::filesystem::path& data_dir) {
    std::error_code error;
    std::filesystem::create_directories(data_dir, error);
    if (error) return internal_error("cannot create the data folder " + data_dir.string() + ": " + error.message());
    std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, error);
    if (error) return internal_error("cannot use the data folder " + data_dir.string() + ": " + error.message());
    return success();
}

}  // namespace

ServiceState::ServiceState(std::filesystem::path data_dir, const DeployProfile& profile, std::string install_key)
    : m_data_dir(std::move(data_dir)),
      m_database(m_data_dir / "halvex.db"),
      m_signer(install_key),
      m_users(m_database),
      m_sessions(m_database),
      m_authenticator(m_sessions, m_signer),
      m_sign_in_limiter(sign_in_attempts, sign_in_window),
      m_documents(m_database),
      m_memberships(m_database),
      m_collections(m_memberships),
      m_settings(m_database),
      m_usage(m_database),
      m_audit(m_database),
      m_conversations(m_database),
      m_verification(m_database, install_key, profile.value("RECAPTCHA_SITE_KEY")),
      m_registrations(m_database),
      m_insights(m_database),
      m_context{profile.value("APPWRITE_PROJECT_ID"), profile.value("DATABASE_ID"), m_users, m_sessions, m_authenticator,
                m_sign_in_limiter, m_documents, m_memberships, m_collections, m_settings, m_usage, m_audit,
                m_conversations, m_verification, m_registrations, m_insights} {}

Result<std::unique_ptr<ServiceState>> ServiceState::open(const std::filesystem::path& data_dir, const DeployProfile& profile) {
    Status folder = prepare_folder(data_dir);
    if (!folder) return folder.error();
    auto key = load_or_create_install_key(data_dir / "jwt.key");
    if (!key) return key.error();
    try {
        std::unique_ptr<ServiceState> state(new ServiceState(data_dir, profile, *key));
        migrate(state->m_database);
        state->m_conversations.settle_unfinished();
        return state;
    } catch (const DatabaseError& error) {
        return internal_error(std::string("cannot use the database in ") + data_dir.string() + ": " + error.what());
    }
}

}  // namespace halvex
