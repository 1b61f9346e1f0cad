/*
 * Turns three page calls, a chat turn, a resource recommendation and a news explanation, into
 * cloud function requests. Each command reads all its arguments first, then tidies and checks
 * them, builds a JSON body in a fixed member order, and writes the typed reply back as compact
 * text. ZTRY returns the first error to the caller, so the cloud function is reached only when the
 * checks before it have passed. No state is kept between calls.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "auth/signed_in.h"
#include "cloud/ai_records.h"
#include "cloud/function_client.h"
#include "cloud/news_records.h"
#include "cloud/normalize.h"
#include "commands/cloud.h"
#include "core/log.h"
#include "core/text.h"

namespace zemlo::commands {
namespace {

using cloud::OrderedJson;
using cloud::put_present;

// Keeps a missing `messages` (an empty optional) apart from an empty list, although chat treats
// the two alike. A single element that does not fit the record fails the whole argument; no
// partial list is returned.
Result<std::optional<std::vector<cloud::ChatMessage>>> read_messages(const ArgReader& args) {
    const auto raw = ZTRY(args.optional_json("messages"));
    if (!raw) return std::optional<std::vector<cloud::ChatMessage>>{};
    if (!raw->is_array())
        return args.fail("messages", json::invalid_type(*raw, json::kExpectList).text);
    std::vector<cloud::ChatMessage> messages;
    messages.reserve(raw->size());
    for (const auto& element : *raw) {
        auto message = record::read<cloud::ChatMessage>(element);
        if (!message.ok()) return args.fail("messages", message.error());
        messages.push_back(message.take());
    }
    return std::optional<std::vector<cloud::ChatMessage>>{std::move(messages)};
}

// The arguments as the page sent them, not yet trimmed. chat does the cleaning and the refusing,
// which lets chat_with_ai log those failures in one place.
struct ChatRequest {
    std::optional<std::vector<cloud::ChatMessage>> messages;
    std::string uid;
    std::optional<std::string> action;
    std::optional<std::string> last_scene;
    std::optional<std::vector<std::string>> notes;
};

Result<std::string> chat(const ChatRequest& request) {
    // The cleaned form is both compared below and sent, so " Chat " counts as "chat" and goes out
    // that way.
    const std::string action =
        request.action ? text::ascii_lower(text::trim(*request.action)) : std::string("chat");

    // The list is rebuilt rather than forwarded, so that the cloud gets trimmed roles and
    // contents. The first bad message ends the call, and content is tested before role. Roles
    // match by exact case: "user " passes after trimming, "User" does not.
    OrderedJson messages = OrderedJson::array();
    for (const auto& message : request.messages.value_or(std::vector<cloud::ChatMessage>{})) {
        const std::string_view role = text::trim(message.role);
        const std::string_view content = text::trim(message.content);
        if (content.empty()) return make_error("消息内容不能为空");
        if (role != "user" && role != "assistant") return make_error("消息格式不正确");
        messages.push_back(
            record::write(cloud::ChatMessage{std::string(role), std::string(content)}));
    }
    // Only "chat" insists on messages; another action may come without them.
    if (action == "chat" && messages.empty()) return make_error("消息不能为空");

    // The trimmed copy is what gets checked and what gets sent, so the check covers the very value
    // that leaves.
    const std::string uid(text::trim(request.uid));
    ZTRY(auth::check_page_uid(uid, auth::EmptyUid::Anonymous));

    OrderedJson body = OrderedJson::object();
    body["action"] = action;
    body["uid"] = uid;
    // An empty list is left out instead of being sent as []. The move empties `messages`, so
    // nothing below may read it.
    if (!messages.empty()) body["messages"] = std::move(messages);
    put_present(body, "lastScene", request.last_scene);
    put_present(body, "notes", request.notes);

    const auto reply =
        ZTRY(cloud::call_cloud_function<cloud::ChatWithAiResult>("chatWithAI", body));
    return json::compact(record::write(reply));
}

}  // namespace

Result<std::string> chat_with_ai(const InvokeCall& call) {
    const auto args = args_of(call, "chat_with_ai");
    ChatRequest request;
    request.messages = ZTRY(read_messages(args));
    request.uid = ZTRY(args.required_text("uid"));
    request.action = ZTRY(args.optional_text("action"));
    request.last_scene = ZTRY(args.optional_text("lastScene"));
    request.notes = ZTRY(args.optional_text_list("notes"));

    // Held in a variable so that a failure can be logged before it is returned. Errors from
    // reading the arguments have already returned above and do not reach this log line.
    auto answer = chat(request);
    if (!answer.ok()) logf("[chat_with_ai] {}", answer.error());
    return answer;
}

Result<std::string> recommend_resources(const InvokeCall& call) {
    const auto args = args_of(call, "recommend_resources");
    const auto uid = cloud::trimmed_nonblank(ZTRY(args.optional_text("uid")));
    const auto kind_arg = ZTRY(args.optional_text("kind"));
    const auto occupations = ZTRY(args.optional_text_list("occupations"));
    const auto topics = ZTRY(args.optional_text_list("topics"));
    const auto goals = ZTRY(args.optional_json("goals"));
    const auto limit = ZTRY(args.optional_i32("limit"));
    const auto action_arg = ZTRY(args.optional_text("action"));
    const auto tools = ZTRY(args.optional_json("tools"));

    std::optional<std::string> kind;
    if (kind_arg) {
        // An unknown kind is dropped, not refused: " Tools" is sent as "tools", while "books"
        // leaves the member out of the body.
        std::string k = cloud::unicode_lower(text::trim(*kind_arg));
        if (k == "tools" || k == "websites") kind = std::move(k);
    }
    std::optional<std::string> action;
    if (action_arg) {
        // Unlike kind, the action is not matched against a list: whatever is not blank goes out
        // lower-cased.
        std::string a = cloud::unicode_lower(text::trim(*action_arg));
        if (!a.empty()) action = std::move(a);
    }
    ZTRY(auth::check_optional_page_uid(uid));

    OrderedJson body = OrderedJson::object();
    put_present(body, "uid", uid);
    put_present(body, "kind", kind);
    put_present(body, "occupations", occupations);
    put_present(body, "topics", topics);
    if (goals) body["goals"] = cloud::to_ordered(*goals);
    // Out-of-range values are pulled in rather than refused: 0 becomes 1 and 50 becomes 20.
    // Without a limit the member is left out.
    if (limit) body["limit"] = std::clamp(*limit, 1, 20);
    put_present(body, "action", action);
    if (tools) body["tools"] = cloud::to_ordered(*tools);

    const auto reply = ZTRY(
        cloud::call_cloud_function<cloud::RecommendResourcesResult>("recommendResources", body));
    return json::compact(record::write(reply));
}

Result<std::string> explain_news(const InvokeCall& call) {
    const auto args = args_of(call, "explain_news");
    const std::string id_arg = ZTRY(args.required_text("id"));
    const auto uid = cloud::trimmed_nonblank(ZTRY(args.optional_text("uid")));
    const auto goals = ZTRY(args.optional_json("goals"));
    const auto occupations = ZTRY(args.optional_text_list("occupations"));

    // A view into id_arg, which must stay alive until the copy is made for the body.
    const std::string_view id = text::trim(id_arg);
    if (id.empty()) return make_error("id 不能为空");
    ZTRY(auth::check_optional_page_uid(uid));

    OrderedJson body = OrderedJson::object();
    body["id"] = std::string(id);
    put_present(body, "uid", uid);
    if (goals) body["goals"] = cloud::to_ordered(*goals);
    put_present(body, "occupations", occupations);

    const auto reply =
        ZTRY(cloud::call_cloud_function<cloud::ExplainNewsResult>("explainNews", body));
    // The page gets the explanation itself, not the reply around it, so a reply without one has
    // nothing to write and becomes an error.
    if (!reply.explanation) return make_error("解读结果为空");
    return json::compact(record::write(*reply.explanation));
}

}  // namespace zemlo::commands
