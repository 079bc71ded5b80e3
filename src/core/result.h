#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "failure.h"

namespace tarnwick {

// A value or a Failure. Failures travel between layers as values of this type, never as
// exceptions.
template <class T>
class Result {
public:
    static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result failure(Failure failure) {
        return Result(std::in_place_index<1>, std::move(failure));
    }

    bool isSuccess() const { return _v.index() == 0; }
    bool isFailure() const { return !isSuccess(); }

    const T& value() const& { return std::get<0>(_v); }
    T&& value() && { return std::get<0>(std::move(_v)); }
    const Failure& failure() const { return std::get<1>(_v); }

    // Calls onFailure with the failure when one is held, otherwise onSuccess with the value.
    template <class F, class S>
    auto fold(F&& onFailure, S&& onSuccess) const {
        if (isFailure()) return std::forward<F>(onFailure)(failure());
        return std::forward<S>(onSuccess)(value());
    }

    friend bool operator==(const Result&, const Result&) = default;

private:
    template <std::size_t I, class V>
    Result(std::in_place_index_t<I> i, V&& v) : _v(i, std::forward<V>(v)) {}

    std::variant<T, Failure> _v;
};

// Result of nothing: a success carries no value and fold's success handler takes none.
template <>
class Result<void> {
public:
    static Result success() { return Result(std::nullopt); }
    static Result failure(Failure failure) { return Result(std::move(failure)); }

    bool isSuccess() const { return !_failure.has_value(); }
    bool isFailure() const { return _failure.has_value(); }
    const Failure& failure() const { return *_failure; }

    template <class F, class S>
    auto fold(F&& onFailure, S&& onSuccess) const {
        if (isFailure()) return std::forward<F>(onFailure)(failure());
        return std::forward<S>(onSuccess)();
    }

    friend bool operator==(const Result&, const Result&) = default;

private:
    explicit Result(std::optional<Failure> f) : _failure(std::move(f)) {}
    std::optional<Failure> _failure;
};

}  // namespace tarnwick
