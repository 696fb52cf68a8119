#pragma once

#include "app/service_context.h"
#include "http/http_message.h"

namespace halvex {

// The signed-in caller of a /v1 request, by session credentials or else an X-Appwrite-JWT header;
// a guest gets 401 general_unauthorized_scope.
Result<Caller> resolve_v1_caller(const HttpRequest& request, const ServiceContext& context);

}  // namespace halvex
