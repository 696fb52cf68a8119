// Feeds arbitrary request bodies to the reader of an import's batch of rows. Whatever it accepts is at
// most the batch's rows, each a run of cells that together make up every cell read; whatever it
// refuses is a client error (400, or 413 past the rows a batch may hold).

#include <cstdint>
#include <cstdlib>
#include <string>

#include "datasets/import_batch.h"

namespace {

constexpr std::size_t max_rows = 50;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    auto batch = halvex::read_import_batch(body, max_rows);
    if (!batch) {
        int status = batch.error().status;
        if ((status != 400 && status != 413) || batch.error().message.empty()) std::abort();
        return 0;
    }
    if (batch->rows() > max_rows) std::abort();
    std::size_t cells = 0;
    for (std::size_t row = 0; row < batch->rows(); ++row) {
        if (batch->row_begin(row) != cells || batch->row_ends[row] < cells) std::abort();
        cells = batch->row_ends[row];
    }
    if (cells != batch->cells.size()) std::abort();
    for (const halvex::BatchCell& cell : batch->cells)
        if (cell.kind == halvex::BatchCell::Kind::boolean && cell.text != "true" && cell.text != "false") std::abort();
    return 0;
}
