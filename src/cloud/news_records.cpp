/*
 * Turns news replies from parsed JSON into typed records and turns records back into JSON. A read
 * opens a FieldReader on the value and pulls the members through ZTRY one after another, so the
 * filled record is returned only once the last pull has succeeded. The records nest: a news list
 * or a detail reply holds NewsItem, which in turn may hold a NewsExplanation. The article request
 * is only written here, the translate and explain results are only read, and the rest go both
 * ways.
 */
#include "cloud/news_records.h"

#include <utility>

namespace zemlo::cloud {

Result<NewsExplanation> NewsExplanation::read(const nlohmann::json& value, std::string path) {
    // The path is moved into the reader and is spent after this call, so anything further down
    // that needs it has to go through f.
    const FieldReader f = ZTRY(FieldReader::open(value, "NewsExplanation", std::move(path)));
    NewsExplanation e;
    e.what = ZTRY(f.text("what"));
    e.why = ZTRY(f.text("why"));
    // A braced pair names two accepted spellings of one key. to_json writes just the first, so a
    // value that arrived as so_what_next leaves as soWhatNext.
    e.so_what_next = ZTRY(f.text({"soWhatNext", "so_what_next"}));
    e.open_questions = ZTRY(f.text_list_or_empty({"openQuestions", "open_questions"}));
    e.implications = ZTRY(f.text_list_or_empty("implications"));
    e.matched_goals = ZTRY(f.text_list_or_empty("matchedGoals"));
    e.watch = ZTRY(f.text_list_or_empty("watch"));
    // The fallback makes a missing note and an empty one look alike from here on. The members read
    // with plain text() are optionals and keep that difference.
    e.irrelevance_note = ZTRY(f.text_or("irrelevanceNote", ""));
    e.prompt_version = ZTRY(f.text("promptVersion"));
    e.facts = ZTRY(f.text_or("facts", ""));
    e.background = ZTRY(f.text_or("background", ""));
    e.details = ZTRY(f.text_or("details", ""));
    e.model = ZTRY(f.text_or("model", ""));
    e.reading = ZTRY(f.text_list_or_empty("reading"));
    return e;
}

// Assigns the same fourteen keys on every call, whatever the input lacked: a reply without facts
// comes back out with "facts": "". The order of the assignments is the order of the keys in the
// output.
OrderedJson NewsExplanation::to_json() const {
    OrderedJson out = OrderedJson::object();
    out["what"] = or_null(what);
    out["why"] = or_null(why);
    out["soWhatNext"] = or_null(so_what_next);
    out["openQuestions"] = open_questions;
    out["implications"] = implications;
    out["matchedGoals"] = matched_goals;
    out["watch"] = watch;
    out["irrelevanceNote"] = irrelevance_note;
    out["promptVersion"] = or_null(prompt_version);
    out["facts"] = facts;
    out["background"] = background;
    out["details"] = details;
    out["model"] = model;
    out["reading"] = reading;
    return out;
}

// Only id, title and url are demanded; an item without one of them is an error, not a partly
// filled record. The other members tolerate absence, either as an empty optional or, for
// occupations, as an empty list.
Result<NewsItem> NewsItem::read(const nlohmann::json& value, std::string path) {
    const FieldReader f = ZTRY(FieldReader::open(value, "NewsItem", std::move(path)));
    NewsItem n;
    n.id = ZTRY(f.required_text("id"));
    n.title = ZTRY(f.required_text("title"));
    n.title_zh = ZTRY(f.text("titleZh"));
    n.title_en = ZTRY(f.text({"titleEn", "title_en"}));
    n.summary = ZTRY(f.text("summary"));
    n.summary_zh = ZTRY(f.text("summaryZh"));
    n.summary_en = ZTRY(f.text({"summaryEn", "summary_en"}));
    n.url = ZTRY(f.required_text("url"));
    n.published_at = ZTRY(f.text("publishedAt"));
    n.category = ZTRY(f.text("category"));
    n.source_name = ZTRY(f.text("sourceName"));
    n.region = ZTRY(f.text("region"));
    n.global_weight = ZTRY(f.i32("globalWeight"));
    n.content = ZTRY(f.text("content"));
    n.content_zh = ZTRY(f.text({"contentZh", "content_zh"}));
    n.content_en = ZTRY(f.text({"contentEn", "content_en"}));
    n.source_lang = ZTRY(f.text({"sourceLang", "source_lang"}));
    n.image_url = ZTRY(f.text({"imageUrl", "image_url"}));
    n.occupations = ZTRY(f.text_list_or_empty("occupations"));
    n.ai_explanation = ZTRY(f.record<NewsExplanation>("aiExplanation"));
    n.tts_url = ZTRY(f.text({"ttsUrl", "tts_url"}));
    n.tts_text_hash = ZTRY(f.text({"ttsTextHash", "tts_text_hash"}));
    n.edition_date = ZTRY(f.text({"editionDate", "edition_date"}));
    // Uses text_list, not text_list_or_empty, because editions is an optional list: "no list
    // given" stays distinct from "an empty list given". The two matched goal lists below follow
    // the same rule.
    n.editions = ZTRY(f.text_list("editions"));
    n.is_headline = ZTRY(f.boolean({"isHeadline", "is_headline"}));
    n.bucket = ZTRY(f.text("bucket"));
    n.relevance_score = ZTRY(f.number({"relevanceScore", "relevance_score"}));
    n.matched_goal_ids = ZTRY(f.text_list({"matchedGoalIds", "matched_goal_ids"}));
    n.matched_goal_titles = ZTRY(f.text_list({"matchedGoalTitles", "matched_goal_titles"}));
    return n;
}

OrderedJson NewsItem::to_json() const {
    OrderedJson out = OrderedJson::object();
    out["id"] = id;
    out["title"] = title;
    out["titleZh"] = or_null(title_zh);
    out["titleEn"] = or_null(title_en);
    out["summary"] = or_null(summary);
    out["summaryZh"] = or_null(summary_zh);
    out["summaryEn"] = or_null(summary_en);
    out["url"] = url;
    out["publishedAt"] = or_null(published_at);
    out["category"] = or_null(category);
    out["sourceName"] = or_null(source_name);
    out["region"] = or_null(region);
    out["globalWeight"] = or_null(global_weight);
    out["content"] = or_null(content);
    out["contentZh"] = or_null(content_zh);
    out["contentEn"] = or_null(content_en);
    out["sourceLang"] = or_null(source_lang);
    out["imageUrl"] = or_null(image_url);
    // A plain vector is assigned directly and gives [] when empty. The optional lists further down
    // need or_null because they may hold no list at all.
    out["occupations"] = occupations;
    // Both branches of the conditional need one common type, hence the explicit OrderedJson around
    // nullptr. The key is written even when there is no explanation.
    out["aiExplanation"] = ai_explanation ? ai_explanation->to_json() : OrderedJson(nullptr);
    out["ttsUrl"] = or_null(tts_url);
    out["ttsTextHash"] = or_null(tts_text_hash);
    out["editionDate"] = or_null(edition_date);
    out["editions"] = or_null(editions);
    out["isHeadline"] = or_null(is_headline);
    out["bucket"] = or_null(bucket);
    out["relevanceScore"] = or_null(relevance_score);
    out["matchedGoalIds"] = or_null(matched_goal_ids);
    out["matchedGoalTitles"] = or_null(matched_goal_titles);
    return out;
}

// Unlike the other writers, this one drops absent members instead of writing them as null. With id
// "a1", no date and edition "morning" the body is {"id":"a1","edition":"morning"}.
OrderedJson NewsArticleRequest::to_json() const {
    OrderedJson out = OrderedJson::object();
    out["id"] = id;
    if (edition_date) out["editionDate"] = *edition_date;
    if (edition) out["edition"] = *edition;
    return out;
}

Result<GetNewsResult> GetNewsResult::read(const nlohmann::json& value, std::string path) {
    const FieldReader f = ZTRY(FieldReader::open(value, "GetNewsResult", std::move(path)));
    GetNewsResult r;
    // items must be there, though it may be an empty list; related and world may be missing
    // altogether and then stay unset.
    r.items = ZTRY(f.required_record_list<NewsItem>("items"));
    r.related = ZTRY(f.record_list<NewsItem>("related"));
    r.world = ZTRY(f.record_list<NewsItem>("world"));
    r.related_mode = ZTRY(f.text({"relatedMode", "related_mode"}));
    r.related_empty_hint = ZTRY(f.text({"relatedEmptyHint", "related_empty_hint"}));
    r.related_pending = ZTRY(f.boolean({"relatedPending", "related_pending"}));
    r.profile_deferred_hint = ZTRY(f.text({"profileDeferredHint", "profile_deferred_hint"}));
    return r;
}

OrderedJson GetNewsResult::to_json() const {
    OrderedJson out = OrderedJson::object();
    // list_to_json is given a plain vector here and optional vectors on the next two lines, so it
    // has to accept both.
    out["items"] = list_to_json(items);
    out["related"] = list_to_json(related);
    out["world"] = list_to_json(world);
    out["relatedMode"] = or_null(related_mode);
    out["relatedEmptyHint"] = or_null(related_empty_hint);
    out["relatedPending"] = or_null(related_pending);
    out["profileDeferredHint"] = or_null(profile_deferred_hint);
    return out;
}

Result<NewsDetailResult> NewsDetailResult::read(const nlohmann::json& value, std::string path) {
    const FieldReader f = ZTRY(FieldReader::open(value, "NewsDetailResult", std::move(path)));
    // The item is the whole reply, so an item that cannot be read fails the result as well. The
    // braces fill the struct's single member.
    return NewsDetailResult{ZTRY(f.required_record<NewsItem>("item"))};
}

OrderedJson NewsDetailResult::to_json() const {
    OrderedJson out = OrderedJson::object();
    out["item"] = item.to_json();
    return out;
}

Result<GetNewspaperEditionResult> GetNewspaperEditionResult::read(const nlohmann::json& value,
                                                                  std::string path) {
    const FieldReader f =
        ZTRY(FieldReader::open(value, "GetNewspaperEditionResult", std::move(path)));
    GetNewspaperEditionResult r;
    r.ok = ZTRY(f.required_boolean("ok"));
    r.requested_date = ZTRY(f.text_or({"requestedDate", "requested_date"}, ""));
    // The edition is kept as raw JSON and its inner shape is not examined here; code that uses it
    // must check the members it relies on.
    r.edition = ZTRY(f.required_value("edition"));
    r.delayed = ZTRY(f.boolean_or("delayed", false));
    return r;
}

// The key order here differs from the order in read: requestedDate is read second but written
// last. Keep the two orders apart when adding a member.
OrderedJson GetNewspaperEditionResult::to_json() const {
    OrderedJson out = OrderedJson::object();
    out["ok"] = ok;
    // edition is a plain nlohmann::json, which stores object members sorted by key, so it is
    // converted before it can sit inside the ordered output. Its inner keys therefore come out
    // sorted, not in the order the cloud sent them.
    out["edition"] = to_ordered(edition);
    out["delayed"] = delayed;
    out["requestedDate"] = requested_date;
    return out;
}

// Nothing here ties ok to the other two members: a reply with ok false and no error text still
// reads successfully. Callers have to look at ok themselves and allow for either text being
// absent.
Result<TranslateArticleResult> TranslateArticleResult::read(const nlohmann::json& value,
                                                            std::string path) {
    const FieldReader f = ZTRY(FieldReader::open(value, "TranslateArticleResult", std::move(path)));
    TranslateArticleResult r;
    r.ok = ZTRY(f.required_boolean("ok"));
    r.translated = ZTRY(f.text("translated"));
    r.error = ZTRY(f.text("error"));
    return r;
}

Result<ExplainNewsResult> ExplainNewsResult::read(const nlohmann::json& value, std::string path) {
    const FieldReader f = ZTRY(FieldReader::open(value, "ExplainNewsResult", std::move(path)));
    ExplainNewsResult r;
    r.ok = ZTRY(f.required_boolean("ok"));
    // The explanation is optional because a reply can carry only ok and an error. Test it before
    // use, even when ok is true, since this read does not link the two.
    r.explanation = ZTRY(f.record<NewsExplanation>("explanation"));
    r.cached = ZTRY(f.boolean("cached"));
    r.error = ZTRY(f.text("error"));
    return r;
}

}  // namespace zemlo::cloud
