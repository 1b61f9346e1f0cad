// The one rule for the uid every command takes from the page: the uid as the command would send
// it must be the signed-in user's, else "[NEED_LOGIN] 请先登录" and nothing leaves; an empty uid
// never reaches the cloud as the owner of data.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "auth/signed_in.h"
#include "support/cloud_fixture.h"
#include "support/invoke_fixture.h"
#include "support/scoped_env.h"

namespace zemlo {
namespace {

using test::HttpReply;
using test::HttpRequest;

// How a command treats the uid it sends.
enum class Kind {
    Owner,        // sent as given; it names whose data is read or written
    TrimmedAnon,  // sent trimmed; an empty one serves a signed-out page
    RawAnon,      // sent as given; an empty one serves a signed-out page
    Optional,     // sent trimmed, left out when empty
    Recents,      // sent trimmed; an empty one answers no rows at once
};

struct Command {
    std::string name;
    std::string args;  // "$UID" stands for the uid's JSON text
    Kind kind;
};

const std::vector<Command>& commands_with_uid() {
    static const std::vector<Command> all = {
        {"get_memos", R"({"uid":$UID})", Kind::Owner},
        {"create_memo", R"({"uid":$UID,"content":"c","intentType":"note"})", Kind::Owner},
        {"update_memo", R"({"uid":$UID,"id":"m1"})", Kind::Owner},
        {"delete_memo", R"({"uid":$UID,"id":"m1"})", Kind::Owner},
        {"manage_goals", R"({"uid":$UID,"action":"list"})", Kind::Owner},
        {"manage_reviews", R"({"uid":$UID,"action":"list"})", Kind::Owner},
        {"manage_countdowns", R"({"uid":$UID,"action":"list"})", Kind::Owner},
        {"coach_review_value", R"({"uid":$UID})", Kind::Owner},
        {"coach_challenge_goal", R"({"uid":$UID})", Kind::Owner},
        {"get_bookmarks", R"({"uid":$UID})", Kind::Owner},
        {"toggle_bookmark", R"({"uid":$UID,"website":{"url":"https://a.b","name":"a"}})",
         Kind::Owner},
        {"upsert_website_recent", R"({"uid":$UID,"website":{"url":"https://a.b","name":"a"}})",
         Kind::Owner},
        {"log_user_action", R"({"uid":$UID,"action":"open"})", Kind::Owner},
        {"get_user_profile", R"({"uid":$UID})", Kind::Owner},
        {"update_user_profile", R"({"uid":$UID})", Kind::Owner},
        {"chat_with_ai", R"({"uid":$UID,"messages":[{"role":"user","content":"hi"}]})",
         Kind::TrimmedAnon},
        {"search_websites", R"({"query":"q","uid":$UID})", Kind::RawAnon},
        {"get_news", R"({"uid":$UID})", Kind::Optional},
        {"recommend_resources", R"({"uid":$UID})", Kind::Optional},
        {"explain_news", R"({"id":"n1","uid":$UID})", Kind::Optional},
        {"list_website_recents", R"({"uid":$UID})", Kind::Recents},
    };
    return all;
}

// What a call comes to: refused, a request with that uid (or none in it), or the empty answer.
constexpr const char* kRefused = "refused";
constexpr const char* kNoUid = "sent without uid";
constexpr const char* kNoRows = "no rows";

struct UidCase {
    std::string name;
    std::optional<std::string> signed_in;
    std::string uid;
    // "sent <uid>" or one of the texts above, per Kind in the order of its declaration.
    std::array<std::string, 5> outcome;
};

const std::vector<UidCase>& uid_cases() {
    const std::string own = "sent u-1";
    const std::string empty = "sent ";
    // Outcomes for: Owner, TrimmedAnon, RawAnon, Optional, Recents.
    static const std::vector<UidCase> all = {
        {"own uid", "u-1", "u-1", {own, own, own, own, own}},
        {"another user's", "u-1", "u-2", {kRefused, kRefused, kRefused, kRefused, kRefused}},
        {"own uid with blanks", "u-1", " u-1 ", {kRefused, own, kRefused, own, own}},
        {"empty", "u-1", "", {kRefused, empty, empty, kNoUid, kNoRows}},
        {"blanks", "u-1", "  ", {kRefused, empty, kRefused, kNoUid, kNoRows}},
        {"signed out, a uid",
         std::nullopt,
         "u-1",
         {kRefused, kRefused, kRefused, kRefused, kRefused}},
        {"signed out, empty", std::nullopt, "", {kRefused, empty, empty, kNoUid, kNoRows}},
    };
    return all;
}

// The uid a request carried: the body's member, or the database filter "uid=eq.{}".
std::string outcome_of(const HttpRequest& request) {
    if (request.method == "GET") {
        const std::string target = request.target;
        const auto at = target.find("uid=eq.");
        if (at == std::string::npos) return kNoUid;
        const auto end = target.find('&', at);
        return "sent " + target.substr(at + 7, end == std::string::npos ? end : end - at - 7);
    }
    const auto body = nlohmann::json::parse(request.body);
    if (!body.contains("uid")) return kNoUid;
    return "sent " + body["uid"].get<std::string>();
}

class PageUidTest : public test::InvokeFixture {
protected:
    PageUidTest() {
        auth::set_signed_in_uid_source(
            [this]() -> Result<std::optional<std::string>> { return signed_in; });
        // Every request fails; what matters is whether it left, and with which uid.
        cloud.server().set_default_reply(HttpReply::text(500, "x"));
    }

    test::CloudFake cloud;
    test::ScopedEnv rest{{"CLOUDBASE_REST_BASE_URL", cloud.server().base_url()},
                         {"CLOUDBASE_APIKEY", "eyJ" + std::string(90, 'k')}};
    std::optional<std::string> signed_in;
};

TEST_F(PageUidTest, EveryCommandThatTakesAUidChecksItTheSameWay) {
    for (const UidCase& u : uid_cases()) {
        signed_in = u.signed_in;
        for (const Command& c : commands_with_uid()) {
            SCOPED_TRACE(c.name + ", " + u.name);
            cloud.server().reset();
            cloud.server().set_default_reply(HttpReply::text(500, "x"));
            std::string args = c.args;
            args.replace(args.find("$UID"), 4, nlohmann::json(u.uid).dump());
            const auto out = invoke(c.name, args);
            const auto sent = cloud.server().requests();
            std::string outcome;
            if (!out.ok && out.payload == "[NEED_LOGIN] 请先登录") {
                outcome = kRefused;
                EXPECT_TRUE(sent.empty());
            } else if (out.ok && out.payload == R"({"items":[]})") {
                outcome = kNoRows;
                EXPECT_TRUE(sent.empty());
            } else {
                ASSERT_EQ(sent.size(), 1u) << out.payload;
                outcome = outcome_of(sent[0]);
            }
            EXPECT_EQ(outcome, u.outcome.at(static_cast<std::size_t>(c.kind)));
        }
    }
}

}  // namespace
}  // namespace zemlo
