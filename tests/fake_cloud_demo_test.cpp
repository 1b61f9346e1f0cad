#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth_service.h"
#include "demo_content.h"
#include "fake_cloud.h"
#include "functions_planner.h"

namespace zemlo::fake_cloud {
namespace {

using nlohmann::json;

class FakeCloudDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        auth = add_auth_service(cloud);
        add_planner_functions(cloud);
        add_demo_content(cloud, auth);
    }

    test::HttpReply call(const char* method, const char* path, const json& body = nullptr) {
        test::HttpRequest request;
        request.method = method;
        request.target = path;
        request.version = "HTTP/1.1";
        request.headers = {{"Authorization", "Bearer publishable"}, {"x-device-id", "device"}};
        if (!body.is_null()) request.body = body.dump();
        return cloud.handle(request);
    }

    static std::string header(const test::HttpReply& reply, const std::string& name) {
        for (const auto& [n, v] : reply.headers)
            if (n == name) return v;
        return {};
    }

    FakeCloud cloud;
    std::shared_ptr<FakeAuthService> auth;
};

// Every site of the sample catalogue is a real https home page with a name, and the page (on its
// own origin) may read the catalogue.
TEST_F(FakeCloudDemoTest, TheCatalogueOfRealSitesIsReadableFromThePage) {
    const auto reply = call("GET", "/catalog.json");
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(header(reply, "Access-Control-Allow-Origin"), "*");
    const json catalog = json::parse(reply.body);
    EXPECT_TRUE(catalog["version"].is_string());
    EXPECT_TRUE(catalog["updatedAt"].is_string());
    int sites = 0;
    for (const auto& category : catalog.at("categories"))
        for (const auto& section : category.at("sections"))
            for (const auto& group : section.at("groups"))
                for (const auto& site : group.at("sites")) {
                    ++sites;
                    EXPECT_TRUE(site.at("url").get<std::string>().starts_with("https://")) << site;
                    EXPECT_FALSE(site.at("name").get<std::string>().empty()) << site;
                }
    EXPECT_GE(sites, 20);

    const auto asked = call("OPTIONS", "/catalog.json");
    EXPECT_EQ(asked.status, 204);
    EXPECT_EQ(header(asked, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(call("POST", "/catalog.json", json::object()).status, 405);
}

// The code goes to the terminal; the address's first code also gives it a notebook, once.
TEST_F(FakeCloudDemoTest, ACodeIsPrintedAndANewAddressGetsASampleNotebookOnce) {
    testing::internal::CaptureStdout();
    ASSERT_EQ(call("POST", "/auth/v1/verification", {{"email", "new@demo.test"}}).status, 200);
    const std::string first = *auth->last_code("new@demo.test");
    ASSERT_EQ(call("POST", "/auth/v1/verification", {{"email", "new@demo.test"}}).status, 200);
    const std::string second = *auth->last_code("new@demo.test");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "sign-in code for new@demo.test: " + first +
                  "\nsign-in code for new@demo.test: " + second + "\n");

    const auto [uid, fresh] = auth->register_user("new@demo.test");
    EXPECT_FALSE(fresh);
    const json memos = json::parse(call("POST", "/getMemos", {{"uid", uid}}).body);
    int todos = 0, notes = 0;
    for (const auto& m : memos.at("items")) (m.at("is_todo").get<bool>() ? todos : notes)++;
    EXPECT_EQ(todos, 4);
    EXPECT_EQ(notes, 2);
    const json reminders =
        json::parse(call("POST", "/manageCountdowns", {{"action", "list"}, {"uid", uid}}).body);
    EXPECT_EQ(reminders.at("items").size(), 3u);
    // Nobody else's notebook is touched.
    const json others = json::parse(call("POST", "/getMemos", {{"uid", "someone-else"}}).body);
    EXPECT_TRUE(others.at("items").empty());
}

}  // namespace
}  // namespace zemlo::fake_cloud
