/*
 * Follows a JSON parse event by event and builds only the records to be kept. `m_open` holds the
 * containers around the current position; `begin_value` compares their number with the path to
 * find the target array and count its elements, and `add` puts each value into the record being
 * built, whose open containers are in `m_building`. A scalar passes through begin, add and end at
 * once, while a container spreads them over `open` and `close`. After the last kept record the
 * parse goes on, so that the count is complete.
 */
#include "integrations/record_array_reader.h"

namespace halvex {

namespace {

// Rough memory of a value in nlohmann::json: the value itself with the allocator's share, plus the
// map node of an object member and any text held on the heap.
constexpr std::size_t value_cost = 48;
constexpr std::size_t member_cost = 64;

// Up to 15 characters usually fit inside the string object itself and add nothing; 16 characters
// count as 32.
std::size_t text_cost(const std::string& text) { return text.size() > 15 ? text.size() + 16 : 0; }

}  // namespace

RecordArrayReader::RecordArrayReader(std::vector<std::string> path, RecordBounds bounds)
    : m_path(std::move(path)), m_bounds(bounds) {}

bool RecordArrayReader::selects(const Container& parent, const std::string& segment) const {
    if (!parent.array) return parent.key == segment;
    if (segment.empty() || segment.size() >= 10 || segment.find_first_not_of("0123456789") != std::string::npos) return false;
    // `begin_value` has already counted the current value, so the third element has `elements` 3
    // and matches segment "2". At most 9 digits keep std::stoul in range.
    return parent.elements - 1 == std::stoul(segment);
}

RecordArrayReader::Place RecordArrayReader::begin_value(Target kind) {
    std::size_t depth = m_open.size();
    if (depth > 0) ++m_open.back().elements;
    if (depth > 0 && depth == m_record_depth && m_open.back().target) {
        // An element of the record array: kept while there is room, else only counted.
        ++m_received;
        m_keeping = m_keeping && m_kept.size() < m_bounds.max_records;
        if (m_keeping) {
            m_in_record = true;
            m_kept.emplace_back();
        }
        return Place::elsewhere;
    }
    // With the path "data", "items": the root (depth 0) and the value of "data" (depth 1) are on
    // the path, the value of "items" (depth 2) is the target, and its records begin at depth 3.
    if (depth > m_path.size() || (depth > 0 && !(m_open.back().on_path && selects(m_open.back(), m_path[depth - 1]))))
        return Place::elsewhere;
    if (depth < m_path.size() || m_target != Target::absent) return Place::on_path;
    // The first value at the path; a repeated member name later does not replace it.
    m_target = kind;
    m_record_depth = depth + 1;
    return Place::target;
}

void RecordArrayReader::add(json value, std::size_t cost) {
    if (!m_in_record) return;
    json* placed;
    if (m_building.empty()) {
        placed = &(m_kept.back() = std::move(value));
    } else if (json& container = *m_building.back(); container.is_array()) {
        container.push_back(std::move(value));
        // The pointer stays valid while the child is open, since nothing is added to its parent
        // until the child has closed.
        placed = &container.back();
    } else {
        const std::string& key = m_open.back().key;
        cost += member_cost + text_cost(key);
        placed = &(container[key] = std::move(value));
    }
    m_kept_bytes += cost;
    if (m_kept_bytes > m_bounds.max_kept_bytes) {
        // The record would pass the budget: it is let go at once, and so is every later one.
        m_kept.pop_back();
        // The pointers lead into the record just removed. With `m_in_record` false, the closing
        // events still to come leave `m_building` alone.
        m_building.clear();
        m_in_record = false;
        m_keeping = false;
        return;
    }
    if (placed->is_structured()) m_building.push_back(placed);
}

void RecordArrayReader::end_value() {
    // A scalar record ends right after `add`, a container record once `close` has popped its
    // outermost container.
    if (m_in_record && m_building.empty()) m_in_record = false;
}

bool RecordArrayReader::scalar(Target kind, json value, std::size_t cost) {
    begin_value(kind);
    add(std::move(value), cost);
    end_value();
    return true;
}

bool RecordArrayReader::open(bool array, json value) {
    Place place = begin_value(array ? Target::array : Target::object);
    // `begin_value` and `add` must run before the container joins `m_open`, since both look for
    // the parent at its back.
    add(std::move(value), value_cost);
    m_open.push_back(Container{array, place == Place::on_path, place == Place::target && array, 0, {}});
    return true;
}

bool RecordArrayReader::close() {
    m_open.pop_back();
    if (m_in_record) m_building.pop_back();
    end_value();
    return true;
}

bool RecordArrayReader::null() { return scalar(Target::null, nullptr, value_cost); }
bool RecordArrayReader::boolean(bool value) { return scalar(Target::boolean, value, value_cost); }
bool RecordArrayReader::number_integer(json::number_integer_t value) { return scalar(Target::number, value, value_cost); }
bool RecordArrayReader::number_unsigned(json::number_unsigned_t value) { return scalar(Target::number, value, value_cost); }
bool RecordArrayReader::number_float(json::number_float_t value, const json::string_t&) { return scalar(Target::number, value, value_cost); }
bool RecordArrayReader::string(json::string_t& value) {
    std::size_t cost = value_cost + text_cost(value);
    return scalar(Target::text, std::move(value), cost);
}
bool RecordArrayReader::binary(json::binary_t& value) {
    std::size_t cost = value_cost + value.size();
    return scalar(Target::text, json::binary(std::move(value)), cost);
}
bool RecordArrayReader::start_object(std::size_t) { return open(false, json::object()); }
bool RecordArrayReader::key(json::string_t& name) {
    m_open.back().key = std::move(name);
    return true;
}
bool RecordArrayReader::end_object() { return close(); }
bool RecordArrayReader::start_array(std::size_t) { return open(true, json::array()); }
bool RecordArrayReader::end_array() { return close(); }
bool RecordArrayReader::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

}  // namespace halvex
