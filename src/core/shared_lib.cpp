/*
 * Opens a shared library through the dynamic loader and looks up its symbols, turning loader
 * failures into Result errors.
 */
#include "core/shared_lib.h"

#include <dlfcn.h>

#include <fmt/format.h>

namespace zemlo {

Result<SharedLib> SharedLib::open(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        return make_error(
            fmt::format("cannot open {}: {}", soname, why != nullptr ? why : "unknown error"));
    }
    // The object keeps the soname pointer, not a copy, so the text must outlive it.
    return SharedLib(handle, soname);
}

Result<void*> SharedLib::symbol(const char* name) const {
    void* found = dlsym(handle_, name);
    if (found == nullptr) return make_error(fmt::format("{} has no {}", soname_, name));
    return found;
}

}  // namespace zemlo
