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

// A value or an error. The error is one text (`Error`) unless a caller must tell failures apart;
// then it is a record with a `kind`, and is(kind) asks which failure it was.
template <class T, class E = Error>
class [[nodiscard]] Result {
public:
    // NOLINTBEGIN(google-explicit-constructor): returned as plain values
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(E e) : v_(std::in_place_index<1>, std::move(e)) {}
    // NOLINTEND(google-explicit-constructor)

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T take() { return std::get<0>(std::move(v_)); }

    // The error text, or the error record when it is not a plain text.
    decltype(auto) error() const {
        if constexpr (std::is_same_v<E, Error>) {
            return (std::get<1>(v_).text);
        } else {
            return (std::get<1>(v_));
        }
    }
    E take_error() { return std::get<1>(std::move(v_)); }

    // Only for error records with a `kind`.
    template <class Kind>
    bool is(Kind kind) const {
        return !ok() && std::get<1>(v_).kind == kind;
    }

private:
    std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E e) : err_(std::move(e)), failed_(true) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    void value() const {}
    void take() const {}
    decltype(auto) error() const {
        if constexpr (std::is_same_v<E, Error>) {
            return (err_.text);
        } else {
            return (err_);
        }
    }
    E take_error() { return std::move(err_); }

    template <class Kind>
    bool is(Kind kind) const {
        return failed_ && err_.kind == kind;
    }

private:
    E err_;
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
