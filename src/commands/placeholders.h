#pragma once

#include "commands/command.h"

namespace zemlo::commands {

// Commands that do no work: each answers at once with a fixed value or its own arguments.

Result<std::string> window_set_mode(const InvokeCall& call);
Result<std::string> settings_ping(const InvokeCall& call);
Result<std::string> proxy_get_usage(const InvokeCall& call);
Result<std::string> ai_search_external(const InvokeCall& call);
Result<std::string> ai_search_internal(const InvokeCall& call);
Result<std::string> memo_list(const InvokeCall& call);
Result<std::string> content_list_news(const InvokeCall& call);
Result<std::string> content_list_websites(const InvokeCall& call);

}  // namespace zemlo::commands
