/*
 * Runs the app's commands end to end against an in-process cloud fake that is reached over a
 * loopback HTTP server. The fixture registers the fake's functions, starts the server, points the
 * function base URL at it and signs in as u-1. The tests then send commands with JSON arguments
 * through answer or failure and check the decoded value or the error text. The cloud belongs to
 * the fixture, which googletest builds anew for each test, so later checks in a test depend on the
 * ids, counts and clock steps of its own earlier calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "core/json.h"
#include "fake_cloud.h"
#include "functions_ai.h"
#include "functions_planner.h"
#include "net/http.h"
#include "support/cloud_fixture.h"
#include "support/invoke_fixture.h"
#include "support/loopback_http_server.h"

namespace zemlo {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// The fake's clock, moved by the test between calls.
class SteppedClock final : public Clock {
public:
    std::int64_t now_unix_ms() const override { return ms.load(); }
    // Takes whole seconds while the clock counts milliseconds, so a step of 58 adds 58,000.
    void advance_seconds(std::int64_t s) { ms += s * 1000; }

    // Atomic, so that a step on the test thread cannot race with a read from whichever thread
    // serves a request.
    std::atomic<std::int64_t> ms{1'735'689'600'000};  // 2025-01-01T00:00:00Z
};

// The commands against the fake cloud's stateful functions, as end-to-end runs meet them: every
// answer must decode into the commands' records.
class CloudFakeFunctionsTest : public test::InvokeFixture {
protected:
    // The order matters: the functions are registered before the server can pass requests to the
    // cloud, and the environment comes after the server because it needs its address. If the start
    // fails, the ASSERT returns early and googletest skips the test body, but TearDown still runs.
    void SetUp() override {
        fake_cloud::add_ai_functions(cloud_);
        fake_cloud::add_planner_functions(cloud_, clock_);
        auto s = test::LoopbackHttpServer::start(
            0, [this](const test::HttpRequest& r) { return cloud_.handle(r); });
        ASSERT_TRUE(s.ok()) << s.error();
        server_ = s.take();
        // A proxy or an access token from the developer's shell could divert or change the
        // requests, so those three settings carry no value here.
        env_ = std::make_unique<test::ScopedCloudEnv>(
            std::initializer_list<test::ScopedCloudEnv::Setting>{
                {"http_proxy", std::nullopt},
                {"https_proxy", std::nullopt},
                {"CLOUDBASE_HTTP_ACCESS_TOKEN", std::nullopt},
                {"CLOUDBASE_FUNCTION_BASE_URL", server_->base_url()}});
        // The uid in the tests' arguments matches this one; a test that acts as another user
        // replaces the source first. The source is set through a free function and is not part of
        // the fixture, so TearDown has to clear it.
        auth::set_signed_in_uid_source(
            [] { return Result<std::optional<std::string>>(std::optional<std::string>("u-1")); });
    }
    // Undoes SetUp in reverse: the uid source, then the environment that names the server, then
    // the server itself. server_ is null when the start failed, hence the check.
    void TearDown() override {
        auth::set_signed_in_uid_source(nullptr);
        env_.reset();
        if (server_) server_->stop();
    }

    // Runs a command that should succeed and decodes its payload. A problem does not stop the
    // test: a refused command is recorded as a failure, and a payload that is not valid JSON gives
    // a null value, which the caller's comparisons then meet.
    nlohmann::json answer(const std::string& command, const std::string& args) {
        testing::internal::CaptureStderr();  // the fake cloud logs each request
        const auto out = invoke(command, args);
        // The captured text is dropped. The call also ends the capture, which googletest requires
        // before the next one may begin.
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(out.ok) << command << ": " << out.payload;
        auto value = json::parse_strict(out.payload);
        return value.ok() ? value.take() : nlohmann::json();
    }

    // The counterpart of answer for calls that must be refused. The payload is returned as raw
    // text because errors read like "[NOT_FOUND] ..." and are not JSON.
    std::string failure(const std::string& command, const std::string& args) {
        testing::internal::CaptureStderr();
        const auto out = invoke(command, args);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(out.ok) << command;
        return out.payload;
    }

    // Members are destroyed in reverse order, so the clock outlasts the cloud that was given it,
    // and the cloud outlasts the server whose handler calls into it. Keep this order when adding
    // members.
    SteppedClock clock_;
    fake_cloud::FakeCloud cloud_;
    std::unique_ptr<test::LoopbackHttpServer> server_;
    std::unique_ptr<test::ScopedCloudEnv> env_;
};

// The scene carries the turn number: two equal turns give chat-1 and chat-2, and the same turn
// after endSession gives chat-1 again, which shows that the count was reset.
TEST_F(CloudFakeFunctionsTest, TheCoachAnswersEachActionAndCountsTurns) {
    const std::string turn = R"({"uid":"u-1","messages":[{"role":"user","content":"你好"}]})";
    const auto first = answer("chat_with_ai", turn);
    EXPECT_THAT(first["reply"].get<std::string>(), HasSubstr("你好"));
    EXPECT_EQ(first["scene"], "chat-1");
    EXPECT_EQ(answer("chat_with_ai", turn)["scene"], "chat-2");

    const auto opening = answer("chat_with_ai", R"({"uid":"u-1","action":"openingInsight"})");
    EXPECT_FALSE(opening["insight"].get<std::string>().empty());
    EXPECT_FALSE(opening["question"].get<std::string>().empty());
    (void)answer("chat_with_ai", R"({"uid":"u-1","action":"endSession"})");
    EXPECT_EQ(answer("chat_with_ai", turn)["scene"], "chat-1");

    // Two notes go in and notesSaved answers 2. The uid is empty here, unlike in the turns above,
    // and the call is still answered.
    const auto notes =
        answer("chat_with_ai",
               R"({"uid":"","messages":[{"role":"user","content":"记下待办"}],"notes":["a","b"]})");
    EXPECT_EQ(notes["notesSaved"], 2);
    EXPECT_EQ(notes["actions"][0]["type"], "complete_todo");
    EXPECT_EQ(failure("chat_with_ai", R"({"uid":"","action":"dance"})"),
              "[BAD_ACTION] 不支持的 action: dance");
}

TEST_F(CloudFakeFunctionsTest, NewsListDetailTranslationExplanationAndEdition) {
    const auto list = answer("get_news", R"({"limit":2,"occupations":["investor"]})");
    // An ASSERT, because the next lines index into the list and take the id that the detail,
    // translation and explanation calls need.
    ASSERT_EQ(list["items"].size(), 2u);
    EXPECT_EQ(list["relatedMode"], "occupations");
    EXPECT_FALSE(list["related"].empty());
    const std::string id = list["items"][0]["id"];

    // The id is pasted into the JSON text as it is, which relies on ids that hold no quotes or
    // backslashes.
    const auto detail = answer("get_news_detail", R"({"id":")" + id + R"(","edition":"Morning"})");
    EXPECT_EQ(detail["item"]["id"], id);
    EXPECT_FALSE(detail["item"]["content"].get<std::string>().empty());
    EXPECT_EQ(failure("get_news_detail", R"({"id":"missing"})"), "[NOT_FOUND] 新闻不存在");

    // The translation is a bare JSON string, not an object with a text field.
    EXPECT_FALSE(
        answer("translate_article", R"({"id":")" + id + R"("})").get<std::string>().empty());

    const auto explained =
        answer("explain_news", R"({"id":")" + id + R"(","goals":[{"title":"学英语"}]})");
    // array() states a one-element array outright; plain braces around a single value can be read
    // as the value itself.
    EXPECT_EQ(explained["matchedGoals"], nlohmann::json::array({"学英语"}));
    // Pins the number of fields, so adding one to the explanation or dropping one fails here.
    EXPECT_EQ(explained.size(), 14u);

    const auto edition = answer("get_newspaper_edition", "{}");
    // No date was asked for, so the requested date has to be that of the edition served.
    EXPECT_EQ(edition["requestedDate"], edition["edition"]["editionDate"]);
    EXPECT_FALSE(edition["edition"]["articles"].empty());
    // A date without an edition is still a successful call: the edition is null and no error is
    // raised.
    EXPECT_TRUE(
        answer("get_newspaper_edition", R"({"editionDate":"2999-01-01"})")["edition"].is_null());
}

TEST_F(CloudFakeFunctionsTest, RecommendationsHitTheirCacheUntilInvalidated) {
    const std::string ask = R"({"uid":"u-1","kind":"tools","limit":2,"occupations":["engineer"]})";
    const auto first = answer("recommend_resources", ask);
    EXPECT_EQ(first["items"].size(), 2u);
    EXPECT_EQ(first["mode"], "profile");
    EXPECT_EQ(first["cacheHit"], false);
    EXPECT_EQ(answer("recommend_resources", ask)["cacheHit"], true);
    EXPECT_EQ(
        answer("recommend_resources", R"({"uid":"u-1","action":"Invalidate"})")["invalidated"],
        true);
    EXPECT_EQ(answer("recommend_resources", ask)["cacheHit"], false);
}

TEST_F(CloudFakeFunctionsTest, ScriptedFaultsTakePrecedence) {
    // This request goes straight to the fake, not through a command, and names the function by its
    // cloud path, chatWithAI. With times at 1, the first chat call meets the 500 and the second
    // gets a normal answer.
    net::Request request;
    request.method = "POST";
    request.url = server_->base_url() + "/__control/script";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = R"({"path":"/chatWithAI","status":500,"body":"overloaded","times":1})";
    const auto script = net::perform(request);
    ASSERT_TRUE(std::holds_alternative<net::Response>(script));
    const std::string turn = R"({"uid":"","messages":[{"role":"user","content":"hi"}]})";
    EXPECT_EQ(failure("chat_with_ai", turn),
              "云函数 HTTP 错误 (chatWithAI): status=500 Internal Server Error, body=overloaded");
    EXPECT_EQ(answer("chat_with_ai", turn)["ok"], true);
}

// The checks follow one timeline. t1 to t25 are created at seconds 0 to 24 and the note at second
// 25, which makes it memo-26; later steps move the clock to 83 and then 143. Adding a create or
// changing a step shifts the ids and times expected further down.
TEST_F(CloudFakeFunctionsTest, MemosArePagedNewestFirstDedupedUpdatedAndDeletedPerUser) {
    const auto create = [&](const std::string& content, const std::string& kind) {
        return answer("create_memo", R"({"uid":"u-1","content":")" + content +
                                         R"(","intentType":")" + kind + R"("})");
    };
    for (int i = 1; i <= 25; ++i) {
        const auto made = create("t" + std::to_string(i), "todo");
        EXPECT_EQ(made["memo"]["id"], "memo-" + std::to_string(i));
        EXPECT_EQ(made["deduped"], false);
        clock_.advance_seconds(1);
    }
    const auto note = create("n1", "note")["memo"];
    EXPECT_EQ(note["isTodo"], false);
    EXPECT_EQ(note["intentType"], "note");
    EXPECT_THAT(note["createdAt"].get<std::string>(), MatchesRegex(R"(2025-01-01T00:00:25\.000Z)"));

    const auto first = answer("get_memos", R"({"uid":"u-1","kind":"todo"})");
    ASSERT_EQ(first["items"].size(), 20u);
    EXPECT_EQ(first["items"][0]["content"], "t25");
    EXPECT_EQ(first["items"][0]["isTodo"], true);
    EXPECT_EQ(first["hasMore"], true);
    const auto second = answer("get_memos", R"({"uid":"u-1","kind":"todo","offset":20})");
    ASSERT_EQ(second["items"].size(), 5u);
    EXPECT_EQ(second["items"][4]["content"], "t1");
    EXPECT_EQ(second["hasMore"], false);
    // The spaces and the capital letter must not matter: " Note " finds the one note.
    const auto notes = answer("get_memos", R"({"uid":"u-1","kind":" Note "})");
    ASSERT_EQ(notes["items"].size(), 1u);
    EXPECT_EQ(notes["items"][0]["id"], note["id"]);
    // Without a kind the note counts too, so 26 memos less 20 leave 6.
    EXPECT_EQ(answer("get_memos", R"({"uid":"u-1","offset":20})")["items"].size(), 6u);

    // The same create within a minute answers the first memo; after it, a new one.
    clock_.advance_seconds(58);
    // The first t25 was made at second 24 and the clock now stands at 25 + 58 = 83, so it is 59
    // seconds old, just inside the minute.
    const auto again = create("t25", "todo");
    EXPECT_EQ(again["deduped"], true);
    EXPECT_EQ(again["memo"]["id"], "memo-25");
    clock_.advance_seconds(60);
    // At second 143 the first t25 is 119 seconds old, so a new memo is made. Its number is 27
    // because the note took 26 and the deduplicated call used none.
    EXPECT_EQ(create("t25", "todo")["memo"]["id"], "memo-27");

    // Only the fields that are sent change, so the content stays t3. The clock is at second 143,
    // hence an updatedAt of 00:02:23.
    const auto done = answer(
        "update_memo",
        R"({"id":"memo-3","uid":"u-1","isDone":true,"dueDate":"2025-02-01","goalId":"goal-1"})");
    EXPECT_EQ(done["memo"]["content"], "t3");
    EXPECT_EQ(done["memo"]["isDone"], true);
    EXPECT_EQ(done["memo"]["dueDate"], "2025-02-01");
    EXPECT_EQ(done["memo"]["goalId"], "goal-1");
    EXPECT_EQ(done["memo"]["updatedAt"], "2025-01-01T00:02:23.000Z");
    // An empty string clears dueDate and goalId to null, while isDone, which this call leaves out,
    // stays true.
    const auto cleared = answer(
        "update_memo", R"({"id":"memo-3","uid":"u-1","dueDate":"","goalId":"","content":"x"})");
    EXPECT_EQ(cleared["memo"]["content"], "x");
    EXPECT_EQ(cleared["memo"]["isDone"], true);
    EXPECT_TRUE(cleared["memo"]["dueDate"].is_null());
    EXPECT_TRUE(cleared["memo"]["goalId"].is_null());

    EXPECT_EQ(answer("delete_memo", R"({"id":"memo-3","uid":"u-1"})")["ok"], true);
    EXPECT_EQ(failure("delete_memo", R"({"id":"memo-3","uid":"u-1"})"), "[NOT_FOUND] 记录不存在");
    EXPECT_EQ(failure("update_memo", R"({"id":"memo-99","uid":"u-1"})"), "[NOT_FOUND] 记录不存在");

    // From here the calls act as u-2. memo-4 still exists for u-1, yet u-2 gets the same NOT_FOUND
    // text as for an id that does not exist.
    auth::set_signed_in_uid_source(
        [] { return Result<std::optional<std::string>>(std::optional<std::string>("u-2")); });
    EXPECT_EQ(answer("get_memos", R"({"uid":"u-2"})")["items"], nlohmann::json::array());
    EXPECT_EQ(failure("update_memo", R"({"id":"memo-4","uid":"u-2","content":"mine"})"),
              "[NOT_FOUND] 记录不存在");
    EXPECT_EQ(failure("delete_memo", R"({"id":"memo-4","uid":"u-2"})"), "[NOT_FOUND] 记录不存在");
    const auto theirs =
        answer("create_memo", R"({"uid":"u-2","content":"t27","intentType":"todo"})");
    EXPECT_EQ(theirs["deduped"], false);
    EXPECT_EQ(theirs["memo"]["uid"], "u-2");
}

TEST_F(CloudFakeFunctionsTest, GoalsReviewsAndCountdownsAreManagedPerUser) {
    const auto made = answer(
        "manage_goals",
        R"({"action":"create","uid":"u-1","title":"学 英语","sortOrder":2,"keyResults":[{"title":"背 单词","target":3000}]})");
    // A reference will do here because made outlives it. Where the answer is a temporary, as for
    // goals below, the element is copied into a plain auto.
    const auto& goal = made["item"];
    EXPECT_EQ(goal["id"], "goal-1");
    EXPECT_EQ(goal["periodType"], "month");
    EXPECT_EQ(goal["status"], "active");
    // The target was sent as the number 3000 and comes back as text.
    EXPECT_EQ(goal["keyResults"][0]["target"], "3000");
    (void)answer("manage_goals", R"({"action":"create","uid":"u-1","title":"跑步","sortOrder":1})");
    const auto goals = answer("manage_goals", R"({"action":"list","uid":"u-1"})")["items"];
    ASSERT_EQ(goals.size(), 2u);
    // goal-2 was created later but has sortOrder 1 against 2, so it is listed first.
    EXPECT_EQ(goals[0]["id"], "goal-2");

    const auto dated = answer(
        "manage_goals", R"({"action":"update","uid":"u-1","id":"goal-1","deadline":"2025-06-30"})");
    EXPECT_EQ(dated["item"]["deadline"], "2025-06-30");
    EXPECT_EQ(dated["item"]["title"], "学 英语");
    EXPECT_TRUE(
        answer("manage_goals",
               R"({"action":"update","uid":"u-1","id":"goal-1","deadline":""})")["item"]["deadline"]
            .is_null());
    // Both spellings of the action must be accepted. The concepts are the words of the goal's
    // title followed by those of its key result, split at the spaces, which makes four.
    for (const char* action : {"expand_concepts", "ExpandConcepts"}) {
        const auto expanded = answer("manage_goals", std::string(R"({"action":")") + action +
                                                         R"(","uid":"u-1","id":"goal-1"})")["item"];
        EXPECT_EQ(expanded["matchConcepts"], nlohmann::json({"学", "英语", "背", "单词"}));
        EXPECT_EQ(expanded["conceptsSource"], "fake-coach");
        EXPECT_FALSE(expanded["conceptsHash"].is_null());
    }
    EXPECT_EQ(failure("manage_goals", R"({"action":"create","uid":"u-1"})"),
              "[BAD_INPUT] 缺少 title");
    EXPECT_EQ(answer("manage_goals", R"({"action":"delete","uid":"u-1","id":"goal-2"})")["ok"],
              true);
    EXPECT_EQ(failure("manage_goals", R"({"action":"delete","uid":"u-1","id":"goal-2"})"),
              "[NOT_FOUND] 记录不存在");

    const auto review = answer(
        "manage_reviews",
        R"({"action":"create","uid":"u-1","periodStart":"2025-01-06","periodEnd":"2025-01-12","goalId":"goal-1","content":"c"})");
    EXPECT_EQ(review["item"]["id"], "review-1");
    EXPECT_EQ(review["item"]["status"], "draft");
    (void)answer(
        "manage_reviews",
        R"({"action":"create","uid":"u-1","periodType":"month","periodStart":"a","periodEnd":"b"})");
    // A refused create adds nothing: the unfiltered list below still holds two reviews.
    EXPECT_EQ(failure("manage_reviews", R"({"action":"create","uid":"u-1","periodStart":"a"})"),
              "[BAD_INPUT] 缺少 periodEnd");
    const auto revised = answer(
        "manage_reviews",
        R"({"action":"update","uid":"u-1","id":"review-1","aiContent":"ai","status":"done"})");
    EXPECT_EQ(revised["item"]["aiContent"], "ai");
    EXPECT_EQ(revised["item"]["content"], "c");
    // Only the first review was created with goal-1, so the filter leaves one of the two.
    const auto of_goal =
        answer("manage_reviews", R"({"action":"list","uid":"u-1","goalId":"goal-1"})")["items"];
    ASSERT_EQ(of_goal.size(), 1u);
    EXPECT_EQ(of_goal[0]["status"], "done");
    EXPECT_EQ(answer("manage_reviews", R"({"action":"list","uid":"u-1"})")["items"].size(), 2u);

    const auto countdown = answer(
        "manage_countdowns",
        R"({"action":"create","uid":"u-1","title":"生日","targetDate":"2025-09-01","rule":{"month":9,"day":1}})")
        ["item"];
    EXPECT_EQ(countdown["id"], "cd-1");
    EXPECT_EQ(countdown["recurrence"], "once");
    // JSON objects compare by key, so it does not matter that month was sent before day.
    EXPECT_EQ(countdown["rule"], nlohmann::json({{"day", 1}, {"month", 9}}));
    EXPECT_EQ(failure("manage_countdowns", R"({"action":"create","uid":"u-1","title":"t"})"),
              "[BAD_INPUT] 缺少 targetDate");
    EXPECT_EQ(
        answer("manage_countdowns",
               R"({"action":"update","uid":"u-1","id":"cd-1","notes":"买蛋糕"})")["item"]["notes"],
        "买蛋糕");

    auth::set_signed_in_uid_source(
        [] { return Result<std::optional<std::string>>(std::optional<std::string>("u-2")); });
    EXPECT_EQ(answer("manage_countdowns", R"({"action":"list","uid":"u-2"})")["items"],
              nlohmann::json::array());
    EXPECT_EQ(
        failure("manage_goals", R"({"action":"update","uid":"u-2","id":"goal-1","title":"x"})"),
        "[NOT_FOUND] 记录不存在");
    EXPECT_EQ(failure("manage_countdowns", R"({"action":"delete","uid":"u-2","id":"cd-1"})"),
              "[NOT_FOUND] 记录不存在");
}

TEST_F(CloudFakeFunctionsTest, TheCoachChallengesWhatItIsSent) {
    // The content has five lines, separated by JSON escapes. The last two come back as candidates
    // to cut, and the second question quotes the first line.
    const auto review = answer(
        "coach_review_value",
        R"({"uid":"u-1","periodStart":"2025-01-06","periodEnd":"2025-01-12","content":"写完报告\n跑步三次\n读书\n刷短视频\n整理桌面"})");
    EXPECT_EQ(review["challenge"]["cutCandidates"], nlohmann::json({"刷短视频", "整理桌面"}));
    EXPECT_THAT(review["challenge"]["questions"][1].get<std::string>(), HasSubstr("写完报告"));
    EXPECT_EQ(review["promptVersion"], "review-value-v1");

    const auto goal = answer(
        "coach_challenge_goal",
        R"({"uid":"u-1","title":"跑完半马","deadline":"2025-10-01","keyResults":[{"title":"周跑量"},{"title":"配速","target":"6:00"}]})");
    // 周跑量 is the key result without a target, and the second question names it. The rewrite puts
    // the deadline in front of the title.
    EXPECT_EQ(goal["challenge"]["questions"].size(), 2u);
    EXPECT_THAT(goal["challenge"]["questions"][1].get<std::string>(), HasSubstr("周跑量"));
    EXPECT_EQ(goal["challenge"]["rewrite"], "2025-10-01 前：跑完半马");
    EXPECT_EQ(goal["promptVersion"], "goal-challenge-v1");
}

}  // namespace
}  // namespace zemlo
