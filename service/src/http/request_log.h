#pragma once

#include <string>

#include "http/http_message.h"

namespace halvex {

// One log line per request: method, path with the query's parameter names but none of their values,
// status and duration. Header values and bodies (passwords, sessions, JWTs, cookies) never appear.
std::string request_log_line(const HttpRequest& request, int status, double milliseconds);

// Writes a line to standard output, whole, even when several threads log at once.
void write_log_line(const std::string& line);

}  // namespace halvex
