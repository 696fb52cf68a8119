/*
 * Signs in a /v1 request by handing its credentials to the context's authenticator.
 */
#include "v1/v1_caller.h"

#include "v1/session_credentials.h"

namespace halvex {

Result<Caller> resolve_v1_caller(const HttpRequest& request, const ServiceContext& context) {
    // Credentials that decode settle the outcome: if the authenticator refuses them, that error is
    // returned and the JWT is not tried.
    if (auto credentials = read_session_credentials(request, context.project_id))
        return context.authenticator.from_session_secret(credentials->user_id, credentials->secret);
    std::string jwt = request.header("x-appwrite-jwt");
    if (!jwt.empty()) return context.authenticator.from_jwt(jwt);
    return unauthorized("User (role: guests) missing scope (account)");
}

}  // namespace halvex
