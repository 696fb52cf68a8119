#pragma once

#include "app/service_context.h"
#include "http/router.h"

namespace halvex {

// The account and document API under /v1, one registration per area.
void register_account_routes(Router& router, const ServiceContext& context);
void register_document_routes(Router& router, const ServiceContext& context);

}  // namespace halvex
