#include "datasets/import_batch.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "core/figure_format.h"
#include "core/json_depth.h"

namespace halvex {

namespace {

const char* const rows_shape = "rows must be a list of rows, each a list of cells.";

// Follows the parser's events: depth 1 is the body's object, 2 the list of rows, 3 a row. Values of
// other members are skipped, however they are nested (within max_json_depth).
class BatchReader {
public:
    using json = nlohmann::json;

    explicit BatchReader(std::size_t max_rows) : m_max_rows(max_rows) {}

    bool null() { return cell(BatchCell{}); }
    bool boolean(bool value) { return cell(BatchCell{BatchCell::Kind::boolean, value ? "true" : "false", 0}); }
    bool number_integer(json::number_integer_t value) { return number(json(value).dump(), static_cast<double>(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return number(json(value).dump(), static_cast<double>(value)); }
    bool number_float(json::number_float_t value, const json::string_t&) { return number(json(value).dump(), value); }
    bool string(json::string_t& value) { return cell(BatchCell{BatchCell::Kind::text, std::move(value), 0}); }
    bool binary(json::binary_t&) { return fail(bad_request("The request body is not valid JSON.")); }

    bool start_object(std::size_t) {
        if (m_depth == 0) return enter();
        if (in_rows_value()) return fail(bad_request(rows_shape));
        if (in_rows_list()) return fail(bad_request(row_name() + " is not a list of cells."));
        if (in_row()) return fail(not_a_cell());
        return enter();
    }
    bool key(json::string_t& name) {
        if (m_depth != 1) return true;
        if (name != "rows") return m_at_rows = false, true;
        if (m_seen_rows) return fail(bad_request("rows appears twice in the request body."));
        return m_seen_rows = m_at_rows = true;
    }
    bool end_object() { return leave(); }
    bool start_array(std::size_t) {
        if (m_depth == 0) return fail(bad_request("The request body must be a JSON object."));
        if (in_rows_list()) {
            if (m_batch.rows() == m_max_rows)
                return fail(Error{413, "batch_too_large", "A batch may hold at most " + grouped_count(m_max_rows) + " rows; this one has more."});
        } else if (in_row()) {
            return fail(not_a_cell());
        }
        return enter();
    }
    bool end_array() {
        if (in_row()) m_batch.row_ends.push_back(m_batch.cells.size());
        return leave();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return fail(bad_request("The request body is not valid JSON."));
    }

    Result<ImportBatch> result() {
        if (m_error) return *m_error;
        if (!m_seen_rows) return bad_request("rows is required: a list of rows, each a list of cells.");
        return std::move(m_batch);
    }

private:
    // The value of "rows" itself, a row of it, or a cell of a row.
    bool in_rows_value() const { return m_depth == 1 && m_at_rows; }
    bool in_rows_list() const { return m_depth == 2 && m_at_rows; }
    bool in_row() const { return m_depth == 3 && m_at_rows; }

    std::string row_name() const { return "Row " + std::to_string(m_batch.rows() + 1) + " of the batch"; }
    Error not_a_cell() const { return bad_request(row_name() + " has a cell that is not text, a number, true/false or null."); }

    bool enter() {
        if (++m_depth > max_json_depth)
            return fail(bad_request("The request body is nested too deeply (at most " + std::to_string(max_json_depth) + " levels)."));
        return true;
    }
    bool leave() {
        --m_depth;
        return true;
    }
    bool number(std::string text, double value) { return cell(BatchCell{BatchCell::Kind::number, std::move(text), value}); }
    bool cell(BatchCell value) {
        if (m_depth == 0) return fail(bad_request("The request body must be a JSON object."));
        if (in_rows_value()) return fail(bad_request(rows_shape));
        if (in_rows_list()) return fail(bad_request(row_name() + " is not a list of cells."));
        if (in_row()) m_batch.cells.push_back(std::move(value));
        return true;
    }
    bool fail(Error error) {
        if (!m_error) m_error = std::move(error);
        return false;
    }

    std::size_t m_max_rows;
    std::size_t m_depth = 0;
    bool m_at_rows = false;  // within the value of the body's "rows"
    bool m_seen_rows = false;
    ImportBatch m_batch;
    std::optional<Error> m_error;
};

}  // namespace

Result<ImportBatch> read_import_batch(const std::string& body, std::size_t max_rows) {
    BatchReader reader(max_rows);
    if (body.empty()) return reader.result();
    nlohmann::json::sax_parse(body, &reader);
    return reader.result();
}

}  // namespace halvex
