/*
 * Declares the records as plain structs, each with a constexpr schema() that ties JSON member
 * names to fields through member pointers. Generic record code works from that table, so a new
 * field takes part only once it is listed there. The kind of entry says what a missing member
 * means: required makes it an error, optional leaves the field unset, defaulted gives a plain
 * value.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud/record_fields.h"

// Records of the coach chat and the resource recommendations.
namespace zemlo::cloud {

// One turn of the conversation the page sends; members other than role and content are ignored.
struct ChatMessage {
    std::string role;
    std::string content;

    static constexpr auto schema() {
        return record::Schema{
            "ChatMessage",
            required("role", &ChatMessage::role),
            required("content", &ChatMessage::content),
        };
    }
};

struct ChatWithAiResult {
    // Starts as true for results built in code; a reply has to state it, because the schema marks
    // it required.
    bool ok = true;
    std::optional<std::string> reply;
    std::optional<std::string> insight;
    std::optional<std::string> question;
    std::optional<std::string> scene;
    std::optional<bool> cached;
    // Kept as raw JSON, so the shape of an action is not checked when the record is read; whoever
    // uses one must check it.
    std::optional<std::vector<nlohmann::json>> actions;
    std::optional<std::int32_t> notes_saved;
    std::optional<std::vector<std::string>> notes;
    std::optional<std::string> error;

    static constexpr auto schema() {
        using R = ChatWithAiResult;
        return record::Schema{
            "ChatWithAiResult",
            required("ok", &R::ok),
            optional("reply", &R::reply),
            optional("insight", &R::insight),
            optional("question", &R::question),
            optional("scene", &R::scene),
            optional("cached", &R::cached),
            optional("actions", &R::actions),
            optional("notesSaved", &R::notes_saved),
            optional("notes", &R::notes),
            optional("error", &R::error),
        };
    }
};

// Only id is required. A recommendation without a name or url still reads, so users of the record
// must handle both being unset.
struct RecommendResourceItem {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> icon;
    std::optional<std::string> url;
    std::optional<std::string> category;
    std::optional<std::string> description;
    double score = 0;
    std::string reason;

    static constexpr auto schema() {
        using R = RecommendResourceItem;
        // written_in fixes the order of the output apart from the order of the entries. It repeats
        // all eight JSON names, so a member added or renamed above must be changed in that list
        // too.
        return record::Schema{
            "RecommendResourceItem",
            required("id", &R::id),
            optional("name", &R::name),
            optional("icon", &R::icon),
            optional("url", &R::url),
            optional("category", &R::category),
            optional("description", &R::description),
            defaulted("score", &R::score),
            defaulted("reason", &R::reason),
        }
            .written_in(
                {"id", "score", "reason", "name", "url", "icon", "description", "category"});
    }
};

// No member is required: a reply that names none of them reads as an empty list with cache_hit
// false and the hints unset.
struct RecommendResourcesResult {
    std::vector<RecommendResourceItem> items;
    std::string mode;
    bool cache_hit = false;
    std::optional<std::string> profile_fingerprint;
    std::optional<std::string> empty_hint;
    std::optional<std::string> profile_deferred_hint;
    std::optional<bool> invalidated;

    static constexpr auto schema() {
        using R = RecommendResourcesResult;
        return record::Schema{
            "RecommendResourcesResult",
            defaulted("items", &R::items),
            defaulted("mode", &R::mode),
            defaulted("cacheHit", &R::cache_hit),
            optional("profileFingerprint", &R::profile_fingerprint),
            optional("emptyHint", &R::empty_hint),
            optional("profileDeferredHint", &R::profile_deferred_hint),
            optional("invalidated", &R::invalidated),
        };
    }
};

}  // namespace zemlo::cloud
