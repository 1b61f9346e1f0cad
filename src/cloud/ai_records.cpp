/*
 * Converts the coach chat and recommendation records between JSON and C++ member by member. Each
 * read opens a FieldReader on the value and fills a local record; ZTRY hands the first failure to
 * the caller, so a half-filled record is not returned. Each to_json writes the members in a fixed
 * order and gives an absent optional as null, so the page sees the same set of keys whatever the
 * service left out.
 */
#include "cloud/ai_records.h"

#include <utility>

namespace zemlo::cloud {

Result<ChatMessage> ChatMessage::read(const nlohmann::json& value, std::string path) {
    const FieldReader f = ZTRY(FieldReader::open(value, "ChatMessage", std::move(path)));
    ChatMessage m;
    m.role = ZTRY(f.required_text("role"));
    m.content = ZTRY(f.required_text("content"));
    return m;
}

OrderedJson ChatMessage::to_json() const {
    OrderedJson out = OrderedJson::object();
    out["role"] = role;
    out["content"] = content;
    return out;
}

Result<ChatWithAiResult> ChatWithAiResult::read(const nlohmann::json& value, std::string path) {
    const FieldReader f = ZTRY(FieldReader::open(value, "ChatWithAiResult", std::move(path)));
    ChatWithAiResult r;
    // Required, so the field's initial true never stands in for a missing member; the members
    // below may be absent without failing the read.
    r.ok = ZTRY(f.required_boolean("ok"));
    r.reply = ZTRY(f.text("reply"));
    r.insight = ZTRY(f.text("insight"));
    r.question = ZTRY(f.text("question"));
    r.scene = ZTRY(f.text("scene"));
    r.cached = ZTRY(f.boolean("cached"));
    r.actions = ZTRY(f.list("actions"));
    r.notes_saved = ZTRY(f.i32("notesSaved"));
    r.notes = ZTRY(f.text_list("notes"));
    r.error = ZTRY(f.text("error"));
    return r;
}

OrderedJson ChatWithAiResult::to_json() const {
    OrderedJson out = OrderedJson::object();
    out["ok"] = ok;
    out["reply"] = or_null(reply);
    out["insight"] = or_null(insight);
    out["question"] = or_null(question);
    out["scene"] = or_null(scene);
    out["cached"] = or_null(cached);
    // An absent list and an empty one stay distinct: no actions gives null, a list with no
    // elements gives []. The elements are free-form JSON, converted one by one to the ordered
    // type.
    if (actions) {
        OrderedJson list = OrderedJson::array();
        for (const auto& action : *actions) list.push_back(to_ordered(action));
        out["actions"] = std::move(list);
    } else {
        out["actions"] = nullptr;
    }
    out["notesSaved"] = or_null(notes_saved);
    out["notes"] = or_null(notes);
    out["error"] = or_null(error);
    return out;
}

Result<RecommendResourceItem> RecommendResourceItem::read(const nlohmann::json& value,
                                                          std::string path) {
    const FieldReader f = ZTRY(FieldReader::open(value, "RecommendResourceItem", std::move(path)));
    RecommendResourceItem item;
    item.id = ZTRY(f.required_text("id"));
    item.name = ZTRY(f.text("name"));
    item.icon = ZTRY(f.text("icon"));
    item.url = ZTRY(f.text("url"));
    item.category = ZTRY(f.text("category"));
    item.description = ZTRY(f.text("description"));
    // A missing score becomes 0 and a missing reason becomes empty text, so neither needs an
    // optional. An item read from {"id":"a"} is therefore written with score 0, reason "" and null
    // for the other five members.
    item.score = ZTRY(f.number_or("score", 0));
    item.reason = ZTRY(f.text_or("reason", ""));
    return item;
}

OrderedJson RecommendResourceItem::to_json() const {
    // Insertion order is output order here, and it differs from the order of reading: score and
    // reason come straight after id.
    OrderedJson out = OrderedJson::object();
    out["id"] = id;
    out["score"] = score;
    out["reason"] = reason;
    out["name"] = or_null(name);
    out["url"] = or_null(url);
    out["icon"] = or_null(icon);
    out["description"] = or_null(description);
    out["category"] = or_null(category);
    return out;
}

Result<RecommendResourcesResult> RecommendResourcesResult::read(const nlohmann::json& value,
                                                                std::string path) {
    const FieldReader f =
        ZTRY(FieldReader::open(value, "RecommendResourcesResult", std::move(path)));
    RecommendResourcesResult r;
    // Each element goes through RecommendResourceItem's own rules, so an id is required in every
    // one; a missing list reads as empty.
    r.items = ZTRY(f.record_list_or_empty<RecommendResourceItem>("items"));
    r.mode = ZTRY(f.text_or("mode", ""));
    r.cache_hit = ZTRY(f.boolean_or("cacheHit", false));
    r.profile_fingerprint = ZTRY(f.text("profileFingerprint"));
    r.empty_hint = ZTRY(f.text("emptyHint"));
    r.profile_deferred_hint = ZTRY(f.text("profileDeferredHint"));
    r.invalidated = ZTRY(f.boolean("invalidated"));
    return r;
}

OrderedJson RecommendResourcesResult::to_json() const {
    OrderedJson out = OrderedJson::object();
    out["items"] = list_to_json(items);
    out["mode"] = mode;
    out["cacheHit"] = cache_hit;
    out["profileFingerprint"] = or_null(profile_fingerprint);
    out["emptyHint"] = or_null(empty_hint);
    out["profileDeferredHint"] = or_null(profile_deferred_hint);
    out["invalidated"] = or_null(invalidated);
    return out;
}

}  // namespace zemlo::cloud
