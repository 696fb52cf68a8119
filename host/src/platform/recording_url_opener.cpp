/*
 * Appends URLs to a file under a lock, so that concurrent calls cannot mix their lines.
 */
#include "recording_url_opener.h"

#include <fstream>

namespace halvex::platform {

RecordingUrlOpener::RecordingUrlOpener(std::filesystem::path record_file) : m_record_file(std::move(record_file)) {}

Status RecordingUrlOpener::open(const std::string& url) {
    std::lock_guard lock(m_mutex);
    std::ofstream record(m_record_file, std::ios::app);
    record << url << '\n';
    // Flushing first lets a failed write show in the stream state tested below.
    record.flush();
    return record ? Status::success() : Status::failure("cannot record to " + m_record_file.string());
}

}  // namespace halvex::platform
