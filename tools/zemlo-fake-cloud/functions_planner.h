#pragma once

#include "core/clock.h"
#include "fake_cloud.h"

namespace zemlo::fake_cloud {

// The stateful stand-ins of the planner functions: getMemos, createMemo, updateMemo, deleteMemo,
// manageGoals, manageReviews and manageCountdowns over records kept in memory per user (ids
// "memo-N", "goal-N", "review-N", "cd-N"; times ISO 8601 UTC from `clock`), and coachReviewValue
// and coachChallengeGoal, whose challenges are built from what they are sent. Memos go out with
// snake_case member names. Scripted replies still take precedence. `clock` must outlive `cloud`.
void add_planner_functions(FakeCloud& cloud, const Clock& clock = system_clock());

}  // namespace zemlo::fake_cloud
