/*
 * Reads an import request through the JSON parser's events and passes each finished row to the
 * caller's sink. The depth and the m_at_rows flag together tell each event whether it belongs to
 * the rows, and a handler that returns false stops the parser. The first error is kept in the
 * reader, and result() turns the final state into a row count or that error.
 */
#include "datasets/import_batch.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/figure_format.h"
#include "core/json_depth.h"

namespace halvex {

namespace {

const char* const rows_shape = "rows must be a list of rows, each a list of cells.";

// Follows the parser's events: depth 1 is the body's object, 2 the list of rows, 3 a row. Values of
// other members are skipped, however they are nested (within max_json_depth). The cells of a row are
// kept in storage reused from row to row, so reading allocates next to nothing once it is under way.
class BatchReader {
public:
    using json = nlohmann::json;

    BatchReader(std::size_t max_rows, std::size_t max_width, const BatchRowSink& on_row)
        : m_max_rows(max_rows), m_max_width(max_width), m_on_row(on_row) {}

    bool null() { return cell(BatchCell::Kind::missing, {}, 0); }
    bool boolean(bool value) { return cell(BatchCell::Kind::boolean, value ? "true" : "false", 0); }
    bool number_integer(json::number_integer_t value) { return cell(BatchCell::Kind::number, json(value).dump(), static_cast<double>(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return cell(BatchCell::Kind::number, json(value).dump(), static_cast<double>(value)); }
    bool number_float(json::number_float_t value, const json::string_t&) { return cell(BatchCell::Kind::number, json(value).dump(), value); }
    bool string(json::string_t& value) { return cell(BatchCell::Kind::text, value, 0); }
    // JSON text has no binary values, but the parser requires its handler to have this event.
    bool binary(json::binary_t&) { return fail(bad_request("The request body is not valid JSON.")); }

    // An object is allowed as the body itself or inside a member other than "rows". The three
    // tests differ only in which message fits the place where it was found.
    bool start_object(std::size_t) {
        if (m_depth == 0) return enter();
        if (in_rows_value()) return fail(bad_request(rows_shape));
        if (in_rows_list()) return fail(bad_request(row_name() + " is not a list of cells."));
        if (in_row()) return fail(not_a_cell());
        return enter();
    }
    bool key(json::string_t& name) {
        // Keys of objects nested in other members are ignored, so a "rows" in there does not
        // count.
        if (m_depth != 1) return true;
        // Clearing the flag makes the values of this member be skipped, even when it follows
        // "rows".
        if (name != "rows") return m_at_rows = false, true;
        if (m_seen_rows) return fail(bad_request("rows appears twice in the request body."));
        return m_seen_rows = m_at_rows = true;
    }
    bool end_object() { return leave(); }
    bool start_array(std::size_t) {
        if (m_depth == 0) return fail(bad_request("The request body must be a JSON object."));
        if (in_rows_list()) {
            // Checked when a row opens, before its cells are read: with a limit of 2, the third
            // row arrives while m_rows is 2 and is refused.
            if (m_rows == m_max_rows)
                return fail(Error{413, "batch_too_large", "A batch may hold at most " + grouped_count(m_max_rows) + " rows; this one has more."});
            m_width = 0;
        } else if (in_row()) {
            return fail(not_a_cell());
        }
        return enter();
    }
    bool end_array() {
        // Has to run before leave(), which lowers the depth that in_row() looks at. The span
        // covers only m_width cells, because m_cells may still hold leftovers of a longer row. A
        // row is counted once the sink has accepted it.
        if (in_row()) {
            Status taken = m_on_row(std::span<const BatchCell>(m_cells.data(), m_width));
            if (!taken) return fail(taken.error());
            ++m_rows;
        }
        return leave();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return fail(bad_request("The request body is not valid JSON."));
    }

    // An empty list of rows is valid and gives 0; a body without "rows" is an error.
    Result<std::size_t> result() const {
        if (m_error) return *m_error;
        if (!m_seen_rows) return bad_request("rows is required: a list of rows, each a list of cells.");
        return m_rows;
    }

private:
    // The value of "rows" itself, a row of it, or a cell of a row.
    bool in_rows_value() const { return m_depth == 1 && m_at_rows; }
    bool in_rows_list() const { return m_depth == 2 && m_at_rows; }
    bool in_row() const { return m_depth == 3 && m_at_rows; }

    // m_rows counts finished rows, so the one being read is m_rows + 1.
    std::string row_name() const { return "Row " + std::to_string(m_rows + 1) + " of the batch"; }
    Error not_a_cell() const { return bad_request(row_name() + " has a cell that is not text, a number, true/false or null."); }

    bool enter() {
        // A depth equal to max_json_depth is still allowed.
        if (++m_depth > max_json_depth)
            return fail(bad_request("The request body is nested too deeply (at most " + std::to_string(max_json_depth) + " levels)."));
        return true;
    }
    bool leave() {
        --m_depth;
        return true;
    }
    // Every scalar event ends up here. Outside "rows" the value is skipped; within it, only a
    // place inside a row is accepted.
    bool cell(BatchCell::Kind kind, std::string_view text, double number) {
        if (m_depth == 0) return fail(bad_request("The request body must be a JSON object."));
        if (in_rows_value()) return fail(bad_request(rows_shape));
        if (in_rows_list()) return fail(bad_request(row_name() + " is not a list of cells."));
        if (!in_row()) return true;
        // Tested before storing, so m_cells never grows beyond m_max_width.
        if (m_width == m_max_width)
            return fail(bad_request(row_name() + " has more cells than the dataset's " + grouped_count(m_max_width) + " columns."));
        // Grows only when this row is wider than those before it; otherwise the cell and its
        // string's storage are reused.
        if (m_width == m_cells.size()) m_cells.emplace_back();
        BatchCell& cell = m_cells[m_width++];
        cell.kind = kind;
        cell.text.assign(text);
        cell.number = number;
        return true;
    }
    bool fail(Error error) {
        // Keeps the first error, so a later one cannot replace the cause.
        if (!m_error) m_error = std::move(error);
        return false;
    }

    std::size_t m_max_rows;
    std::size_t m_max_width;
    // Held by reference, so the sink must outlive the reader.
    const BatchRowSink& m_on_row;
    // Number of objects and arrays now open.
    std::size_t m_depth = 0;
    bool m_at_rows = false;  // within the value of the body's "rows"
    bool m_seen_rows = false;
    std::size_t m_rows = 0;
    std::vector<BatchCell> m_cells;  // the row being read: its first m_width cells
    std::size_t m_width = 0;
    std::optional<Error> m_error;
};

}  // namespace

Result<std::size_t> read_import_batch(const std::string& body, std::size_t max_rows, std::size_t max_width, const BatchRowSink& on_row) {
    BatchReader reader(max_rows, max_width, on_row);
    // An empty body skips the parser and so is answered with "rows is required" rather than as
    // invalid JSON. The parser's return value is not needed, since the reader holds any error.
    if (!body.empty()) nlohmann::json::sax_parse(body, &reader);
    return reader.result();
}

}  // namespace halvex
