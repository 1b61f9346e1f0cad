/*
 * Stores a callable of whatever type behind one virtual call, so that callables which can only be
 * moved fit too. The constructor puts the callable in a heap-allocated Impl, and the call operator
 * forwards to it through Base.
 */
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace zemlo {

// A move-only callable (the standard one arrives with C++23); tasks own one-shot resources.
template <class Sig>
class UniqueFunction;

template <class R, class... A>
class UniqueFunction<R(A...)> {
public:
    UniqueFunction() = default;
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, UniqueFunction>>>
    UniqueFunction(F&& f)  // NOLINT(google-explicit-constructor): used like std::function
        : impl_(std::make_unique<Impl<std::decay_t<F>>>(std::forward<F>(f))) {}

    UniqueFunction(UniqueFunction&&) noexcept = default;
    UniqueFunction& operator=(UniqueFunction&&) noexcept = default;

    explicit operator bool() const { return impl_ != nullptr; }
    // Must not be called when empty, that is after default construction or after being moved from.
    R operator()(A... args) { return impl_->call(std::forward<A>(args)...); }

private:
    struct Base {
        virtual ~Base() = default;
        virtual R call(A... args) = 0;
    };
    template <class F>
    struct Impl final : Base {
        explicit Impl(F&& f) : fn(std::move(f)) {}
        // Instantiated only when an lvalue is passed, so a move-only F still compiles.
        explicit Impl(const F& f) : fn(f) {}
        R call(A... args) override { return fn(std::forward<A>(args)...); }
        F fn;
    };
    std::unique_ptr<Base> impl_;
};

}  // namespace zemlo
