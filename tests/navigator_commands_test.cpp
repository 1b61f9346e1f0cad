/*
 * Drives the navigator commands from JSON arguments to JSON answers against a fake cloud server.
 * Each test starts signed in with a known device id; run then clears the server, installs one
 * reply, invokes a command and returns its answer, the bodies the server received and what went to
 * stderr. Tables of cases cover request texts, answers and refusals made before sending, and
 * separate tests cover being signed out, a missing or unreadable device id, and token redaction.
 * Bodies and most answers are compared as exact strings, so member order, nulls and defaults are
 * part of what is checked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "auth/device_id.h"
#include "auth/session_store.h"
#include "core/json.h"
#include "support/auth_env.h"
#include "support/cloud_fixture.h"
#include "support/invoke_fixture.h"

namespace zemlo {
namespace {

using test::HttpReply;
using ::testing::HasSubstr;
using ::testing::Not;

// Maps each command to the path of the cloud function it calls. run uses it both to place the
// reply and to check the requested path, so a new command needs an entry here first: at throws
// std::out_of_range for an unknown one. The paths have a leading slash, while the function names
// passed to decode_error have none.
const std::map<std::string, std::string> kFunctionOf = {
    {"upsert_website_recent", "/upsertWebsiteRecent"},
    {"get_bookmarks", "/getBookmarks"},
    {"toggle_bookmark", "/toggleBookmark"},
    {"log_user_action", "/logUserAction"},
    {"get_user_profile", "/getUserProfile"},
    {"update_user_profile", "/updateUserProfile"},
    {"user_website_api", "/userWebsiteApi"},
    {"check_website", "/checkWebsite"},
    {"search_websites", "/searchWebsites"},
};

// One reply every command accepts, for tests that look at the request only.
constexpr const char* kAnyReply =
    R"({"ok":true,"items":[],"action":"added","source":"s","id":"x","item":{"id":"x"},)"
    R"("exists":true,"profile":{"id":"u-1","subscription":"free"}})";

// sign_in stores this as the access token, credentials expects it in request bodies, and the
// redaction test searches answers for it, so it should be a text that cannot turn up there by
// chance.
constexpr const char* kToken = "at-navigator-token";

// Builds the error for a reply that arrived but does not have the expected shape. For a nested
// member the detail starts with its path, such as items[0]. The body is the reply quoted in full,
// so a case has to repeat its reply character for character.
std::string decode_error(const std::string& function, const std::string& detail,
                         const std::string& body) {
    return "云函数响应反序列化失败 (" + function + "): " + detail + "; body=" + body;
}

// Builds the error for an argument that cannot be decoded. The key is the top-level argument, so a
// fault inside website is still reported under website, with the inner path, such as icon, at the
// start of the cause.
std::string arg_error(const std::string& command, const std::string& key,
                      const std::string& cause) {
    return "invalid args `" + key + "` for command `" + command + "`: " + cause;
}

class NavigatorCommandsTest : public test::InvokeFixture {
protected:
    test::AuthEnv auth_env;
    test::CloudFake cloud;
    // The device id obtained in SetUp. Expected request bodies quote it, and the test that removes
    // the stored id compares the replacement with it.
    std::string device;

    // Signs in first, as commands given a uid are refused unless it belongs to the signed-in user.
    // Asking for the device id here also puts it in the credential store, so later commands send
    // the same id and their bodies can be predicted exactly.
    void SetUp() override {
        sign_in();
        auto id = auth::get_or_create_device_id();
        ASSERT_TRUE(id.ok()) << id.error();
        device = id.take();
    }

    void sign_in() {
        auth::StoredSession session;
        session.access_token = kToken;
        session.refresh_token = "rt-navigator";
        // Both tokens expire 86400 seconds, one day, from the current time, so the session stays
        // unexpired for the length of a test.
        session.expires_at = auth::unix_seconds(system_clock()) + 86400;
        session.refresh_expires_at = session.expires_at;
        // The cases pass this user as u-1, so the constant has to equal that text; another uid is
        // answered with NEED_LOGIN.
        session.uid = test::kSignedInUid;
        session.email = "u@example.com";
        ASSERT_TRUE(auth::save_session(session).ok());
    }

    // What one command run produced. The answer holds the result JSON when ok is true and the
    // error text otherwise. sent has one body for each request that reached the server, so an
    // empty vector means the command stopped before sending.
    struct Exchange {
        bool ok = false;
        std::string answer;
        std::vector<std::string> sent;
        std::string logged;
    };

    Exchange run(const std::string& command, const std::string& args,
                 const std::string& reply = kAnyReply, int status = 200) {
        // Requests left from an earlier run must not be counted, since the table tests call run
        // many times on one server.
        cloud.server().reset();
        cloud.server().reply(kFunctionOf.at(command), HttpReply::json(status, reply));
        // Capture starts right before the command and ends where the Exchange is built, so logged
        // holds only what was written in between. GoogleTest allows one stderr capture at a time,
        // so nothing may return between the two calls.
        testing::internal::CaptureStderr();
        const auto out = invoke(command, args);
        Exchange ex{out.ok, out.payload, {}, testing::internal::GetCapturedStderr()};
        for (const auto& r : cloud.server().requests()) {
            EXPECT_EQ(r.path(), kFunctionOf.at(command));
            ex.sent.push_back(r.body);
        }
        return ex;
    }

    // "accessToken" and "deviceId" as they follow the other members of a body.
    std::string credentials() const {
        // The fragment has no braces and no leading comma: a case ends its own members with a
        // comma, appends this and adds the closing brace. The order is fixed, with accessToken
        // before deviceId.
        return std::string(R"("accessToken":")") + kToken + R"(","deviceId":")" + device + "\"";
    }
};

TEST_F(NavigatorCommandsTest, RequestBodies) {
    // The form in which a website given only url and name is sent: every member is written, with
    // null, an empty string or an empty list for what was left out. An explicit null for websiteId
    // or category gives the same text as leaving it out.
    const std::string site_defaults =
        R"({"websiteId":null,"url":"u","name":"n","icon":"","category":null,"occupations":[]})";
    // Spaces around url and name are kept, an unknown member such as extra is dropped, and the
    // members come out in this order though the arguments list them in another.
    const std::string site_full =
        R"({"websiteId":"w","url":" u ","name":" n ","icon":"i","category":"c","occupations":["o"]})";
    const std::string c = credentials();
    struct Case {
        std::string command, args, body;
    };
    // The rules differ by command. log_user_action turns null or absent metadata into an empty
    // object and sorts its members at each depth. update_user_profile writes email even when null
    // but leaves out a null customOccupation, while an empty topics list is kept. user_website_api
    // trims the action, U+3000 included, and ignores its case, so a padded LOCALLIST is sent as
    // localList; a blank id or null item is left out. check_website trims url and keyword, whereas
    // search_websites sends the query with its spaces and accepts an empty uid.
    const std::vector<Case> cases = {
        {"upsert_website_recent", R"({"uid":"u-1","website":{"url":"u","name":"n"}})",
         R"({"uid":"u-1","website":)" + site_defaults + "}"},
        {"upsert_website_recent",
         R"({"website":{"occupations":["o"],"category":"c","icon":"i","name":" n ","url":" u ","websiteId":"w","extra":1},"uid":"u-1"})",
         R"({"uid":"u-1","website":)" + site_full + "}"},
        {"toggle_bookmark",
         R"({"uid":"u-1","website":{"url":"u","name":"n","websiteId":null,"category":null}})",
         R"({"uid":"u-1","website":)" + site_defaults + "}"},
        {"get_bookmarks", R"({"uid":"u-1"})", R"({"uid":"u-1"})"},

        {"log_user_action", R"({"uid":"u-1","action":"panel_view","target":"news"})",
         R"({"uid":"u-1","action":"panel_view","target":"news","metadata":{}})"},
        {"log_user_action", R"({"uid":"u-1","action":"","target":null,"metadata":null})",
         R"({"uid":"u-1","action":"","target":null,"metadata":{}})"},
        {"log_user_action",
         R"({"metadata":{"z":1,"a":{"d":[{"y":1,"b":2}],"c":2}},"action":"x","uid":"u-1"})",
         R"({"uid":"u-1","action":"x","target":null,"metadata":{"a":{"c":2,"d":[{"b":2,"y":1}]},"z":1}})"},
        {"log_user_action", R"({"uid":"u-1","action":"x","metadata":"text"})",
         R"({"uid":"u-1","action":"x","target":null,"metadata":"text"})"},
        {"log_user_action", R"({"uid":"u-1","action":"x","metadata":[1,"a"]})",
         R"({"uid":"u-1","action":"x","target":null,"metadata":[1,"a"]})"},

        {"get_user_profile", R"({"uid":"u-1"})", R"({"uid":"u-1"})"},
        {"update_user_profile", R"({"uid":"u-1"})", R"({"uid":"u-1","email":null})"},
        {"update_user_profile", R"({"uid":"u-1","topics":[],"email":null,"customOccupation":null})",
         R"({"uid":"u-1","email":null,"topics":[]})"},
        {"update_user_profile",
         R"({"customOccupation":" c ","languagePreference":"en","topics":["t"],"occupationDetails":["d"],"selectedOccupations":["s"],"email":" e@x ","uid":"u-1"})",
         R"({"uid":"u-1","email":" e@x ","selectedOccupations":["s"],"occupationDetails":["d"],"topics":["t"],"languagePreference":"en","customOccupation":" c "})"},

        {"user_website_api", R"({"action":" LOCALLIST "})", R"({"action":"localList",)" + c + "}"},
        {"user_website_api", R"({"action":"localList","id":" s1 ","item":{"b":1,"a":2}})",
         R"({"action":"localList","item":{"a":2,"b":1},"id":"s1",)" + c + "}"},
        {"user_website_api", "{\"action\":\"\\u3000mySubmissions \",\"id\":\"  \",\"item\":null}",
         R"({"action":"mySubmissions",)" + c + "}"},
        {"user_website_api", R"({"action":"Submit","item":{}})",
         R"({"action":"submit","item":{},)" + c + "}"},
        {"user_website_api", R"({"action":"localadd","item":"text"})",
         R"({"action":"localAdd","item":"text",)" + c + "}"},
        {"user_website_api", R"({"action":"LocalRemove","id":" s1 "})",
         R"({"action":"localRemove","id":"s1",)" + c + "}"},

        {"check_website", R"({"url":"  https://A.example/ "})",
         R"({"url":"https://A.example/",)" + c + "}"},
        {"check_website", R"({"url":null,"keyword":" 文档 "})", R"({"keyword":"文档",)" + c + "}"},
        {"check_website", R"({"keyword":"k","url":"u"})", R"({"url":"u","keyword":"k",)" + c + "}"},

        {"search_websites", R"({"query":"  padded ","uid":""})",
         R"({"query":"  padded ","uid":""})"},
        {"search_websites", R"({"uid":"u-1","query":""})", R"({"query":"","uid":"u-1"})"},
    };
    for (const auto& cs : cases) {
        const auto ex = run(cs.command, cs.args);
        // This has to stop the test on failure, since the next line reads the first body. Exactly
        // one request also rules out a retry or an extra call.
        ASSERT_EQ(ex.sent.size(), 1u) << cs.command << " " << cs.args << ": " << ex.answer;
        EXPECT_EQ(ex.sent[0], cs.body) << cs.command << " " << cs.args;
        EXPECT_EQ(ex.logged, "") << cs.command;
    }
}

TEST_F(NavigatorCommandsTest, Answers) {
    // The expected bookmark for two replies, one with snake_case members and an extra one, the
    // other in camelCase. Both leave out icon, category and occupations, which are filled in as an
    // empty string, null and an empty list.
    const std::string bookmark_page =
        R"({"id":"b1","uid":"u-1","websiteId":"w","url":"u","name":"n","icon":"","category":null,"occupations":[],"createdAt":"t"})";
    // What a profile reply with only id and subscription becomes: languagePreference falls back to
    // zh and customOccupation to an empty string, while email and subscriptionExpiry become null.
    const std::string profile_page =
        R"({"id":"u-1","email":null,"selectedOccupations":[],"occupationDetails":[],"topics":[],"languagePreference":"zh","customOccupation":"","subscription":"free","subscriptionExpiry":null})";
    // What a site with only id and auditStatus becomes. A missing description is an empty string
    // here, whereas the exact match of check_website gives null for it, so the two shapes are not
    // interchangeable.
    const std::string site_page =
        R"({"id":"s1","name":"","url":"","icon":"","description":"","category":null,"auditStatus":"pending","auditRemark":null,"createdAt":null})";
    struct Case {
        std::string command, args, reply;
        bool ok;
        std::string answer;
    };
    const std::string uid = R"({"uid":"u-1"})";
    const std::string site_args = R"({"uid":"u-1","website":{"url":"u","name":"n"}})";
    // Absent and null differ in a reply: user_website_api answers a missing items with an empty
    // list but refuses a null one, and get_bookmarks refuses a missing items as well. Members such
    // as websiteId may also be spelled in snake_case, but both spellings together count as a
    // duplicate, reported under the camelCase name. A whole number is accepted for a float, so
    // global_weight 3 is answered as 3.0, while 1.5 for trimmed fails as it is no i32. A reply
    // with ok false becomes its code in brackets followed by its error text.
    const std::vector<Case> cases = {
        {"upsert_website_recent", site_args, R"({"ok":true})", true,
         R"({"ok":true,"action":null,"trimmed":null,"skipped":null})"},
        {"upsert_website_recent", site_args,
         R"({"skipped":false,"trimmed":2,"action":"updated","ok":true})", true,
         R"({"ok":true,"action":"updated","trimmed":2,"skipped":false})"},
        {"upsert_website_recent", site_args, R"({"ok":true,"trimmed":1.5})", false,
         decode_error("upsertWebsiteRecent",
                      "trimmed: invalid type: floating point `1.5`, expected i32",
                      R"({"ok":true,"trimmed":1.5})")},
        {"upsert_website_recent", site_args, R"({"ok":false,"code":"RATE_LIMIT","error":"慢一点"})",
         false, "[RATE_LIMIT] 慢一点"},

        {"get_bookmarks", uid, R"({"ok":true,"items":[]})", true, R"({"items":[]})"},
        {"get_bookmarks", uid,
         R"({"ok":true,"items":[{"created_at":"t","url":"u","name":"n","uid":"u-1","id":"b1","website_id":"w","extra":1}]})",
         true, R"({"items":[)" + bookmark_page + "]}"},
        {"get_bookmarks", uid, R"({"ok":true})", false,
         decode_error("getBookmarks", "missing field `items`", R"({"ok":true})")},
        {"get_bookmarks", uid,
         R"({"ok":true,"items":[{"id":"b","uid":"u","url":"u","name":"n","createdAt":"t","websiteId":"a","website_id":"b"}]})",
         false,
         decode_error(
             "getBookmarks", "items[0]: duplicate field `websiteId`",
             R"({"ok":true,"items":[{"id":"b","uid":"u","url":"u","name":"n","createdAt":"t","websiteId":"a","website_id":"b"}]})")},
        {"get_bookmarks", uid, R"({"ok":true,"items":[{"id":"b","uid":"u","url":"u","name":"n"}]})",
         false,
         decode_error("getBookmarks", "items[0]: missing field `createdAt`",
                      R"({"ok":true,"items":[{"id":"b","uid":"u","url":"u","name":"n"}]})")},

        {"toggle_bookmark", site_args, R"({"ok":true,"action":"removed"})", true,
         R"({"action":"removed","bookmark":null})"},
        {"toggle_bookmark", site_args,
         R"({"ok":true,"action":"added","bookmark":{"id":"b1","uid":"u-1","websiteId":"w","url":"u","name":"n","createdAt":"t"}})",
         true, R"({"action":"added","bookmark":)" + bookmark_page + "}"},

        {"log_user_action", R"({"uid":"u-1","action":"a"})", R"({"ok":true,"x":1})", true,
         R"({"ok":true})"},
        {"get_user_profile", uid,
         R"({"ok":true,"exists":true,"profile":{"id":"u-1","subscription":"free","language_preference":"en"}})",
         true,
         R"({"profile":)" +
             std::string(
                 R"({"id":"u-1","email":null,"selectedOccupations":[],"occupationDetails":[],"topics":[],"languagePreference":"en","customOccupation":"","subscription":"free","subscriptionExpiry":null})") +
             R"(,"exists":true})"},
        {"get_user_profile", uid,
         R"({"ok":true,"exists":false,"profile":{"id":"u-1","subscription":"free"}})", true,
         R"({"profile":)" + profile_page + R"(,"exists":false})"},
        {"get_user_profile", uid,
         R"({"ok":true,"exists":true,"profile":{"id":"u-1","subscription":"pro","email":"e","selected_occupations":["s"],"occupation_details":["d"],"topics":["t"],"custom_occupation":"c","subscription_expiry":"2025"}})",
         true,
         R"({"profile":{"id":"u-1","email":"e","selectedOccupations":["s"],"occupationDetails":["d"],"topics":["t"],"languagePreference":"zh","customOccupation":"c","subscription":"pro","subscriptionExpiry":"2025"},"exists":true})"},
        {"get_user_profile", uid,
         R"({"ok":true,"exists":true,"profile":{"id":"u","subscription":"f","selectedOccupations":null}})",
         false,
         decode_error(
             "getUserProfile",
             "profile.selectedOccupations: invalid type: null, expected a sequence",
             R"({"ok":true,"exists":true,"profile":{"id":"u","subscription":"f","selectedOccupations":null}})")},
        {"get_user_profile", uid, R"({"ok":true,"exists":false})", false,
         decode_error("getUserProfile", "missing field `profile`",
                      R"({"ok":true,"exists":false})")},
        {"get_user_profile", uid, R"({"ok":true,"exists":true,"profile":{"id":"u"}})", false,
         decode_error("getUserProfile", "profile: missing field `subscription`",
                      R"({"ok":true,"exists":true,"profile":{"id":"u"}})")},
        {"update_user_profile", uid, R"({"ok":true,"profile":{"id":"u-1","subscription":"free"}})",
         true, R"({"profile":)" + profile_page + "}"},

        {"user_website_api", R"({"action":"localList"})", R"({"ok":true})", true,
         R"({"items":[]})"},
        {"user_website_api", R"({"action":"localList"})",
         R"({"ok":true,"items":[{"id":"s1","audit_status":"pending","x":1}]})", true,
         R"({"items":[)" + site_page + "]}"},
        {"user_website_api", R"({"action":"localList"})", R"({"ok":true,"items":null})", false,
         decode_error("userWebsiteApi", "items: invalid type: null, expected a sequence",
                      R"({"ok":true,"items":null})")},
        {"user_website_api", R"({"action":"mySubmissions"})",
         R"({"ok":true,"items":[{"name":"n"}]})", false,
         decode_error("userWebsiteApi", "items[0]: missing field `id`",
                      R"({"ok":true,"items":[{"name":"n"}]})")},
        {"user_website_api", R"({"action":"localAdd","item":{}})",
         R"({"ok":true,"item":{"id":"s1","auditStatus":"pending"},"duplicate":true})", true,
         R"({"item":)" + site_page + R"(,"duplicate":true})"},
        {"user_website_api", R"({"action":"submit","item":{}})",
         R"({"ok":true,"item":{"id":"s1","auditStatus":"pending"}})", true,
         R"({"item":)" + site_page + R"(,"duplicate":null})"},
        {"user_website_api", R"({"action":"submit","item":{}})", R"({"ok":true,"duplicate":false})",
         false,
         decode_error("userWebsiteApi", "missing field `item`",
                      R"({"ok":true,"duplicate":false})")},
        {"user_website_api", R"({"action":"localRemove","id":"asked"})",
         R"({"ok":true,"id":"from-reply"})", true, R"({"id":"from-reply"})"},
        {"user_website_api", R"({"action":"submit","item":{}})",
         R"({"ok":false,"code":"PENDING","error":"审核中"})", false, "[PENDING] 审核中"},

        {"check_website", R"({"url":"u"})", R"({"ok":true})", true,
         R"({"normalizedUrl":null,"exact":null,"similar":[],"ownPending":null})"},
        {"check_website", R"({"url":"u"})",
         R"({"ok":true,"normalizedUrl":"https://u","exact":{"id":"w","audit_status":"approved"},"similar":[{"id":"v","name":"n","url":"x","category":"c","description":"d","auditStatus":null}],"ownPending":null})",
         true,
         R"({"normalizedUrl":"https://u","exact":{"id":"w","name":"","url":"","category":null,"description":null,"auditStatus":"approved"},"similar":[{"id":"v","name":"n","url":"x","category":"c","description":"d","auditStatus":null}],"ownPending":null})"},
        {"check_website", R"({"url":"u"})", R"({"ok":true,"exact":{"name":"n"}})", false,
         decode_error("checkWebsite", "exact: missing field `id`",
                      R"({"ok":true,"exact":{"name":"n"}})")},
        {"check_website", R"({"url":"u"})", R"({"ok":true,"similar":null})", false,
         decode_error("checkWebsite", "similar: invalid type: null, expected a sequence",
                      R"({"ok":true,"similar":null})")},

        {"search_websites", R"({"query":"q","uid":""})",
         R"({"ok":true,"source":"cloud","items":[{"name":"n","url":"u","icon":"i","description":"d","global_weight":3,"needs_proxy":true}]})",
         true,
         R"({"source":"cloud","items":[{"id":null,"name":"n","url":"u","icon":"i","description":"d","category":null,"tags":[],"occupations":[],"globalWeight":3.0,"needsProxy":true}]})"},
        {"search_websites", R"({"query":"q","uid":""})",
         R"({"ok":true,"source":"index","items":[{"id":"w","name":"n","url":"u","icon":"i","description":"d","category":"c","tags":["t"],"occupations":["o"],"globalWeight":0.5,"needsProxy":false}]})",
         true,
         R"({"source":"index","items":[{"id":"w","name":"n","url":"u","icon":"i","description":"d","category":"c","tags":["t"],"occupations":["o"],"globalWeight":0.5,"needsProxy":false}]})"},
        {"search_websites", R"({"query":"q","uid":""})", R"({"ok":true,"source":"s","items":[]})",
         true, R"({"source":"s","items":[]})"},
        {"search_websites", R"({"query":"q","uid":""})",
         R"({"ok":true,"source":"s","items":[{"name":"n","url":"u","icon":"i","description":"d","needsProxy":null}]})",
         false,
         decode_error(
             "searchWebsites", "items[0].needsProxy: invalid type: null, expected a boolean",
             R"({"ok":true,"source":"s","items":[{"name":"n","url":"u","icon":"i","description":"d","needsProxy":null}]})")},
        {"search_websites", R"({"query":"q","uid":""})",
         R"({"ok":true,"source":"s","items":[{"name":"n","url":"u","icon":"i"}]})", false,
         decode_error("searchWebsites", "items[0]: missing field `description`",
                      R"({"ok":true,"source":"s","items":[{"name":"n","url":"u","icon":"i"}]})")},
        {"search_websites", R"({"query":"q","uid":""})",
         R"({"ok":true,"source":"s","items":[{"name":"n","url":"u","icon":"i","description":"d","globalWeight":1,"global_weight":2}]})",
         false,
         decode_error(
             "searchWebsites", "items[0]: duplicate field `globalWeight`",
             R"({"ok":true,"source":"s","items":[{"name":"n","url":"u","icon":"i","description":"d","globalWeight":1,"global_weight":2}]})")},
        {"search_websites", R"({"query":"q","uid":""})", R"({"ok":true,"items":[]})", false,
         decode_error("searchWebsites", "missing field `source`", R"({"ok":true,"items":[]})")},
    };
    for (const auto& c : cases) {
        const auto ex = run(c.command, c.args, c.reply);
        EXPECT_EQ(ex.ok, c.ok) << c.command << " " << c.reply;
        EXPECT_EQ(ex.answer, c.answer) << c.command << " " << c.reply;
    }
}

// Refusals found before anything is sent; none of them is logged.
TEST_F(NavigatorCommandsTest, RefusalsSendNothing) {
    struct Case {
        std::string command, args, error;
    };
    // The uid is compared with regard to case, so U-1 is refused. For the action only case and
    // surrounding spaces are forgiven, so local_add is not taken for localAdd, and an unknown
    // action is quoted as given: a blank one leaves its two spaces at the end of the message. A
    // wrongly typed id is refused even for localList, which works without one. Blank text counts
    // as absent, so check_website needs a url or keyword with something in it and localRemove
    // needs such an id.
    const std::vector<Case> cases = {
        {"upsert_website_recent", R"({"uid":"u-2","website":{"url":"u","name":"n"}})",
         "[NEED_LOGIN] 请先登录"},
        {"toggle_bookmark", R"({"uid":" u-2 ","website":{"url":"u","name":"n"}})",
         "[NEED_LOGIN] 请先登录"},
        {"get_bookmarks", R"({"uid":"U-1"})", "[NEED_LOGIN] 请先登录"},
        {"log_user_action", R"({"uid":"u-2","action":"a"})", "[NEED_LOGIN] 请先登录"},
        {"get_user_profile", R"({"uid":"u-2"})", "[NEED_LOGIN] 请先登录"},
        {"update_user_profile", R"({"uid":"u-2","topics":[]})", "[NEED_LOGIN] 请先登录"},
        {"search_websites", R"({"query":"q","uid":"u-2"})", "[NEED_LOGIN] 请先登录"},

        {"toggle_bookmark", R"({"uid":"u-1","website":{"name":"n"}})",
         arg_error("toggle_bookmark", "website", "missing field `url`")},
        {"upsert_website_recent", R"({"uid":"u-1","website":{"url":"u"}})",
         arg_error("upsert_website_recent", "website", "missing field `name`")},
        {"upsert_website_recent", R"({"uid":"u-1","website":{"url":"u","name":"n","icon":null}})",
         arg_error("upsert_website_recent", "website",
                   "icon: invalid type: null, expected a string")},
        {"toggle_bookmark", R"({"uid":"u-1","website":"u"})",
         arg_error("toggle_bookmark", "website",
                   "invalid type: string \"u\", expected struct BookmarkWebsiteInput")},
        {"toggle_bookmark", R"({"uid":"u-1"})",
         arg_error("toggle_bookmark", "website",
                   "command toggle_bookmark missing required key website")},
        {"log_user_action", R"({"uid":"u-1","action":"a","target":3})",
         arg_error("log_user_action", "target", "invalid type: integer `3`, expected a string")},
        {"log_user_action", R"({"uid":"u-1"})",
         arg_error("log_user_action", "action",
                   "command log_user_action missing required key action")},
        {"update_user_profile", R"({"uid":"u-1","topics":"t"})",
         arg_error("update_user_profile", "topics",
                   "invalid type: string \"t\", expected a sequence")},
        {"search_websites", R"({"query":"q"})",
         arg_error("search_websites", "uid", "command search_websites missing required key uid")},

        {"user_website_api", R"({"action":"local_add"})", "未知操作：local_add"},
        {"user_website_api", R"({"action":"delete","item":{}})", "未知操作：delete"},
        {"user_website_api", R"({"action":"  "})", "未知操作：  "},
        {"user_website_api", R"({"action":"localList","id":5})",
         arg_error("user_website_api", "id", "invalid type: integer `5`, expected a string")},
        {"user_website_api", R"({"action":"submit","item":null})", "缺少站点信息"},
        {"user_website_api", R"({"action":"localAdd"})", "缺少站点信息"},
        {"user_website_api", R"({"action":"localRemove","id":"  "})", "缺少站点 id"},
        {"user_website_api", R"({"action":"localRemove"})", "缺少站点 id"},

        {"check_website", R"({"url":"  ","keyword":null})", "请提供网址或关键词"},
        {"check_website", "{}", "请提供网址或关键词"},
        {"check_website", R"({"url":1})",
         arg_error("check_website", "url", "invalid type: integer `1`, expected a string")},
    };
    for (const auto& c : cases) {
        // run still installs a reply the command would accept, so a request that slipped through
        // would be recorded in sent and the command would not fail merely for lack of an answer.
        const auto ex = run(c.command, c.args);
        EXPECT_FALSE(ex.ok) << c.command << " " << c.args;
        EXPECT_EQ(ex.answer, c.error) << c.command << " " << c.args;
        EXPECT_TRUE(ex.sent.empty()) << c.command << " " << c.args;
        EXPECT_EQ(ex.logged, "") << c.command << " " << c.args;
    }
}

TEST_F(NavigatorCommandsTest, SignedOutUserSitesNeedLoginWhileTheCheckGoesOn) {
    auth::clear_session();
    // Two of these calls lack the item or id their action needs and still must answer NEED_LOGIN,
    // so the login check has to come before those checks.
    for (const char* args :
         {R"({"action":"localList"})", R"({"action":"submit"})", R"({"action":" MYSUBMISSIONS "})",
          R"({"action":"localRemove"})", R"({"action":"localAdd","item":{"url":"u"}})"}) {
        const auto ex = run("user_website_api", args);
        EXPECT_EQ(ex.answer, "[NEED_LOGIN] 请先登录") << args;
        EXPECT_TRUE(ex.sent.empty());
    }
    // The action is looked up before the login, so an unknown one is reported as such even to a
    // signed-out user.
    EXPECT_EQ(run("user_website_api", R"({"action":"x"})").answer, "未知操作：x");

    // The check works without an account: the request goes out with the device id and has no
    // accessToken member at all, not a null one.
    const auto check = run("check_website", R"({"url":" u "})", R"({"ok":true})");
    EXPECT_TRUE(check.ok) << check.answer;
    ASSERT_EQ(check.sent.size(), 1u);
    EXPECT_EQ(check.sent[0], R"({"url":"u","deviceId":")" + device + "\"}");
}

TEST_F(NavigatorCommandsTest, DeviceIdIsMadeBeforeTheItemCheckAndItsFailureOnlyLeavesItOut) {
    // Without a device id yet, the refused submit still creates one.
    auto entry = auth_env.store->open(auth::kCredentialService, auth::kDeviceIdUser);
    ASSERT_TRUE(entry.ok());
    ASSERT_TRUE(entry.value()->remove().ok());
    // The refusal for the missing item comes only after the device id has been fetched, so even a
    // command that sends nothing leaves a new id in the store, which is then read back with peek.
    EXPECT_EQ(run("user_website_api", R"({"action":"submit"})").answer, "缺少站点信息");
    const auto stored = auth_env.store->peek(auth::kCredentialService, auth::kDeviceIdUser);
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(*stored, device);

    // The fault applies to reads of the device id entry alone, so the session still loads and the
    // token is still sent. It stays in force for both commands below, which must succeed in
    // sending a body that simply lacks the deviceId member.
    auth_env.fail(auth::MemoryCredentialStore::Op::Get, auth::StoreFailure::Access,
                  std::string(auth::kDeviceIdUser));
    const auto list = run("user_website_api", R"({"action":"localList"})", R"({"ok":true})");
    EXPECT_TRUE(list.ok) << list.answer;
    ASSERT_EQ(list.sent.size(), 1u);
    EXPECT_EQ(list.sent[0],
              std::string(R"({"action":"localList","accessToken":")") + kToken + "\"}");
    const auto check = run("check_website", R"({"keyword":"k"})", R"({"ok":true})");
    ASSERT_EQ(check.sent.size(), 1u);
    EXPECT_EQ(check.sent[0], std::string(R"({"keyword":"k","accessToken":")") + kToken + "\"}");
}

TEST_F(NavigatorCommandsTest, RepliesQuotedInErrorsOfTokenCallsAreRedacted) {
    // The reply echoes the token, as a cloud function might when it quotes the request in an
    // error. With status 500 the body is carried into the error text, which is where the token has
    // to be masked.
    const std::string echo = std::string(R"({"accessToken":")") + kToken + R"(","detail":"boom"})";
    for (const char* command : {"user_website_api", "check_website"}) {
        // One set of arguments serves both commands: user_website_api uses action, check_website
        // uses url, and the key a command does not know does no harm.
        const auto ex = run(command, R"({"action":"localList","url":"u"})", echo, 500);
        EXPECT_FALSE(ex.ok);
        EXPECT_THAT(ex.answer, HasSubstr("HTTP 错误"));
        // The rest of the reply has to stay readable, so masking must take out the token alone;
        // dropping the whole body would fail here.
        EXPECT_THAT(ex.answer, HasSubstr("boom"));
        EXPECT_THAT(ex.answer, Not(HasSubstr(kToken))) << command;
    }
}

}  // namespace
}  // namespace zemlo
