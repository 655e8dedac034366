#pragma once

#include <QString>

#include <type_traits>
#include <utility>
#include <variant>

// Why an operation failed, in words fit for a diagnostic line.
struct Failure {
    QString reason;
};

// What an operation gives back: its value, or the failure that stopped it.
// Outcome<> carries no value, only success or failure.
template <typename T = std::monostate> class Outcome {
public:
    Outcome() requires std::is_same_v<T, std::monostate>
    = default;
    Outcome(T value) : state(std::move(value)) {}
    Outcome(Failure failure) : state(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(state); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<T>(state); }
    T&& value() && { return std::get<T>(std::move(state)); }
    const QString& reason() const { return std::get<Failure>(state).reason; }

private:
    std::variant<T, Failure> state;
};
