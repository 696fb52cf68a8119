// Feeds arbitrary text to the readers of stored values: a spreadsheet cell, a JSON member holding it,
// a delimited file sent with a question, and the document queries of a request. None may crash; each typed value keeps its invariants.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/json_depth.h"
#include "datasets/dataset_value.h"
#include "datasets/delimited_text.h"
#include "documents/document_query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    halvex::DatasetValue cell = halvex::parse_dataset_value(text);
    if (cell.kind == halvex::DatasetValue::Kind::number && !std::isfinite(cell.number)) std::abort();
    if (cell.present() && cell.text.empty()) std::abort();

    nlohmann::json member = halvex::parse_outside_json(text);
    if (!member.is_discarded()) halvex::dataset_value_of(member);

    // Every kept row is as wide as the header, and no more rows or columns are kept than allowed.
    if (auto file = halvex::read_delimited_text(text, 50, 20)) {
        if (file->rows.size() > 50 || file->header.size() > 20 || file->total_rows < file->rows.size()) std::abort();
        for (const auto& row : file->rows)
            if (row.size() != file->header.size()) std::abort();
    }

    auto queries = halvex::parse_document_queries({text});
    if (!queries && queries.error().status != 400) std::abort();
    return 0;
}
