#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace zemlo::auth {

// The signed-in user's id as the stored session says, or nothing when nobody is signed in.
using SignedInUidSource = std::function<Result<std::optional<std::string>>()>;

// Installed by the session code at start-up; tests install fakes. Without a source nobody is signed
// in.
void set_signed_in_uid_source(SignedInUidSource source);
Result<std::optional<std::string>> signed_in_uid();

// A command that takes a user id from the page: an empty id passes (the command decides what it
// means); any other id must be the signed-in user's, else "[NEED_LOGIN] 请先登录" and nothing is
// sent.
Result<void> check_page_uid(std::string_view uid);

}  // namespace zemlo::auth
