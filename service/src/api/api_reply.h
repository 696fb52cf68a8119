#pragma once

#include <string>

#include "core/error.h"
#include "http/http_message.h"

namespace halvex {

// The REST API's error body: {"error": message, "code": short machine code}.
void reply_api_error(HttpResponse& response, int status, const std::string& message);
void reply_api_error(HttpResponse& response, const Error& error);

}  // namespace halvex
