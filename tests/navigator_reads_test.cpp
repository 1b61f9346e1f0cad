/*
 * Checks how the category and recents commands read their tables, down to the exact request
 * targets, answer text and stderr output. The tests go through run, which clears the HTTP fake,
 * sets an empty array as the default reply, lets the test script its own replies, invokes the
 * command and gathers the results in an Outcome. Category tests queue one reply per page and let
 * the default end the paging, while recents tests set one reply for a single request. They rely on
 * u-1 being the signed-in user unless a test replaces the uid source.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/json.h"
#include "support/cloud_fixture.h"
#include "support/invoke_fixture.h"

namespace zemlo {
namespace {

using test::HttpReply;
using ::testing::HasSubstr;

constexpr const char* kCategories = "/v1/rdb/rest/website_categories";
constexpr const char* kRecents = "/v1/rdb/rest/website_recents";
// Ends at offset= so that a test can append the page index times 200, the page size given by
// limit.
const std::string kCategoryQuery =
    "?select=id%2Cparent_id%2Clevel%2Cname%2Cslug%2Ctype%2Cicon%2Csort_order"
    "&audit_status=eq.approved&order=level.asc%2Csort_order.asc%2Cid.asc&limit=200&offset=";
const std::string kRecentQuery =
    "?select=id%2Cuid%2Cwebsite_id%2Curl%2Cname%2Cicon%2Ccategory%2Clast_opened_at%2Copen_count"
    "&uid=eq.";

// `count` category rows with ids "{prefix}{first}"...
std::string category_page(const std::string& prefix, int first, int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        if (i > 0) out += ",";
        out += fmt::format(R"({{"id":"{}{}","name":"n","level":1}})", prefix, first + i);
    }
    return out + "]";
}

// extra lands just before the closing brace, so it must be empty or begin with a comma, as in
// ,"name":null. The base row holds id, uid, url and last_opened_at and leaves the other members to
// their defaults.
std::string recent_row(const std::string& extra) {
    return R"({"id":"r1","uid":"u-1","url":"https://a.example","last_opened_at":"2024-05-01T08:00:00+00:00")" +
           extra + "}";
}

class NavigatorReadsTest : public test::InvokeFixture {
protected:
    // Must stay declared ahead of env, whose initializer asks this server for its url.
    test::CloudFake cloud;
    test::ScopedEnv env{{"CLOUDBASE_REST_BASE_URL", cloud.server().url("/v1/rdb/rest")},
                        {"CLOUDBASE_API_KEY", std::nullopt},
                        {"CLOUDBASE_APIKEY", "eyJ" + std::string(100, 'k')}};

    struct Outcome {
        bool ok = false;
        std::string answer;
        std::vector<std::string> targets;
        std::string logged;
    };

    // Runs the command after `script` set the fake's replies.
    Outcome run(const std::string& command, const std::string& args,
                const std::function<void(test::FakeHttpServer&)>& script = {}) {
        // Tests call run in loops and count the requests of one call, so the fake starts afresh
        // here. The empty array set next is what a read gets once the queued replies are used up.
        cloud.server().reset();
        cloud.server().set_default_reply(HttpReply::json(200, "[]"));
        if (script) script(cloud.server());
        testing::internal::CaptureStderr();
        const auto out = invoke(command, args);
        Outcome o{out.ok, out.payload, {}, testing::internal::GetCapturedStderr()};
        for (const auto& r : cloud.server().requests()) o.targets.push_back(r.target);
        return o;
    }
};

TEST_F(NavigatorReadsTest, CategoriesArePagedUntilNothingNewArrives) {
    struct Case {
        const char* what;
        std::vector<std::string> pages;  // replies in order, then "[]"
        std::size_t requests;
        std::size_t items;
    };
    std::vector<std::string> many;
    // One page more than the limit of 26, so that the stop comes from the limit and not from the
    // empty default reply.
    for (int p = 0; p < 27; ++p) many.push_back(category_page("c", p * 200, 200));
    // Paging stops at a page that adds no new id, not at a short one: the 50-row page is still
    // followed by a fourth request. With repeats, c0 to c199, then c100 to c299, then five more
    // ids give 200 + 100 + 5 = 305 items. In the last case the second page adds nothing, so the
    // c900 page is not requested.
    const std::vector<Case> cases = {
        {"empty table", {}, 1, 0},
        {"short last page",
         {category_page("c", 0, 200), category_page("c", 200, 200), category_page("c", 400, 50)},
         4,
         450},
        {"more than 26 pages", many, 26, 5200},
        {"repeats beside new ids do not end the paging",
         {category_page("c", 0, 200), category_page("c", 100, 200), category_page("c", 900, 5)},
         4,
         305},
        {"only repeats",
         {category_page("c", 0, 200), category_page("c", 0, 200), category_page("c", 900, 5)},
         2,
         200},
    };
    for (const auto& c : cases) {
        const auto o = run("list_website_categories", R"({"ignored":1})", [&](auto& server) {
            for (const auto& page : c.pages)
                server.reply_once(kCategories, HttpReply::json(200, page));
        });
        ASSERT_TRUE(o.ok) << c.what << ": " << o.answer;
        ASSERT_EQ(o.targets.size(), c.requests) << c.what;
        // The offset grows by 200 per request, however many rows the page before held or added.
        for (std::size_t i = 0; i < o.targets.size(); ++i)
            EXPECT_EQ(o.targets[i], kCategories + kCategoryQuery + std::to_string(i * 200))
                << c.what;
        const auto answer = json::parse_strict(o.answer);
        ASSERT_TRUE(answer.ok());
        EXPECT_EQ(answer.value()["items"].size(), c.items) << c.what;
        EXPECT_EQ(o.logged, "") << c.what;
    }
}

TEST_F(NavigatorReadsTest, CategoryItemsKeepOrderDefaultsAndFirstOfRepeatedIds) {
    // Page one repeats b and page two repeats a. The first row seen for an id wins, and items stay
    // in arrival order: b, a, c. Page two also brings the new id c, so a third request follows and
    // gets the empty default.
    const auto o = run("list_website_categories", "{}", [](auto& server) {
        server.reply_once(
            kCategories,
            HttpReply::json(
                200,
                R"([{"id":"b","name":"B","parent_id":"a","level":2,"slug":"bs","type":"service","icon":"i","sort_order":-3,"audit_status":"approved"},)"
                R"({"id":"a","name":"A","parent_id":null,"slug":null},)"
                R"({"id":"b","name":"second b"}])"));
        server.reply_once(
            kCategories,
            HttpReply::json(200, R"([{"id":"a","name":"again"},{"id":"c","name":"C"}])"));
    });
    ASSERT_TRUE(o.ok) << o.answer;
    // The row for a shows the defaults: icon becomes empty, sort_order 0, type professional and
    // level 1, while a null parent_id or slug stays null. audit_status is not passed on.
    EXPECT_EQ(
        o.answer,
        R"({"items":[)"
        R"({"id":"b","name":"B","icon":"i","sortOrder":-3,"type":"service","parentId":"a","level":2,"slug":"bs"},)"
        R"({"id":"a","name":"A","icon":"","sortOrder":0,"type":"professional","parentId":null,"level":1,"slug":null},)"
        R"({"id":"c","name":"C","icon":"","sortOrder":0,"type":"professional","parentId":null,"level":1,"slug":null}]})");
    EXPECT_EQ(o.targets.size(), 3u);
}

TEST_F(NavigatorReadsTest, ACategoryPageThatFailsFailsTheWholeList) {
    const std::string decode = "PostgREST 响应反序列化失败 (website_categories): ";
    struct Case {
        std::string second_page;
        std::string error;
    };
    // Defaults cover a missing member, not a null one: level and icon may be left out but not set
    // to null. The error names the row index and the member and quotes the body. It ends the read
    // after two requests, and the 200 good rows of page one are dropped.
    const std::vector<Case> cases = {
        {R"([{"id":"x","name":"n","level":null}])",
         decode +
             R"([0].level: invalid type: null, expected i32; body=[{"id":"x","name":"n","level":null}])"},
        {R"([{"id":"x","name":"n","level":2.5}])",
         decode +
             R"([0].level: invalid type: floating point `2.5`, expected i32; body=[{"id":"x","name":"n","level":2.5}])"},
        {R"([{"id":7,"name":"n"}])",
         decode +
             R"([0].id: invalid type: integer `7`, expected a string; body=[{"id":7,"name":"n"}])"},
        {R"([{"id":"x","name":"n","icon":null}])",
         decode +
             R"([0].icon: invalid type: null, expected a string; body=[{"id":"x","name":"n","icon":null}])"},
        {R"([{"id":"x"}])", decode + R"([0]: missing field `name`; body=[{"id":"x"}])"},
    };
    for (const auto& c : cases) {
        const auto o = run("list_website_categories", "{}", [&](auto& server) {
            server.reply_once(kCategories, HttpReply::json(200, category_page("c", 0, 200)));
            server.reply_once(kCategories, HttpReply::json(200, c.second_page));
        });
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.answer, c.error);
        EXPECT_EQ(o.targets.size(), 2u);
    }
    const auto status = run("list_website_categories", "{}", [](auto& server) {
        server.reply(kCategories, HttpReply::json(401, R"({"code":"PGRST301"})"));
    });
    EXPECT_EQ(
        status.answer,
        R"(PostgREST HTTP 错误 (website_categories): status=401 Unauthorized, body={"code":"PGRST301"})");
}

TEST_F(NavigatorReadsTest, RecentsQueryClampsAndLogs) {
    struct Case {
        std::string args;
        std::string uid_and_limit;  // the query after "uid=eq."
        int count;
    };
    // The count is held within 1 to 100 and is 20 when absent or null: 0 and -5 become 1, 500
    // becomes 100. The uid is trimmed before it enters the filter, and the log shows the clamped
    // count, not the one passed in.
    const std::vector<Case> cases = {
        {R"({"uid":" u-1 "})", "u-1&order=last_opened_at.desc&limit=20", 20},
        {R"({"uid":"u-1","maxCount":null})", "u-1&order=last_opened_at.desc&limit=20", 20},
        {R"({"uid":"u-1","maxCount":0})", "u-1&order=last_opened_at.desc&limit=1", 1},
        {R"({"uid":"u-1","maxCount":-5})", "u-1&order=last_opened_at.desc&limit=1", 1},
        {R"({"uid":"u-1","maxCount":7})", "u-1&order=last_opened_at.desc&limit=7", 7},
        {R"({"uid":"u-1","maxCount":100})", "u-1&order=last_opened_at.desc&limit=100", 100},
        {R"({"uid":"u-1","maxCount":500})", "u-1&order=last_opened_at.desc&limit=100", 100},
    };
    for (const auto& c : cases) {
        const auto o = run("list_website_recents", c.args, [](auto& server) {
            server.reply(kRecents, HttpReply::json(200, "[" + recent_row("") + "]"));
        });
        ASSERT_TRUE(o.ok) << c.args << ": " << o.answer;
        ASSERT_EQ(o.targets.size(), 1u);
        EXPECT_EQ(o.targets[0], kRecents + kRecentQuery + c.uid_and_limit);
        EXPECT_EQ(o.logged,
                  fmt::format("[list_website_recents] ok uid=u-1 max_count={} rows=1\n", c.count));
    }
}

TEST_F(NavigatorReadsTest, RecentsWithoutAUserOrForAnotherUserReadNothing) {
    struct Case {
        std::string args, answer;
        bool ok;
    };
    // These are settled before a request is sent. A blank uid succeeds with no items instead of
    // asking for a login, and the ideographic space U+3000 counts as blank; the raw string leaves
    // that escape to the JSON parser. A uid other than the signed-in one is refused.
    const std::vector<Case> cases = {
        {R"({"uid":"  "})", R"({"items":[]})", true},
        {R"({"uid":"\u3000"})", R"({"items":[]})", true},
        {R"({"uid":"u-2"})", "[NEED_LOGIN] 请先登录", false},
        {R"({"maxCount":5})",
         "invalid args `uid` for command `list_website_recents`: command list_website_recents "
         "missing required key uid",
         false},
        {R"({"uid":"u-1","maxCount":2.5})",
         "invalid args `maxCount` for command `list_website_recents`: invalid type: floating "
         "point `2.5`, expected i32",
         false},
    };
    for (const auto& c : cases) {
        const auto o = run("list_website_recents", c.args);
        EXPECT_EQ(o.ok, c.ok) << c.args;
        EXPECT_EQ(o.answer, c.answer);
        EXPECT_TRUE(o.targets.empty()) << c.args;
        EXPECT_EQ(o.logged, "") << c.args;
    }
}

TEST_F(NavigatorReadsTest, RecentItemsAndOpenCounts) {
    struct Case {
        std::string open_count;  // the member as it appears in the row, or "" for none
        int expected;
    };
    // An integer that fits signed 64 bits keeps its low 32 bits: 4294967295 is 2^32 - 1 and gives
    // -1, 4294967297 is 2^32 + 1 and gives 1. The largest unsigned 64-bit value doesn't fit and
    // falls back to 1. A string needs digits with at most one sign, within 32-bit range, so " 7"
    // and "2147483648" fall back too.
    const std::vector<Case> cases = {
        {R"(,"open_count":7)", 7},
        {R"(,"open_count":"7")", 7},
        {R"(,"open_count":"+7")", 7},
        {R"(,"open_count":"-7")", -7},
        {R"(,"open_count":" 7")", 1},
        {R"(,"open_count":"7 ")", 1},
        {R"(,"open_count":"+-7")", 1},
        {R"(,"open_count":"2147483648")", 1},
        {R"(,"open_count":7.0)", 1},
        {R"(,"open_count":null)", 1},
        {"", 1},
        {R"(,"open_count":true)", 1},
        {R"(,"open_count":[7])", 1},
        {R"(,"open_count":4294967297)", 1},
        {R"(,"open_count":4294967295)", -1},
        {R"(,"open_count":9223372036854775807)", -1},
        {R"(,"open_count":18446744073709551615)", 1},
    };
    for (const auto& c : cases) {
        const auto o = run("list_website_recents", R"({"uid":"u-1"})", [&](auto& server) {
            server.reply(kRecents, HttpReply::json(200, "[" + recent_row(c.open_count) + "]"));
        });
        ASSERT_TRUE(o.ok) << c.open_count << ": " << o.answer;
        // An unusable open_count doesn't fail the read, unlike a wrong type in id or name.
        EXPECT_EQ(
            o.answer,
            fmt::format(
                R"({{"items":[{{"id":"r1","uid":"u-1","websiteId":null,"url":"https://a.example","name":"","icon":"","category":null,"lastOpenedAt":"2024-05-01T08:00:00+00:00","openCount":{}}}]}})",
                c.expected))
            << c.open_count;
    }

    const auto full = run("list_website_recents", R"({"uid":"u-1"})", [](auto& server) {
        server.reply(
            kRecents,
            HttpReply::json(
                200,
                R"([{"id":"r2","uid":"u-1","website_id":"w","url":"u","name":"N","icon":"I","category":"c","last_opened_at":"t2","open_count":3,"x":1},)" +
                    recent_row("") + "]"));
    });
    EXPECT_EQ(
        full.answer,
        R"({"items":[{"id":"r2","uid":"u-1","websiteId":"w","url":"u","name":"N","icon":"I","category":"c","lastOpenedAt":"t2","openCount":3},)"
        R"({"id":"r1","uid":"u-1","websiteId":null,"url":"https://a.example","name":"","icon":"","category":null,"lastOpenedAt":"2024-05-01T08:00:00+00:00","openCount":1}]})");
    EXPECT_THAT(full.logged, HasSubstr("rows=2"));
}

TEST_F(NavigatorReadsTest, ABadRecentRowFailsTheReadAndIsLogged) {
    const std::string decode = "PostgREST 响应反序列化失败 (website_recents): ";
    struct Case {
        std::string rows, detail;
    };
    // A row that lacks several members reports the first in the order id, uid, url. A null name
    // fails, although a missing name becomes an empty string.
    const std::vector<Case> cases = {
        {"[" + recent_row(R"(,"name":null)") + "]",
         "[0].name: invalid type: null, expected a string"},
        {R"([{"id":1,"uid":"u-1","url":"u","last_opened_at":"t"}])",
         "[0].id: invalid type: integer `1`, expected a string"},
        {R"([{"name":"n","last_opened_at":"t"}])", "[0]: missing field `id`"},
        {R"([{"id":"r","last_opened_at":"t"}])", "[0]: missing field `uid`"},
        {R"([{"id":"r","uid":"u-1"}])", "[0]: missing field `url`"},
    };
    for (const auto& c : cases) {
        const auto o = run("list_website_recents", R"({"uid":" u-1"})", [&](auto& server) {
            server.reply(kRecents, HttpReply::json(200, c.rows));
        });
        ASSERT_FALSE(o.ok);
        const std::string error = decode + c.detail + "; body=" + c.rows;
        EXPECT_EQ(o.answer, error);
        // The caller and the log get the same error text, and the log shows the uid without its
        // leading space.
        EXPECT_EQ(o.logged, "[list_website_recents] rest_get 失败 uid=u-1: " + error + "\n");
    }
}

// Reserved characters in a user id stay inside the filter's value.
TEST_F(NavigatorReadsTest, ReservedCharactersInTheUidAreEncoded) {
    const std::string uid = R"(a&b=c#d+e%f, (g).h"i@j k)";
    auth::set_signed_in_uid_source(
        [uid] { return Result<std::optional<std::string>>(std::optional<std::string>(uid)); });
    nlohmann::json args = {{"uid", " " + uid + " "}, {"maxCount", 3}};
    const auto o = run("list_website_recents", args.dump());
    ASSERT_TRUE(o.ok) << o.answer;
    ASSERT_EQ(o.targets.size(), 1u);
    // Sent raw, the & would end the uid filter at a, and the # would cut off order and limit.
    // Finding both after the encoded uid shows that the value stayed whole. The outer spaces are
    // trimmed, while the inner ones are sent as +.
    EXPECT_EQ(o.targets[0], kRecents + kRecentQuery +
                                "a%26b%3Dc%23d%2Be%25f%2C+%28g%29.h%22i%40j+k"
                                "&order=last_opened_at.desc&limit=3");
}

}  // namespace
}  // namespace zemlo
