/*
 * Answers the external and internal search commands by echoing the caller's texts beside an empty
 * result list; no search takes place here. A required argument that cannot be read ends the
 * command with its error.
 */
#include "commands/placeholders.h"

namespace zemlo::commands {

// Free-form answers: keys come out in byte order whatever order they were set in.
Result<std::string> ai_search_external(const InvokeCall& call) {
    auto args = args_of(call, "ai_search_external");
    std::string query = ZTRY(args.required_text("query"));
    std::string engine = ZTRY(args.required_text("engine"));
    // Query "a" with engine "b" gives {"engine":"b","query":"a","results":[]}.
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

}  // namespace zemlo::commands
