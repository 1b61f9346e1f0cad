/*
 * Answers both content list commands with an empty JSON array, whatever the call holds.
 */
#include "commands/placeholders.h"

namespace zemlo::commands {

Result<std::string> content_list_news(const InvokeCall&) {
    return std::string("[]");
}
Result<std::string> content_list_websites(const InvokeCall&) {
    return std::string("[]");
}

}  // namespace zemlo::commands
