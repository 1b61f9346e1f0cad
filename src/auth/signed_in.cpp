/*
 * Holds one process-wide source for the signed-in uid under a mutex and refuses page uids that
 * differ from what it returns.
 */
#include "auth/signed_in.h"

#include <mutex>

namespace zemlo::auth {
namespace {

std::mutex g_mu;
SignedInUidSource g_source;

}  // namespace

void set_signed_in_uid_source(SignedInUidSource source) {
    std::lock_guard lk(g_mu);
    g_source = std::move(source);
}

Result<std::optional<std::string>> signed_in_uid() {
    SignedInUidSource source;
    {
        std::lock_guard lk(g_mu);
        // Copied so that the source runs with g_mu released, free to take other locks.
        source = g_source;
    }
    if (!source) return std::optional<std::string>();
    return source();
}

Result<void> check_page_uid(std::string_view sent, EmptyUid empty) {
    if (sent.empty() && empty == EmptyUid::Anonymous) return {};
    auto current = signed_in_uid();
    // A session that cannot be read is refused like none.
    if (sent.empty() || !current.ok() || !current.value() || *current.value() != sent)
        return make_error("[NEED_LOGIN] 请先登录");
    return {};
}

Result<void> check_optional_page_uid(const std::optional<std::string>& sent) {
    return sent ? check_page_uid(*sent) : ok();
}

}  // namespace zemlo::auth
