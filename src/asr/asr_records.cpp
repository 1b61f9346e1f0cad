/*
 * Turns the body of a recognition reply into an AsrEnvelope or an Error. The strict parser checks
 * the syntax first; then a RecordReader is opened on each object from the outside in, and text
 * members are taken from it. When an object or text member is refused, its member path is looked
 * up in the raw body to find a line and column, so `body` must be the very text that was parsed.
 */
#include "asr/asr_records.h"

#include <charconv>
#include <initializer_list>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/json.h"
#include "core/record.h"

namespace zemlo::asr {

namespace {

using Json = nlohmann::json;

// Adds where the value at `path` ends to a reader's refusal.
Error located(std::string_view body, std::initializer_list<std::string_view> path,
              const std::string& message) {
    const std::vector<std::string_view> members(path);
    const auto at = json::value_end(body, members);
    // Without a position the bare message still goes out, so a failed lookup does not hide the
    // refusal.
    if (!at) return make_error(message);
    return make_error(fmt::format("{} at line {} column {}", message, at->line, at->column));
}

// nlohmann names the place first ("parse error at line 1, column 5: syntax error ..."); our
// descriptions end with it.
std::string place_last(const std::string& message) {
    constexpr std::string_view kHead = "parse error at line ";
    std::string_view m = message;
    if (!m.starts_with(kHead)) return message;
    m.remove_prefix(kHead.size());
    std::size_t line = 0;
    std::size_t column = 0;
    auto [after_line, e1] = std::from_chars(m.data(), m.data() + m.size(), line);
    // The pointer from from_chars stays inside the message even when no number was read, so this
    // view is valid before e1 is tested.
    std::string_view rest(after_line, static_cast<std::size_t>(m.data() + m.size() - after_line));
    if (e1 != std::errc() || !rest.starts_with(", column ")) return message;
    rest.remove_prefix(9);
    auto [after_column, e2] = std::from_chars(rest.data(), rest.data() + rest.size(), column);
    rest = std::string_view(after_column,
                            static_cast<std::size_t>(rest.data() + rest.size() - after_column));
    if (e2 != std::errc() || !rest.starts_with(": ")) return message;
    rest.remove_prefix(2);
    return fmt::format("{} at line {} column {}", rest, line, column);
}

// The last path element is also the name looked up in `record`. The path must therefore not be
// empty, and its earlier elements must lead to that same object.
Result<std::optional<std::string>> text_member(const RecordReader& record, std::string_view body,
                                               std::initializer_list<std::string_view> path) {
    auto value = record.text(*(path.end() - 1));
    if (!value) return located(body, path, value.error());
    return value.take();
}

Result<std::optional<AsrErrorBody>> read_error(const RecordReader& response,
                                               std::string_view body) {
    const Json* value = ZTRY(response.find("Error"));
    // An empty optional means that the service reported no error. An object gives a present
    // AsrErrorBody even if it has neither Code nor Message, and transcribe then treats the reply
    // as failed.
    if (value == nullptr || value->is_null()) return std::optional<AsrErrorBody>{};
    auto record = RecordReader::open(*value, "AsrErrorBody");
    if (!record) return located(body, {"Response", "Error"}, record.error());
    AsrErrorBody error;
    error.code = ZTRY(text_member(record.value(), body, {"Response", "Error", "Code"}));
    error.message = ZTRY(text_member(record.value(), body, {"Response", "Error", "Message"}));
    return std::optional<AsrErrorBody>{std::move(error)};
}

}  // namespace

Result<AsrEnvelope> AsrEnvelope::read(std::string_view body) {
    auto parsed = json::parse_strict(body);
    if (!parsed) return make_error(place_last(parsed.error()));
    const Json& root = parsed.value();

    auto envelope = RecordReader::open(root, "AsrEnvelope");
    if (!envelope) return located(body, {}, envelope.error());
    const Json* response_value = ZTRY(envelope.value().find("Response"));
    // Only absence is caught here, with the empty path standing for the root. A null Response goes
    // on to RecordReader::open, unlike a null Error.
    if (response_value == nullptr) return located(body, {}, "missing field `Response`");
    auto response = RecordReader::open(*response_value, "AsrResponse");
    if (!response) return located(body, {"Response"}, response.error());

    AsrEnvelope out;
    out.response.result = ZTRY(text_member(response.value(), body, {"Response", "Result"}));
    out.response.request_id = ZTRY(text_member(response.value(), body, {"Response", "RequestId"}));
    out.response.error = ZTRY(read_error(response.value(), body));
    return out;
}

}  // namespace zemlo::asr
