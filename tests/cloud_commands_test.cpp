/*
 * Runs the cloud commands as the page would call them and compares three things: the JSON sent to
 * the cloud, the answer returned to the page and the text written to standard error. run() gives
 * the fake server a reply, invokes one command and gathers all three. The tables then follow a
 * call in order, from request bodies through errors found before sending to the reading of
 * replies. The last tests cover the news detail log line, logged chat failures, sign-in checks and
 * commands running at the same time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "lib.h"
#include "support/cloud_fixture.h"
#include "support/invoke_fixture.h"

namespace zemlo {
namespace {

using nlohmann::ordered_json;
using test::HttpReply;

// Maps each command to the path its cloud function is called on. run() uses it both to place the
// reply and to check where the request went. The lookup throws for an unknown name, so a new
// command needs a row here before it can be tested.
const std::map<std::string, std::string> kFunctionOf = {
    {"chat_with_ai", "/chatWithAI"},
    {"recommend_resources", "/recommendResources"},
    {"explain_news", "/explainNews"},
    {"get_news", "/getNews"},
    {"get_news_detail", "/getNewsDetail"},
    {"get_newspaper_edition", "/getNewspaperEdition"},
    {"translate_article", "/translateArticle"},
};

// One reply every command accepts, for tests that look at the request only.
constexpr const char* kAnyReply =
    R"({"ok":true,"items":[],"edition":null,"item":{"id":"a","title":"t","url":"u"},)"
    R"("translated":"x","explanation":{}})";

// A record as the page receives it: every member, in order, with the given ones replaced.
std::string with(ordered_json record, const ordered_json& changes) {
    // Replaces values but is not meant to add members. Assigning to an existing key keeps its
    // place in the ordered record, whereas a misspelt key would be appended at the end, which is
    // why each key is first checked to be present.
    for (const auto& [key, value] : changes.items()) {
        EXPECT_TRUE(record.contains(key)) << key;
        record[key] = value;
    }
    return record.dump();
}

std::string news_item(const ordered_json& changes = ordered_json::object()) {
    ordered_json item = ordered_json::object();
    // The order of this list is the order in which the page must receive the members, since the
    // tests compare the dumped text as a whole. A new NewsItem member has to be inserted here at
    // its place in the output.
    for (const char* key : {"id",
                            "title",
                            "titleZh",
                            "titleEn",
                            "summary",
                            "summaryZh",
                            "summaryEn",
                            "url",
                            "publishedAt",
                            "category",
                            "sourceName",
                            "region",
                            "globalWeight",
                            "content",
                            "contentZh",
                            "contentEn",
                            "sourceLang",
                            "imageUrl",
                            "occupations",
                            "aiExplanation",
                            "ttsUrl",
                            "ttsTextHash",
                            "editionDate",
                            "editions",
                            "isHeadline",
                            "bucket",
                            "relevanceScore",
                            "matchedGoalIds",
                            "matchedGoalTitles"}) {
        item[key] = nullptr;
    }
    // These three are the members a reply must supply. The others may be missing from it and then
    // reach the page as null.
    item["id"] = "a";
    item["title"] = "t";
    item["url"] = "u";
    // The exception among the optional members: when the reply leaves it out, the page gets an
    // empty list and not null.
    item["occupations"] = ordered_json::array();
    return with(std::move(item), changes);
}

std::string explanation(const ordered_json& changes = ordered_json::object()) {
    // Named so that the list members start as [] and not as null. An explanation has three kinds
    // of default: null, an empty text and an empty list, and the page sees the difference.
    const auto empty = ordered_json::array();
    ordered_json e = {{"what", nullptr},
                      {"why", nullptr},
                      {"soWhatNext", nullptr},
                      {"openQuestions", empty},
                      {"implications", empty},
                      {"matchedGoals", empty},
                      {"watch", empty},
                      {"irrelevanceNote", ""},
                      {"promptVersion", nullptr},
                      {"facts", ""},
                      {"background", ""},
                      {"details", ""},
                      {"model", ""},
                      {"reading", empty}};
    return with(std::move(e), changes);
}

// The error quotes the response text itself, not a re-serialised form, so callers pass exactly the
// string the fake sent, with its spacing and member order.
std::string decode_error(const std::string& function, const std::string& detail,
                         const std::string& body) {
    return "云函数响应反序列化失败 (" + function + "): " + detail + "; body=" + body;
}

// The signed-in user in these tests is "u-1": commands given that uid go through, while "u-2" is
// refused with NEED_LOGIN. SignedOutPagesMaySendNoUidOnly replaces that source for itself.
class CloudCommandsTest : public test::InvokeFixture {
protected:
    test::CloudFake cloud;

    // What one command did, seen from outside: its outcome, its traffic and its log text. An empty
    // `sent` means that the command stopped before calling the cloud.
    struct Exchange {
        bool ok = false;
        // The JSON result when ok is true, otherwise the error text.
        std::string answer;
        std::vector<std::string> sent;  // bodies of the requests that reached the fake
        std::string logged;             // standard error during the call
    };

    Exchange run(const std::string& command, const std::string& args,
                 const std::string& reply = kAnyReply) {
        // Forgets the requests and replies of the previous run, so `sent` holds only this
        // command's requests even when a table runs dozens of cases on one fixture.
        cloud.server().reset();
        cloud.server().reply(kFunctionOf.at(command), HttpReply::json(200, reply));
        // Capturing starts right before the command and is read right after it, so `logged` holds
        // what was written during the call and nothing from the setup.
        testing::internal::CaptureStderr();
        const auto out = invoke(command, args);
        Exchange ex{out.ok, out.payload, {}, testing::internal::GetCapturedStderr()};
        for (const auto& r : cloud.server().requests()) {
            // Checks the path here once, which lets the tables compare bodies only.
            EXPECT_EQ(r.path(), kFunctionOf.at(command));
            ex.sent.push_back(r.body);
        }
        return ex;
    }
};

// Arguments are tidied before they are sent. Ids, regions and dates are trimmed, actions and fixed
// choices are also lower-cased, and null members are left out. Blank ones are left out too, except
// in chat_with_ai, which always sends uid and action.
TEST_F(CloudCommandsTest, RequestBodies) {
    // For chat_with_ai a missing action means "chat", but a blank one is sent as an empty text.
    // Messages travel with role and content only, both trimmed, so an "actions" member is dropped,
    // and an empty message list is left out. lastScene is passed on with its blanks.
    struct Case {
        // The body is compared as text, so it also fixes the order of its members. That order
        // belongs to the request and not to the page: several cases hand the arguments over
        // shuffled and expect the usual order back.
        std::string command, args, body;
    };
    // Limits are clamped, not refused. recommend_resources allows 1 to 20, so -5 becomes 1 and 21
    // becomes 20, and a missing limit is not sent. get_news allows 1 to 100, so 250 becomes 100,
    // and a missing or null limit becomes 80. An unknown choice, such as kind "news" or edition
    // "noon", is dropped without an error. Lower-casing covers all of Unicode: the capital sigma
    // that ends "ΟΔΟΣ" becomes the final form "ς".
    const std::vector<Case> cases = {
        {"chat_with_ai",
         R"({"uid":"","messages":[{"role":"user","content":"a"},{"role":"assistant","content":"b","actions":[1]}]})",
         R"({"action":"chat","uid":"","messages":[{"role":"user","content":"a"},{"role":"assistant","content":"b"}]})"},
        {"chat_with_ai", R"({"uid":"","action":"   "})", R"({"action":"","uid":""})"},
        {"chat_with_ai", R"({"uid":"","action":"openingInsight","messages":[]})",
         R"({"action":"openinginsight","uid":""})"},
        {"chat_with_ai",
         R"({"notes":[],"lastScene":" s1 ","uid":" u-1 ","action":" CHAT ","messages":[{"role":" user ","content":"  你好 \n"}]})",
         R"({"action":"chat","uid":"u-1","messages":[{"role":"user","content":"你好"}],"lastScene":" s1 ","notes":[]})"},
        {"chat_with_ai",
         R"({"uid":"","action":"endSession","notes":["n1","n2"],"messages":null,"lastScene":null})",
         R"({"action":"endsession","uid":"","notes":["n1","n2"]})"},

        {"recommend_resources", "{}", "{}"},
        {"recommend_resources", R"({"limit":0})", R"({"limit":1})"},
        {"recommend_resources", R"({"limit":-5})", R"({"limit":1})"},
        {"recommend_resources", R"({"limit":1})", R"({"limit":1})"},
        {"recommend_resources", R"({"limit":20})", R"({"limit":20})"},
        {"recommend_resources", R"({"limit":21})", R"({"limit":20})"},
        {"recommend_resources", R"({"limit":1000})", R"({"limit":20})"},
        {"recommend_resources", R"({"kind":" Websites "})", R"({"kind":"websites"})"},
        {"recommend_resources", R"({"kind":"TOOLS"})", R"({"kind":"tools"})"},
        {"recommend_resources", R"({"kind":"news","uid":"  ","action":"  ","goals":null})", "{}"},
        {"recommend_resources", R"({"action":" Invalidate ","uid":"u-1"})",
         R"({"uid":"u-1","action":"invalidate"})"},
        {"recommend_resources", R"({"action":"ÉTAT ΟΔΟΣ"})", R"({"action":"état οδος"})"},
        {"recommend_resources", R"({"goals":{"a":[2],"b":{"c":null}},"tools":[{"id":"t"}]})",
         R"({"goals":{"a":[2],"b":{"c":null}},"tools":[{"id":"t"}]})"},
        {"recommend_resources",
         R"({"tools":["x"],"action":"refresh","limit":5,"goals":["g"],"topics":[],"occupations":["o"],"kind":"tools","uid":"u-1"})",
         R"({"uid":"u-1","kind":"tools","occupations":["o"],"topics":[],"goals":["g"],"limit":5,"action":"refresh","tools":["x"]})"},

        {"explain_news", R"({"id":" n1 ","uid":"  ","goals":null,"occupations":null})",
         R"({"id":"n1"})"},
        {"explain_news", R"({"occupations":["o"],"goals":[{"title":"g"}],"uid":" u-1 ","id":"n1"})",
         R"({"id":"n1","uid":"u-1","goals":[{"title":"g"}],"occupations":["o"]})"},

        {"get_news", "{}", R"({"limit":80})"},
        {"get_news", R"({"limit":null})", R"({"limit":80})"},
        {"get_news", R"({"limit":0})", R"({"limit":1})"},
        {"get_news", R"({"limit":-5})", R"({"limit":1})"},
        {"get_news", R"({"limit":100})", R"({"limit":100})"},
        {"get_news", R"({"limit":250})", R"({"limit":100})"},
        {"get_news", R"({"edition":" Evening "})", R"({"limit":80,"edition":"evening"})"},
        {"get_news", R"({"edition":"noon","region":"  ","uid":"  ","editionDate":" "})",
         R"({"limit":80})"},
        {"get_news", R"({"edition":""})", R"({"limit":80})"},
        {"get_news", R"({"occupations":[],"topics":[],"skipRelated":false})",
         R"({"limit":80,"occupations":[],"topics":[],"skipRelated":false})"},
        {"get_news",
         R"({"skipRelated":true,"topics":["t"],"occupations":["o"],"uid":" u-1 ","edition":"MORNING","editionDate":" 2024-05-01 ","limit":7,"region":" cn "})",
         R"({"region":"cn","limit":7,"editionDate":"2024-05-01","edition":"morning","uid":"u-1","occupations":["o"],"topics":["t"],"skipRelated":true})"},

        {"get_news_detail", R"({"id":" a "})", R"({"id":"a"})"},
        {"get_news_detail", R"({"edition":"MORNING","editionDate":" 2024-05-01 ","id":"a"})",
         R"({"id":"a","editionDate":"2024-05-01","edition":"morning"})"},
        {"get_news_detail", R"({"id":"a","edition":"noon","editionDate":"  "})", R"({"id":"a"})"},

        {"get_newspaper_edition", "{}", "{}"},
        {"get_newspaper_edition", R"({"editionDate":null})", "{}"},
        {"get_newspaper_edition", R"({"editionDate":" \u3000"})", "{}"},
        {"get_newspaper_edition", R"({"editionDate":" 2024-05-01 "})",
         R"({"editionDate":"2024-05-01"})"},

        {"translate_article", R"({"id":" x ","editionDate":"2024-05-01","edition":"morning"})",
         R"({"id":"x"})"},
    };
    for (const auto& c : cases) {
        // Uses the reply that suits every command, since only the request matters here. If nothing
        // was sent, the assertion below prints the command's answer, which holds the reason.
        const auto ex = run(c.command, c.args);
        ASSERT_EQ(ex.sent.size(), 1u) << c.command << " " << c.args << ": " << ex.answer;
        EXPECT_EQ(ex.sent[0], c.body) << c.command << " " << c.args;
    }
}

// Failures found before anything is sent; only chat_with_ai logs its own.
TEST_F(CloudCommandsTest, ArgumentAndInputErrorsSendNothing) {
    // Two kinds of failure are mixed in this table. Arguments of the wrong shape are reported with
    // the "invalid args" wording, and values that read well but break a rule of the command get
    // the command's own text.
    struct Case {
        std::string command, args, error;
        // True only for the checks chat_with_ai makes itself. A malformed argument is not logged,
        // not even for that command.
        bool logged;
    };
    // Builds the text for an argument that cannot be read. It names the top-level key, and a fault
    // deeper inside appears in the cause, as in "content: invalid type: ...".
    const auto arg = [](const std::string& command, const std::string& key,
                        const std::string& cause) {
        return "invalid args `" + key + "` for command `" + command + "`: " + cause;
    };
    // Arguments are read in an order fixed by the command, and the first bad one is reported.
    // {"messages":"hi"} also lacks uid, yet the error names messages, and
    // {"skipRelated":1,"region":2} is reported for region. In chat messages a blank content is
    // reported before an unknown role, and roles are case-sensitive. The limit 2147483648 is one
    // above the largest i32, so it is an invalid value and not an invalid type.
    const std::vector<Case> cases = {
        {"chat_with_ai", R"({"messages":[]})",
         arg("chat_with_ai", "uid", "command chat_with_ai missing required key uid"), false},
        {"chat_with_ai", R"({"uid":5})",
         arg("chat_with_ai", "uid", "invalid type: integer `5`, expected a string"), false},
        {"chat_with_ai", R"({"messages":"hi"})",
         arg("chat_with_ai", "messages", "invalid type: string \"hi\", expected a sequence"),
         false},
        {"chat_with_ai", R"({"uid":"","messages":["x"]})",
         arg("chat_with_ai", "messages", "invalid type: string \"x\", expected struct ChatMessage"),
         false},
        {"chat_with_ai", R"({"uid":"","messages":[{"role":"user"}]})",
         arg("chat_with_ai", "messages", "missing field `content`"), false},
        {"chat_with_ai", R"({"uid":"","messages":[{"role":"user","content":7}]})",
         arg("chat_with_ai", "messages", "content: invalid type: integer `7`, expected a string"),
         false},
        {"chat_with_ai", R"({"uid":"","notes":["a",1]})",
         arg("chat_with_ai", "notes", "invalid type: integer `1`, expected a string"), false},
        {"chat_with_ai", R"({"uid":"","action":" Chat "})", "消息不能为空", true},
        {"chat_with_ai", R"({"uid":"","messages":[]})", "消息不能为空", true},
        {"chat_with_ai",
         R"({"uid":"","messages":[{"role":"user","content":"hi"},{"role":"assistant","content":" \n "}]})",
         "消息内容不能为空", true},
        {"chat_with_ai", R"({"uid":"","messages":[{"role":"User","content":"hi"}]})",
         "消息格式不正确", true},
        {"chat_with_ai", R"({"uid":"","messages":[{"role":"bot","content":"  "}]})",
         "消息内容不能为空", true},
        {"chat_with_ai", R"({"uid":" u-2 ","messages":[{"role":"user","content":"hi"}]})",
         "[NEED_LOGIN] 请先登录", true},

        {"recommend_resources", R"({"limit":1.5})",
         arg("recommend_resources", "limit", "invalid type: floating point `1.5`, expected i32"),
         false},
        {"recommend_resources", R"({"limit":2147483648})",
         arg("recommend_resources", "limit", "invalid value: integer `2147483648`, expected i32"),
         false},
        {"recommend_resources", R"({"occupations":["a",1],"kind":3})",
         arg("recommend_resources", "kind", "invalid type: integer `3`, expected a string"), false},
        {"recommend_resources", R"({"uid":"u-2"})", "[NEED_LOGIN] 请先登录", false},

        {"explain_news", "{}",
         arg("explain_news", "id", "command explain_news missing required key id"), false},
        {"explain_news", R"({"id":" \t "})", "id 不能为空", false},
        {"explain_news", R"({"id":"a","occupations":"o"})",
         arg("explain_news", "occupations", "invalid type: string \"o\", expected a sequence"),
         false},
        {"explain_news", R"({"id":"a","uid":"u-2"})", "[NEED_LOGIN] 请先登录", false},

        {"get_news", R"({"limit":12.5})",
         arg("get_news", "limit", "invalid type: floating point `12.5`, expected i32"), false},
        {"get_news", R"({"skipRelated":1,"region":2})",
         arg("get_news", "region", "invalid type: integer `2`, expected a string"), false},
        {"get_news", R"({"skipRelated":"no"})",
         arg("get_news", "skipRelated", "invalid type: string \"no\", expected a boolean"), false},
        {"get_news", R"({"uid":"u-2"})", "[NEED_LOGIN] 请先登录", false},

        {"get_news_detail", "{}",
         arg("get_news_detail", "id", "command get_news_detail missing required key id"), false},
        {"get_news_detail", R"({"id":"   "})", "id 不能为空", false},
        {"get_news_detail", R"({"id":"a","edition":1})",
         arg("get_news_detail", "edition", "invalid type: integer `1`, expected a string"), false},

        {"get_newspaper_edition", R"({"editionDate":5})",
         arg("get_newspaper_edition", "editionDate",
             "invalid type: integer `5`, expected a string"),
         false},

        {"translate_article", R"({"id":null})",
         arg("translate_article", "id", "invalid type: null, expected a string"), false},
        {"translate_article", R"({"id":"\u3000"})", "id 不能为空", false},
    };
    for (const auto& c : cases) {
        const auto ex = run(c.command, c.args);
        EXPECT_FALSE(ex.ok) << c.command << " " << c.args;
        EXPECT_EQ(ex.answer, c.error) << c.command << " " << c.args;
        // The fake has a usable reply ready, so an empty list shows that the command stopped by
        // itself and not for want of an answer.
        EXPECT_TRUE(ex.sent.empty()) << c.command << " " << c.args;
        EXPECT_EQ(ex.logged, c.logged ? "[chat_with_ai] " + c.error + "\n" : "")
            << c.command << " " << c.args;
    }

    // A bytes payload has no named members, so reading fails at the first key the command asks
    // for, which is region.
    const auto bytes = invoke_bytes("get_news");
    EXPECT_EQ(bytes.payload,
              "invalid args `region` for command `get_news`: command get_news expected a value for "
              "key region but the IPC call used a bytes payload");
    EXPECT_EQ(cloud.server().request_count(), 0u);
}

// Covers the way back: a reply is decoded into the command's record and written out again for the
// page. Unknown members are dropped, and a reply that does not fit gives an error naming the exact
// place, such as items[0].score.
TEST_F(CloudCommandsTest, Answers) {
    // Missing and null are not the same. A missing "mode" becomes an empty text and a missing
    // "delayed" becomes false, but null in either place is an error. The newspaper's "edition"
    // works the other way round: null is a valid answer, and leaving it out is an error.
    struct Case {
        std::string command, args, reply;
        bool ok;
        // Either the JSON for the page or the error text, depending on ok. A translation keeps its
        // blanks, so " Hello\n" is returned unchanged, but one made of blanks alone is an error.
        std::string answer;
    };
    // The smallest arguments that chat_with_ai accepts. An empty uid stands for a visitor who is
    // not signed in.
    const std::string chat = R"({"uid":"","messages":[{"role":"user","content":"hi"}]})";
    // The eight members that follow "reply" in a chat answer. They are written even when the reply
    // leaves them out, so the page can count on each one being there.
    const std::string nulls8 =
        R"("insight":null,"question":null,"scene":null,"cached":null,"actions":null,"notesSaved":null,"notes":null,"error":null)";
    const std::string no_related =
        R"("related":null,"world":null,"relatedMode":null,"relatedEmptyHint":null,"relatedPending":null,"profileDeferredHint":null)";
    // Joins an item list with the six members that follow it in the answer, for replies that carry
    // no related news.
    const auto news = [&](const std::string& items_json) {
        return "{\"items\":" + items_json + "," + no_related + "}";
    };
    const auto item_reply = [](const std::string& item) {
        return R"({"ok":true,"items":[)" + item + "]}";
    };
    // The error quotes the whole reply, so it is rebuilt here from the same item text. An item
    // passed to item_reply and to item_error must therefore be spelt identically in both places.
    const auto item_error = [&](const std::string& item, const std::string& detail) {
        return decode_error("getNews", detail, item_reply(item));
    };

    // Some members may also arrive in snake_case: so_what_next and title_en are read, while
    // matched_goals, title_zh and global_weight are ignored. Sending both accepted spellings
    // counts as a duplicate field. A whole number in a floating-point member is written back with
    // a decimal, so 3 becomes 3.0. Values passed through without a fixed record, such as chat
    // actions and the newspaper edition, come back with their members sorted by name.
    const std::vector<Case> cases = {
        {"chat_with_ai", chat, R"({"ok":true,"reply":"hi"})", true,
         R"({"ok":true,"reply":"hi",)" + nulls8 + "}"},
        {"chat_with_ai", chat,
         R"({"ok":true,"reply":"r","insight":"i","question":"q","scene":"s","cached":true,"actions":[{"type":"complete_todo","memoId":"m1","label":"完成"},7],"notesSaved":2,"notes":["a"],"error":"","extra":1})",
         true,
         R"({"ok":true,"reply":"r","insight":"i","question":"q","scene":"s","cached":true,"actions":[{"label":"完成","memoId":"m1","type":"complete_todo"},7],"notesSaved":2,"notes":["a"],"error":""})"},
        {"chat_with_ai", chat, R"({"ok":true,"reply":null,"cached":null,"notes":null})", true,
         R"({"ok":true,"reply":null,)" + nulls8 + "}"},
        {"chat_with_ai", chat, R"({"ok":true,"notesSaved":2147483648})", false,
         decode_error("chatWithAI", "notesSaved: invalid value: integer `2147483648`, expected i32",
                      R"({"ok":true,"notesSaved":2147483648})")},
        {"chat_with_ai", chat, R"({"ok":true,"notes":["a",1]})", false,
         decode_error("chatWithAI", "notes: invalid type: integer `1`, expected a string",
                      R"({"ok":true,"notes":["a",1]})")},
        {"chat_with_ai", chat, R"({"ok":false,"code":"E_RATE","error":"太频繁"})", false,
         "[E_RATE] 太频繁"},

        {"recommend_resources", "{}", R"({"ok":true})", true,
         R"({"items":[],"mode":"","cacheHit":false,"profileFingerprint":null,"emptyHint":null,"profileDeferredHint":null,"invalidated":null})"},
        {"recommend_resources", "{}",
         R"({"ok":true,"items":[{"id":"x","name":"N","url":"U","zzz":1},{"id":"y","score":3,"reason":"r","icon":"i","category":"c","description":"d"}],"mode":"profile","cacheHit":true,"profileFingerprint":"fp","emptyHint":null,"profileDeferredHint":"later","invalidated":false})",
         true,
         R"({"items":[{"id":"x","score":0.0,"reason":"","name":"N","url":"U","icon":null,"description":null,"category":null},{"id":"y","score":3.0,"reason":"r","name":null,"url":null,"icon":"i","description":"d","category":"c"}],"mode":"profile","cacheHit":true,"profileFingerprint":"fp","emptyHint":null,"profileDeferredHint":"later","invalidated":false})"},
        {"recommend_resources", "{}", R"({"ok":true,"items":[{"name":"N"}]})", false,
         decode_error("recommendResources", "items[0]: missing field `id`",
                      R"({"ok":true,"items":[{"name":"N"}]})")},
        {"recommend_resources", "{}", R"({"ok":true,"mode":null})", false,
         decode_error("recommendResources", "mode: invalid type: null, expected a string",
                      R"({"ok":true,"mode":null})")},
        {"recommend_resources", "{}", R"({"ok":true,"items":[{"id":"x","score":null}]})", false,
         decode_error("recommendResources", "items[0].score: invalid type: null, expected f64",
                      R"({"ok":true,"items":[{"id":"x","score":null}]})")},

        {"explain_news", R"({"id":"n1"})",
         R"({"ok":true,"explanation":{"what":"W","so_what_next":"N","open_questions":["q"],"matched_goals":["g"]}})",
         true, explanation({{"what", "W"}, {"soWhatNext", "N"}, {"openQuestions", {"q"}}})},
        {"explain_news", R"({"id":"n1"})",
         R"({"ok":true,"cached":false,"explanation":{"what":null,"why":"Y","soWhatNext":"N","openQuestions":[],"implications":["i"],"matchedGoals":["g"],"watch":["w"],"irrelevanceNote":"n","promptVersion":"v2","facts":"f","background":"b","details":"d","model":"m","reading":["r"]}})",
         true,
         R"({"what":null,"why":"Y","soWhatNext":"N","openQuestions":[],"implications":["i"],"matchedGoals":["g"],"watch":["w"],"irrelevanceNote":"n","promptVersion":"v2","facts":"f","background":"b","details":"d","model":"m","reading":["r"]})"},
        {"explain_news", R"({"id":"n1"})", R"({"ok":true,"explanation":{"facts":null}})", false,
         decode_error("explainNews", "explanation.facts: invalid type: null, expected a string",
                      R"({"ok":true,"explanation":{"facts":null}})")},
        {"explain_news", R"({"id":"n1"})",
         R"({"ok":true,"explanation":{"soWhatNext":"a","so_what_next":"b"}})", false,
         decode_error("explainNews", "explanation: duplicate field `soWhatNext`",
                      R"({"ok":true,"explanation":{"soWhatNext":"a","so_what_next":"b"}})")},
        {"explain_news", R"({"id":"n1"})", R"({"ok":true,"cached":true})", false, "解读结果为空"},
        {"explain_news", R"({"id":"n1"})", R"({"ok":true,"explanation":null})", false,
         "解读结果为空"},
        {"explain_news", R"({"id":"n1"})", R"({"ok":true,"cached":"yes","explanation":{}})", false,
         decode_error("explainNews", "cached: invalid type: string \"yes\", expected a boolean",
                      R"({"ok":true,"cached":"yes","explanation":{}})")},

        {"get_news", "{}", R"({"ok":true,"items":[]})", true, news("[]")},
        {"get_news", R"({"limit":1})",
         R"({"ok":true,"items":[{"id":"a","title":"t","url":"u"},{"id":"b","title":"t","url":"u"}],"related":[],"world":null,"related_mode":"occupations","related_empty_hint":"h","related_pending":true,"profile_deferred_hint":"p"})",
         true,
         "{\"items\":[" + news_item() + "," + news_item({{"id", "b"}}) +
             R"(],"related":[],"world":null,"relatedMode":"occupations","relatedEmptyHint":"h","relatedPending":true,"profileDeferredHint":"p"})"},
        {"get_news", "{}", R"({"ok":true})", false,
         decode_error("getNews", "missing field `items`", R"({"ok":true})")},
        {"get_news", "{}", R"({"ok":true,"items":null})", false,
         decode_error("getNews", "items: invalid type: null, expected a sequence",
                      R"({"ok":true,"items":null})")},
        {"get_news", "{}", R"({"ok":true,"items":[],"related":[{"id":"a","title":"t"}]})", false,
         decode_error("getNews", "related[0]: missing field `url`",
                      R"({"ok":true,"items":[],"related":[{"id":"a","title":"t"}]})")},
        {"get_news", "{}", R"({"ok":true,"items":[],"relatedMode":"a","related_mode":"b"})", false,
         decode_error("getNews", "duplicate field `relatedMode`",
                      R"({"ok":true,"items":[],"relatedMode":"a","related_mode":"b"})")},

        // NewsItem reading and writing, through the list of get_news.
        {"get_news", "{}",
         item_reply(
             R"({"id":"a","title":"t","title_en":"A","title_zh":"skipped","url":"u","globalWeight":-7,"relevanceScore":3,"isHeadline":null,"score":{"x":1},"global_weight":"skipped"})"),
         true,
         news("[" + news_item({{"titleEn", "A"}, {"globalWeight", -7}, {"relevanceScore", 3.0}}) +
              "]")},
        {"get_news", "{}",
         item_reply(R"({"id":"a","title":"t","titleZh":"标题","titleEn":"T","summary":"s","summaryZh":"摘要","summary_en":"S","url":"u","publishedAt":"2024-05-01T08:00:00+08:00","category":"ai","sourceName":"量子位","region":"cn","globalWeight":90,"content":"c","content_zh":"内容","content_en":"C","source_lang":"zh","image_url":"https://i","occupations":["engineer"],"aiExplanation":{"what":"W"},"tts_url":"https://a.mp3","tts_text_hash":"h","edition_date":"2024-05-01","editions":["morning"],"is_headline":true,"bucket":"world","relevance_score":0.5,"matched_goal_ids":["g1"],"matched_goal_titles":["目标"]})"),
         true,
         news("[" +
              news_item({{"titleZh", "标题"},
                         {"titleEn", "T"},
                         {"summary", "s"},
                         {"summaryZh", "摘要"},
                         {"summaryEn", "S"},
                         {"publishedAt", "2024-05-01T08:00:00+08:00"},
                         {"category", "ai"},
                         {"sourceName", "量子位"},
                         {"region", "cn"},
                         {"globalWeight", 90},
                         {"content", "c"},
                         {"contentZh", "内容"},
                         {"contentEn", "C"},
                         {"sourceLang", "zh"},
                         {"imageUrl", "https://i"},
                         {"occupations", {"engineer"}},
                         {"aiExplanation", ordered_json::parse(explanation({{"what", "W"}}))},
                         {"ttsUrl", "https://a.mp3"},
                         {"ttsTextHash", "h"},
                         {"editionDate", "2024-05-01"},
                         {"editions", {"morning"}},
                         {"isHeadline", true},
                         {"bucket", "world"},
                         {"relevanceScore", 0.5},
                         {"matchedGoalIds", {"g1"}},
                         {"matchedGoalTitles", {"目标"}}}) +
              "]")},
        {"get_news", "{}",
         item_reply(R"({"id":"a","title":"t","url":"u","ttsUrl":"x","tts_url":"y"})"), false,
         item_error(R"({"id":"a","title":"t","url":"u","ttsUrl":"x","tts_url":"y"})",
                    "items[0]: duplicate field `ttsUrl`")},
        {"get_news", "{}", item_reply(R"({"id":"a","title":"t","url":"u","occupations":null})"),
         false,
         item_error(R"({"id":"a","title":"t","url":"u","occupations":null})",
                    "items[0].occupations: invalid type: null, expected a sequence")},
        {"get_news", "{}", item_reply(R"({"id":"a","title":"t","url":"u","globalWeight":1.5})"),
         false,
         item_error(R"({"id":"a","title":"t","url":"u","globalWeight":1.5})",
                    "items[0].globalWeight: invalid type: floating point `1.5`, expected i32")},
        {"get_news", "{}",
         item_reply(R"({"id":"a","title":"t","url":"u","globalWeight":3000000000})"), false,
         item_error(R"({"id":"a","title":"t","url":"u","globalWeight":3000000000})",
                    "items[0].globalWeight: invalid value: integer `3000000000`, expected i32")},
        {"get_news", "{}", item_reply(R"({"id":"a","title":"t","url":"u","isHeadline":"yes"})"),
         false,
         item_error(R"({"id":"a","title":"t","url":"u","isHeadline":"yes"})",
                    "items[0].isHeadline: invalid type: string \"yes\", expected a boolean")},
        {"get_news", "{}", item_reply(R"({"id":"a","title":"t","url":"u","editions":["m",1]})"),
         false,
         item_error(R"({"id":"a","title":"t","url":"u","editions":["m",1]})",
                    "items[0].editions: invalid type: integer `1`, expected a string")},
        {"get_news", "{}", item_reply(R"({"id":7,"title":"t","url":"u"})"), false,
         item_error(R"({"id":7,"title":"t","url":"u"})",
                    "items[0].id: invalid type: integer `7`, expected a string")},
        {"get_news", "{}",
         item_reply(R"({"id":"a","title":"t","url":"u","aiExplanation":{"watch":null}})"), false,
         item_error(R"({"id":"a","title":"t","url":"u","aiExplanation":{"watch":null}})",
                    "items[0].aiExplanation.watch: invalid type: null, expected a sequence")},

        {"get_news_detail", R"({"id":"a"})",
         R"({"ok":true,"item":{"id":"a","title":"t","url":"u"},"extra":1})", true,
         "{\"item\":" + news_item() + "}"},
        {"get_news_detail", R"({"id":"a"})", R"({"ok":true,"item":null})", false,
         decode_error("getNewsDetail", "item: invalid type: null, expected struct NewsItem",
                      R"({"ok":true,"item":null})")},

        {"get_newspaper_edition", "{}", R"({"ok":true,"edition":null})", true,
         R"({"ok":true,"edition":null,"delayed":false,"requestedDate":""})"},
        {"get_newspaper_edition", "{}",
         R"({"ok":true,"requested_date":"2024-05-01","delayed":true,"edition":{"editionDate":"2024-05-01","articles":[{"id":"x"}]}})",
         true,
         R"({"ok":true,"edition":{"articles":[{"id":"x"}],"editionDate":"2024-05-01"},"delayed":true,"requestedDate":"2024-05-01"})"},
        {"get_newspaper_edition", "{}", R"({"ok":true})", false,
         decode_error("getNewspaperEdition", "missing field `edition`", R"({"ok":true})")},
        {"get_newspaper_edition", "{}", R"({"ok":true,"edition":{},"delayed":null})", false,
         decode_error("getNewspaperEdition", "delayed: invalid type: null, expected a boolean",
                      R"({"ok":true,"edition":{},"delayed":null})")},
        {"get_newspaper_edition", "{}",
         R"({"ok":false,"code":"NO_EDITION","error":"还没有今天的报纸"})", false,
         "[NO_EDITION] 还没有今天的报纸"},
        {"get_newspaper_edition", "{}", R"({"ok":false})", false, "[UNKNOWN] 云函数返回失败"},

        {"translate_article", R"({"id":"a"})",
         R"({"ok":true,"translated":" Hello\n","error":"ignored"})", true, R"(" Hello\n")"},
        {"translate_article", R"({"id":"a"})", R"({"ok":true})", false, "翻译结果为空"},
        {"translate_article", R"({"id":"a"})", R"({"ok":true,"translated":null})", false,
         "翻译结果为空"},
        {"translate_article", R"({"id":"a"})", R"({"ok":true,"translated":" \n\t"})", false,
         "翻译结果为空"},
        {"translate_article", R"({"id":"a"})", R"({"ok":true,"translated":"x","error":5})", false,
         decode_error("translateArticle", "error: invalid type: integer `5`, expected a string",
                      R"({"ok":true,"translated":"x","error":5})")},
    };
    for (const auto& c : cases) {
        const auto ex = run(c.command, c.args, c.reply);
        EXPECT_EQ(ex.ok, c.ok) << c.command << " " << c.reply;
        EXPECT_EQ(ex.answer, c.answer) << c.command << " " << c.reply;
        // Exactly one request in each case, successful or not, so a reply that cannot be decoded
        // does not lead to a second attempt.
        EXPECT_EQ(ex.sent.size(), 1u) << c.command << " " << c.reply;
        // chat_with_ai logs each failure, those of the cloud included, with the text it returns,
        // and stays silent on success. get_news_detail is left out of the silent group because it
        // writes a line of its own, which the next test checks.
        if (c.command == "chat_with_ai") {
            EXPECT_EQ(ex.logged, c.ok ? "" : "[chat_with_ai] " + c.answer + "\n") << c.reply;
        } else if (c.command != "get_news_detail") {
            EXPECT_EQ(ex.logged, "") << c.command << " " << c.reply;
        }
    }
}

TEST_F(CloudCommandsTest, NewsDetailWritesOneDiagnosticLine) {
    const std::string url64 = "https://media.example/" + std::string(64 - 22, 'a');
    ASSERT_EQ(url64.size(), 64u);
    // The first Chinese character takes three bytes, the 63rd to the 65th. A plain cut at 64 would
    // leave half a character in the log, so the cut moves back to 62 bytes and "…" follows.
    const std::string cjk_url = std::string(62, 'b') + "音频";  // byte 64 falls inside "音"
    struct Case {
        // item_members is pasted into the item after its last member, so it has to be empty or
        // begin with a comma.
        std::string item_members, line;
    };
    // The id is logged as received, which explains the two blanks after "a", while the address and
    // hash are trimmed and show "(empty)" when nothing is left. Trimming comes before measuring:
    // 64 bytes with two blanks on each side are logged whole. One more letter, the "Z", makes 65
    // bytes, so the text is cut to 64 and marked with "…".
    const std::vector<Case> cases = {
        {"", "[get_news_detail] id= a  ttsUrl=(empty) hash=(empty)\n"},
        {R"(,"ttsUrl":"  ","tts_text_hash":null)",
         "[get_news_detail] id= a  ttsUrl=(empty) hash=(empty)\n"},
        {R"(,"ttsUrl":")" + url64 + R"(","ttsTextHash":" h1 ")",
         "[get_news_detail] id= a  ttsUrl=" + url64 + " hash=h1\n"},
        {R"(,"tts_url":")" + url64 + R"(Z")",
         "[get_news_detail] id= a  ttsUrl=" + url64 + "… hash=(empty)\n"},
        {R"(,"ttsUrl":"  )" + url64 + R"(  ")",
         "[get_news_detail] id= a  ttsUrl=" + url64 + " hash=(empty)\n"},
        {R"(,"ttsUrl":")" + cjk_url + R"(")",
         "[get_news_detail] id= a  ttsUrl=" + std::string(62, 'b') + "… hash=(empty)\n"},
    };
    for (const auto& c : cases) {
        const std::string reply =
            R"({"ok":true,"item":{"id":" a ","title":"t","url":"u")" + c.item_members + "}}";
        const auto ex = run("get_news_detail", R"({"id":"a"})", reply);
        ASSERT_TRUE(ex.ok) << ex.answer;
        EXPECT_EQ(ex.logged, c.line);
    }
    // The page receives the address as the cloud sent it, blanks included.
    const auto ex = run("get_news_detail", R"({"id":"a"})",
                        R"({"ok":true,"item":{"id":"a","title":"t","url":"u","ttsUrl":" x "}})");
    EXPECT_EQ(ex.answer, "{\"item\":" + news_item({{"ttsUrl", " x "}}) + "}");

    // The line describes a decoded item, so a reply that does not decode or that refuses the
    // request must leave the log empty.
    for (const std::string& reply :
         {std::string(R"({"ok":true,"item":null})"), std::string(R"({"ok":false})")}) {
        EXPECT_EQ(run("get_news_detail", R"({"id":"a"})", reply).logged, "") << reply;
    }
}

TEST_F(CloudCommandsTest, CloudFailuresOfChatAreLoggedAsReturned) {
    // Set up by hand because run() always answers with status 200, and this test needs an HTTP
    // failure.
    cloud.server().reply("/chatWithAI", HttpReply::text(503, "busy"));
    testing::internal::CaptureStderr();
    const auto out =
        invoke("chat_with_ai", R"({"uid":"u-1","messages":[{"role":"user","content":"hi"}]})");
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.payload,
              "云函数 HTTP 错误 (chatWithAI): status=503 Service Unavailable, body=busy");
    // Built from the returned payload, so the log and the page cannot drift apart in wording.
    EXPECT_EQ(logged, "[chat_with_ai] " + out.payload + "\n");
}

TEST_F(CloudCommandsTest, SignedOutPagesMaySendNoUidOnly) {
    // With no source to ask, nobody counts as signed in, and even "u-1", which other tests use
    // freely, must be refused.
    auth::set_signed_in_uid_source(nullptr);
    EXPECT_EQ(run("get_news", R"({"uid":"u-1"})").answer, "[NEED_LOGIN] 请先登录");
    EXPECT_EQ(run("chat_with_ai", R"({"uid":"u-1","action":"endSession"})").answer,
              "[NEED_LOGIN] 请先登录");
    EXPECT_EQ(cloud.server().request_count(), 0u);
    // A uid made of blanks is treated as no uid, so a signed-out page may still call. The action
    // endSession is used because it needs no messages.
    const auto anonymous = run("chat_with_ai", R"({"uid":"  ","action":"endSession"})");
    EXPECT_TRUE(anonymous.ok) << anonymous.answer;
    // A source that fails is handled like one without a user. Its own error text does not reach
    // the page, which gets the usual request to sign in.
    auth::set_signed_in_uid_source(
        [] { return Result<std::optional<std::string>>(make_error("凭据库不可用")); });
    EXPECT_EQ(run("explain_news", R"({"id":"a","uid":"u-1"})").answer, "[NEED_LOGIN] 请先登录");
    EXPECT_EQ(cloud.server().request_count(), 0u);
}

// A call waiting on a slow function must not hold up another one: the server answers neither
// until both have arrived.
TEST_F(CloudCommandsTest, SlowRepliesFinishTogether) {
    cloud.server().reply("/getNewspaperEdition",
                         HttpReply::json(200, R"({"ok":true,"edition":null})"));
    // Holds the replies until two requests have come in. If commands ran one after another, the
    // first would wait for a second that never starts, and the test would fail when its time limit
    // runs out.
    cloud.server().gather("/getNewspaperEdition", 2);

    // Shared with the resolvers, which may outlive a failed wait.
    struct Answers {
        // Guards texts, since the resolvers may run on other threads than the test.
        std::mutex mu;
        std::condition_variable done;
        std::vector<std::string> texts;
    };
    // Each resolver holds its own reference. A failed assertion leaves the test while calls may
    // still be running, and a late answer then still finds valid memory.
    auto answers = std::make_shared<Answers>();
    for (int i = 0; i < 2; ++i) {
        // The call is assembled by hand because the fixture's invoke() returns the finished
        // outcome, so it could not start the second command while the first is waiting.
        shell::InvokeCall call;
        call.command = "get_newspaper_edition";
        call.payload = nlohmann::json::object();
        call.app = app;
        // The success flag is ignored here, because an error would show up as a different text in
        // the comparison at the end.
        call.resolver = shell::Resolver([answers](bool, std::string payload) {
            std::lock_guard lock(answers->mu);
            answers->texts.push_back(std::move(payload));
            answers->done.notify_all();
        });
        // This only shows that the command was accepted. The answer itself arrives later through
        // the resolver.
        ASSERT_TRUE(invoke_handler(call));
    }
    // The wait releases this lock while it sleeps and takes it again before checking the count.
    // Because the count is checked first, answers that came in before the wait began are not
    // missed. The lock is still held while the texts are compared below.
    std::unique_lock lock(answers->mu);
    ASSERT_TRUE(answers->done.wait_for(lock, std::chrono::seconds(30),
                                       [&] { return answers->texts.size() == 2; }));
    for (const auto& a : answers->texts)
        EXPECT_EQ(a, R"({"ok":true,"edition":null,"delayed":false,"requestedDate":""})");
}

}  // namespace
}  // namespace zemlo
