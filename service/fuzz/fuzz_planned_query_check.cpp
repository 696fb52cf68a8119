// Feeds arbitrary replies of a language model to the check that reads them as a query against a small
// table of orders. Every reply ends either as a query on a source of the records or as a problem said
// in plain words (with, at times, a question back); none may crash or hang the check.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "agent/planning/planned_query_check.h"
#include "support/analyst_support.h"

namespace {

halvex::OrganisationRecords orders() {
    return {{halvex::test::source_of("sales_orders", {"order_id", "order_date", "customer", "region", "amount", "status", "discount_code"},
                                     {
                                         {"SO-1", "2026-01-15", "Acme", "North", "100", "Completed", "WINTER"},
                                         {"SO-2", "2026-01-20", "Globex", "South", "50", "Cancelled", ""},
                                         {"SO-3", "2026-02-01", "Acme", "North", "200", "Completed", ""},
                                         {"SO-4", "2026-02-14", "Initech", "South", "80", "Refunded", "SPRING"},
                                         {"SO-5", "2026-02-20", "Umbrella", "West", "20", "Completed", ""},
                                         {"SO-6", "2026-02-25", "Hooli", "North", "900", "Completed", ""},
                                         {"SO-7", "2026-03-01", "Globex", "", "300", "Completed", ""},
                                     })}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const halvex::OrganisationRecords records = orders();
    const std::string reply(reinterpret_cast<const char*>(data), size);
    halvex::PlanCheck check = halvex::check_planned_query(reply, records, "how many orders came from the north");
    if (check.query.has_value() == !check.problem.empty()) std::abort();
    if (check.clarification && check.query) std::abort();
    if (check.query && check.source != &records.sources[0]) std::abort();
    return 0;
}
