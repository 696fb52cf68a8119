/*
 * Seeds a sample account with a workspace and imported orders, and keeps its password in a text
 * file so that later runs can report it. Whether the user with the demo email exists decides the
 * path: if it does, the run only reads the file back. Otherwise it writes the credentials file,
 * then the workspace and its documents, then the user, and the first step that fails ends the run
 * with its error.
 */
#include "seed/demo_workspace.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "core/clock.h"
#include "crypto/password_hasher.h"
#include "crypto/random.h"
#include "crypto/unique_id.h"
#include "onboarding/account_registration.h"
#include "seed/demo_orders.h"
#include "seed/file_import_records.h"

namespace halvex {

namespace {

const char* company_name = "Harbour Lane Outfitters";
const char* company_description =
    "We are a wholesaler of outdoor and hiking gear (footwear, outerwear, packs and camp equipment) selling to "
    "independent sports retailers across four regions.";

Status write_credentials(const std::filesystem::path& file, const DemoCredentials& credentials) {
    // O_TRUNC clears what an interrupted run left, so the file holds just the password of the
    // latest attempt.
    int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (descriptor < 0) return internal_error("cannot write " + file.string());
    std::string text = "email=" + credentials.email + "\npassword=" + credentials.password + "\n";
    // A write that stores fewer bytes than asked counts as a failure, like one that returns -1.
    bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(descriptor);
    return written ? success() : internal_error("cannot write " + file.string());
}

// Takes what follows the nine characters of "password=" on the first line starting with them. A
// file that cannot be opened reads like one without such a line and gives an empty string.
std::string stored_password(const std::filesystem::path& file) {
    std::ifstream stream(file);
    for (std::string line; std::getline(stream, line);)
        if (line.rfind("password=", 0) == 0) return line.substr(9);
    return {};
}

// The user need not exist yet: user_id is chosen by the caller, which creates the user under the
// same id afterwards.
Status create_documents(ServiceContext& context, const std::string& user_id, const std::string& organisation_id,
                        std::int64_t now) {
    Status workspace = create_owned_workspace(context, user_id, demo_email, organisation_id, company_name, company_description);
    if (!workspace) return workspace.error();

    FileImportRecords import = csv_import_records("sales_orders.csv", demo_orders(now), "file_" + unique_id(), organisation_id, now);
    context.settings.upsert(user_id, organisation_id, "integrations_config", nlohmann::json::array({import.config_entry}).dump());
    for (const nlohmann::json& document : import.documents) {
        auto stored = context.documents.create("integration_data", unique_id(), document, user_id);
        if (!stored) return stored.error();
    }
    return success();
}

}  // namespace

Result<DemoCredentials> seed_demo_workspace(ServiceContext& context, const std::filesystem::path& data_dir) {
    std::filesystem::path credentials_file = data_dir / demo_credentials_file;
    if (context.users.find_by_email(demo_email)) return DemoCredentials{demo_email, stored_password(credentials_file), false};

    DemoCredentials credentials{demo_email, "demo-" + random_hex(8), true};
    Status saved = write_credentials(credentials_file, credentials);
    if (!saved) return saved.error();
    // The user comes last: an interrupted run leaves no demo user, so the next run seeds again.
    std::string user_id = unique_id();
    Status documents = create_documents(context, user_id, unique_id(), now_ms());
    if (!documents) return documents.error();
    auto user = context.users.create(user_id, demo_email, PasswordHasher::hash(credentials.password), "Demo User");
    if (!user) return user.error();
    return credentials;
}

}  // namespace halvex
