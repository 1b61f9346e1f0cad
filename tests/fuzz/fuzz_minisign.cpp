// The minisign readers: key files, the configuration's Base64 key, signature files, Base64.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/base64.h"
#include "fuzz/fuzz_check.h"
#include "update/minisign.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zemlo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)minisign::parse_public_key(text);
    (void)minisign::parse_public_key_base64(text);
    auto signature = minisign::parse_signature(text);
    if (auto key = minisign::parse_public_key(text); key.ok() && signature.ok())
        (void)minisign::verify(key.value(), signature.value(),
                               std::span(reinterpret_cast<const std::uint8_t*>(data), size));

    // Strict Base64: whatever decodes is exactly the encoding of what it decoded to.
    auto decoded = base64::decode(text);
    if (decoded.ok()) {
        const auto& bytes = decoded.value();
        FUZZ_CHECK(minisign::base64_encode(std::span(
                       reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) == text);
    }
    return 0;
}
