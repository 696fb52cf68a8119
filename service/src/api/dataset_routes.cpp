/*
 * Turns HTTP calls into work on an organisation's datasets: importing a file in steps, then
 * listing, previewing and deleting sources. An import is opened by a JSON request that
 * read_import_request checks, and the id in the reply is used in the path of the later calls that
 * add rows, finish or cancel. Those later calls identify the import by that id and the caller's
 * user id. Listing, preview and deletion instead name an organisation, check membership first, and
 * then consult the kept files together with the caller's integration configs. Handlers report
 * their failures through reply_error.
 */
#include "api/dataset_routes.h"

#include <malloc.h>

#include "api/api_auth.h"
#include "api/query_number.h"
#include "api/route_share.h"
#include "core/clock.h"
#include "core/json_body.h"
#include "datasets/dataset_catalogue.h"
#include "datasets/dataset_removal.h"
#include "datasets/organisation_records.h"

namespace halvex {

namespace {

// Serves as both the largest preview and the size used when no limit is given.
constexpr std::size_t max_preview_rows = 50;
constexpr std::size_t max_file_name_bytes = 255;
// Half an hour, 1,800,000 ms; start_import subtracts it from the present time to get its cut-off.
constexpr std::int64_t unfinished_import_ms = 30 * 60 * 1000;

// A status without a case of its own falls into one of two groups: 503 gives "INTERNAL_ERROR" and
// 422 gives "REQUEST_FAILED". The results are string literals, so the pointer stays valid.
const char* status_code(int status) {
    switch (status) {
        case 400: return "BAD_REQUEST";
        case 403: return "FORBIDDEN";
        case 404: return "NOT_FOUND";
        case 409: return "CONFLICT";
        case 413: return "PAYLOAD_TOO_LARGE";
        default: return status >= 500 ? "INTERNAL_ERROR" : "REQUEST_FAILED";
    }
}

// Dataset errors name what went wrong in "error" (e.g. "dataset_storage_full") and say it to people in
// "message".
void reply_error(HttpResponse& response, const Error& error) {
    response.set_json(error.status, {{"error", error.type}, {"message", error.message}, {"code", status_code(error.status)}});
}

// Gives back the id it was handed once membership is confirmed, so handlers that go on with the
// result work with a checked id. A missing id is told apart from a foreign one.
Result<std::string> organisation_of(const ApiCaller& caller, const std::string& organisation_id) {
    if (organisation_id.empty()) return bad_request("organisationId is required.");
    if (!caller.belongs_to(organisation_id)) return forbidden("You are not a member of this organisation.");
    return organisation_id;
}

// A member that is absent or not a boolean gives the fallback without an error: the number 0 under
// a fallback of true yields true.
bool flag(const nlohmann::json& body, const char* name, bool fallback) {
    auto member = body.find(name);
    return member != body.end() && member->is_boolean() ? member->get<bool>() : fallback;
}

// Builds the request field by field and returns at the first failure, so the client hears of one
// problem at a time. The organisation comes first because the replaceId lookup further down relies
// on a confirmed membership.
Result<ImportRequest> read_import_request(const ServiceContext& context, const KeptDatasets& kept, const ApiCaller& caller,
                                          const nlohmann::json& body) {
    auto organisation = organisation_of(caller, text_member(body, "organisationId"));
    if (!organisation) return organisation.error();
    ImportRequest request;
    request.organisation_id = *organisation;
    request.user_id = caller.user_id;
    request.name = text_member(body, "name");
    if (request.name.empty() || request.name.size() > max_file_name_bytes) return bad_request("name must be the file's name, 1 to 255 bytes.");
    request.type = text_member(body, "type");
    if (request.type != "csv" && request.type != "excel") return bad_request("type must be \"csv\" or \"excel\".");
    // An absent member is passed on as JSON null, which leaves read_kept_columns to judge it like
    // any other value.
    auto columns = read_kept_columns(body.value("columns", nlohmann::json()));
    if (!columns) return columns.error();
    request.columns = std::move(*columns);
    auto total = body.find("totalRows");
    // The number must be written as an integer, so 12.0 is refused. A value too large for int64
    // but within uint64 turns negative in this conversion and is refused as well.
    if (total == body.end() || !total->is_number_integer() || total->get<std::int64_t>() < 0)
        return bad_request("totalRows must be the file's number of rows, a whole number of 0 or more.");
    request.total_rows = total->get<std::size_t>();
    request.ai_feed_enabled = flag(body, "aiFeedEnabled", true);
    request.push_to_knowledge = flag(body, "pushToKnowledge", false);
    // An explicit null means the same as leaving the member out: a new dataset that replaces
    // nothing.
    if (body.contains("replaceId") && !body["replaceId"].is_null()) {
        std::string replaced = text_member(body, "replaceId");
        auto configs = integration_configs(context.settings, caller.user_id, request.organisation_id);
        // Empty text skips the lookup and is refused below, so a client that sends "" does not get
        // a plain new import by accident.
        auto listing = replaced.empty() ? std::nullopt : find_dataset(kept, configs, request.organisation_id, replaced);
        // The type check limits replacement to imported files; a listing of another type is
        // refused even though it was found.
        if (!listing || (listing->type != "csv" && listing->type != "excel"))
            return bad_request("replaceId must name an imported file of this organisation.");
        request.replaces = replaced;
    }
    return request;
}

void start_import(const ServiceContext& context, DatasetStores& stores, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    auto request = read_import_request(context, stores.kept, caller, body);
    if (!request) return reply_error(response, request.error());
    // Clearing out old imports happens here, when a new one begins, and after validation, so a
    // refused request drops nothing. With the clock at 10,000,000 ms the cut-off is 8,200,000.
    stores.imports.drop_unfinished(now_ms() - unfinished_import_ms);
    auto started = stores.imports.start(*request);
    if (!started) return reply_error(response, started.error());
    response.set_json(201, {{"importId", started->import_id}, {"datasetId", started->dataset_id}});
}

void add_rows(const ServiceContext&, DatasetStores& stores, const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
    // The size is checked before the store sees the body; a batch of exactly batch_bytes still
    // passes.
    if (request.body.size() > KeptRowLimits::batch_bytes)
        return reply_error(response, Error{413, "batch_too_large", "A batch may be at most 8 MiB; send fewer rows at a time."});
    // The raw body is handed over as it came, so its parsing and row checks are left to the import
    // store.
    auto received = stores.imports.add_rows(request.path_params.at(0), caller.user_id, request.body);
    if (!received) return reply_error(response, received.error());
    response.set_json(200, {{"rowsReceived", *received}});
}

void finish_import(const ServiceContext&, DatasetStores& stores, const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
    auto finished = stores.imports.finish(request.path_params.at(0), caller.user_id);
    if (!finished) return reply_error(response, finished.error());
    const KeptDataset& dataset = finished->dataset;
    // Going through a DatasetListing gives the finished file the same JSON shape as an entry of
    // list_sources.
    DatasetListing listing{dataset.dataset_id, dataset.name, dataset.type, dataset.rows, dataset.columns, iso8601(dataset.imported_at), true};
    response.set_json(200, {{"dataset", dataset_json(listing)}});
}

void cancel_import(const ServiceContext&, DatasetStores& stores, const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
    Status cancelled = stores.imports.cancel(request.path_params.at(0), caller.user_id);
    if (!cancelled) return reply_error(response, cancelled.error());
    // 204 carries no content, so no JSON is set here.
    response.status = 204;
}

void list_sources(const ServiceContext& context, DatasetStores& stores, const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
    auto organisation = organisation_of(caller, request.query_value("organisationId"));
    if (!organisation) return reply_error(response, organisation.error());
    auto configs = integration_configs(context.settings, caller.user_id, *organisation);
    nlohmann::json datasets = nlohmann::json::array();
    for (const DatasetListing& listing : list_datasets(stores.kept, configs, *organisation)) datasets.push_back(dataset_json(listing));
    response.set_json(200, {{"datasets", datasets}});
}

void preview_source(const ServiceContext& context, DatasetStores& stores, const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
    auto organisation = organisation_of(caller, request.query_value("organisationId"));
    if (!organisation) return reply_error(response, organisation.error());
    // A missing limit means the full 50 rows, but one that does not parse is refused rather than
    // replaced by that default.
    std::size_t limit = max_preview_rows;
    if (request.has_query("limit")) {
        auto parsed = parse_positive_count(request.query_value("limit"), max_preview_rows);
        if (!parsed) return reply_error(response, bad_request("limit must be a whole number from 1 to 50."));
        limit = *parsed;
    }
    auto configs = integration_configs(context.settings, caller.user_id, *organisation);
    auto shown = preview_dataset(stores.kept, configs, *organisation, request.path_params.at(0), limit);
    // The id comes from the path and may be long, so the message quotes at most its first 64
    // bytes.
    if (!shown) return reply_error(response, not_found("This organisation has no data source " + request.path_params.at(0).substr(0, 64) + ".", "dataset_not_found"));
    response.set_json(200, {{"columns", kept_columns_json(shown->columns)}, {"rows", shown->rows}, {"totalRows", shown->total_rows}});
}

void remove_source(const ServiceContext& context, DatasetStores& stores, const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
    auto organisation = organisation_of(caller, request.query_value("organisationId"));
    if (!organisation) return reply_error(response, organisation.error());
    auto configs = integration_configs(context.settings, caller.user_id, *organisation);
    // The id is looked up within the confirmed organisation, and the result is the number of
    // deleted rows that the reply reports.
    auto removed = remove_dataset(stores.kept, configs, *organisation, request.path_params.at(0), caller.user_id);
    if (!removed) return reply_error(response, removed.error());
    response.set_json(200, {{"deletedRows", *removed}});
}

using Handler = void (*)(const ServiceContext&, DatasetStores&, const ApiCaller&, HttpRequest&, HttpResponse&);

// Batches and finishes run within the imports' share of the workers; the memory a batch's body took
// goes back to the system afterwards rather than staying with the worker's allocator arena.
HttpHandler import_route(const ServiceContext& context, DatasetStores& stores, Handler run) {
    // The share sits inside the authentication because its handler needs the caller; a request
    // that fails to authenticate therefore takes none of it.
    return authenticated(context, within_share(stores.import_share,
                                               [&context, &stores, run](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
                                                   run(context, stores, caller, request, response);
                                                   // Runs after error replies too, since handlers
                                                   // report errors by returning; an exception would
                                                   // skip it. The 0 asks for no spare free space to be
                                                   // kept at the top of the heap.
                                                   malloc_trim(0);
                                               }));
}

// The same wrapping without the share or the trim, for calls that carry no batch.
HttpHandler route(const ServiceContext& context, DatasetStores& stores, Handler run) {
    return authenticated(context, [&context, &stores, run](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
        run(context, stores, caller, request, response);
    });
}

}  // namespace

// Context and stores are captured by reference and must outlive the router. Only adding rows and
// finishing count against the import share; starting, cancelling, listing, previewing and deleting
// do not.
void register_dataset_routes(Router& router, const ServiceContext& context, DatasetStores& stores) {
    router.add("POST", "/api/datasets/imports",
               authenticated_with_body(context, [&context, &stores](const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
                   start_import(context, stores, caller, body, response);
               }));
    router.add("POST", "/api/datasets/imports/:id/rows", import_route(context, stores, add_rows));
    router.add("POST", "/api/datasets/imports/:id/finish", import_route(context, stores, finish_import));
    router.add("DELETE", "/api/datasets/imports/:id", route(context, stores, cancel_import));
    router.add("GET", "/api/datasets", route(context, stores, list_sources));
    router.add("GET", "/api/datasets/:id/preview", route(context, stores, preview_source));
    router.add("DELETE", "/api/datasets/:id", route(context, stores, remove_source));
}

}  // namespace halvex
