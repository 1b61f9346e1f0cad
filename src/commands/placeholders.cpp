#include "commands/placeholders.h"

namespace zemlo::commands {

Result<std::string> window_set_mode(const InvokeCall& call) {
    auto args = args_of(call, "window_set_mode");
    std::string mode = ZTRY(args.required_text("mode"));
    return json::compact(nlohmann::json(std::move(mode)));
}

Result<std::string> settings_ping(const InvokeCall&) {
    return std::string("\"pong\"");
}

Result<std::string> proxy_get_usage(const InvokeCall&) {
    nlohmann::ordered_json usage;
    usage["usedBytes"] = 0;
    usage["quotaBytes"] = 0;
    usage["status"] = "offline";
    return json::compact(usage);
}

// Free-form answers: keys come out in byte order whatever order they were set in.
Result<std::string> ai_search_external(const InvokeCall& call) {
    auto args = args_of(call, "ai_search_external");
    std::string query = ZTRY(args.required_text("query"));
    std::string engine = ZTRY(args.required_text("engine"));
    nlohmann::json out = nlohmann::json::object();
    out["query"] = std::move(query);
    out["engine"] = std::move(engine);
    out["results"] = nlohmann::json::array();
    return json::compact(out);
}

Result<std::string> ai_search_internal(const InvokeCall& call) {
    auto args = args_of(call, "ai_search_internal");
    std::string query = ZTRY(args.required_text("query"));
    nlohmann::json out = nlohmann::json::object();
    out["query"] = std::move(query);
    out["results"] = nlohmann::json::array();
    return json::compact(out);
}

Result<std::string> memo_list(const InvokeCall&) {
    return std::string("[]");
}

Result<std::string> content_list_news(const InvokeCall&) {
    return std::string("[]");
}

Result<std::string> content_list_websites(const InvokeCall&) {
    return std::string("[]");
}

}  // namespace zemlo::commands
