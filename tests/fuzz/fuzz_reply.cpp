// The cloud reply as the client reads it: strict JSON with duplicates noted, the body envelope,
// the ok/code/error envelope.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cloud/function_client.h"
#include "cloud/reply_json.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zemlo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = cloud::parse_reply_text(text);
    if (!parsed.ok()) return 0;
    FUZZ_CHECK(text.find('\0') == std::string_view::npos);
    const nlohmann::json value = cloud::unwrap_body_envelope(parsed.value().value);
    (void)cloud::CloudFunctionReply::read(value);
    return 0;
}
