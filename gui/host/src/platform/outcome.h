#pragma once
// The one shape of a result in the host: a value, or the error the caller can
// show. Errors are values, never exceptions. The error is a plain text unless
// a caller needs more (the file calls' IoError also says "not found").

#include <optional>
#include <string>
#include <utility>

namespace qz::platform {

// The value of an outcome that carries nothing but its success.
struct Done {};

template <class T, class E = std::string>
class Outcome {
public:
    static Outcome success(T value) { return Outcome(std::move(value), E{}); }
    static Outcome failure(E error) { return Outcome(std::nullopt, std::move(error)); }

    bool ok() const { return value_.has_value(); }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const E& error() const { return error_; }

private:
    Outcome(std::optional<T> v, E e) : value_(std::move(v)), error_(std::move(e)) {}
    std::optional<T> value_;
    E error_;
};

// Success of an outcome without a value.
template <class E = std::string>
Outcome<Done, E> done() {
    return Outcome<Done, E>::success(Done{});
}

}  // namespace qz::platform
