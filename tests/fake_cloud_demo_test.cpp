/*
 * Exercises the demo set-up of the fake cloud: a readable site catalogue, and an e-mail sign-in
 * that gives a new user a sample notebook. Requests are built by hand and passed straight to the
 * cloud's handler, so no socket is involved. The sign-in test runs the whole chain, from
 * requesting a code through verifying it to signing up, then reads the notebook back through the
 * planner functions. It gets the code from the auth service object that the fixture shares with
 * the cloud.
 */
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
        // Comes first because the demo content is given this service as well as the cloud.
        auth = add_auth_service(cloud);
        add_planner_functions(cloud);
        add_demo_content(cloud, auth);
    }

    // A null body, the default, sends no body at all, whereas json::object() sends "{}".
    test::HttpReply call(const char* method, const char* path, const json& body = nullptr) {
        test::HttpRequest request;
        request.method = method;
        request.target = path;
        request.version = "HTTP/1.1";
        request.headers = {{"Authorization", "Bearer publishable"}, {"x-device-id", "device"}};
        if (!body.is_null()) request.body = body.dump();
        return cloud.handle(request);
    }

    // Compares names exactly, upper and lower case included; a missing header gives an empty
    // string.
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
    // The account menu and the update toast show these as they are.
    EXPECT_EQ(catalog["version"], "2026.12.01");
    EXPECT_EQ(catalog["updatedAt"], "2026.12.01");
    int sites = 0;
    for (const auto& category : catalog.at("categories"))
        for (const auto& section : category.at("sections"))
            for (const auto& group : section.at("groups"))
                for (const auto& site : group.at("sites")) {
                    ++sites;
                    EXPECT_TRUE(site.at("url").get<std::string>().starts_with("https://")) << site;
                    EXPECT_FALSE(site.at("name").get<std::string>().empty()) << site;
                }
    // The checks inside the loops would pass on an empty catalogue, so the count makes sure they
    // ran.
    EXPECT_GE(sites, 20);

    // A browser may ask with OPTIONS before the real request, so that answer needs the allow
    // header too.
    const auto asked = call("OPTIONS", "/catalog.json");
    EXPECT_EQ(asked.status, 204);
    EXPECT_EQ(header(asked, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(call("POST", "/catalog.json", json::object()).status, 405);
}

// The code goes to the terminal; the address's first sign-in signs it up (a new user) and gives
// it a notebook, once.
TEST_F(FakeCloudDemoTest, ACodeIsPrintedAndANewAddressSignsUpToASampleNotebookOnce) {
    // Requests a code and exchanges it for a verification token. Capturing starts before the
    // request because the code is printed while it is handled. In the returned pair, the flag from
    // the first reply tells whether the address already had a user, and the token comes from the
    // second.
    const auto verified = [&](const std::string& email) {
        testing::internal::CaptureStdout();
        const auto sent = call("POST", "/auth/v1/verification", {{"email", email}});
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "sign-in code for " + email + ": " + *auth->last_code(email) + "\n");
        const json id = json::parse(sent.body);
        const json token = json::parse(call("POST", "/auth/v1/verification/verify",
                                            {{"verification_id", id["verification_id"]},
                                             {"verification_code", *auth->last_code(email)}})
                                           .body);
        return std::pair{id["is_user"].get<bool>(), token["verification_token"]};
    };
    const auto memos_of = [&](const std::string& uid) {
        return json::parse(call("POST", "/getMemos", {{"uid", uid}}).body).at("items");
    };

    const auto [known_before, first] = verified("new@demo.test");
    EXPECT_FALSE(known_before);
    // A new address cannot sign in yet. The same token is used for the sign-up right after, so
    // this refusal must not use it up.
    EXPECT_EQ(call("POST", "/auth/v1/signin", {{"verification_token", first}}).status, 404);
    const auto signed_up = call("POST", "/auth/v1/signup",
                                {{"email", "new@demo.test"}, {"verification_token", first}});
    // ASSERT, since the user id is read from this body and the rest of the test depends on it.
    ASSERT_EQ(signed_up.status, 200);
    const std::string uid = json::parse(signed_up.body)["sub"];
    int todos = 0, notes = 0;
    // The condition picks which of the two counters is incremented.
    for (const auto& m : memos_of(uid)) (m.at("is_todo").get<bool>() ? todos : notes)++;
    EXPECT_EQ(todos, 4);
    EXPECT_EQ(notes, 2);
    const json reminders =
        json::parse(call("POST", "/manageCountdowns", {{"action", "list"}, {"uid", uid}}).body);
    EXPECT_EQ(reminders.at("items").size(), 3u);

    // The next sign-in finds the user and adds nothing.
    const auto [known_after, second] = verified("new@demo.test");
    EXPECT_TRUE(known_after);
    EXPECT_EQ(call("POST", "/auth/v1/signin", {{"verification_token", second}}).status, 200);
    EXPECT_EQ(memos_of(uid).size(), 6u);
    // Nobody else's notebook is touched.
    EXPECT_TRUE(memos_of("someone-else").empty());
}

}  // namespace
}  // namespace zemlo::fake_cloud
