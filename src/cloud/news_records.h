/*
 * Declares the news records as plain structs, each with a constexpr schema() that ties JSON keys
 * to members through member pointers. A schema holds the record's name followed by one entry per
 * member, and the entry's kind sets the rule for absence: required, optional, defaulted or
 * when_present. Keys given as a pair accept a second, snake-case spelling. Since the structs hold
 * no logic of their own, a change to a member's type usually calls for a change of its entry kind
 * too.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud/record_fields.h"

// Records of the news functions, read from cloud replies and written for the page
// (record::read, record::write).
namespace zemlo::cloud {

// Absence is modelled in two ways. what, why, so_what_next and prompt_version are optionals, so a
// caller can tell that they were not given; the other members are plain strings and lists that are
// simply empty in that case.
struct NewsExplanation {
    std::optional<std::string> what;
    std::optional<std::string> why;
    std::optional<std::string> so_what_next;
    std::vector<std::string> open_questions;
    std::vector<std::string> implications;
    std::vector<std::string> matched_goals;
    std::vector<std::string> watch;
    std::string irrelevance_note;
    std::optional<std::string> prompt_version;
    std::string facts;
    std::string background;
    std::string details;
    std::string model;
    std::vector<std::string> reading;

    // The entries follow the order of the members above. A defaulted entry takes only a key and a
    // member pointer, so the value it falls back on is the one the member starts with, here an
    // empty string or list.
    static constexpr auto schema() {
        using R = NewsExplanation;
        return record::Schema{
            "NewsExplanation",
            optional("what", &R::what),
            optional("why", &R::why),
            optional({"soWhatNext", "so_what_next"}, &R::so_what_next),
            defaulted({"openQuestions", "open_questions"}, &R::open_questions),
            defaulted("implications", &R::implications),
            defaulted("matchedGoals", &R::matched_goals),
            defaulted("watch", &R::watch),
            defaulted("irrelevanceNote", &R::irrelevance_note),
            optional("promptVersion", &R::prompt_version),
            defaulted("facts", &R::facts),
            defaulted("background", &R::background),
            defaulted("details", &R::details),
            defaulted("model", &R::model),
            defaulted("reading", &R::reading),
        };
    }
};

// One article as it appears in lists and in the detail reply. id, title and url are plain strings
// and required; code that reads any of the optional members has to handle their absence, including
// the base summary and content, not just the translated variants.
struct NewsItem {
    std::string id;
    std::string title;
    std::optional<std::string> title_zh;
    std::optional<std::string> title_en;
    std::optional<std::string> summary;
    std::optional<std::string> summary_zh;
    std::optional<std::string> summary_en;
    std::string url;
    std::optional<std::string> published_at;
    std::optional<std::string> category;
    std::optional<std::string> source_name;
    std::optional<std::string> region;
    // Fixed at 32 bits, so a weight has to fit the range of std::int32_t. relevance_score, by
    // contrast, is a double and may carry a fraction.
    std::optional<std::int32_t> global_weight;
    std::optional<std::string> content;
    std::optional<std::string> content_zh;
    std::optional<std::string> content_en;
    std::optional<std::string> source_lang;
    std::optional<std::string> image_url;
    // A plain list, so a missing one and an empty one are the same to callers. editions and the
    // matched goal lists are optional and keep the two cases apart.
    std::vector<std::string> occupations;
    std::optional<NewsExplanation> ai_explanation;
    std::optional<std::string> tts_url;
    std::optional<std::string> tts_text_hash;
    std::optional<std::string> edition_date;
    std::optional<std::vector<std::string>> editions;
    std::optional<bool> is_headline;
    std::optional<std::string> bucket;
    std::optional<double> relevance_score;
    // The ids and titles are two separate lists, and the schema does not tie their lengths
    // together. Code that pairs them by index must compare the sizes first.
    std::optional<std::vector<std::string>> matched_goal_ids;
    std::optional<std::vector<std::string>> matched_goal_titles;

    static constexpr auto schema() {
        using R = NewsItem;
        return record::Schema{
            "NewsItem",
            required("id", &R::id),
            required("title", &R::title),
            optional("titleZh", &R::title_zh),
            optional({"titleEn", "title_en"}, &R::title_en),
            optional("summary", &R::summary),
            optional("summaryZh", &R::summary_zh),
            optional({"summaryEn", "summary_en"}, &R::summary_en),
            required("url", &R::url),
            optional("publishedAt", &R::published_at),
            optional("category", &R::category),
            optional("sourceName", &R::source_name),
            optional("region", &R::region),
            optional("globalWeight", &R::global_weight),
            optional("content", &R::content),
            optional({"contentZh", "content_zh"}, &R::content_zh),
            optional({"contentEn", "content_en"}, &R::content_en),
            optional({"sourceLang", "source_lang"}, &R::source_lang),
            optional({"imageUrl", "image_url"}, &R::image_url),
            defaulted("occupations", &R::occupations),
            optional("aiExplanation", &R::ai_explanation),
            optional({"ttsUrl", "tts_url"}, &R::tts_url),
            optional({"ttsTextHash", "tts_text_hash"}, &R::tts_text_hash),
            optional({"editionDate", "edition_date"}, &R::edition_date),
            optional("editions", &R::editions),
            optional({"isHeadline", "is_headline"}, &R::is_headline),
            optional("bucket", &R::bucket),
            optional({"relevanceScore", "relevance_score"}, &R::relevance_score),
            optional({"matchedGoalIds", "matched_goal_ids"}, &R::matched_goal_ids),
            optional({"matchedGoalTitles", "matched_goal_titles"}, &R::matched_goal_titles),
        };
    }
};

// Names one article for getNewsDetail and translateArticle; absent members are left out.
struct NewsArticleRequest {
    std::string id;
    std::optional<std::string> edition_date;
    std::optional<std::string> edition;

    // when_present is what makes this a request body: an unset edition_date produces no
    // editionDate key, where an optional entry in the reply records produces one.
    static constexpr auto schema() {
        using R = NewsArticleRequest;
        return record::Schema{
            "NewsArticleRequest",
            required("id", &R::id),
            when_present("editionDate", &R::edition_date),
            when_present("edition", &R::edition),
        };
    }
};

// Only items is sure to exist after a read. related and world are optional lists, so check that
// each one is set before looping over it; a set but empty list is a different answer from no list.
struct GetNewsResult {
    std::vector<NewsItem> items;
    std::optional<std::vector<NewsItem>> related;
    std::optional<std::vector<NewsItem>> world;
    std::optional<std::string> related_mode;
    std::optional<std::string> related_empty_hint;
    // Has three states: true, false and not stated. Testing the optional itself only tells whether
    // the reply mentioned it, so read the value inside.
    std::optional<bool> related_pending;
    std::optional<std::string> profile_deferred_hint;

    static constexpr auto schema() {
        using R = GetNewsResult;
        return record::Schema{
            "GetNewsResult",
            required("items", &R::items),
            optional("related", &R::related),
            optional("world", &R::world),
            optional({"relatedMode", "related_mode"}, &R::related_mode),
            optional({"relatedEmptyHint", "related_empty_hint"}, &R::related_empty_hint),
            optional({"relatedPending", "related_pending"}, &R::related_pending),
            optional({"profileDeferredHint", "profile_deferred_hint"}, &R::profile_deferred_hint),
        };
    }
};

// Wraps the article under an "item" key, so the JSON is {"item": {...}} and not the bare article.
struct NewsDetailResult {
    NewsItem item;

    static constexpr auto schema() {
        return record::Schema{"NewsDetailResult", required("item", &NewsDetailResult::item)};
    }
};

struct GetNewspaperEditionResult {
    // The starting value matters only for a record built in code. A reply must state ok itself,
    // because its schema entry is required.
    bool ok = true;
    std::string requested_date;
    nlohmann::json edition;  // the cloud's document, passed through (null when it has none)
    bool delayed = false;

    static constexpr auto schema() {
        using R = GetNewspaperEditionResult;
        // Entries are listed in reading order, and written_in then sets another order for output:
        // requestedDate is the second entry but the last key written. The list names all four keys
        // in their camel-case spelling, so renaming a key means changing it in both places.
        return record::Schema{
            "GetNewspaperEditionResult",
            required("ok", &R::ok),
            defaulted({"requestedDate", "requested_date"}, &R::requested_date),
            required("edition", &R::edition),
            defaulted("delayed", &R::delayed),
        }
            .written_in({"ok", "edition", "delayed", "requestedDate"});
    }
};

// The text and the error are independent optionals. The type allows both, either or neither,
// whatever ok says, so callers should not infer one from the other.
struct TranslateArticleResult {
    bool ok = true;
    std::optional<std::string> translated;
    std::optional<std::string> error;

    static constexpr auto schema() {
        using R = TranslateArticleResult;
        return record::Schema{
            "TranslateArticleResult",
            required("ok", &R::ok),
            optional("translated", &R::translated),
            optional("error", &R::error),
        };
    }
};

// Carries the same explanation type that a NewsItem can hold, so both go through one schema and a
// member added to NewsExplanation shows up in both places.
struct ExplainNewsResult {
    bool ok = true;
    std::optional<NewsExplanation> explanation;
    std::optional<bool> cached;
    std::optional<std::string> error;

    static constexpr auto schema() {
        using R = ExplainNewsResult;
        return record::Schema{
            "ExplainNewsResult",
            required("ok", &R::ok),
            optional("explanation", &R::explanation),
            optional("cached", &R::cached),
            optional("error", &R::error),
        };
    }
};

}  // namespace zemlo::cloud
