/*
 * Starts a POSIX thread with an explicit stack size, passes it the caller's function by address
 * and joins it before returning.
 */
#include "large_stack_thread.h"

#include <pthread.h>

namespace halvex {
namespace {

void* run_function(void* function) {
    (*static_cast<const std::function<void()>*>(function))();
    return nullptr;
}

}  // namespace

bool run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& function) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_t thread;
    // A stack size that pthreads rejects stops the chain before any thread is created.
    const bool created = pthread_attr_setstacksize(&attributes, stack_bytes) == 0 &&
                         pthread_create(&thread, &attributes, &run_function,
                                        const_cast<std::function<void()>*>(&function)) == 0;
    pthread_attr_destroy(&attributes);
    if (!created) return false;
    // Joining keeps the caller's `function` alive for as long as the thread uses it.
    pthread_join(thread, nullptr);
    return true;
}

}  // namespace halvex
