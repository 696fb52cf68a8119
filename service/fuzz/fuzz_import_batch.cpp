// Feeds arbitrary request bodies to the reader of an import's batch of rows. It hands over at most the
// rows a batch may hold, each of at most the dataset's width, and counts every one it handed over; whatever it refuses is a client error
// (400, or 413 past the rows a batch may hold), a refusal of the rows' taker included.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "datasets/import_batch.h"

namespace {

constexpr std::size_t max_rows = 50;
constexpr std::size_t max_width = 9;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::size_t handed = 0;
    auto read = halvex::read_import_batch(body, max_rows, max_width, [&handed](std::span<const halvex::BatchCell> row) -> halvex::Status {
        ++handed;
        if (row.size() > max_width) std::abort();
        for (const halvex::BatchCell& cell : row)
            if (cell.kind == halvex::BatchCell::Kind::boolean && cell.text != "true" && cell.text != "false") std::abort();
        // Refuses rows of seven cells, so that a taker's refusal is followed too.
        if (row.size() == 7) return halvex::bad_request("seven cells");
        return halvex::success();
    });
    if (handed > max_rows) std::abort();
    if (!read) {
        int status = read.error().status;
        if ((status != 400 && status != 413) || read.error().message.empty()) std::abort();
        return 0;
    }
    if (*read != handed) std::abort();
    return 0;
}
