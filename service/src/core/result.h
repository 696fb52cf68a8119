/*
 * Carries either a value or an Error out of a function. Both constructors are implicit, so a
 * function can return either one directly; the caller tests ok() before reading, since std::get
 * throws std::bad_variant_access for the alternative not held.
 */
#pragma once

#include <utility>
#include <variant>

#include "core/error.h"

namespace halvex {

// Fills the value slot of a Status, where success has nothing to report.
struct Unit {};

// Either a value or an Error; failures travel as values instead of exceptions.
template <class T>
class Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<T>(m_state); }
    const T& value() const { return std::get<T>(m_state); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<Error>(m_state); }

private:
    std::variant<T, Error> m_state;
};

using Status = Result<Unit>;

inline Status success() { return Unit{}; }

}  // namespace halvex
