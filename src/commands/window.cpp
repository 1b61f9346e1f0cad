/*
 * Hands the required text argument "mode" back as a JSON string and changes no window.
 */
#include "commands/placeholders.h"

namespace zemlo::commands {

Result<std::string> window_set_mode(const InvokeCall& call) {
    auto args = args_of(call, "window_set_mode");
    std::string mode = ZTRY(args.required_text("mode"));
    return json::compact(nlohmann::json(std::move(mode)));
}

}  // namespace zemlo::commands
