#pragma once

#include "commands/command.h"

namespace zemlo::commands {

// Sign-in by e-mail code and the session as the page sees it.
Result<std::string> auth_send_email_code(const InvokeCall& call);
Result<std::string> auth_verify_email_code(const InvokeCall& call);
Result<std::string> auth_get_current_user(const InvokeCall& call);
Result<std::string> auth_get_session(const InvokeCall& call);
Result<std::string> auth_logout(const InvokeCall& call);

}  // namespace zemlo::commands
