/*
 * Sends usage log entries, profile reads and profile updates to cloud functions. Each command
 * reads its arguments, checks the page's uid, and only then builds the body and calls out, so a
 * refused uid causes no request. The uid is checked and sent exactly as it was given, without
 * trimming. Replies are read into typed records and written back as compact JSON.
 */
#include <optional>
#include <string>
#include <vector>

#include "auth/signed_in.h"
#include "cloud/function_client.h"
#include "cloud/navigator_records.h"
#include "cloud/normalize.h"
#include "commands/cloud.h"
#include "core/text.h"

namespace zemlo::commands {
namespace {

using cloud::OrderedJson;

}  // namespace

Result<std::string> log_user_action(const InvokeCall& call) {
    const auto args = args_of(call, "log_user_action");
    const std::string uid = ZTRY(args.required_text("uid"));
    const std::string action = ZTRY(args.required_text("action"));
    const auto target = ZTRY(args.optional_text("target"));
    const auto metadata = ZTRY(args.optional_json("metadata"));
    ZTRY(auth::check_page_uid(uid));

    OrderedJson body = OrderedJson::object();
    body["uid"] = uid;
    body["action"] = action;
    // Both optional members are sent on every call: an absent target goes as null and absent
    // metadata as an empty object, so the body has the same four members each time.
    body["target"] = target ? OrderedJson(*target) : OrderedJson(nullptr);
    body["metadata"] = metadata ? cloud::to_ordered(*metadata) : OrderedJson::object();
    const auto reply =
        ZTRY(cloud::call_cloud_function<cloud::LogUserActionResult>("logUserAction", body));
    return json::compact(record::write(reply));
}

Result<std::string> get_user_profile(const InvokeCall& call) {
    const auto args = args_of(call, "get_user_profile");
    const std::string uid = ZTRY(args.required_text("uid"));
    ZTRY(auth::check_page_uid(uid));

    // The double braces make an object with one member, not an array: the JSON library reads a
    // list whose elements are all pairs led by a string as an object.
    const auto reply = ZTRY(cloud::call_cloud_function<cloud::GetUserProfileResult>(
        "getUserProfile", OrderedJson{{"uid", uid}}));
    return json::compact(record::write(reply));
}

Result<std::string> update_user_profile(const InvokeCall& call) {
    const auto args = args_of(call, "update_user_profile");
    const std::string uid = ZTRY(args.required_text("uid"));
    const auto email = ZTRY(args.optional_text("email"));
    const auto selected = ZTRY(args.optional_text_list("selectedOccupations"));
    const auto details = ZTRY(args.optional_text_list("occupationDetails"));
    const auto topics = ZTRY(args.optional_text_list("topics"));
    const auto language = ZTRY(args.optional_text("languagePreference"));
    const auto custom = ZTRY(args.optional_text("customOccupation"));
    ZTRY(auth::check_page_uid(uid));

    OrderedJson body = OrderedJson::object();
    body["uid"] = uid;
    // A missing email is sent as an explicit null, whereas the optional members below go through
    // put_present. Moving email to put_present would change the body the cloud function receives.
    body["email"] = email ? OrderedJson(*email) : OrderedJson(nullptr);
    cloud::put_present(body, "selectedOccupations", selected);
    cloud::put_present(body, "occupationDetails", details);
    cloud::put_present(body, "topics", topics);
    cloud::put_present(body, "languagePreference", language);
    cloud::put_present(body, "customOccupation", custom);
    const auto reply =
        ZTRY(cloud::call_cloud_function<cloud::UpdateUserProfileResult>("updateUserProfile", body));
    return json::compact(record::write(reply));
}

}  // namespace zemlo::commands
