#pragma once

#include "app/service_context.h"
#include "http/router.h"

namespace halvex {

class KeptDatasets;

// The REST API under /api, one registration per area.
void register_settings_routes(Router& router, const ServiceContext& context);
// The organisation's learned words: listed and removed.
void register_learned_word_routes(Router& router, const ServiceContext& context);
void register_usage_routes(Router& router, const ServiceContext& context);
void register_audit_routes(Router& router, const ServiceContext& context);
void register_onboarding_routes(Router& router, const ServiceContext& context);
void register_notification_routes(Router& router, const ServiceContext& context);
void register_insight_routes(Router& router, const ServiceContext& context);
// The analyst reads the organisation's kept files as well as its records.
void register_chat_routes(Router& router, const ServiceContext& context, const KeptDatasets& kept);
void register_conversation_routes(Router& router, const ServiceContext& context);
void register_report_routes(Router& router, const ServiceContext& context);
void register_knowledge_routes(Router& router, const ServiceContext& context);
// The decision gate: request evaluation and the per-conversation decision state.
void register_decision_routes(Router& router, const ServiceContext& context);
void register_integration_routes(Router& router, const ServiceContext& context);

}  // namespace halvex
