/*
 * Serves two coaching commands the same way: each reads its arguments into a typed request record
 * and hands it, with the cloud function's name, to send_planner_request, whose template argument
 * picks the record the reply is read as.
 */
#include <string>

#include "cloud/planner_records.h"
#include "commands/cloud.h"
#include "commands/planner_call.h"
#include "core/record_args.h"

namespace zemlo::commands {

Result<std::string> coach_review_value(const InvokeCall& call) {
    const auto request = ZTRY(
        record::read_args<cloud::CoachReviewValueRequest>(args_of(call, "coach_review_value")));
    return send_planner_request<cloud::CoachReviewValueResult>("coachReviewValue", request);
}

Result<std::string> coach_challenge_goal(const InvokeCall& call) {
    const auto request = ZTRY(
        record::read_args<cloud::CoachChallengeGoalRequest>(args_of(call, "coach_challenge_goal")));
    return send_planner_request<cloud::CoachChallengeGoalResult>("coachChallengeGoal", request);
}

}  // namespace zemlo::commands
