/*
 * Handles the user's own sites, the website check and the website search. The first is driven by a
 * table: the page's action is looked up there, and its row gives the spelling to send, the
 * arguments it needs and the reply record to read. It requires an access token, while the website
 * check merely adds one when there is one. The search carries a uid instead and sends neither
 * token nor device id.
 */
#include <optional>
#include <string>
#include <string_view>

#include "auth/device_id.h"
#include "auth/session_validity.h"
#include "auth/signed_in.h"
#include "cloud/function_client.h"
#include "cloud/navigator_records.h"
#include "cloud/normalize.h"
#include "commands/cloud.h"
#include "core/text.h"

namespace zemlo::commands {
namespace {

using cloud::OrderedJson;

// The shape of the reply, which user_website_api turns into a record type in its switch.
enum class SiteReply { Mutation, List, Delete };

// One row per action. needs_item and needs_id are tested against the finished request, after the
// sign-in test.
struct SiteAction {
    std::string_view accepted;  // trimmed and ASCII lower-cased
    // The spelling the cloud function receives, which may differ in case: "localadd" is sent as
    // "localAdd".
    std::string_view sent;
    SiteReply reply;
    bool needs_item;
    bool needs_id;
};

// A new action whose reply has one of the known shapes needs only a row here. Its `accepted` text
// must be lower case, because the lookup compares it with a lower-cased key.
constexpr SiteAction kSiteActions[] = {
    {"submit", "submit", SiteReply::Mutation, true, false},
    {"localadd", "localAdd", SiteReply::Mutation, true, false},
    {"locallist", "localList", SiteReply::List, false, false},
    {"localremove", "localRemove", SiteReply::Delete, false, true},
    {"mysubmissions", "mySubmissions", SiteReply::List, false, false},
};

// Returns a pointer into the constant table, valid for the whole run, or null for an unknown
// action. " LocalAdd " finds the "localadd" row.
const SiteAction* find_site_action(std::string_view raw) {
    const std::string key = text::ascii_lower(text::trim(raw));
    for (const SiteAction& a : kSiteActions)
        if (a.accepted == key) return &a;
    return nullptr;
}

// The device id when it can be read or made and is not blank; a failure only leaves it out.
std::optional<std::string> device_id() {
    auto id = auth::get_or_create_device_id();
    if (!id.ok() || text::trim(id.value()).empty()) return std::nullopt;
    return id.take();
}

// These calls carry the access token; the client hides it wherever a reply quotes it.
template <class Record>
Result<std::string> call_and_write(std::string_view function, const OrderedJson& body) {
    const auto reply = ZTRY(cloud::call_cloud_function<Record>(function, body));
    return json::compact(record::write(reply));
}

}  // namespace

Result<std::string> user_website_api(const InvokeCall& call) {
    const auto args = args_of(call, "user_website_api");
    const std::string action_arg = ZTRY(args.required_text("action"));
    auto item = ZTRY(args.optional_json("item"));
    const auto id_arg = ZTRY(args.optional_text("id"));

    const SiteAction* action = find_site_action(action_arg);
    // Quotes the action as the page sent it, not the trimmed and lower-cased key.
    if (action == nullptr) return make_error("未知操作：" + action_arg);
    const auto id = cloud::trimmed_nonblank(id_arg);

    // Sign-in is tested before the item and the id, so a signed-out user is asked to sign in even
    // when those are missing too.
    auto token = auth::optional_access_token();
    if (!token) return make_error("[NEED_LOGIN] 请先登录");

    cloud::UserWebsiteApiRequest request;
    request.action = std::string(action->sent);
    request.item = std::move(item);
    request.id = id;
    request.access_token = std::move(*token);
    request.device_id = device_id();

    // These tests must read the request, since `item` has been moved from by now.
    if (action->needs_item && !request.item) return make_error("缺少站点信息");
    if (action->needs_id && !request.id) return make_error("缺少站点 id");

    const OrderedJson body = record::write(request);
    switch (action->reply) {
        case SiteReply::Mutation:
            return call_and_write<cloud::UserWebsiteMutationResult>("userWebsiteApi", body);
        case SiteReply::List:
            return call_and_write<cloud::ListUserWebsitesResult>("userWebsiteApi", body);
        case SiteReply::Delete:
            // Delete leaves the switch and is answered by the final return, so every path out of
            // the function returns a value.
            break;
    }
    return call_and_write<cloud::UserWebsiteDeleteResult>("userWebsiteApi", body);
}

Result<std::string> check_website(const InvokeCall& call) {
    const auto args = args_of(call, "check_website");
    const auto url = cloud::trimmed_nonblank(ZTRY(args.optional_text("url")));
    const auto keyword = cloud::trimmed_nonblank(ZTRY(args.optional_text("keyword")));
    // Either one is enough, and both are sent when both are given.
    if (!url && !keyword) return make_error("请提供网址或关键词");

    // No sign-in is demanded here: without a token the check still goes ahead.
    const auto token = auth::optional_access_token();
    const auto device = device_id();

    OrderedJson body = OrderedJson::object();
    cloud::put_present(body, "url", url);
    cloud::put_present(body, "keyword", keyword);
    cloud::put_present(body, "accessToken", token);
    cloud::put_present(body, "deviceId", device);
    return call_and_write<cloud::CheckWebsiteResult>("checkWebsite", body);
}

Result<std::string> search_websites(const InvokeCall& call) {
    const auto args = args_of(call, "search_websites");
    const std::string query = ZTRY(args.required_text("query"));
    const std::string uid = ZTRY(args.required_text("uid"));
    // The second argument selects how the check treats an empty uid, as chat_with_ai does; the
    // other commands that check a uid here and in the profile code leave it out.
    ZTRY(auth::check_page_uid(uid, auth::EmptyUid::Anonymous));

    OrderedJson body = OrderedJson::object();
    body["query"] = query;
    body["uid"] = uid;
    const auto reply =
        ZTRY(cloud::call_cloud_function<cloud::SearchWebsitesResult>("searchWebsites", body));
    return json::compact(record::write(reply));
}

}  // namespace zemlo::commands
