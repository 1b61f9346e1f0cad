// The redactor over any text. A reply body that is JSON stays JSON, and every member that names a
// secret, at any depth and whatever its kind, holds "[redacted]" and nothing else; so does every
// secret element of a token reply in array form. Any other text goes through without a fault.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/json.h"
#include "fuzz/fuzz_check.h"
#include "net/redact.h"

namespace {

// The members of a token reply sent in array form, in their order.
constexpr std::string_view kTokenMembers[] = {"access_token", "refresh_token", "expires_in", "sub"};

bool is_redacted(const nlohmann::json& value) {
    return value.is_string() && value.get_ref<const std::string&>() == zemlo::net::kRedacted;
}

bool nothing_survives(const nlohmann::json& value) {
    if (value.is_object()) {
        for (const auto& [name, member] : value.items()) {
            const bool ok =
                zemlo::net::is_secret_member(name) ? is_redacted(member) : nothing_survives(member);
            if (!ok) return false;
        }
    } else if (value.is_array()) {
        for (const auto& item : value)
            if (!nothing_survives(item)) return false;
    }
    return true;
}

bool positional_hidden(const nlohmann::json& root) {
    if (!root.is_array()) return true;
    for (std::size_t i = 0; i < root.size() && i < std::size(kTokenMembers); ++i) {
        if (zemlo::net::is_secret_member(kTokenMembers[i]) && !is_redacted(root[i])) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zemlo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)net::redact_secrets(text);
    const std::string redacted = net::redact_body(text, kTokenMembers);
    if (!json::parse_strict(text).ok()) return 0;
    auto out = json::parse_strict(redacted);
    FUZZ_CHECK(out.ok());
    FUZZ_CHECK(nothing_survives(out.value()));
    FUZZ_CHECK(positional_hidden(out.value()));
    return 0;
}
