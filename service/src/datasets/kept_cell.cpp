/*
 * Converts a request cell into a typed dataset value; only text goes through the parser, while
 * numbers and booleans carry over the text they arrived with.
 */
#include "datasets/kept_cell.h"

namespace halvex {

DatasetValue kept_cell(const BatchCell& cell) {
    switch (cell.kind) {
        case BatchCell::Kind::text: return parse_dataset_value(cell.text);
        case BatchCell::Kind::number: return {DatasetValue::Kind::number, cell.text, cell.number, 0};
        case BatchCell::Kind::boolean: return {DatasetValue::Kind::text, cell.text, 0, 0};
        case BatchCell::Kind::missing: break;
    }
    return {};
}

}  // namespace halvex
