#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace zemlo {

// One error text; the program's errors are values, never exceptions.
struct Error {
    std::string text;
};

inline Error make_error(std::string text) {
    return Error{std::move(text)};
}

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : v_(std::in_place_index<0>, std::move(value)) {
    }  // NOLINT(google-explicit-constructor): ergonomic returns
    Result(Error e)
        : v_(std::in_place_index<1>, std::move(e)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T take() { return std::get<0>(std::move(v_)); }

    const std::string& error() const { return std::get<1>(v_).text; }
    Error take_error() { return std::get<1>(std::move(v_)); }

private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error e) : err_(std::move(e)), failed_(true) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    void value() const {}
    void take() const {}
    const std::string& error() const { return err_.text; }
    Error take_error() { return std::move(err_); }

private:
    Error err_;
    bool failed_ = false;
};

inline Result<void> ok() {
    return {};
}

}  // namespace zemlo

// Propagates the error of a Result expression, else yields its value (GNU statement expression).
#define ZTRY(expr)                                                          \
    ({                                                                      \
        auto zemlo_try_result_ = (expr);                                    \
        if (!zemlo_try_result_.ok()) return zemlo_try_result_.take_error(); \
        zemlo_try_result_.take();                                           \
    })
