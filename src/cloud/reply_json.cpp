#include "cloud/reply_json.h"

#include <stdexcept>

#include "core/json.h"
#include "core/text.h"

namespace zemlo::cloud {

Result<ParsedReply> parse_reply_text(std::string_view text) {
    auto strict = json::parse_strict(text);
    if (strict.ok()) return ParsedReply{strict.take(), std::nullopt};
    if (!strict.error().starts_with("duplicate field `")) return strict.take_error();
    // The lenient reading below would stop at a NUL and take the text before it for the reply.
    if (auto refused = json::refuse_nul(text)) return std::move(*refused);

    const auto depth_guard = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= static_cast<int>(json::kMaxDepth)) {
            throw std::runtime_error("recursion limit exceeded");
        }
        return true;
    };
    try {
        return ParsedReply{nlohmann::json::parse(text, depth_guard), strict.error()};
    } catch (const std::exception& e) {
        std::string_view what = e.what();
        // nlohmann's "[json.exception.parse_error.101] " tag is not part of the message.
        if (what.starts_with('[')) {
            if (const auto end = what.find("] "); end != std::string_view::npos) {
                what.remove_prefix(end + 2);
            }
        }
        return make_error(text::lossy_utf8(what));
    }
}

}  // namespace zemlo::cloud
