#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace halvex {

// How much of a response's record array is kept in memory.
struct RecordBounds {
    std::size_t max_records = 1000;             // records kept; the rest are only counted
    std::size_t max_kept_bytes = 12 * 1024 * 1024;  // estimated memory of the kept records together
};

// A SAX handler for nlohmann::json that reads an endpoint's response in one pass and keeps only what
// the service stores: the first records of the array at a response path, each built as it is read,
// while every further record is counted and dropped as soon as it is read. Memory stays bounded by
// `RecordBounds` whatever the response's size or shape; the path's segments are member names, or
// array positions as numbers.
class RecordArrayReader {
public:
    using json = nlohmann::json;

    RecordArrayReader(std::vector<std::string> path, RecordBounds bounds);

    enum class Target { absent, array, object, text, number, boolean, null };
    Target target() const { return m_target; }
    std::size_t received() const { return m_received; }
    // The kept records, in the response's order: the first `max_records`, fewer when their estimated
    // memory would pass `max_kept_bytes` (the record that would pass it is not kept, nor any after it).
    std::vector<json>& kept() { return m_kept; }

    bool null();
    bool boolean(bool value);
    bool number_integer(json::number_integer_t value);
    bool number_unsigned(json::number_unsigned_t value);
    bool number_float(json::number_float_t value, const json::string_t& text);
    bool string(json::string_t& value);
    bool binary(json::binary_t& value);
    bool start_object(std::size_t elements);
    bool key(json::string_t& name);
    bool end_object();
    bool start_array(std::size_t elements);
    bool end_array();
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& failure);

private:
    struct Container {
        bool array = false;
        bool on_path = false;      // the value at the path's first `depth` segments
        bool target = false;       // the record array itself
        std::size_t elements = 0;  // values begun in it so far
        std::string key;           // an object's member being read
    };

    // Called as each value begins: where it lies.
    enum class Place { elsewhere, on_path, target };
    Place begin_value(Target kind);
    // Called as each value ends; ends the record being built when it was its outermost value.
    void end_value();
    bool selects(const Container& parent, const std::string& segment) const;
    bool scalar(Target kind, json value, std::size_t cost);
    bool open(bool array, json value);
    bool close();
    // Adds a value to the record being built, within the memory budget.
    void add(json value, std::size_t cost);

    std::vector<std::string> m_path;
    RecordBounds m_bounds;
    std::vector<Container> m_open;
    Target m_target = Target::absent;
    std::size_t m_record_depth = 0;  // containers around each record: the path's length + 1
    std::size_t m_received = 0;
    bool m_keeping = true;           // false once a record did not fit: no later one is kept
    std::size_t m_kept_bytes = 0;
    std::vector<json> m_kept;
    bool m_in_record = false;        // a kept record is being built
    std::vector<json*> m_building;   // its open containers, innermost last
};

}  // namespace halvex
