/*
 * Answers the usage query with fixed values, kept in insertion order by ordered_json.
 */
#include "commands/placeholders.h"

namespace zemlo::commands {

Result<std::string> proxy_get_usage(const InvokeCall&) {
    nlohmann::ordered_json usage;
    usage["usedBytes"] = 0;
    usage["quotaBytes"] = 0;
    usage["status"] = "offline";
    return json::compact(usage);
}

}  // namespace zemlo::commands
