/*
 * Looks the source up in the catalogue, then in one transaction takes it out of the members'
 * lists, drops its kept table if it has one, deletes its records and record tables, and logs the
 * deletion.
 */
#include "datasets/dataset_removal.h"

#include "core/figure_format.h"
#include "datasets/dataset_audit.h"
#include "datasets/dataset_catalogue.h"
#include "datasets/record_tables.h"
#include "datasets/source_writes.h"

namespace halvex {

Result<std::size_t> remove_dataset(const KeptDatasets& kept, const nlohmann::json& configs, const std::string& organisation_id,
                                   const std::string& dataset_id, const std::string& user_id) {
    // Looked up before the deletes, which take away the name and row count that the log entry and
    // the return value need.
    auto listing = find_dataset(kept, configs, organisation_id, dataset_id);
    if (!listing) return not_found("This organisation has no data source " + dataset_id.substr(0, 64) + ".", "dataset_not_found");
    Connection connection = kept.database().connect();
    Transaction transaction(connection);
    Status lists = remove_from_source_lists(connection, organisation_id, dataset_id);
    if (!lists) return lists.error();
    // A source made only of stored records has no kept table, so this step is skipped for it.
    if (std::optional<KeptDataset> dataset = find_kept(connection, organisation_id, dataset_id)) {
        drop_record_table(connection, dataset->table, dataset->columns.size());
        connection.prepare("DELETE FROM kept_datasets WHERE organisation_id = ? AND dataset_id = ?").add(organisation_id).add(dataset_id).run();
    }
    delete_source_records(connection, organisation_id, dataset_id);
    drop_record_tables(connection, organisation_id, dataset_id);
    std::string rows = grouped_count(listing->rows) + (listing->rows == 1 ? " row" : " rows");
    record_dataset_action(connection, user_id, organisation_id, "dataset.deleted", dataset_id, "Deleted " + listing->name + " with " + rows + ".");
    transaction.commit();
    return listing->rows;
}

}  // namespace halvex
