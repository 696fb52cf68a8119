#pragma once
// Test builds only: an opener that records each URL as one line of a file instead of launching a
// handler, so that window tests can see what the page asked the system to open.

#include "core/url_opener.h"

#include <filesystem>
#include <mutex>

namespace halvex::platform {

class RecordingUrlOpener : public UrlOpener {
public:
    explicit RecordingUrlOpener(std::filesystem::path record_file);
    Status open(const std::string& url) override;

private:
    std::filesystem::path m_record_file;
    std::mutex m_mutex;
};

}  // namespace halvex::platform
