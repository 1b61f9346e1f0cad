// The redactor over any text. A JSON text stays JSON, and under every member that names a secret,
// at any depth, no string or number survives: each is "[redacted]".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "auth/redact.h"
#include "core/json.h"
#include "core/text.h"
#include "fuzz/fuzz_check.h"

namespace {

bool names_secret(const std::string& name) {
    const std::string lower = zemlo::text::ascii_lower(name);
    return lower.find("token") != std::string::npos || lower.find("secret") != std::string::npos ||
           lower.find("password") != std::string::npos || lower == "verification_code";
}

bool nothing_survives(const nlohmann::json& value, bool secret) {
    if (value.is_object()) {
        for (const auto& [name, member] : value.items())
            if (!nothing_survives(member, secret || names_secret(name))) return false;
        return true;
    }
    if (value.is_array()) {
        for (const auto& item : value)
            if (!nothing_survives(item, secret)) return false;
        return true;
    }
    if (!secret || value.is_null() || value.is_boolean()) return true;
    return value.is_string() && value.get_ref<const std::string&>() == zemlo::auth::kRedacted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zemlo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string redacted = auth::redact_secrets(text);
    if (!json::parse_strict(text).ok()) return 0;
    auto out = json::parse_strict(redacted);
    FUZZ_CHECK(out.ok());
    FUZZ_CHECK(nothing_survives(out.value(), false));
    return 0;
}
