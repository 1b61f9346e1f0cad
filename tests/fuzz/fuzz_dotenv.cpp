// The .env reader over any text, with and without outside values for references.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/dotenv.h"
#include "fuzz/fuzz_check.h"

// Parses the input as .env text twice, first with a lookup that finds no outside value, then with
// one that answers a name with the name itself, so that references get substituted too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zemlo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto none = [](const std::string&) { return std::optional<std::string>(); };
    const auto some = [](const std::string& name) { return std::optional<std::string>(name); };
    for (const auto& assignment : dotenv::parse(text, none)) {
        // Input such as "=x" must therefore not come out as an assignment with an empty name.
        FUZZ_CHECK(!assignment.name.empty());
        FUZZ_CHECK(assignment.name.find('=') == std::string::npos);
        FUZZ_CHECK(assignment.name.find('\0') == std::string::npos);
    }
    (void)dotenv::parse(text, some);
    return 0;
}
