#pragma once

#include <string>

namespace halvex {

// A file sent with a question, as the client encoded it; its content is decoded and bounded.
struct AttachedFile {
    std::string name;
    std::string mime_type;
    std::string content;
};

}  // namespace halvex
