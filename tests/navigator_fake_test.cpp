/*
 * Runs the navigator commands and raw table reads against a fake cloud served over loopback HTTP.
 * SetUp builds the fake, starts the server and points the environment at it; tests then go through
 * answer and failure for commands, or rest for direct reads. Both routes meet in the same table
 * store, which a test can reseed with replace. Commands that act for a user depend on the session
 * stored by sign_in or on a replaced uid source, so that step has to come first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "auth/session_store.h"
#include "auth/session_validity.h"
#include "auth/signed_in.h"
#include "auth_service.h"
#include "core/json.h"
#include "fake_cloud.h"
#include "functions_navigator.h"
#include "net/form.h"
#include "net/http.h"
#include "rest_tables.h"
#include "support/auth_env.h"
#include "support/invoke_fixture.h"
#include "support/loopback_http_server.h"

namespace zemlo {
namespace {

using nlohmann::json;

const std::string kKey = "eyJ" + std::string(100, 'k');

// The fake cloud's table store and navigator functions as end-to-end runs meet them.
class NavigatorFakeTest : public test::InvokeFixture {
protected:
    // The order matters: the navigator functions are handed the auth service and the tables, so
    // both must exist before them, and the environment needs the base URL of a server that has
    // already started.
    void SetUp() override {
        auth_service = fake_cloud::add_auth_service(cloud);
        tables = fake_cloud::add_rest_tables(cloud);
        fake_cloud::add_navigator_functions(cloud, tables, auth_service);
        // Port 0 lets the system pick a free port, so later lines ask the server for its address.
        // The handler captures this fixture, which must therefore outlive the running server.
        auto s = test::LoopbackHttpServer::start(
            0, [this](const test::HttpRequest& r) { return cloud.handle(r); });
        ASSERT_TRUE(s.ok()) << s.error();
        server = s.take();
        auth_env.env.set("CLOUDBASE_FUNCTION_BASE_URL", server->base_url());
        auth_env.env.set("CLOUDBASE_REST_BASE_URL", server->base_url() + "/v1/rdb/rest");
        auth_env.env.set("CLOUDBASE_APIKEY", kKey);
        auth_env.env.unset("CLOUDBASE_API_KEY");
        auth_env.env.unset("CLOUDBASE_HTTP_ACCESS_TOKEN");
        auth::install_signed_in_uid_source();
    }
    // The uid source is set through a free function and would outlast the fixture, so it is
    // cleared to keep one test's user out of the next. The null check covers a SetUp that ended at
    // its ASSERT before the server was assigned.
    void TearDown() override {
        auth::set_signed_in_uid_source(nullptr);
        if (server) server->stop();
    }

    // Signs `email` in at the fake and stores the session as the program would.
    std::string sign_in(const std::string& email) {
        const auto tokens = auth_service->sign_in_directly(email);
        // The expiry lies 3600 seconds past the current clock, so the session stays live for the
        // length of a test. Its uid is the token's sub, also returned to the caller.
        auth::StoredSession session{tokens.access_token,
                                    tokens.refresh_token,
                                    auth::unix_seconds(system_clock()) + 3600,
                                    0,
                                    tokens.sub,
                                    email};
        EXPECT_TRUE(auth::save_session(session).ok());
        return tokens.sub;
    }

    struct Reply {
        int status = 0;
        nlohmann::ordered_json body;
    };
    // Goes straight to the table endpoint, past the command layer. The query is put into the URL
    // as given, so callers must encode commas and other reserved characters themselves. Without a
    // response the test is marked failed and the reply has status 0.
    Reply rest(const std::string& table_and_query, const std::string& key = kKey,
               const std::string& profile = "public") {
        net::Request request;
        request.url = server->base_url() + "/v1/rdb/rest/" + table_and_query;
        request.headers = {{"Authorization", "Bearer " + key}, {"Accept-Profile", profile}};
        // GoogleTest allows one stderr capture at a time, so this one must be closed before
        // answer, failure or rest is called again.
        testing::internal::CaptureStderr();
        auto outcome = net::perform(request);
        testing::internal::GetCapturedStderr();
        const auto* response = std::get_if<net::Response>(&outcome);
        if (response == nullptr) {
            ADD_FAILURE() << "no response";
            return {};
        }
        return {response->status, nlohmann::ordered_json::parse(response->body)};
    }

    // A failed command is recorded with its payload and the test goes on. A payload that doesn't
    // parse comes back as null, and indexing that temporary with "items" gives null again.
    json answer(const std::string& command, const json& args) {
        testing::internal::CaptureStderr();
        const auto out = invoke(command, args.dump());
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(out.ok) << command << ": " << out.payload;
        auto value = zemlo::json::parse_strict(out.payload);
        return value.ok() ? value.take() : json();
    }

    std::string failure(const std::string& command, const json& args) {
        testing::internal::CaptureStderr();
        const auto out = invoke(command, args.dump());
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(out.ok) << command;
        return out.payload;
    }

    test::AuthEnv auth_env;
    fake_cloud::FakeCloud cloud;
    std::shared_ptr<fake_cloud::FakeAuthService> auth_service;
    std::shared_ptr<fake_cloud::RestTables> tables;
    std::unique_ptr<test::LoopbackHttpServer> server;
};

TEST_F(NavigatorFakeTest, TableStoreSelectsFiltersOrdersAndPages) {
    tables->replace("t", {{{"id", "a"}, {"k", "x,y"}, {"n", 2}, {"s", nullptr}},
                          {{"id", "b"}, {"k", "x"}, {"n", 1}, {"s", "z"}},
                          {{"id", "c"}, {"k", "x,y"}, {"n", 2}, {"s", "a"}},
                          {{"id", "d"}, {"k", "(q).\"r\""}, {"n", 3}, {"s", "b"}}});
    struct Case {
        std::string query;
        std::string rows;
    };
    // Rows are compared as text, so member order counts: select=n,id must give n before id. With
    // order=n.desc,id.desc the n values 3, 2, 2, 1 put d first, the tie falls to c before a, and b
    // comes last. Nulls sort last ascending and first descending, hence a for s.desc with limit 1.
    // An offset of 4 on four rows is an empty list, not an error.
    const std::vector<Case> cases = {
        {"t?select=id", R"([{"id":"a"},{"id":"b"},{"id":"c"},{"id":"d"}])"},
        {"t?select=n%2Cid&k=eq.x%2Cy", R"([{"n":2,"id":"a"},{"n":2,"id":"c"}])"},
        {"t?select=id&k=eq." + net::form_encode("(q).\"r\""), R"([{"id":"d"}])"},
        {"t?select=id&k=eq.x%2Cy%29", "[]"},
        {"t?select=id&n=eq.2", R"([{"id":"a"},{"id":"c"}])"},
        {"t?select=id&order=n.desc%2Cid.desc", R"([{"id":"d"},{"id":"c"},{"id":"a"},{"id":"b"}])"},
        {"t?select=id%2Cs&order=s.asc",
         R"([{"id":"c","s":"a"},{"id":"d","s":"b"},{"id":"b","s":"z"},{"id":"a","s":null}])"},
        {"t?select=id&order=s.desc&limit=1", R"([{"id":"a"}])"},
        {"t?select=id&order=id.asc&limit=2&offset=1", R"([{"id":"b"},{"id":"c"}])"},
        {"t?select=id&order=id.asc&limit=2&offset=4", "[]"},
    };
    for (const auto& c : cases) {
        const auto r = rest(c.query);
        EXPECT_EQ(r.status, 200) << c.query;
        EXPECT_EQ(r.body.dump(), c.rows) << c.query;
    }
}

TEST_F(NavigatorFakeTest, TableStoreErrorsAreShapedAsTheServicesAre) {
    struct Case {
        std::string query, key, profile;
        int status;
        std::string code;
    };
    // The cases differ from a good request in one respect: key, profile, table, column, operator,
    // direction or limit. An unknown column is refused both in select and as a filter name.
    const std::vector<Case> cases = {
        {"website_categories?select=id", "sk-secret", "public", 401, "PGRST301"},
        {"website_categories?select=id", kKey, "private", 406, "PGRST106"},
        {"nope?select=id", kKey, "public", 404, "PGRST205"},
        {"website_categories?select=id%2Cnope", kKey, "public", 400, "42703"},
        {"website_categories?nope=eq.1", kKey, "public", 400, "42703"},
        {"website_categories?level=gt.1", kKey, "public", 400, "PGRST100"},
        {"website_categories?order=level.sideways", kKey, "public", 400, "PGRST100"},
        {"website_categories?limit=many", kKey, "public", 400, "PGRST100"},
    };
    for (const auto& c : cases) {
        const auto r = rest(c.query, c.key, c.profile);
        EXPECT_EQ(r.status, c.status) << c.query;
        EXPECT_EQ(r.body.value("code", ""), c.code) << c.query;
        EXPECT_TRUE(r.body.contains("message") && r.body.contains("details") &&
                    r.body.contains("hint"));
    }
}

TEST_F(NavigatorFakeTest, CategoriesAndRecentsReadTheTables) {
    const json items = answer("list_website_categories", json::object())["items"];
    std::vector<std::string> ids;
    for (const auto& item : items) ids.push_back(item["id"].get<std::string>());
    EXPECT_EQ(ids, (std::vector<std::string>{"dev", "life", "infra", "dev__docs", "life__travel",
                                             "dev__tools", "dev__docs__lang", "dev__docs__api"}));
    EXPECT_EQ(items[3]["parentId"], "dev");

    // This uid holds characters that would change the query if sent raw. Cut at the &, the filter
    // would read uid=eq.a, which is the uid of row r2, so a wrong encoding would bring back r2
    // instead of r3 and r1.
    const std::string odd = R"(a&b=c#d+e%f, (g).h"i@j k)";
    tables->replace("website_recents", {{{"id", "r1"},
                                         {"uid", odd},
                                         {"url", "u1"},
                                         {"name", ""},
                                         {"icon", ""},
                                         {"last_opened_at", "2"},
                                         {"open_count", "4"}},
                                        {{"id", "r2"},
                                         {"uid", "a"},
                                         {"url", "u2"},
                                         {"name", ""},
                                         {"icon", ""},
                                         {"last_opened_at", "3"},
                                         {"open_count", 1}},
                                        {{"id", "r3"},
                                         {"uid", odd},
                                         {"url", "u3"},
                                         {"name", ""},
                                         {"icon", ""},
                                         {"last_opened_at", "5"},
                                         {"open_count", 2}}});
    // The command refuses a uid other than the signed-in one, so the odd uid has to be the
    // signed-in one here. The lambda keeps its own copy of the string.
    auth::set_signed_in_uid_source(
        [odd] { return Result<std::optional<std::string>>(std::optional<std::string>(odd)); });
    const json recents = answer("list_website_recents", {{"uid", odd}})["items"];
    ASSERT_EQ(recents.size(), 2u);
    EXPECT_EQ(recents[0]["id"], "r3");
    EXPECT_EQ(recents[1]["openCount"], 4);
}

TEST_F(NavigatorFakeTest, NavigatorFunctionsKeepTheirState) {
    const std::string uid = sign_in("nav@example.com");
    const json site = {{"url", "https://a.example"}, {"name", "A"}};
    answer("upsert_website_recent", {{"uid", uid}, {"website", site}});
    answer("upsert_website_recent",
           {{"uid", uid}, {"website", {{"url", "https://b.example"}, {"name", "B"}}}});
    // The same url for the same user updates the existing row: the calls A, B, A leave two
    // recents, with A first again and its openCount at 2.
    const json again = answer("upsert_website_recent", {{"uid", uid}, {"website", site}});
    EXPECT_EQ(again["action"], "updated");
    const json recents = answer("list_website_recents", {{"uid", uid}})["items"];
    ASSERT_EQ(recents.size(), 2u);
    EXPECT_EQ(recents[0]["url"], "https://a.example");
    EXPECT_EQ(recents[0]["openCount"], 2);

    // The first toggle adds and the second removes, returning a null bookmark. websiteId is null
    // because site carries a url and a name but no id.
    EXPECT_EQ(answer("toggle_bookmark", {{"uid", uid}, {"website", site}})["action"], "added");
    EXPECT_EQ(answer("get_bookmarks", {{"uid", uid}})["items"][0]["websiteId"], nullptr);
    EXPECT_EQ(answer("toggle_bookmark", {{"uid", uid}, {"website", site}}),
              json({{"action", "removed"}, {"bookmark", nullptr}}));
    EXPECT_EQ(answer("get_bookmarks", {{"uid", uid}})["items"], json::array());

    EXPECT_FALSE(answer("get_user_profile", {{"uid", uid}})["exists"].get<bool>());
    answer("update_user_profile", {{"uid", uid}, {"topics", {"ai"}}, {"languagePreference", "en"}});
    const json profile = answer("get_user_profile", {{"uid", uid}});
    EXPECT_TRUE(profile["exists"].get<bool>());
    EXPECT_EQ(profile["profile"]["topics"], json({"ai"}));
    EXPECT_EQ(answer("log_user_action", {{"uid", uid}, {"action", "panel_view"}}),
              json({{"ok", true}}));

    const json added =
        answer("user_website_api",
               {{"action", "localAdd"}, {"item", {{"name", "Mine"}, {"url", "Mine.example/"}}}});
    EXPECT_EQ(added["duplicate"], false);
    EXPECT_EQ(answer("user_website_api",
                     {{"action", "localAdd"},
                      {"item", {{"name", "M"}, {"url", "https://mine.example"}}}})["duplicate"],
              true);
    const auto id = added["item"]["id"].get<std::string>();
    EXPECT_EQ(answer("user_website_api", {{"action", "localList"}})["items"].size(), 1u);
    EXPECT_EQ(answer("user_website_api", {{"action", "localRemove"}, {"id", id}}),
              json({{"id", id}}));
    EXPECT_EQ(answer("user_website_api", {{"action", "localList"}})["items"], json::array());

    answer("user_website_api",
           {{"action", "submit"}, {"item", {{"name", "New"}, {"url", "new.example"}}}});
    EXPECT_EQ(
        failure("user_website_api", {{"action", "submit"},
                                     {"item", {{"name", "New"}, {"url", "https://NEW.example"}}}}),
        "[PENDING] 该网站已提交，正在审核");
    EXPECT_EQ(failure("user_website_api", {{"action", "submit"},
                                           {"item", {{"name", "D"}, {"url", "docs.example.com"}}}}),
              "[ALREADY_EXISTS] 该网站已收录");
    const json check = answer("check_website", {{"url", "new.example"}});
    EXPECT_EQ(check["ownPending"]["auditStatus"], "pending");
    EXPECT_EQ(check["exact"], nullptr);
    EXPECT_EQ(answer("check_website", {{"url", "https://docs.example.com/"}})["exact"]["id"],
              "w-docs");

    const json hits = answer("search_websites", {{"query", "地图"}, {"uid", uid}});
    ASSERT_EQ(hits["items"].size(), 1u);
    EXPECT_EQ(hits["items"][0]["globalWeight"], 1.0);
    // The query is matched as plain text: read as a pattern, (.*) would match any name and the
    // list would not be empty.
    EXPECT_EQ(answer("search_websites", {{"query", "(.*)"}, {"uid", ""}})["items"], json::array());

    // A token the fake never issued.
    auth::StoredSession stale{
        "at-unknown", "rt", auth::unix_seconds(system_clock()) + 3600, 0, uid, "nav@example.com"};
    // This replaces the good session, so it must stay the last step. The expiry is an hour ahead
    // and the uid is right, which leaves the unknown access token as the reason for the refusal.
    ASSERT_TRUE(auth::save_session(stale).ok());
    EXPECT_EQ(failure("user_website_api", {{"action", "localList"}}), "[NEED_LOGIN] 请先登录");
}

}  // namespace
}  // namespace zemlo
