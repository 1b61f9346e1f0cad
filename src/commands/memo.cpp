/*
 * Answers the memo list command with a fixed empty JSON array.
 */
#include "commands/placeholders.h"

namespace zemlo::commands {

Result<std::string> memo_list(const InvokeCall&) {
    return std::string("[]");
}

}  // namespace zemlo::commands
