/*
 * Describes the planner's data as plain structs whose constexpr schema() maps JSON keys to
 * members. The first half holds stored records and the replies that wrap them; the second half
 * holds the bodies that ask for them. The two halves treat absence differently: a record fills
 * gaps with defaults or leaves an optional unset, while a request leaves the key out. List, item
 * and delete replies share three templates that take the record's name as a template argument, and
 * the memo list and memo mutation replies have their own structs because their shape differs.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud/record_fields.h"

// Records of the planner functions (memos, goals, reviews, countdowns, the coach's two checks):
// the replies read from the cloud and handed to the page, and the request bodies, which are
// also read from the page's arguments (core/record_args.h) in the same member order.
namespace zemlo::cloud {

// id, uid, content and createdAt must be present. The rest either stays unset or falls back on the
// initial value given here, so a memo without an intent type reads as "note", and one without
// flags is neither a to-do nor done.
struct Memo {
    std::string id;
    std::string uid;
    std::string content;
    bool is_todo = false;
    bool is_done = false;
    std::string intent_type = "note";
    std::vector<std::string> intent_tags;
    std::optional<std::string> ai_processed_at;
    std::optional<std::string> due_date;
    std::optional<std::string> goal_id;
    std::string created_at;
    // May be empty after a read, since updatedAt is defaulted while createdAt is required. Code
    // that sorts by or shows this value has to cope with an empty string.
    std::string updated_at;

    static constexpr auto schema() {
        using R = Memo;
        return record::Schema{
            "Memo",
            required("id", &R::id),
            required("uid", &R::uid),
            required("content", &R::content),
            defaulted({"isTodo", "is_todo"}, &R::is_todo),
            defaulted({"isDone", "is_done"}, &R::is_done),
            defaulted({"intentType", "intent_type"}, &R::intent_type),
            defaulted({"intentTags", "intent_tags"}, &R::intent_tags),
            optional({"aiProcessedAt", "ai_processed_at"}, &R::ai_processed_at),
            optional({"dueDate", "due_date"}, &R::due_date),
            optional({"goalId", "goal_id"}, &R::goal_id),
            required({"createdAt", "created_at"}, &R::created_at),
            defaulted({"updatedAt", "updated_at"}, &R::updated_at),
        };
    }
};

// metric, target and current are text, not numbers, so any comparison or progress sum has to parse
// them first and handle text that is not numeric. Only the title is required.
struct GoalKeyResult {
    std::string title;
    std::optional<std::string> metric;
    std::optional<std::string> target;
    std::optional<std::string> current;

    static constexpr auto schema() {
        using R = GoalKeyResult;
        return record::Schema{
            "GoalKeyResult",
            required("title", &R::title),
            optional("metric", &R::metric),
            optional("target", &R::target),
            optional("current", &R::current),
        };
    }
};

// Differs from Memo in its keys: each one has a single camel-case spelling, so a snake-case key
// such as period_type does not match an entry here. A missing period type reads as "month" and a
// missing status as "active".
struct Goal {
    std::string id;
    std::string uid;
    std::string title;
    // Typed records in a stored goal, where a missing list becomes an empty one. The requests
    // below carry key results as raw JSON instead, so a change to GoalKeyResult does not alter
    // what they send.
    std::vector<GoalKeyResult> key_results;
    std::string period_type = "month";
    std::optional<std::string> deadline;
    std::string status = "active";
    std::int32_t sort_order = 0;
    std::vector<std::string> match_concepts;
    std::optional<std::string> concepts_hash;
    std::optional<std::string> concepts_at;
    std::optional<std::string> concepts_source;
    std::string created_at;
    std::string updated_at;

    static constexpr auto schema() {
        using R = Goal;
        return record::Schema{
            "Goal",
            required("id", &R::id),
            required("uid", &R::uid),
            required("title", &R::title),
            defaulted("keyResults", &R::key_results),
            defaulted("periodType", &R::period_type),
            optional("deadline", &R::deadline),
            defaulted("status", &R::status),
            defaulted("sortOrder", &R::sort_order),
            defaulted("matchConcepts", &R::match_concepts),
            optional("conceptsHash", &R::concepts_hash),
            optional("conceptsAt", &R::concepts_at),
            optional("conceptsSource", &R::concepts_source),
            required("createdAt", &R::created_at),
            defaulted("updatedAt", &R::updated_at),
        };
    }
};

// The period's start and end are required, but content is defaulted: a review with no text yet
// still reads, with an empty string. goal_id stays unset for a review that names no goal, so test
// it before looking one up.
struct Review {
    std::string id;
    std::string uid;
    std::optional<std::string> goal_id;
    // The fallback is "week" here but "month" in Goal, so the two period defaults must not be
    // merged into one shared constant.
    std::string period_type = "week";
    std::string period_start;
    std::string period_end;
    std::string content;
    std::optional<std::string> ai_content;
    std::optional<std::string> ai_prompt_version;
    std::string status = "draft";
    std::string created_at;
    std::string updated_at;

    static constexpr auto schema() {
        using R = Review;
        return record::Schema{
            "Review",
            required("id", &R::id),
            required("uid", &R::uid),
            optional("goalId", &R::goal_id),
            defaulted("periodType", &R::period_type),
            required("periodStart", &R::period_start),
            required("periodEnd", &R::period_end),
            defaulted("content", &R::content),
            optional("aiContent", &R::ai_content),
            optional("aiPromptVersion", &R::ai_prompt_version),
            defaulted("status", &R::status),
            required("createdAt", &R::created_at),
            defaulted("updatedAt", &R::updated_at),
        };
    }
};

// A missing recurrence reads as "once". The schema lists rule separately and does not check that
// it agrees with recurrence, so code that uses both has to settle any mismatch.
struct CalendarCountdown {
    std::string id;
    std::string uid;
    std::string title;
    std::string target_date;
    std::string category;
    std::string recurrence = "once";
    nlohmann::json rule;  // the page's own rule object, carried unread; null when absent
    std::string notes;
    std::string created_at;
    std::string updated_at;

    static constexpr auto schema() {
        using R = CalendarCountdown;
        return record::Schema{
            "CalendarCountdown",
            required("id", &R::id),
            required("uid", &R::uid),
            required("title", &R::title),
            required("targetDate", &R::target_date),
            required("category", &R::category),
            defaulted("recurrence", &R::recurrence),
            defaulted("rule", &R::rule),
            defaulted("notes", &R::notes),
            required("createdAt", &R::created_at),
            defaulted("updatedAt", &R::updated_at),
        };
    }
};

// A record's name as a template argument, for the reply shapes the three managed kinds share.
template <std::size_t N>
struct RecordName {
    char text[N]{};
    constexpr RecordName(const char (&name)[N]) { std::copy_n(name, N, text); }  // NOLINT
    constexpr std::string_view view() const { return {text, N - 1}; }
};

// {items: [...]}: the reply of a list.
template <RecordName Name, class Item>
struct ItemsResult {
    std::vector<Item> items;

    static constexpr auto schema() {
        return record::Schema{Name.view(), required("items", &ItemsResult::items)};
    }
};

// {item: {...}}: the reply of a create, an update or a goal's concept expansion.
template <RecordName Name, class Item>
struct ItemResult {
    Item item;

    static constexpr auto schema() {
        return record::Schema{Name.view(), required("item", &ItemResult::item)};
    }
};

// {ok}: the reply of a delete. The envelope check already wants `ok` true, so it reads true.
template <RecordName Name>
struct OkResult {
    bool ok = false;

    static constexpr auto schema() {
        return record::Schema{Name.view(), required("ok", &OkResult::ok)};
    }
};

// Stands apart from ItemsResult because of the extra flag. A reply without hasMore reads as false,
// which a paging caller sees as the end of the list.
struct GetMemosResult {
    std::vector<Memo> items;
    bool has_more = false;

    static constexpr auto schema() {
        using R = GetMemosResult;
        return record::Schema{
            "GetMemosResult",
            required("items", &R::items),
            defaulted("hasMore", &R::has_more),
        };
    }
};

// The record sits under "memo" here, not "item", which is why ItemResult cannot be used. deduped
// is false unless the reply says otherwise.
struct MemoMutationResult {
    Memo memo;
    bool deduped = false;

    static constexpr auto schema() {
        using R = MemoMutationResult;
        return record::Schema{
            "MemoMutationResult",
            required("memo", &R::memo),
            defaulted("deduped", &R::deduped),
        };
    }
};

using DeleteMemoResult = OkResult<"DeleteMemoResult">;
using ListGoalsResult = ItemsResult<"ListGoalsResult", Goal>;
using GoalMutationResult = ItemResult<"GoalMutationResult", Goal>;
using DeleteGoalResult = OkResult<"DeleteGoalResult">;
using ListReviewsResult = ItemsResult<"ListReviewsResult", Review>;
using ReviewMutationResult = ItemResult<"ReviewMutationResult", Review>;
using DeleteReviewResult = OkResult<"DeleteReviewResult">;
using ListCountdownsResult = ItemsResult<"ListCountdownsResult", CalendarCountdown>;
using CountdownMutationResult = ItemResult<"CountdownMutationResult", CalendarCountdown>;
using DeleteCountdownResult = OkResult<"DeleteCountdownResult">;

// All three members are defaulted, so even an empty object reads as a valid payload. Callers
// should expect empty lists and an empty summary.
struct ReviewValuePayload {
    std::vector<std::string> questions;
    std::string summary;
    std::vector<std::string> cut_candidates;

    static constexpr auto schema() {
        using R = ReviewValuePayload;
        return record::Schema{
            "ReviewValuePayload",
            defaulted("questions", &R::questions),
            defaulted("summary", &R::summary),
            defaulted("cutCandidates", &R::cut_candidates),
        };
    }
};

// challenge must be present, although everything inside it may be missing: {"challenge": {}}
// reads, {} does not. ai_content falls back on an empty string, whereas prompt_version stays
// unset.
struct CoachReviewValueResult {
    std::string ai_content;
    ReviewValuePayload challenge;
    std::optional<std::string> prompt_version;

    static constexpr auto schema() {
        using R = CoachReviewValueResult;
        return record::Schema{
            "CoachReviewValueResult",
            defaulted("aiContent", &R::ai_content),
            required("challenge", &R::challenge),
            optional("promptVersion", &R::prompt_version),
        };
    }
};

// verdict is free text as far as the schema goes and is empty when absent, so a comparison with
// known verdicts needs a branch for other values.
struct GoalChallengePayload {
    std::vector<std::string> questions;
    std::string rewrite;
    std::string verdict;

    static constexpr auto schema() {
        using R = GoalChallengePayload;
        return record::Schema{
            "GoalChallengePayload",
            defaulted("questions", &R::questions),
            defaulted("rewrite", &R::rewrite),
            defaulted("verdict", &R::verdict),
        };
    }
};

// Shares the key "challenge" with CoachReviewValueResult, but with a different payload type. The
// two replies cannot stand in for each other.
struct CoachChallengeGoalResult {
    GoalChallengePayload challenge;
    std::optional<std::string> prompt_version;

    static constexpr auto schema() {
        using R = CoachChallengeGoalResult;
        return record::Schema{
            "CoachChallengeGoalResult",
            required("challenge", &R::challenge),
            optional("promptVersion", &R::prompt_version),
        };
    }
};

// ---- request bodies ---------------------------------------------------------------------------
// Members in the order they are sent; optional ones are left out when the page gave none (absent
// or null). JSON values go out with their objects' members in ascending byte order.

struct GetMemosRequest {
    std::string uid;
    // The offset is a required entry, so it is written even at its starting value: uid "u1"
    // without a kind gives {"uid":"u1","offset":0}. The 0 is a starting value for code that builds
    // the request, not a default applied on reading.
    std::int64_t offset = 0;
    std::optional<std::string> kind;

    static constexpr auto schema() {
        using R = GetMemosRequest;
        return record::Schema{
            "GetMemosRequest",
            required("uid", &R::uid),
            required("offset", &R::offset),
            when_present("kind", &R::kind),
        };
    }
};

// intent_type is required and has no initial value, unlike in Memo, where a gap becomes "note".
// Whoever builds this body has to choose the type.
struct CreateMemoRequest {
    std::string uid;
    std::string content;
    std::string intent_type;
    std::optional<std::string> due_date;
    std::optional<std::string> goal_id;

    static constexpr auto schema() {
        using R = CreateMemoRequest;
        return record::Schema{
            "CreateMemoRequest",
            required("uid", &R::uid),
            required("content", &R::content),
            required("intentType", &R::intent_type),
            when_present("dueDate", &R::due_date),
            when_present("goalId", &R::goal_id),
        };
    }
};

// Only the members that are set are sent. is_done is an optional bool, so false is a real value
// that goes out, while unset sends nothing. Because null from the page counts as absent, this body
// cannot carry an explicit null, for instance to clear a due date.
struct UpdateMemoRequest {
    std::string id;
    std::string uid;
    std::optional<std::string> content;
    std::optional<bool> is_done;
    std::optional<std::string> due_date;
    std::optional<std::string> goal_id;

    static constexpr auto schema() {
        using R = UpdateMemoRequest;
        return record::Schema{
            "UpdateMemoRequest",
            required("id", &R::id),
            required("uid", &R::uid),
            when_present("content", &R::content),
            when_present("isDone", &R::is_done),
            when_present("dueDate", &R::due_date),
            when_present("goalId", &R::goal_id),
        };
    }
};

// Both members are required: the id alone does not make a complete body, the uid has to go with
// it.
struct DeleteMemoRequest {
    std::string id;
    std::string uid;

    static constexpr auto schema() {
        using R = DeleteMemoRequest;
        return record::Schema{
            "DeleteMemoRequest",
            required("id", &R::id),
            required("uid", &R::uid),
        };
    }
};

// One body serves several actions, so only action and uid are required. Which other members an
// action needs, such as an id to name an existing goal, is not expressed in the schema and has to
// be ensured by the code that fills the request.
struct ManageGoalsRequest {
    std::string action;
    std::string uid;
    std::optional<std::string> id;
    std::optional<std::string> title;
    std::optional<std::string> period_type;
    std::optional<std::string> deadline;
    std::optional<std::string> status;
    // Passed on as raw JSON, so its entries are not checked against GoalKeyResult on the way out.
    std::optional<nlohmann::json> key_results;
    std::optional<std::int32_t> sort_order;
    // An optional list, so an empty list that is set differs from no list: the first sends
    // "matchConcepts": [], the second leaves the key out.
    std::optional<std::vector<std::string>> match_concepts;

    static constexpr auto schema() {
        using R = ManageGoalsRequest;
        return record::Schema{
            "ManageGoalsRequest",
            required("action", &R::action),
            required("uid", &R::uid),
            when_present("id", &R::id),
            when_present("title", &R::title),
            when_present("periodType", &R::period_type),
            when_present("deadline", &R::deadline),
            when_present("status", &R::status),
            when_present("keyResults", &R::key_results),
            when_present("sortOrder", &R::sort_order),
            when_present("matchConcepts", &R::match_concepts),
        };
    }
};

// Follows the pattern of ManageGoalsRequest. The period's start and end are optional here although
// Review requires them, so a request that passes this schema may still lack what a complete review
// needs.
struct ManageReviewsRequest {
    std::string action;
    std::string uid;
    std::optional<std::string> id;
    std::optional<std::string> goal_id;
    std::optional<std::string> period_type;
    std::optional<std::string> period_start;
    std::optional<std::string> period_end;
    std::optional<std::string> content;
    std::optional<std::string> status;
    std::optional<std::string> ai_content;

    static constexpr auto schema() {
        using R = ManageReviewsRequest;
        return record::Schema{
            "ManageReviewsRequest",
            required("action", &R::action),
            required("uid", &R::uid),
            when_present("id", &R::id),
            when_present("goalId", &R::goal_id),
            when_present("periodType", &R::period_type),
            when_present("periodStart", &R::period_start),
            when_present("periodEnd", &R::period_end),
            when_present("content", &R::content),
            when_present("status", &R::status),
            when_present("aiContent", &R::ai_content),
        };
    }
};

// Nothing is filled in for absent members: a missing recurrence stays out of the body, and "once"
// is a default of the CalendarCountdown record alone.
struct ManageCountdownsRequest {
    std::string action;
    std::string uid;
    std::optional<std::string> id;
    std::optional<std::string> title;
    std::optional<std::string> target_date;
    std::optional<std::string> category;
    std::optional<std::string> recurrence;
    std::optional<nlohmann::json> rule;
    std::optional<std::string> notes;

    static constexpr auto schema() {
        using R = ManageCountdownsRequest;
        return record::Schema{
            "ManageCountdownsRequest",
            required("action", &R::action),
            required("uid", &R::uid),
            when_present("id", &R::id),
            when_present("title", &R::title),
            when_present("targetDate", &R::target_date),
            when_present("category", &R::category),
            when_present("recurrence", &R::recurrence),
            when_present("rule", &R::rule),
            when_present("notes", &R::notes),
        };
    }
};

// The review can be named by review_id or described by its content and period, and the schema
// accepts any mix of these, even uid alone. Callers have to supply enough to identify what is to
// be checked.
struct CoachReviewValueRequest {
    std::string uid;
    std::optional<std::string> review_id;
    std::optional<std::string> content;
    std::optional<std::string> period_type;
    std::optional<std::string> period_start;
    std::optional<std::string> period_end;
    std::optional<std::string> goal_id;

    static constexpr auto schema() {
        using R = CoachReviewValueRequest;
        return record::Schema{
            "CoachReviewValueRequest",
            required("uid", &R::uid),
            when_present("reviewId", &R::review_id),
            when_present("content", &R::content),
            when_present("periodType", &R::period_type),
            when_present("periodStart", &R::period_start),
            when_present("periodEnd", &R::period_end),
            when_present("goalId", &R::goal_id),
        };
    }
};

// The goal's id travels as goalId here, while ManageGoalsRequest sends it as id, so the two bodies
// are not interchangeable. As with the review check, a goal can be named by id or spelled out in
// the other members, and only uid is enforced.
struct CoachChallengeGoalRequest {
    std::string uid;
    std::optional<std::string> goal_id;
    std::optional<std::string> title;
    std::optional<std::string> period_type;
    std::optional<std::string> deadline;
    std::optional<nlohmann::json> key_results;

    static constexpr auto schema() {
        using R = CoachChallengeGoalRequest;
        return record::Schema{
            "CoachChallengeGoalRequest",
            required("uid", &R::uid),
            when_present("goalId", &R::goal_id),
            when_present("title", &R::title),
            when_present("periodType", &R::period_type),
            when_present("deadline", &R::deadline),
            when_present("keyResults", &R::key_results),
        };
    }
};

}  // namespace zemlo::cloud
