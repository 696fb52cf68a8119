#pragma once

#include <cstddef>
#include <string>

namespace halvex {

// The number of single-character insertions, deletions and substitutions that turn `a` into `b`.
// Takes |a|·|b| steps: callers bound the lengths of text from outside.
std::size_t edit_distance(const std::string& a, const std::string& b);

// The same, with two neighbouring characters typed in the wrong order counted as one slip
// ("urgnet" is one slip from "urgent"). Takes |a|·|b| steps too.
std::size_t typing_distance(const std::string& a, const std::string& b);

}  // namespace halvex
