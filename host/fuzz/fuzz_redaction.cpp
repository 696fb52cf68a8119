// Feeds arbitrary log text to the secret redaction: it must answer in linear time, and no JSON web
// token may survive it.

#include "secret_redaction.h"

#include <re2/re2.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const RE2 json_web_token(R"(eyJ[A-Za-z0-9_-]*\.eyJ[A-Za-z0-9_-]*\.)", RE2::Latin1);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string redacted = halvex::redact_secrets(text);
    if (RE2::PartialMatch(redacted, json_web_token)) std::abort();
    return 0;
}
