#pragma once
// Runs a function on a new thread with a chosen stack size and waits for it.

#include <cstddef>
#include <functional>

namespace halvex {

inline constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// False when the thread could not be created (the function then has not run).
bool run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& function);

}  // namespace halvex
