/*
 * Answers the ping with the fixed JSON string "pong".
 */
#include "commands/placeholders.h"

namespace zemlo::commands {

Result<std::string> settings_ping(const InvokeCall&) {
    return std::string("\"pong\"");
}

}  // namespace zemlo::commands
