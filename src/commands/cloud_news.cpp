/*
 * Fetches news lists, single articles, newspaper editions and translations through cloud
 * functions. Each command reads its arguments, normalises them, sends a body and writes the typed
 * reply as compact JSON; a translation is unwrapped to its text alone. The two commands that name
 * an article share one id check and one request record. The small text helpers serve only the
 * diagnostic line written after an article is fetched, and do not alter what the page receives.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "auth/signed_in.h"
#include "cloud/function_client.h"
#include "cloud/news_records.h"
#include "cloud/normalize.h"
#include "commands/cloud.h"
#include "core/log.h"
#include "core/text.h"
#include "net/redact.h"

namespace zemlo::commands {
namespace {

using cloud::OrderedJson;
using cloud::put_present;

// Used when the page gives no limit; it lies inside the 1 to 100 range that given limits are held
// to.
constexpr std::int32_t kDefaultNewsLimit = 80;
// Counts bytes, not characters. The ellipsis of a shortened address comes on top of it.
constexpr std::size_t kLoggedUrlBytes = 64;

// A value of the diagnostic line: trimmed, "(empty)" when nothing is left.
std::string logged(const std::optional<std::string>& value) {
    const std::string_view t = value ? text::trim(*value) : std::string_view();
    return t.empty() ? std::string("(empty)") : std::string(t);
}

// Audio addresses go without their query (signed links carry their keys there); long ones are cut
// to 64 bytes, backing off to a character boundary so the line stays valid UTF-8.
std::string logged_url(const std::optional<std::string>& value) {
    // Missing and blank addresses are left to logged, which gives "(empty)" for both.
    if (!value || text::trim(*value).empty()) return logged(value);
    std::string url = net::url_for_display(text::trim(*value));
    if (url.size() <= kLoggedUrlBytes) return url;
    // The address is longer than 64 bytes here, so url[64] exists. UTF-8 continuation bytes have
    // the form 10xxxxxx. With a three-byte character at bytes 63 to 65, url[64] is such a byte,
    // cut steps back to 63, and the character is dropped whole instead of being split.
    std::size_t cut = kLoggedUrlBytes;
    while (cut > 0 && (static_cast<unsigned char>(url[cut]) & 0xC0) == 0x80) --cut;
    url.resize(cut);
    return url + "…";
}

// The article id every news command names: trimmed, and refused when blank.
Result<std::string> article_id(const std::string& raw) {
    const std::string_view id = text::trim(raw);
    if (id.empty()) return make_error("id 不能为空");
    return std::string(id);
}

}  // namespace

Result<std::string> get_news(const InvokeCall& call) {
    const auto args = args_of(call, "get_news");
    const auto region = cloud::trimmed_nonblank(ZTRY(args.optional_text("region")));
    const auto limit = ZTRY(args.optional_i32("limit"));
    const auto edition_date = cloud::trimmed_nonblank(ZTRY(args.optional_text("editionDate")));
    const auto edition = cloud::edition_of(ZTRY(args.optional_text("edition")));
    const auto uid = cloud::trimmed_nonblank(ZTRY(args.optional_text("uid")));
    const auto occupations = ZTRY(args.optional_text_list("occupations"));
    const auto topics = ZTRY(args.optional_text_list("topics"));
    const auto skip_related = ZTRY(args.optional_bool("skipRelated"));
    // Stands after all the argument reads, so a wrongly typed argument is reported before a
    // refused uid, and before the body is built.
    ZTRY(auth::check_optional_page_uid(uid));

    OrderedJson body = OrderedJson::object();
    put_present(body, "region", region);
    // The limit is sent on every call, unlike the optional members around it: absent gives 80, 0
    // gives 1 and 500 gives 100.
    body["limit"] = limit ? std::clamp(*limit, 1, 100) : kDefaultNewsLimit;
    put_present(body, "editionDate", edition_date);
    put_present(body, "edition", edition);
    put_present(body, "uid", uid);
    put_present(body, "occupations", occupations);
    put_present(body, "topics", topics);
    put_present(body, "skipRelated", skip_related);

    const auto reply = ZTRY(cloud::call_cloud_function<cloud::GetNewsResult>("getNews", body));
    return json::compact(record::write(reply));
}

Result<std::string> get_news_detail(const InvokeCall& call) {
    const auto args = args_of(call, "get_news_detail");
    const std::string id_arg = ZTRY(args.required_text("id"));
    const auto edition_date = ZTRY(args.optional_text("editionDate"));
    const auto edition = ZTRY(args.optional_text("edition"));

    // NewsArticleRequest is shared with translate_article, which sets only the id.
    cloud::NewsArticleRequest request;
    request.id = ZTRY(article_id(id_arg));
    request.edition_date = cloud::trimmed_nonblank(edition_date);
    request.edition = cloud::edition_of(edition);

    const auto reply = ZTRY(cloud::call_cloud_function<cloud::NewsDetailResult>(
        "getNewsDetail", record::write(request)));
    // Reached only after a successful reply; a failed call has already returned through ZTRY and
    // leaves no such line.
    logf("[get_news_detail] id={} ttsUrl={} hash={}", reply.item.id, logged_url(reply.item.tts_url),
         logged(reply.item.tts_text_hash));
    return json::compact(record::write(reply));
}

Result<std::string> get_newspaper_edition(const InvokeCall& call) {
    const auto args = args_of(call, "get_newspaper_edition");
    const auto edition_date = cloud::trimmed_nonblank(ZTRY(args.optional_text("editionDate")));

    OrderedJson body = OrderedJson::object();
    put_present(body, "editionDate", edition_date);

    const auto reply = ZTRY(
        cloud::call_cloud_function<cloud::GetNewspaperEditionResult>("getNewspaperEdition", body));
    return json::compact(record::write(reply));
}

Result<std::string> translate_article(const InvokeCall& call) {
    const auto args = args_of(call, "translate_article");
    const std::string id_arg = ZTRY(args.required_text("id"));

    cloud::NewsArticleRequest request;
    request.id = ZTRY(article_id(id_arg));

    const auto reply = ZTRY(cloud::call_cloud_function<cloud::TranslateArticleResult>(
        "translateArticle", record::write(request)));
    // A missing translation and one of nothing but white space are both errors. Trimming serves
    // the test only: a usable text is returned with its outer spaces intact.
    if (!reply.translated || text::trim(*reply.translated).empty()) {
        return make_error("翻译结果为空");
    }
    // The answer is a bare JSON string, not the reply record, so quotes and line breaks in the
    // translation are escaped.
    return json::compact(OrderedJson(*reply.translated));
}

}  // namespace zemlo::commands
