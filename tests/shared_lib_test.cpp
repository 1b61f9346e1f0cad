/*
 * Opens shared libraries by name and binds their functions to typed pointers, checking that a
 * failure names the library or function concerned.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/shared_lib.h"

namespace zemlo {
namespace {

TEST(SharedLib, BindsFunctionsAndNamesWhatIsMissing) {
    auto libc = SharedLib::open("libc.so.6");
    ASSERT_TRUE(libc.ok()) << libc.error();
    decltype(&::strlen) length = nullptr;
    decltype(&::strlen) absent = nullptr;
    SymbolBinder bind(libc.value());
    // strlen exists, so the third call would fill the pointer if the failure before it did not
    // stop the binding.
    bind("strlen", length)("zemlo_no_such_function", absent)("strlen", absent);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("zemlo"), 5U);
    // Binding stops at the first missing function, which is the error.
    EXPECT_EQ(absent, nullptr);
    ASSERT_FALSE(bind.result().ok());
    EXPECT_EQ(bind.result().error(), "libc.so.6 has no zemlo_no_such_function");
}

TEST(SharedLib, MissingLibraryIsAnErrorNamingIt) {
    auto missing = SharedLib::open("libzemlo-absent.so.9");
    ASSERT_FALSE(missing.ok());
    // Only the start is compared, because the rest is the loader's own wording.
    EXPECT_EQ(missing.error().rfind("cannot open libzemlo-absent.so.9: ", 0), 0U)
        << missing.error();
}

}  // namespace
}  // namespace zemlo
