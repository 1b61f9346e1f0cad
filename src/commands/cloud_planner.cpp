#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "cloud/planner_records.h"
#include "commands/cloud.h"
#include "commands/planner_call.h"
#include "core/record_args.h"
#include "core/text.h"

namespace zemlo::commands {
namespace {

// Which reply an action reads: the list, one record, or the delete's {ok}.
enum class Reply { Items, Item, Ok };

struct Action {
    std::string_view name;
    Reply reply;
};

constexpr Action kGoalActions[] = {
    {"list", Reply::Items}, {"create", Reply::Item},         {"update", Reply::Item},
    {"delete", Reply::Ok},  {"expandconcepts", Reply::Item}, {"expand_concepts", Reply::Item},
};

constexpr Action kRecordActions[] = {
    {"list", Reply::Items},
    {"create", Reply::Item},
    {"update", Reply::Item},
    {"delete", Reply::Ok},
};

// One kind of record the cloud manages by action: its command, its function, its actions and the
// text that refuses any other action.
struct Managed {
    std::string_view command;
    std::string_view function;
    std::span<const Action> actions;
    std::string_view unknown_action;
};

constexpr Managed kGoals{"manage_goals", "manageGoals", kGoalActions, "未知 action："};
constexpr Managed kReviews{"manage_reviews", "manageReviews", kRecordActions, "未知 action："};
constexpr Managed kCountdowns{"manage_countdowns", "manageCountdowns", kRecordActions,
                              "未知提醒事件操作："};

// Every argument is read first; the action, trimmed and with A-Z lower-cased, both picks the reply
// and is what is sent. The answer is assembled as a JSON value: members in byte order everywhere.
template <class Request, class Items, class Item, class Ok>
Result<std::string> manage(const InvokeCall& call, const Managed& managed) {
    auto request = ZTRY(record::read_args<Request>(args_of(call, managed.command)));
    request.action = text::ascii_lower(text::trim(request.action));
    const auto action = std::find_if(managed.actions.begin(), managed.actions.end(),
                                     [&](const Action& a) { return a.name == request.action; });
    if (action == managed.actions.end()) {
        return make_error(std::string(managed.unknown_action) + request.action);
    }
    switch (action->reply) {
        case Reply::Items:
            return send_planner_request<Items>(managed.function, request, MemberOrder::Sorted);
        case Reply::Item:
            return send_planner_request<Item>(managed.function, request, MemberOrder::Sorted);
        case Reply::Ok:
            break;
    }
    return send_planner_request<Ok>(managed.function, request, MemberOrder::Sorted);
}

}  // namespace

Result<std::string> manage_goals(const InvokeCall& call) {
    return manage<cloud::ManageGoalsRequest, cloud::ListGoalsResult, cloud::GoalMutationResult,
                  cloud::DeleteGoalResult>(call, kGoals);
}

Result<std::string> manage_reviews(const InvokeCall& call) {
    return manage<cloud::ManageReviewsRequest, cloud::ListReviewsResult,
                  cloud::ReviewMutationResult, cloud::DeleteReviewResult>(call, kReviews);
}

Result<std::string> manage_countdowns(const InvokeCall& call) {
    return manage<cloud::ManageCountdownsRequest, cloud::ListCountdownsResult,
                  cloud::CountdownMutationResult, cloud::DeleteCountdownResult>(call, kCountdowns);
}

}  // namespace zemlo::commands
