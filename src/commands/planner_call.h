#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "auth/signed_in.h"
#include "cloud/function_client.h"
#include "core/json.h"
#include "core/record_schema.h"
#include "core/result.h"

namespace zemlo::commands {

// How a planner answer lists its members: as its record declares them, or in ascending byte order
// at every depth (the manage commands' answers).
enum class MemberOrder { Declared, Sorted };

// What every planner command does once its arguments are read: the page's uid must be the
// signed-in user's ("[NEED_LOGIN] 请先登录", nothing sent), then one call of `function` with the
// request as its body, answered with the reply record written back.
template <class Reply, class Request>
Result<std::string> send_planner_request(std::string_view function, const Request& request,
                                         MemberOrder order = MemberOrder::Declared) {
    ZTRY(auth::check_page_uid(request.uid));
    const auto reply = ZTRY(cloud::call_cloud_function<Reply>(function, record::write(request)));
    if (order == MemberOrder::Sorted) return record::write_text<true>(reply);
    return record::write_text(reply);
}

}  // namespace zemlo::commands
