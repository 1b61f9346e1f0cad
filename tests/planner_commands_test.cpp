/*
 * Runs the planner commands against a fake cloud and compares texts exactly: the JSON body each
 * one sends, the answer the page gets back and the error messages. Tables of cases feed a shared
 * helper, which sets the fake's reply, invokes one command and returns the outcome with the
 * requests made and whatever went to standard error. The string constants supply valid arguments,
 * minimal records and their filled-in forms, and the tests treat u-1 as the signed-in user.
 * Because the comparison is by text, member order, defaults and number formats are all part of
 * what is pinned.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "auth/signed_in.h"
#include "support/cloud_fixture.h"
#include "support/invoke_fixture.h"

namespace zemlo {
namespace {

using test::HttpReply;

// Command name to cloud function name. The function name is both the request path and the name
// shown in decode and transport errors. The last two tests loop over this map, so a command added
// here is covered by them at once, but it then needs an entry in kValidArgs too, because the
// lookup uses at(), which throws on a missing key.
const std::map<std::string, std::string> kFunctionOf = {
    {"get_memos", "getMemos"},
    {"create_memo", "createMemo"},
    {"update_memo", "updateMemo"},
    {"delete_memo", "deleteMemo"},
    {"manage_goals", "manageGoals"},
    {"manage_reviews", "manageReviews"},
    {"manage_countdowns", "manageCountdowns"},
    {"coach_review_value", "coachReviewValue"},
    {"coach_challenge_goal", "coachChallengeGoal"},
};

// One record that fits a memo, a goal, a review and a countdown alike, and a reply that every
// command and action accepts, for tests that look at the request only.
constexpr const char* kAnyRecord =
    R"({"id":"a","uid":"u-1","title":"t","content":"c","targetDate":"d","category":"k",)"
    R"("periodStart":"s","periodEnd":"e","createdAt":"c"})";
// Each command picks out the member it needs: items for lists, memo or item for a single record,
// challenge for the coach commands. The rest is ignored as unknown. The explicit std::string
// starts the concatenation, since two character pointers cannot be added.
const std::string kAnyReply = std::string(R"({"ok":true,"items":[],"challenge":{},"memo":)") +
                              kAnyRecord + R"(,"item":)" + kAnyRecord + "}";

// Valid arguments of each command, for tests about what happens after they are read.
const std::map<std::string, std::string> kValidArgs = {
    {"get_memos", R"({"uid":"u-1"})"},
    {"create_memo", R"({"uid":"u-1","content":"c","intentType":"note"})"},
    {"update_memo", R"({"id":"m1","uid":"u-1"})"},
    {"delete_memo", R"({"id":"m1","uid":"u-1"})"},
    {"manage_goals", R"({"action":"list","uid":"u-1"})"},
    {"manage_reviews", R"({"action":"list","uid":"u-1"})"},
    {"manage_countdowns", R"({"action":"list","uid":"u-1"})"},
    {"coach_review_value", R"({"uid":"u-1"})"},
    {"coach_challenge_goal", R"({"uid":"u-1"})"},
};

// The common frame of argument errors. The key is the one that failed, and the cause is appended
// as it stands, so callers must word it exactly as the command does.
std::string arg_error(const std::string& command, const std::string& key,
                      const std::string& cause) {
    return "invalid args `" + key + "` for command `" + command + "`: " + cause;
}

// The cause names the command and key a second time. missing_key("delete_memo", "uid") gives
// "invalid args `uid` for command `delete_memo`: command delete_memo missing required key uid".
std::string missing_key(const std::string& command, const std::string& key) {
    return arg_error(command, key, "command " + command + " missing required key " + key);
}

// Takes the cloud function's name, not the command's: getMemos rather than get_memos. The detail
// is the reader's message, with the path to the bad member where there is one.
std::string decode_error(const std::string& function, const std::string& detail,
                         const std::string& body) {
    // The body is the reply text as the fake sent it. Comparing against it also proves that the
    // reply is quoted raw, with its own member order and even its duplicate keys, rather than
    // parsed and written out again.
    return "云函数响应反序列化失败 (" + function + "): " + detail + "; body=" + body;
}

// Records as the page receives them: every member, defaults filled in.
const std::string kMemoMinimal = R"({"id":"m1","uid":"u-1","content":"c","createdAt":"t"})";
// Memo members keep a fixed order of their own, starting id, uid, content, while goals, reviews
// and countdowns come out sorted by name. Swapping two members here breaks the text comparison
// even though the JSON means the same.
const std::string kMemoAnswer =
    R"({"id":"m1","uid":"u-1","content":"c","isTodo":false,"isDone":false,"intentType":"note",)"
    R"("intentTags":[],"aiProcessedAt":null,"dueDate":null,"goalId":null,"createdAt":"t",)"
    R"("updatedAt":""})";
// Holds just the members a goal cannot do without. The decode tests drop id, uid, title and
// createdAt in turn and expect a failure for each.
const std::string kGoalMinimal = R"({"id":"g1","uid":"u-1","title":"t","createdAt":"c"})";
// The defaults of a goal: periodType month, status active, sortOrder 0, two empty lists and an
// empty updatedAt. Members that may be absent are written as null instead of being left out.
const std::string kGoalAnswer =
    R"({"conceptsAt":null,"conceptsHash":null,"conceptsSource":null,"createdAt":"c",)"
    R"("deadline":null,"id":"g1","keyResults":[],"matchConcepts":[],"periodType":"month",)"
    R"("sortOrder":0,"status":"active","title":"t","uid":"u-1","updatedAt":""})";
// A review needs both ends of its period. content is not required here, although a memo cannot be
// read without it.
const std::string kReviewMinimal =
    R"({"id":"r1","uid":"u-1","periodStart":"s","periodEnd":"e","createdAt":"c"})";
// The review defaults differ from those of a goal: periodType is week and status is draft. content
// becomes an empty string, whereas aiContent and goalId become null.
const std::string kReviewAnswer =
    R"({"aiContent":null,"aiPromptVersion":null,"content":"","createdAt":"c","goalId":null,)"
    R"("id":"r1","periodEnd":"e","periodStart":"s","periodType":"week","status":"draft",)"
    R"("uid":"u-1","updatedAt":""})";
// Besides the ids and createdAt, a countdown needs title, targetDate and category; recurrence,
// rule and notes may be missing.
const std::string kCountdownMinimal =
    R"({"id":"c1","uid":"u-1","title":"t","targetDate":"d","category":"k","createdAt":"c"})";
// A missing recurrence becomes once and missing notes become an empty string. rule holds free-form
// JSON, so its absence shows as null.
const std::string kCountdownAnswer =
    R"({"category":"k","createdAt":"c","id":"c1","notes":"","recurrence":"once","rule":null,)"
    R"("targetDate":"d","title":"t","uid":"u-1","updatedAt":""})";

// gtest builds a new fixture object for each test, so the fake is not carried from one test to the
// next. Within a test, all cases of a table share it, and run has to separate them.
class PlannerCommandsTest : public test::InvokeFixture {
protected:
    // Receives the requests of the commands under test. Its server holds the replies set by path
    // and a record of the requests, which run reads after the call.
    test::CloudFake cloud;

    // What one call did, seen from both sides: the page's result, and what reached the cloud. The
    // member order matters, because run fills it by position.
    struct Exchange {
        bool ok = false;
        // The payload of the call: the serialized answer when ok is true, the error text when it
        // is false.
        std::string answer;
        std::vector<std::string> sent;  // bodies of the requests that reached the fake
        std::string logged;             // standard error during the call
    };

    // Performs one call from a clean start. It takes a full HttpReply, so a test can also choose
    // an error status or a body that is not JSON. The command must be a key of kFunctionOf, or
    // at() throws before anything is invoked.
    Exchange run(const std::string& command, const std::string& args, const HttpReply& reply) {
        const std::string path = "/" + kFunctionOf.at(command);
        // Without the reset, requests of earlier cases in the same loop would show up in sent, and
        // the checks for exactly one request would fail from the second case on.
        cloud.server().reset();
        // The reply is tied to the path expected for this command, and it is set after the reset
        // so that it belongs to this call alone.
        cloud.server().reply(path, reply);
        // gtest allows one stderr capture at a time, so this must be closed by GetCapturedStderr
        // below before the next run begins.
        testing::internal::CaptureStderr();
        const auto out = invoke(command, args);
        // Ends the capture and keeps its text. sent starts empty and is filled from the server's
        // record next.
        Exchange ex{out.ok, out.payload, {}, testing::internal::GetCapturedStderr()};
        // Bodies are kept in the order of the record. A call refused before sending leaves the
        // vector empty, which is how tests tell a local refusal from a failure in the cloud.
        for (const auto& r : cloud.server().requests()) {
            // A request to another function's path fails the test here, yet its body is still
            // added, so the request counts in the tests stay true.
            EXPECT_EQ(r.path(), path);
            ex.sent.push_back(r.body);
        }
        return ex;
    }

    // The form for replies that arrive with status 200. Only this overload has a default reply, so
    // a call with two arguments resolves to it; a third argument selects by type, string here and
    // HttpReply above.
    Exchange run(const std::string& command, const std::string& args,
                 const std::string& reply = kAnyReply) {
        // The reply text is passed on as written, even when it is not valid for the command. The
        // decode tests rely on that.
        return run(command, args, HttpReply::json(200, reply));
    }
};

// Many cases give the arguments in a scrambled order or add unknown ones such as x. The expected
// body has the command's own order and drops the unknown: delete_memo with uid, id and isDone
// sends only id and uid, in that order.
TEST_F(PlannerCommandsTest, RequestBodies) {
    // A null optional argument counts as absent and is left out of the body, while an empty
    // string, an empty list, 0 and false are real values and are sent. For update_memo, content ""
    // and isDone false both go out, but dueDate null does not.
    struct Case {
        // args is the JSON given by the page, and body is the exact text expected on the wire.
        std::string command, args, body;
    };
    const std::vector<Case> cases = {
        {"get_memos", R"({"uid":"u-1"})", R"({"uid":"u-1","offset":0})"},
        {"get_memos", R"({"uid":"u-1","offset":null,"kind":null})", R"({"uid":"u-1","offset":0})"},
        {"get_memos", R"({"uid":"u-1","offset":0})", R"({"uid":"u-1","offset":0})"},
        {"get_memos", R"({"uid":"u-1","offset":-5})", R"({"uid":"u-1","offset":0})"},
        {"get_memos", R"({"uid":"u-1","offset":40})", R"({"uid":"u-1","offset":40})"},
        {"get_memos", R"({"kind":"note","offset":9223372036854775807,"uid":"u-1","x":1})",
         R"({"uid":"u-1","offset":9223372036854775807,"kind":"note"})"},
        {"get_memos", R"({"uid":"u-1","kind":"  TODO \n"})",
         R"({"uid":"u-1","offset":0,"kind":"todo"})"},
        {"get_memos", R"({"uid":"u-1","kind":"Todo"})",
         R"({"uid":"u-1","offset":0,"kind":"todo"})"},
        {"get_memos", R"({"uid":"u-1","kind":"note\u3000"})",
         R"({"uid":"u-1","offset":0,"kind":"note"})"},
        {"get_memos", R"({"uid":"u-1","kind":"todos"})", R"({"uid":"u-1","offset":0})"},
        {"get_memos", R"({"uid":"u-1","kind":""})", R"({"uid":"u-1","offset":0})"},
        {"get_memos", R"({"uid":"u-1","kind":" \t "})", R"({"uid":"u-1","offset":0})"},
        {"get_memos", R"({"uid":"u-1","kind":"待办"})", R"({"uid":"u-1","offset":0})"},
        {"get_memos", R"({"uid":"u-1","kind":"ＴＯＤＯ"})", R"({"uid":"u-1","offset":0})"},

        {"create_memo",
         R"({"goalId":"g1","dueDate":"2025-01-02","intentType":"TODO","content":"  买牛奶 ","uid":"u-1"})",
         R"({"uid":"u-1","content":"  买牛奶 ","intentType":"TODO","dueDate":"2025-01-02","goalId":"g1"})"},
        {"create_memo",
         R"({"uid":"u-1","content":"","intentType":"","dueDate":null,"goalId":null})",
         R"({"uid":"u-1","content":"","intentType":""})"},

        {"update_memo", R"({"id":"m1","uid":"u-1"})", R"({"id":"m1","uid":"u-1"})"},
        {"update_memo", R"({"id":"m1","uid":"u-1","isDone":false,"content":"","dueDate":null})",
         R"({"id":"m1","uid":"u-1","content":"","isDone":false})"},
        {"update_memo",
         R"({"goalId":"","dueDate":"","isDone":true,"content":" c ","uid":"u-1","id":" m1 "})",
         R"({"id":" m1 ","uid":"u-1","content":" c ","isDone":true,"dueDate":"","goalId":""})"},

        {"delete_memo", R"({"uid":"u-1","id":"m1","isDone":true})", R"({"id":"m1","uid":"u-1"})"},

        {"manage_goals", R"({"action":" LIST ","uid":"u-1"})", R"({"action":"list","uid":"u-1"})"},
        {"manage_goals", R"({"action":"Delete","uid":"u-1","id":"g1"})",
         R"({"action":"delete","uid":"u-1","id":"g1"})"},
        {"manage_goals", R"({"action":" EXPAND_CONCEPTS ","uid":"u-1","id":"g1"})",
         R"({"action":"expand_concepts","uid":"u-1","id":"g1"})"},
        {"manage_goals", R"({"action":"ExpandConcepts","uid":"u-1","id":"g1"})",
         R"({"action":"expandconcepts","uid":"u-1","id":"g1"})"},
        {"manage_goals", R"({"sortOrder":3,"title":"t","uid":"u-1","action":"list"})",
         R"({"action":"list","uid":"u-1","title":"t","sortOrder":3})"},
        {"manage_goals",
         R"({"action":"create","uid":"u-1","title":"","deadline":null,"sortOrder":0})",
         R"({"action":"create","uid":"u-1","title":"","sortOrder":0})"},
        {"manage_goals", R"({"action":"update","uid":"u-1","sortOrder":-1,"keyResults":null})",
         R"({"action":"update","uid":"u-1","sortOrder":-1})"},
        {"manage_goals", R"({"action":"update","uid":"u-1","sortOrder":2147483647})",
         R"({"action":"update","uid":"u-1","sortOrder":2147483647})"},
        {"manage_goals", R"({"action":"update","uid":"u-1","sortOrder":-2147483648})",
         R"({"action":"update","uid":"u-1","sortOrder":-2147483648})"},
        {"manage_goals",
         R"({"action":"update","uid":"u-1","keyResults":"text","matchConcepts":[]})",
         R"({"action":"update","uid":"u-1","keyResults":"text","matchConcepts":[]})"},
        {"manage_goals", R"({"action":"update","uid":"u-1","keyResults":7.5})",
         R"({"action":"update","uid":"u-1","keyResults":7.5})"},
        {"manage_goals",
         R"({"action":"update","uid":"u-1","keyResults":{"title":"k","metric":{"z":1,"a":[{"y":1,"b":2}]}}})",
         R"({"action":"update","uid":"u-1","keyResults":{"metric":{"a":[{"b":2,"y":1}],"z":1},"title":"k"}})"},
        {"manage_goals",
         R"({"matchConcepts":["英语","a"],"sortOrder":2,"keyResults":[{"title":"跑步","metric":"km","target":"100"}],"status":"active","deadline":"2025-12-31","periodType":"quarter","title":" 健身 ","id":"g1","uid":"u-1","action":"update"})",
         R"({"action":"update","uid":"u-1","id":"g1","title":" 健身 ","periodType":"quarter","deadline":"2025-12-31","status":"active","keyResults":[{"metric":"km","target":"100","title":"跑步"}],"sortOrder":2,"matchConcepts":["英语","a"]})"},

        {"manage_reviews", R"({"action":"LIST ","uid":"u-1"})", R"({"action":"list","uid":"u-1"})"},
        {"manage_reviews", R"({"action":"\u3000list","uid":"u-1"})",
         R"({"action":"list","uid":"u-1"})"},
        {"manage_reviews", R"({"action":"Create","uid":"u-1","content":"","goalId":null})",
         R"({"action":"create","uid":"u-1","content":""})"},
        {"manage_reviews", R"({"periodType":"week","goalId":"g1","uid":"u-1","action":"list"})",
         R"({"action":"list","uid":"u-1","goalId":"g1","periodType":"week"})"},
        {"manage_reviews",
         R"({"aiContent":"ai","status":"done","content":"c","periodEnd":"2025-01-07","periodStart":"2025-01-01","periodType":"week","goalId":"g1","id":"r1","uid":"u-1","action":"update"})",
         R"({"action":"update","uid":"u-1","id":"r1","goalId":"g1","periodType":"week","periodStart":"2025-01-01","periodEnd":"2025-01-07","content":"c","status":"done","aiContent":"ai"})"},

        {"manage_countdowns", R"({"action":" LIST ","uid":"u-1","title":"t"})",
         R"({"action":"list","uid":"u-1","title":"t"})"},
        {"manage_countdowns", R"({"action":"UPDATE","uid":"u-1","id":"c1"})",
         R"({"action":"update","uid":"u-1","id":"c1"})"},
        {"manage_countdowns", R"({"action":"delete\n","uid":"u-1","id":"c1"})",
         R"({"action":"delete","uid":"u-1","id":"c1"})"},
        {"manage_countdowns",
         R"({"action":"Create","uid":"u-1","title":"生日","targetDate":"2025-09-01","category":"personal","rule":null,"notes":""})",
         R"({"action":"create","uid":"u-1","title":"生日","targetDate":"2025-09-01","category":"personal","notes":""})"},
        {"manage_countdowns", R"({"action":"create","uid":"u-1","rule":{}})",
         R"({"action":"create","uid":"u-1","rule":{}})"},
        {"manage_countdowns", R"({"action":"create","uid":"u-1","rule":false})",
         R"({"action":"create","uid":"u-1","rule":false})"},
        {"manage_countdowns",
         R"({"notes":"n","rule":{"weekday":3,"anchor":{"z":1,"a":2},"every":1},"recurrence":"weekly","category":"work","targetDate":"d","title":"t","id":"c1","uid":"u-1","action":"update"})",
         R"({"action":"update","uid":"u-1","id":"c1","title":"t","targetDate":"d","category":"work","recurrence":"weekly","rule":{"anchor":{"a":2,"z":1},"every":1,"weekday":3},"notes":"n"})"},

        {"coach_review_value", R"({"uid":"u-1"})", R"({"uid":"u-1"})"},
        {"coach_review_value", R"({"uid":"u-1","goalId":null,"content":""})",
         R"({"uid":"u-1","content":""})"},
        {"coach_review_value",
         R"({"goalId":"g1","periodEnd":"e","periodStart":"s","periodType":"week","content":"c","reviewId":"r1","uid":"u-1"})",
         R"({"uid":"u-1","reviewId":"r1","content":"c","periodType":"week","periodStart":"s","periodEnd":"e","goalId":"g1"})"},

        {"coach_challenge_goal", R"({"uid":"u-1"})", R"({"uid":"u-1"})"},
        {"coach_challenge_goal",
         R"({"uid":"u-1","goalId":null,"title":null,"periodType":null,"deadline":null,"keyResults":null})",
         R"({"uid":"u-1"})"},
        {"coach_challenge_goal", R"({"uid":"u-1","title":"","keyResults":[]})",
         R"({"uid":"u-1","title":"","keyResults":[]})"},
        {"coach_challenge_goal", R"({"uid":"u-1","title":"  跑完半马  ","keyResults":"全部"})",
         R"({"uid":"u-1","title":"  跑完半马  ","keyResults":"全部"})"},
        {"coach_challenge_goal",
         R"({"keyResults":[{"title":"t","target":"10","metric":"km"}],"deadline":"d","periodType":"month","title":"t","goalId":"g1","uid":"u-1"})",
         R"({"uid":"u-1","goalId":"g1","title":"t","periodType":"month","deadline":"d","keyResults":[{"metric":"km","target":"10","title":"t"}]})"},
    };
    // The cases are independent: each passes through run, which resets the fake, so they may be
    // reordered or extended freely.
    for (const auto& c : cases) {
        // Uses the default reply, which fits every command, so that a failure here points to the
        // request and not to the reading of the answer.
        const auto ex = run(c.command, c.args);
        // ASSERT rather than EXPECT, because sent[0] below would read past the end of an empty
        // vector. It leaves the test at once, so later cases do not run after such a failure.
        ASSERT_EQ(ex.sent.size(), 1u) << c.command << " " << c.args << ": " << ex.answer;
        // A text comparison and not a JSON one: {"uid":"u-1","offset":0} with its two members
        // swapped would fail.
        EXPECT_EQ(ex.sent[0], c.body) << c.command << " " << c.args;
        // The call must also succeed as a whole. This matters for action names, where
        // expandconcepts and expand_concepts are both accepted and sent on as two different
        // spellings.
        EXPECT_TRUE(ex.ok) << c.command << " " << c.args << ": " << ex.answer;
        // Dropping an unusable kind or raising a negative offset happens silently, with nothing
        // written to standard error.
        EXPECT_EQ(ex.logged, "") << c.command << " " << c.args;
    }
}

// Refused before anything is sent: the first bad key in the command's order, even ahead of an
// unknown action, then the action itself. Nothing is logged.
TEST_F(PlannerCommandsTest, ArgumentAndActionErrorsSendNothing) {
    // Where several arguments are bad, the expected error shows the reading order. delete_memo
    // with uid 2 and id 1 reports id, and create_memo with a bad goalId and a bad dueDate reports
    // dueDate, whatever their order in the JSON.
    struct Case {
        // error is the complete text given to the page, not a fragment of it.
        std::string command, args, error;
    };
    // Builds the message for a value of the wrong JSON type. found describes the value, with its
    // text for scalars: type("get_memos", "offset", "string \"40\"", "i64") ends in: invalid type:
    // string "40", expected i64.
    const auto type = [](const std::string& command, const std::string& key,
                         const std::string& found, const std::string& expected) {
        // Integers of the right type but out of range are worded "invalid value" instead, so those
        // cases call arg_error directly. 9223372036854775808 is one above the i64 maximum, and
        // 2147483648 is one above that of i32.
        return arg_error(command, key, "invalid type: " + found + ", expected " + expected);
    };
    // null is a type error for a required argument, though it means absent for an optional one. A
    // number written as a float is refused for an integer even when it is whole: 3.0 fails, and
    // 1e2 fails and is printed as 100.0. Unknown actions are reported after trimming and
    // lowercasing, so " REMOVE " appears as remove, but full-width letters stay as given.
    // Countdowns word this error differently from goals and reviews, and expand_concepts is known
    // to goals but not to reviews.
    const std::vector<Case> cases = {
        {"get_memos", "{}", missing_key("get_memos", "uid")},
        {"get_memos", R"({"offset":2.5,"kind":5})", missing_key("get_memos", "uid")},
        {"get_memos", R"({"uid":null})", type("get_memos", "uid", "null", "a string")},
        {"get_memos", R"({"uid":"u-1","offset":2.5,"kind":5})",
         type("get_memos", "offset", "floating point `2.5`", "i64")},
        {"get_memos", R"({"uid":"u-1","offset":"40"})",
         type("get_memos", "offset", "string \"40\"", "i64")},
        {"get_memos", R"({"uid":"u-1","offset":9223372036854775808})",
         arg_error("get_memos", "offset",
                   "invalid value: integer `9223372036854775808`, expected i64")},
        {"get_memos", R"({"uid":"u-1","kind":["todo"]})",
         type("get_memos", "kind", "sequence", "a string")},

        {"create_memo", R"({"intentType":"note"})", missing_key("create_memo", "uid")},
        {"create_memo", R"({"uid":"u-1","content":"c"})", missing_key("create_memo", "intentType")},
        {"create_memo", R"({"uid":"u-1","content":null,"intentType":"note"})",
         type("create_memo", "content", "null", "a string")},
        {"create_memo",
         R"({"uid":"u-1","content":"c","intentType":"note","goalId":1,"dueDate":{}})",
         type("create_memo", "dueDate", "map", "a string")},

        {"update_memo", R"({"uid":"u-1"})", missing_key("update_memo", "id")},
        {"update_memo", R"({"id":"m1","uid":"u-1","isDone":"yes"})",
         type("update_memo", "isDone", "string \"yes\"", "a boolean")},
        {"update_memo", R"({"id":"m1","uid":"u-1","isDone":1,"content":2})",
         type("update_memo", "content", "integer `2`", "a string")},
        {"update_memo", R"({"id":"m1","uid":"u-1","goalId":false})",
         type("update_memo", "goalId", "boolean `false`", "a string")},

        {"delete_memo", R"({"id":"m1"})", missing_key("delete_memo", "uid")},
        {"delete_memo", R"({"uid":2,"id":1})",
         type("delete_memo", "id", "integer `1`", "a string")},

        {"manage_goals", "{}", missing_key("manage_goals", "action")},
        {"manage_goals", R"({"uid":"u-1"})", missing_key("manage_goals", "action")},
        {"manage_goals", R"({"action":null,"uid":"u-1"})",
         type("manage_goals", "action", "null", "a string")},
        {"manage_goals", R"({"action":"list"})", missing_key("manage_goals", "uid")},
        {"manage_goals", R"({"action":"dance","uid":"u-1","sortOrder":2.5})",
         type("manage_goals", "sortOrder", "floating point `2.5`", "i32")},
        {"manage_goals", R"({"action":"list","uid":"u-1","sortOrder":3.0})",
         type("manage_goals", "sortOrder", "floating point `3.0`", "i32")},
        {"manage_goals", R"({"action":"list","uid":"u-1","sortOrder":1e2})",
         type("manage_goals", "sortOrder", "floating point `100.0`", "i32")},
        {"manage_goals", R"({"action":"list","uid":"u-1","sortOrder":2147483648})",
         arg_error("manage_goals", "sortOrder",
                   "invalid value: integer `2147483648`, expected i32")},
        {"manage_goals", R"({"action":"list","uid":"u-1","matchConcepts":["a",1]})",
         type("manage_goals", "matchConcepts", "integer `1`", "a string")},
        {"manage_goals", R"({"action":"list","uid":"u-1","matchConcepts":"a"})",
         type("manage_goals", "matchConcepts", "string \"a\"", "a sequence")},
        {"manage_goals", R"({"action":"list","uid":"u-1","status":[],"title":5})",
         type("manage_goals", "title", "integer `5`", "a string")},
        {"manage_goals", R"({"action":"expand-concepts","uid":"u-1"})",
         "未知 action：expand-concepts"},
        {"manage_goals", R"({"action":" Expand Concepts ","uid":"u-1"})",
         "未知 action：expand concepts"},
        {"manage_goals", R"({"action":"","uid":"u-1"})", "未知 action："},
        {"manage_goals", R"({"action":" \u3000\n","uid":"u-1"})", "未知 action："},
        {"manage_goals", R"({"action":"ＬＩＳＴ","uid":"u-1"})", "未知 action：ＬＩＳＴ"},
        // The action is tested before the uid: an unknown one fails whoever asks.
        {"manage_goals", R"({"action":" REMOVE ","uid":"u-2"})", "未知 action：remove"},

        {"manage_reviews", R"({"uid":"u-1"})", missing_key("manage_reviews", "action")},
        {"manage_reviews", R"({"action":"list"})", missing_key("manage_reviews", "uid")},
        {"manage_reviews", R"({"action":"list","uid":"u-1","aiContent":1,"goalId":2})",
         type("manage_reviews", "goalId", "integer `2`", "a string")},
        {"manage_reviews", R"({"action":"remove","uid":"u-1"})", "未知 action：remove"},
        {"manage_reviews", R"({"action":"expand_concepts","uid":"u-1"})",
         "未知 action：expand_concepts"},
        {"manage_reviews", R"({"action":"ｌｉｓｔ","uid":"u-1"})", "未知 action：ｌｉｓｔ"},
        {"manage_reviews", R"({"action":"  ","uid":"u-1"})", "未知 action："},

        {"manage_countdowns", "{}", missing_key("manage_countdowns", "action")},
        {"manage_countdowns", R"({"action":null})",
         type("manage_countdowns", "action", "null", "a string")},
        {"manage_countdowns", R"({"action":5,"uid":"u-1"})",
         type("manage_countdowns", "action", "integer `5`", "a string")},
        {"manage_countdowns", R"({"action":"lst","uid":"u-1","notes":5,"rule":[1]})",
         type("manage_countdowns", "notes", "integer `5`", "a string")},
        {"manage_countdowns", R"({"action":" Lst ","uid":"u-1"})", "未知提醒事件操作：lst"},
        {"manage_countdowns", R"({"action":"\n","uid":"u-1"})", "未知提醒事件操作："},
        {"manage_countdowns", R"({"action":"ＬＩＳＴ","uid":"u-1"})", "未知提醒事件操作：ＬＩＳＴ"},

        {"coach_review_value", R"({"content":"c"})", missing_key("coach_review_value", "uid")},
        {"coach_review_value", R"({"uid":"u-1","goalId":{},"reviewId":5})",
         type("coach_review_value", "reviewId", "integer `5`", "a string")},

        {"coach_challenge_goal", "{}", missing_key("coach_challenge_goal", "uid")},
        {"coach_challenge_goal", R"({"uid":null})",
         type("coach_challenge_goal", "uid", "null", "a string")},
        {"coach_challenge_goal", R"({"uid":"u-1","keyResults":{},"title":["a"]})",
         type("coach_challenge_goal", "title", "sequence", "a string")},
    };
    // Each case has to fail before the command contacts the cloud, so the four checks below go
    // together.
    for (const auto& c : cases) {
        // A good reply is waiting all the same. If a command did send a request, it would be
        // answered and then show up as a non-empty sent.
        const auto ex = run(c.command, c.args);
        EXPECT_FALSE(ex.ok) << c.command << " " << c.args;
        // The whole message is compared, so both the choice of key and the wording of its cause
        // are fixed.
        EXPECT_EQ(ex.answer, c.error) << c.command << " " << c.args;
        // A bad argument must not cost a request, nor let a create or delete through with part of
        // its input ignored.
        EXPECT_TRUE(ex.sent.empty()) << c.command << " " << c.args;
        EXPECT_EQ(ex.logged, "") << c.command << " " << c.args;
    }

    // A bytes payload has no keys to look up, so the command fails at the first one it reads,
    // action. This goes through invoke_bytes directly because run passes JSON arguments.
    const auto bytes = invoke_bytes("manage_goals");
    // The cause has its own wording, which differs from a missing key: the key was expected, but
    // the payload was of a kind that cannot hold it.
    EXPECT_EQ(bytes.payload,
              "invalid args `action` for command `manage_goals`: command manage_goals expected a "
              "value for key action but the IPC call used a bytes payload");
    // The last run of the loop reset the fake and its case sent nothing, so this count covers the
    // bytes call.
    EXPECT_EQ(cloud.server().request_count(), 0u);
}

// Follows a good reply from the cloud to the page. The ok flag is consumed on the way, so it is
// absent from the answer, except for the deletes, whose whole answer is {"ok":true}.
TEST_F(PlannerCommandsTest, Answers) {
    // Rows vary the reply more than the arguments, since for goals, reviews and countdowns the
    // action decides which member is read: items for list, item for create, update or
    // expand_concepts, and just ok for delete.
    struct Case {
        // reply is what the fake returns, and answer is the exact text the page receives for it.
        std::string command, args, reply, answer;
    };
    // The list arguments have the same text for the three manage commands; the separate names keep
    // each group of cases readable on its own.
    const std::string list_goals = R"({"action":"list","uid":"u-1"})";
    const std::string list_reviews = R"({"action":"list","uid":"u-1"})";
    const std::string list_countdowns = R"({"action":"list","uid":"u-1"})";
    // Wraps records in a successful list reply. The text goes in as it stands, so two records are
    // passed as one string with a comma between them, as a countdown case below does.
    const auto items = [](const std::string& record) {
        return R"({"ok":true,"items":[)" + record + "]}";
    };
    // A missing hasMore or deduped becomes false and a missing promptVersion becomes null. An
    // empty challenge is enough for the coach commands: its lists come out empty and its texts as
    // empty strings. Only memos accept snake_case members; a goal with period_type year keeps
    // month, and a review with goal_id g1 keeps goalId null. Each key result gets its missing
    // current, metric and target as null. Objects inside a countdown's rule have their keys
    // sorted, so an anchor holding z then a is returned as a then z.
    const std::vector<Case> cases = {
        {"get_memos", R"({"uid":"u-1"})", R"({"ok":true,"items":[]})",
         R"({"items":[],"hasMore":false})"},
        {"get_memos", R"({"uid":"u-1"})",
         R"({"ok":true,"hasMore":true,"items":[)" + kMemoMinimal +
             R"(,{"id":"m1","uid":"u-1","content":"c","createdAt":"t","dueDate":null}]})",
         R"({"items":[)" + kMemoAnswer + "," + kMemoAnswer + R"(],"hasMore":true})"},
        // snake_case members are read and handed on in camelCase; unknown members are dropped.
        {"get_memos", R"({"uid":"u-1"})",
         items(
             R"({"updated_at":"u","created_at":"c","goal_id":"g","due_date":"d","ai_processed_at":"p","intent_tags":["a","b"],"intent_type":"todo","is_done":true,"is_todo":true,"content":"c","uid":"u-1","id":"m1","extra":{"x":1}})"),
         R"({"items":[{"id":"m1","uid":"u-1","content":"c","isTodo":true,"isDone":true,"intentType":"todo","intentTags":["a","b"],"aiProcessedAt":"p","dueDate":"d","goalId":"g","createdAt":"c","updatedAt":"u"}],"hasMore":false})"},

        {"create_memo", kValidArgs.at("create_memo"), R"({"ok":true,"memo":)" + kMemoMinimal + "}",
         R"({"memo":)" + kMemoAnswer + R"(,"deduped":false})"},
        {"update_memo", kValidArgs.at("update_memo"),
         R"({"deduped":true,"memo":)" + kMemoMinimal + R"(,"ok":true})",
         R"({"memo":)" + kMemoAnswer + R"(,"deduped":true})"},
        {"delete_memo", kValidArgs.at("delete_memo"), R"({"ok":true})", R"({"ok":true})"},

        {"manage_goals", list_goals, R"({"ok":true,"items":[]})", R"({"items":[]})"},
        {"manage_goals", list_goals, items(kGoalMinimal), R"({"items":[)" + kGoalAnswer + "]}"},
        // A snake_case member is an unknown one: the default stands.
        {"manage_goals", list_goals,
         items(R"({"id":"g1","uid":"u-1","title":"t","createdAt":"c","period_type":"year"})"),
         R"({"items":[)" + kGoalAnswer + "]}"},
        {"manage_goals", list_goals,
         items(
             R"({"updatedAt":"u","createdAt":"c","conceptsSource":"s","conceptsAt":"a","conceptsHash":"h","matchConcepts":["x"],"sortOrder":-3,"status":"done","deadline":"d","periodType":"year","keyResults":[{"title":"k"},{"current":"3","target":"10","metric":"km","title":"跑"}],"title":"t","uid":"u-1","id":"g1","x":1})"),
         R"({"items":[{"conceptsAt":"a","conceptsHash":"h","conceptsSource":"s","createdAt":"c","deadline":"d","id":"g1","keyResults":[{"current":null,"metric":null,"target":null,"title":"k"},{"current":"3","metric":"km","target":"10","title":"跑"}],"matchConcepts":["x"],"periodType":"year","sortOrder":-3,"status":"done","title":"t","uid":"u-1","updatedAt":"u"}]})"},
        {"manage_goals", R"({"action":"create","uid":"u-1"})",
         R"({"ok":true,"item":)" + kGoalMinimal + "}", R"({"item":)" + kGoalAnswer + "}"},
        {"manage_goals", R"({"action":"expand_concepts","uid":"u-1"})",
         R"({"ok":true,"item":)" + kGoalMinimal + "}", R"({"item":)" + kGoalAnswer + "}"},
        {"manage_goals", R"({"action":"expandconcepts","uid":"u-1"})",
         R"({"ok":true,"item":)" + kGoalMinimal + "}", R"({"item":)" + kGoalAnswer + "}"},
        {"manage_goals", R"({"action":"delete","uid":"u-1"})", R"({"ok":true,"code":"x"})",
         R"({"ok":true})"},

        {"manage_reviews", list_reviews, R"({"ok":true,"items":[]})", R"({"items":[]})"},
        {"manage_reviews", list_reviews, items(kReviewMinimal),
         R"({"items":[)" + kReviewAnswer + "]}"},
        {"manage_reviews", list_reviews,
         items(
             R"({"id":"r1","uid":"u-1","periodStart":"s","periodEnd":"e","createdAt":"c","goal_id":"g1","goalId":null,"aiContent":null})"),
         R"({"items":[)" + kReviewAnswer + "]}"},
        {"manage_reviews", R"({"action":"update","uid":"u-1"})",
         R"({"ok":true,"item":{"updatedAt":"u","createdAt":"c","status":"done","aiPromptVersion":"v","aiContent":"a","content":"x","periodEnd":"e","periodStart":"s","periodType":"month","goalId":"g","uid":"u-1","id":"r1"}})",
         R"({"item":{"aiContent":"a","aiPromptVersion":"v","content":"x","createdAt":"c","goalId":"g","id":"r1","periodEnd":"e","periodStart":"s","periodType":"month","status":"done","uid":"u-1","updatedAt":"u"}})"},
        {"manage_reviews", R"({"action":"delete","uid":"u-1"})", R"({"ok":true})",
         R"({"ok":true})"},

        {"manage_countdowns", list_countdowns, R"({"ok":true,"items":[]})", R"({"items":[]})"},
        {"manage_countdowns", list_countdowns,
         items(
             kCountdownMinimal +
             R"(,{"id":"c1","uid":"u-1","title":"t","targetDate":"d","category":"k","createdAt":"c","rule":null,"extra":1})"),
         R"({"items":[)" + kCountdownAnswer + "," + kCountdownAnswer + "]}"},
        {"manage_countdowns", R"({"action":"create","uid":"u-1"})",
         R"({"ok":true,"item":{"updatedAt":"u","createdAt":"c","notes":"n","rule":{"weekday":3,"anchor":{"z":[{"b":1,"a":2}],"a":null}},"recurrence":"weekly","category":"work","targetDate":"d","title":"t","uid":"u-1","id":"c1"}})",
         R"({"item":{"category":"work","createdAt":"c","id":"c1","notes":"n","recurrence":"weekly","rule":{"anchor":{"a":null,"z":[{"a":2,"b":1}]},"weekday":3},"targetDate":"d","title":"t","uid":"u-1","updatedAt":"u"}})"},
        {"manage_countdowns", R"({"action":"delete","uid":"u-1"})", R"({"ok":true})",
         R"({"ok":true})"},

        {"coach_review_value", kValidArgs.at("coach_review_value"), R"({"ok":true,"challenge":{}})",
         R"({"aiContent":"","challenge":{"questions":[],"summary":"","cutCandidates":[]},"promptVersion":null})"},
        {"coach_review_value", kValidArgs.at("coach_review_value"),
         R"({"ok":true,"review":{"id":"r1"},"promptVersion":"v1","challenge":{"x":1,"cutCandidates":["c"],"summary":"s","questions":["q1","q2"]},"aiContent":"a"})",
         R"({"aiContent":"a","challenge":{"questions":["q1","q2"],"summary":"s","cutCandidates":["c"]},"promptVersion":"v1"})"},

        {"coach_challenge_goal", kValidArgs.at("coach_challenge_goal"),
         R"({"ok":true,"challenge":{}})",
         R"({"challenge":{"questions":[],"rewrite":"","verdict":""},"promptVersion":null})"},
        {"coach_challenge_goal", kValidArgs.at("coach_challenge_goal"),
         R"({"ok":true,"promptVersion":null,"challenge":{"verdict":"v","rewrite":"r","questions":["q"],"x":[]}})",
         R"({"challenge":{"questions":["q"],"rewrite":"r","verdict":"v"},"promptVersion":null})"},
        {"coach_challenge_goal", kValidArgs.at("coach_challenge_goal"),
         R"({"ok":true,"promptVersion":"p","challenge":{}})",
         R"({"challenge":{"questions":[],"rewrite":"","verdict":""},"promptVersion":"p"})"},
    };
    // Failure messages print the reply instead of the arguments, because many rows share a command
    // and its arguments and differ only in what came back.
    for (const auto& c : cases) {
        // The reply is a string, so this is the overload that sends it with status 200.
        const auto ex = run(c.command, c.args, c.reply);
        EXPECT_TRUE(ex.ok) << c.command << " " << c.reply << ": " << ex.answer;
        // Being a text comparison, this also shows that unknown members such as extra or review do
        // not leak through to the page.
        EXPECT_EQ(ex.answer, c.answer) << c.command << " " << c.reply;
        // One call makes one request, even when hasMore is true: the command does not fetch the
        // next page by itself.
        EXPECT_EQ(ex.sent.size(), 1u) << c.command << " " << c.reply;
        EXPECT_EQ(ex.logged, "") << c.command << " " << c.reply;
    }
}

// Replies that do not fit the record: the whole command fails with the reader's message and the
// raw reply; one bad element fails a list.
TEST_F(PlannerCommandsTest, DecodeFailures) {
    struct Case {
        // detail is the middle part of the message; the function name and the raw reply are added
        // around it in the loop.
        std::string command, args, reply, detail;
    };
    // With list the reply must hold items, and with update it must hold item, so the same reply
    // can fit one action and fail the other.
    const std::string list = R"({"action":"list","uid":"u-1"})";
    const std::string update = R"({"action":"update","uid":"u-1"})";
    // Takes one or more records as text. The records need not be valid, as with items("5"), where
    // the element is a number instead of an object.
    const auto items = [](const std::string& records) {
        return R"({"ok":true,"items":[)" + records + "]}";
    };
    // A complete memo with more members added at its end. extra must be empty or begin with a
    // comma, because it is placed directly before the closing brace; memo("") is a record that
    // reads without error.
    const auto memo = [](const std::string& extra) {
        // The length of this text counts. The duplicate createdAt case expects column 82: 18
        // characters come before the memo, and the second key ends 64 characters into it. Changing
        // a value here to a longer one moves that column.
        return R"({"id":"m1","uid":"u-1","content":"c","createdAt":"t")" + extra + "}";
    };
    // Works like memo. The base has the required members, so the error in a case comes from what
    // extra adds.
    const auto goal = [](const std::string& extra) {
        return R"({"id":"g1","uid":"u-1","title":"t","createdAt":"c")" + extra + "}";
    };
    // The same for reviews. goal and review both allow extra to override a default with null,
    // which fails for status although leaving status out is fine.
    const auto review = [](const std::string& extra) {
        return R"({"id":"r1","uid":"u-1","periodStart":"s","periodEnd":"e","createdAt":"c")" +
               extra + "}";
    };
    // The same for countdowns, and its length matters as well: the list prefix takes 20 characters
    // and the second id ends 87 characters into the record, which gives the expected column 107.
    const auto countdown = [](const std::string& extra) {
        return R"({"id":"c1","uid":"u-1","title":"t","targetDate":"d","category":"k","createdAt":"c")" +
               extra + "}";
    };
    const std::string memos = R"({"uid":"u-1"})";
    // A wrong type is reported at the path of the value, such as items[0].keyResults[0].target,
    // but a missing field at the path of the object that lacks it, and with no path at the top
    // level. In a list of strings the path stops at the list: intentTags ["a",1] names intentTags
    // without an index. A memo holding both dueDate and due_date has one field twice, and the
    // error uses the camelCase name. Members with a default may be absent but not null; only
    // nullable ones accept null.
    const std::vector<Case> cases = {
        {"get_memos", memos, R"({"ok":true})", "missing field `items`"},
        {"get_memos", memos, R"({"ok":true,"items":null})",
         "items: invalid type: null, expected a sequence"},
        {"get_memos", memos, R"({"ok":true,"items":{}})",
         "items: invalid type: map, expected a sequence"},
        {"get_memos", memos, items(memo("") + R"(,{"id":"m2","uid":"u-1","content":"c"})"),
         "items[1]: missing field `createdAt`"},
        {"get_memos", memos, items(R"(5)"),
         "items[0]: invalid type: integer `5`, expected struct Memo"},
        {"get_memos", memos, items(memo(R"(,"dueDate":"a","due_date":"b")")),
         "items[0]: duplicate field `dueDate`"},
        {"get_memos", memos, items(memo(R"(,"isDone":null)")),
         "items[0].isDone: invalid type: null, expected a boolean"},
        {"get_memos", memos, items(memo(R"(,"intent_type":null)")),
         "items[0].intentType: invalid type: null, expected a string"},
        {"get_memos", memos, items(memo(R"(,"intentTags":["a",1])")),
         "items[0].intentTags: invalid type: integer `1`, expected a string"},
        {"get_memos", memos, R"({"ok":true,"items":[],"hasMore":"yes"})",
         "hasMore: invalid type: string \"yes\", expected a boolean"},
        {"create_memo", kValidArgs.at("create_memo"), R"({"ok":true,"deduped":true})",
         "missing field `memo`"},
        {"update_memo", kValidArgs.at("update_memo"), R"({"ok":true,"memo":null})",
         "memo: invalid type: null, expected struct Memo"},
        {"update_memo", kValidArgs.at("update_memo"),
         R"({"ok":true,"memo":)" + memo(R"(,"createdAt":"x")") + "}",
         "duplicate field `createdAt` at line 1 column 82"},

        {"manage_goals", list, R"({"ok":true})", "missing field `items`"},
        {"manage_goals", list, items(R"({"uid":"u-1","title":"t","createdAt":"c"})"),
         "items[0]: missing field `id`"},
        {"manage_goals", list, items(R"({"id":"g1","title":"t","createdAt":"c"})"),
         "items[0]: missing field `uid`"},
        {"manage_goals", list, items(R"({"id":"g1","uid":"u-1","createdAt":"c"})"),
         "items[0]: missing field `title`"},
        {"manage_goals", list, items(goal("") + "," + R"({"id":"g1","uid":"u-1","title":"t"})"),
         "items[1]: missing field `createdAt`"},
        {"manage_goals", list, items(goal(R"(,"status":null)")),
         "items[0].status: invalid type: null, expected a string"},
        {"manage_goals", list, items(goal(R"(,"sortOrder":null)")),
         "items[0].sortOrder: invalid type: null, expected i32"},
        {"manage_goals", list, items(goal(R"(,"sortOrder":1.5)")),
         "items[0].sortOrder: invalid type: floating point `1.5`, expected i32"},
        {"manage_goals", list, items(goal(R"(,"sortOrder":2147483648)")),
         "items[0].sortOrder: invalid value: integer `2147483648`, expected i32"},
        {"manage_goals", list, items(goal(R"(,"keyResults":[{"title":"k","target":10}])")),
         "items[0].keyResults[0].target: invalid type: integer `10`, expected a string"},
        {"manage_goals", list, items(goal(R"(,"keyResults":[{"metric":"m"}])")),
         "items[0].keyResults[0]: missing field `title`"},
        {"manage_goals", list, items(goal(R"(,"keyResults":["k"])")),
         "items[0].keyResults[0]: invalid type: string \"k\", expected struct GoalKeyResult"},
        {"manage_goals", list, items(goal(R"(,"matchConcepts":null)")),
         "items[0].matchConcepts: invalid type: null, expected a sequence"},
        {"manage_goals", list, R"({"ok":true,"items":"none"})",
         "items: invalid type: string \"none\", expected a sequence"},
        {"manage_goals", update, R"({"ok":true})", "missing field `item`"},
        {"manage_goals", update, R"({"ok":true,"item":null})",
         "item: invalid type: null, expected struct Goal"},

        {"manage_reviews", list, items(R"({"id":"r1"})"), "items[0]: missing field `uid`"},
        {"manage_reviews", list, items(R"({"id":"r1","uid":"u-1","createdAt":"c"})"),
         "items[0]: missing field `periodStart`"},
        {"manage_reviews", list,
         items(R"({"id":"r1","uid":"u-1","periodStart":"s","periodEnd":"e"})"),
         "items[0]: missing field `createdAt`"},
        {"manage_reviews", list, items(review(R"(,"status":null)")),
         "items[0].status: invalid type: null, expected a string"},
        {"manage_reviews", list, items(review(R"(,"goalId":7)")),
         "items[0].goalId: invalid type: integer `7`, expected a string"},
        {"manage_reviews", R"({"action":"create","uid":"u-1"})", R"({"ok":true,"items":[]})",
         "missing field `item`"},
        {"manage_reviews", R"({"action":"delete","uid":"u-1"})",
         R"({"ok":true,"item":null,"ok":true})", "duplicate field `ok` at line 1 column 27"},

        {"manage_countdowns", list, R"({"ok":true,"items":null})",
         "items: invalid type: null, expected a sequence"},
        {"manage_countdowns", list, items(R"({"uid":"u-1"})"), "items[0]: missing field `id`"},
        {"manage_countdowns", list, items(R"({"id":"c1","uid":"u-1","createdAt":"c"})"),
         "items[0]: missing field `title`"},
        {"manage_countdowns", list,
         items(R"({"id":"c1","uid":"u-1","title":"t","targetDate":"d","createdAt":"c"})"),
         "items[0]: missing field `category`"},
        {"manage_countdowns", list, items(countdown("") + "," + countdown(R"(,"notes":null)")),
         "items[1].notes: invalid type: null, expected a string"},
        {"manage_countdowns", list, items(countdown(R"(,"recurrence":1)")),
         "items[0].recurrence: invalid type: integer `1`, expected a string"},
        {"manage_countdowns", list, items(countdown(R"(,"id":"c2")")),
         "duplicate field `id` at line 1 column 107"},
        {"manage_countdowns", update, R"({"ok":true,"item":[]})",
         "item: invalid type: sequence, expected struct CalendarCountdown"},

        {"coach_review_value", kValidArgs.at("coach_review_value"),
         R"({"ok":true,"aiContent":"a"})", "missing field `challenge`"},
        {"coach_review_value", kValidArgs.at("coach_review_value"),
         R"({"ok":true,"challenge":{"questions":["q",1]}})",
         "challenge.questions: invalid type: integer `1`, expected a string"},
        {"coach_review_value", kValidArgs.at("coach_review_value"),
         R"({"ok":true,"challenge":{"summary":null}})",
         "challenge.summary: invalid type: null, expected a string"},
        {"coach_review_value", kValidArgs.at("coach_review_value"),
         R"({"ok":true,"challenge":{},"aiContent":null})",
         "aiContent: invalid type: null, expected a string"},

        {"coach_challenge_goal", kValidArgs.at("coach_challenge_goal"), R"({"ok":true})",
         "missing field `challenge`"},
        {"coach_challenge_goal", kValidArgs.at("coach_challenge_goal"),
         R"({"ok":true,"challenge":null})",
         "challenge: invalid type: null, expected struct GoalChallengePayload"},
        {"coach_challenge_goal", kValidArgs.at("coach_challenge_goal"),
         R"({"ok":true,"challenge":{},"promptVersion":3})",
         "promptVersion: invalid type: integer `3`, expected a string"},
        {"coach_challenge_goal", kValidArgs.at("coach_challenge_goal"),
         R"({"ok":true,"challenge":{"questions":[1]}})",
         "challenge.questions: invalid type: integer `1`, expected a string"},
        {"coach_challenge_goal", kValidArgs.at("coach_challenge_goal"),
         R"({"ok":true,"challenge":{"verdict":null}})",
         "challenge.verdict: invalid type: null, expected a string"},
    };
    // Every reply in the table has ok set to true, so the failure comes from the reading of the
    // record and not from an error reported by the cloud.
    for (const auto& c : cases) {
        // The status is 200, which rules out the HTTP error as the source of the message.
        const auto ex = run(c.command, c.args, c.reply);
        EXPECT_FALSE(ex.ok) << c.command << " " << c.reply;
        // decode_error needs the function name, hence the lookup. The third argument is the same
        // string the fake was given, so even a reply with duplicate keys must be quoted unchanged.
        EXPECT_EQ(ex.answer, decode_error(kFunctionOf.at(c.command), c.detail, c.reply))
            << c.command << " " << c.reply;
        // The raw reply goes into the error for the page, and nothing about it is written to
        // standard error.
        EXPECT_EQ(ex.logged, "") << c.command << " " << c.reply;
    }
}

// The client's failures reach the page unchanged, with each command's function name.
TEST_F(PlannerCommandsTest, EnvelopeAndTransportFailures) {
    // One failing reply with the message it leads to. The pairs do not depend on a command, so the
    // loops below can combine each of them with each command.
    struct Reply {
        // A full HttpReply is needed because one case has status 500 and a plain text body.
        HttpReply reply;
        std::string error;  // "{}" stands for the function name
    };
    // Success needs ok to be the boolean true: the string "true" fails even with items and item
    // present. A code or error that is not a string is treated as missing, so code 5 becomes
    // UNKNOWN and a null error becomes the general text. An array fails the same way. A reply
    // whose body member is a string of JSON is opened, and the inner code and error are the ones
    // reported. The single character "{" is a parse error at column 2, just past its end.
    const std::vector<Reply> replies = {
        {HttpReply::json(200, R"({"ok":false})"), "[UNKNOWN] 云函数返回失败"},
        {HttpReply::json(200, R"({"ok":false,"code":"NOT_FOUND","error":"记录不存在"})"),
         "[NOT_FOUND] 记录不存在"},
        {HttpReply::json(200, R"({"ok":false,"code":5,"error":null})"), "[UNKNOWN] 云函数返回失败"},
        {HttpReply::json(200, R"({"ok":"true","items":[],"item":{}})"), "[UNKNOWN] 云函数返回失败"},
        {HttpReply::json(200, R"([1])"), "[UNKNOWN] 云函数返回失败"},
        {HttpReply::json(200, R"({"body":"{\"ok\":false,\"code\":\"E\",\"error\":\"inner\"}"})"),
         "[E] inner"},
        {HttpReply::text(500, "overloaded"),
         "云函数 HTTP 错误 ({}): status=500 Internal Server Error, body=overloaded"},
        {HttpReply::json(200, "{"),
         "云函数响应不是合法 JSON ({}): parse error at line 1, column 2: syntax error while "
         "parsing object key - unexpected end of input; expected string literal; body={"},
    };
    // Nine commands with eight replies each give 72 calls. A command that handled failures in its
    // own way would differ from the others here.
    for (const auto& [command, function] : kFunctionOf) {
        for (const auto& r : replies) {
            // A copy, because the replies are shared by all the commands and the placeholder has
            // to be there again for the next one.
            std::string expected = r.error;
            // Only the first {} is replaced, and messages without one are compared as they are.
            // For getMemos the HTTP case becomes "云函数 HTTP 错误 (getMemos): status=500 ...". The
            // lone brace at the end of the parse error is not a match.
            if (const auto at = expected.find("{}"); at != std::string::npos)
                expected.replace(at, 2, function);
            // The arguments are valid for the command, so the call gets as far as the cloud and
            // the reply alone decides the result.
            const auto ex = run(command, kValidArgs.at(command), r.reply);
            EXPECT_FALSE(ex.ok) << command;
            EXPECT_EQ(ex.answer, expected) << command;
            // Exactly one request, after status 500 as well: a failed call is not repeated, which
            // for a create could otherwise store a record twice.
            EXPECT_EQ(ex.sent.size(), 1u) << command;
            EXPECT_EQ(ex.logged, "") << command;
        }
    }
}

// A uid from the page must be the signed-in user's, as given (untrimmed); an empty one passes.
TEST_F(PlannerCommandsTest, EveryCommandChecksThePageUid) {
    // Returns the arguments with another uid. They are taken by value, so the entry in kValidArgs
    // is left alone. The new uid is inserted without escaping, so it must not contain a quote or a
    // backslash.
    const auto with_uid = [](std::string args, const std::string& uid) {
        // The exact spelling, without spaces, that each entry of kValidArgs must contain.
        const std::string from = R"("uid":"u-1")";
        // If the text is not found, find returns npos and replace throws std::out_of_range, so a
        // badly written entry stops the test instead of passing unnoticed.
        args.replace(args.find(from), from.size(), R"("uid":")" + uid + R"(")");
        return args;
    };
    // In this first half a user is signed in, so a refusal can only come from the comparison of
    // the two uids.
    for (const auto& [command, function] : kFunctionOf) {
        const std::string args = kValidArgs.at(command);
        // An empty uid would write or read the data of nobody in particular.
        for (const std::string uid : {"u-2", " u-1 ", "U-1", ""}) {
            // The four values are a different user, the right uid with spaces around it, the right
            // uid in upper case, and an empty one. The comparison neither trims nor ignores case,
            // and the empty uid is refused like the rest.
            const auto ex = run(command, with_uid(args, uid));
            // The same message is expected for a wrong uid as for no login at all, so the page
            // cannot tell the two apart by the text.
            EXPECT_EQ(ex.answer, "[NEED_LOGIN] 请先登录") << command << " " << uid;
            // The check must come before the request; an error that arrived after sending would be
            // too late for a delete.
            EXPECT_TRUE(ex.sent.empty()) << command << " " << uid;
            EXPECT_EQ(ex.logged, "") << command;
        }
    }

    // Takes the login away for the second half. It must follow the first loop: with nobody signed
    // in, every uid is refused, and the cases above would pass without testing the comparison.
    auth::set_signed_in_uid_source(nullptr);
    // These are the arguments that succeed in the other tests, with u-1 unchanged, so the missing
    // login is the only cause left for a refusal.
    for (const auto& [command, function] : kFunctionOf) {
        const auto ex = run(command, kValidArgs.at(command));
        EXPECT_EQ(ex.answer, "[NEED_LOGIN] 请先登录") << command;
        // Without a signed-in user the cloud is not contacted either, whichever command is called.
        EXPECT_TRUE(ex.sent.empty()) << command;
    }
}

}  // namespace
}  // namespace zemlo
