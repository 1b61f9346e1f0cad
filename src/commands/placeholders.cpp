#include "commands/placeholders.h"

#include <atomic>

#include "core/env.h"
#include "core/log.h"

namespace zemlo::commands {

Result<std::string> window_set_mode(const InvokeCall& call) {
    auto args = args_of(call, "window_set_mode");
    std::string mode = ZTRY(args.required_text("mode"));
    return json::compact(nlohmann::json(std::move(mode)));
}

// The first ping is the page's first round trip after start-up; the start-up benchmark asks
// for a line when it is answered (ZEMLO_TRACE_STARTUP=1).
Result<std::string> settings_ping(const InvokeCall&) {
    static std::atomic<bool> traced{false};
    static const bool trace = env::trimmed("ZEMLO_TRACE_STARTUP") == "1";
    if (trace && !traced.exchange(true)) log_line("[startup] settings_ping answered");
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
