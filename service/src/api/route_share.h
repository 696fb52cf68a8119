#pragma once

#include "api/api_auth.h"
#include "app/route_shares.h"

namespace halvex {

// Wraps an expensive route's handler so that it runs only while the caller holds a place in `share`;
// beyond it the caller gets 429 with Retry-After at once. A streamed reply keeps the place until its
// stream has ended.
ApiHandler within_share(RouteShare& share, ApiHandler handler);
ApiBodyHandler within_share(RouteShare& share, ApiBodyHandler handler);

}  // namespace halvex
