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

// What an empty uid from the page means to a command.
enum class EmptyUid {
    NeedLogin,  // the uid names whose data is read or written: nobody's is refused
    Anonymous,  // the command serves a signed-out page as well, which sends the empty uid
};

// The one check of a uid that a command takes from the page, made on the uid exactly as the
// command sends it (after whatever trimming its request does): a non-empty uid must be the
// signed-in user's, an empty one passes only as `empty` allows; otherwise "[NEED_LOGIN] 请先登录",
// and the command sends nothing.
Result<void> check_page_uid(std::string_view sent, EmptyUid empty = EmptyUid::NeedLogin);
// For a uid that the command leaves out of its request when there is none to send.
Result<void> check_optional_page_uid(const std::optional<std::string>& sent);

}  // namespace zemlo::auth
