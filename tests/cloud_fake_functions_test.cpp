#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/json.h"
#include "fake_cloud.h"
#include "functions_ai.h"
#include "net/http.h"
#include "support/cloud_fixture.h"
#include "support/invoke_fixture.h"
#include "support/loopback_http_server.h"

namespace zemlo {
namespace {

using ::testing::HasSubstr;

// The commands against the fake cloud's stateful functions, as end-to-end runs meet them: every
// answer must decode into the commands' records.
class CloudFakeFunctionsTest : public test::InvokeFixture {
protected:
    void SetUp() override {
        fake_cloud::add_ai_functions(cloud_);
        auto s = test::LoopbackHttpServer::start(
            0, [this](const test::HttpRequest& r) { return cloud_.handle(r); });
        ASSERT_TRUE(s.ok()) << s.error();
        server_ = s.take();
        env_ = std::make_unique<test::ScopedCloudEnv>(
            std::initializer_list<test::ScopedCloudEnv::Setting>{
                {"http_proxy", std::nullopt},
                {"https_proxy", std::nullopt},
                {"CLOUDBASE_HTTP_ACCESS_TOKEN", std::nullopt},
                {"CLOUDBASE_FUNCTION_BASE_URL", server_->base_url()}});
        auth::set_signed_in_uid_source(
            [] { return Result<std::optional<std::string>>(std::optional<std::string>("u-1")); });
    }
    void TearDown() override {
        auth::set_signed_in_uid_source(nullptr);
        env_.reset();
        if (server_) server_->stop();
    }

    nlohmann::json answer(const std::string& command, const std::string& args) {
        testing::internal::CaptureStderr();  // the fake cloud logs each request
        const auto out = invoke(command, args);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(out.ok) << command << ": " << out.payload;
        auto value = json::parse_strict(out.payload);
        return value.ok() ? value.take() : nlohmann::json();
    }

    std::string failure(const std::string& command, const std::string& args) {
        testing::internal::CaptureStderr();
        const auto out = invoke(command, args);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(out.ok) << command;
        return out.payload;
    }

    fake_cloud::FakeCloud cloud_;
    std::unique_ptr<test::LoopbackHttpServer> server_;
    std::unique_ptr<test::ScopedCloudEnv> env_;
};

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
    ASSERT_EQ(list["items"].size(), 2u);
    EXPECT_EQ(list["relatedMode"], "occupations");
    EXPECT_FALSE(list["related"].empty());
    const std::string id = list["items"][0]["id"];

    const auto detail = answer("get_news_detail", R"({"id":")" + id + R"(","edition":"Morning"})");
    EXPECT_EQ(detail["item"]["id"], id);
    EXPECT_FALSE(detail["item"]["content"].get<std::string>().empty());
    EXPECT_EQ(failure("get_news_detail", R"({"id":"missing"})"), "[NOT_FOUND] 新闻不存在");

    EXPECT_FALSE(
        answer("translate_article", R"({"id":")" + id + R"("})").get<std::string>().empty());

    const auto explained =
        answer("explain_news", R"({"id":")" + id + R"(","goals":[{"title":"学英语"}]})");
    EXPECT_EQ(explained["matchedGoals"], nlohmann::json::array({"学英语"}));
    EXPECT_EQ(explained.size(), 14u);

    const auto edition = answer("get_newspaper_edition", "{}");
    EXPECT_EQ(edition["requestedDate"], edition["edition"]["editionDate"]);
    EXPECT_FALSE(edition["edition"]["articles"].empty());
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

}  // namespace
}  // namespace zemlo
