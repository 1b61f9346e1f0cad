#pragma once

#include "core/result.h"

namespace zemlo {

// A library opened when the program first needs it rather than linked: every linked library is
// loaded and set up before main() at each launch. It stays open for the life of the process.
class SharedLib {
public:
    // "cannot open <soname>: <the dynamic loader's reason>" when it cannot be opened.
    static Result<SharedLib> open(const char* soname);

    // Fills `slot` with the library's function `name`.
    template <class Fn>
    Result<void> bind(const char* name, Fn& slot) const {
        auto found = symbol(name);
        if (!found.ok()) return found.take_error();
        slot = reinterpret_cast<Fn>(found.value());
        return {};
    }

private:
    SharedLib(void* handle, const char* soname) : handle_(handle), soname_(soname) {}
    Result<void*> symbol(const char* name) const;

    void* handle_;
    const char* soname_;
};

// Binds a library's functions one after another; the first one missing is the error.
class SymbolBinder {
public:
    explicit SymbolBinder(const SharedLib& lib) : lib_(lib) {}

    template <class Fn>
    SymbolBinder& operator()(const char* name, Fn& slot) {
        if (result_.ok()) result_ = lib_.bind(name, slot);
        return *this;
    }
    const Result<void>& result() const { return result_; }

private:
    const SharedLib& lib_;
    Result<void> result_;
};

}  // namespace zemlo
