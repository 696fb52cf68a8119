#pragma once

#include <string>
#include <vector>

namespace halvex::test {

// Service arguments ("--deploy", file) for the default deployment profile with `settings` (KEY=value
// lines) added; the file is written once per `name` and kept for the test run.
std::vector<std::string> profile_arguments(const std::string& name, const std::string& settings);

}  // namespace halvex::test
