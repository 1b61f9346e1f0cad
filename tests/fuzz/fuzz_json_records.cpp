// The strict reader, and records read from what it accepts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "auth/auth_records.h"
#include "cloud/ai_records.h"
#include "cloud/news_records.h"
#include "core/json.h"
#include "core/record_list.h"
#include "core/record_schema.h"
#include "fuzz/fuzz_check.h"

namespace {

using namespace zemlo;

// A record once read and written reads again, and writes the same the second time.
template <class R>
void round_trip(const nlohmann::json& value) {
    auto first = record::read<R>(value);
    if (!first.ok()) return;
    const auto written = record::write(first.value());
    auto again = record::read<R>(nlohmann::json::parse(written.dump()));
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(record::write(again.value()) == written);
}

struct FlatRow {
    std::string id;
    std::optional<std::string> tag = "dropped when missing";
    std::int32_t n = 3;
    std::optional<std::int64_t> big;

    static constexpr auto schema() {
        using R = FlatRow;
        return record::Schema{
            "FlatRow",
            record::required("id", &R::id),
            record::optional({"tag", "tag_alias"}, &R::tag),
            record::defaulted("n", &R::n),
            record::optional("big", &R::big),
        };
    }

    bool operator==(const FlatRow&) const = default;
};

// A list read straight from its text is what the strict parse and the table make of it.
void flat_list_agrees(std::string_view text) {
    const auto flat = record::read_flat_list<FlatRow>(text);
    if (!flat) return;
    auto parsed = json::parse_strict(text);
    FUZZ_CHECK(parsed.ok());
    FUZZ_CHECK(parsed.value().is_array() && parsed.value().size() == flat->size());
    for (std::size_t i = 0; i < flat->size(); ++i) {
        auto row = record::read<FlatRow>(parsed.value()[i]);
        FUZZ_CHECK(row.ok());
        FUZZ_CHECK(row.value() == (*flat)[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    flat_list_agrees(text);
    auto parsed = json::parse_strict(text);
    if (!parsed.ok()) return 0;
    // What the reader accepts is whole: no NUL byte, and its compact form reads back the same.
    FUZZ_CHECK(text.find('\0') == std::string_view::npos);
    const std::string compact = json::compact(parsed.value());
    auto again = json::parse_strict(compact);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.value() == parsed.value());

    round_trip<auth::TokenResponse>(parsed.value());
    round_trip<auth::UserMeResponse>(parsed.value());
    round_trip<cloud::ChatWithAiResult>(parsed.value());
    round_trip<cloud::GetNewsResult>(parsed.value());
    return 0;
}
