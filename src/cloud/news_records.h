#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud/record_fields.h"
#include "core/result.h"

// Records of the news functions. Every record reads from a cloud reply with
// `read(value, path)` and writes for the page with `to_json()`: every member present, in a fixed
// order, an absent optional one as JSON null.
namespace zemlo::cloud {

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

    [[nodiscard]] static Result<NewsExplanation> read(const nlohmann::json& value,
                                                      std::string path = {});
    OrderedJson to_json() const;
};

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
    std::optional<std::int32_t> global_weight;
    std::optional<std::string> content;
    std::optional<std::string> content_zh;
    std::optional<std::string> content_en;
    std::optional<std::string> source_lang;
    std::optional<std::string> image_url;
    std::vector<std::string> occupations;
    std::optional<NewsExplanation> ai_explanation;
    std::optional<std::string> tts_url;
    std::optional<std::string> tts_text_hash;
    std::optional<std::string> edition_date;
    std::optional<std::vector<std::string>> editions;
    std::optional<bool> is_headline;
    std::optional<std::string> bucket;
    std::optional<double> relevance_score;
    std::optional<std::vector<std::string>> matched_goal_ids;
    std::optional<std::vector<std::string>> matched_goal_titles;

    [[nodiscard]] static Result<NewsItem> read(const nlohmann::json& value, std::string path = {});
    OrderedJson to_json() const;
};

// Names one article for getNewsDetail and translateArticle; absent members are left out.
struct NewsArticleRequest {
    std::string id;
    std::optional<std::string> edition_date;
    std::optional<std::string> edition;

    OrderedJson to_json() const;
};

struct GetNewsResult {
    std::vector<NewsItem> items;
    std::optional<std::vector<NewsItem>> related;
    std::optional<std::vector<NewsItem>> world;
    std::optional<std::string> related_mode;
    std::optional<std::string> related_empty_hint;
    std::optional<bool> related_pending;
    std::optional<std::string> profile_deferred_hint;

    [[nodiscard]] static Result<GetNewsResult> read(const nlohmann::json& value,
                                                    std::string path = {});
    OrderedJson to_json() const;
};

struct NewsDetailResult {
    NewsItem item;

    [[nodiscard]] static Result<NewsDetailResult> read(const nlohmann::json& value,
                                                       std::string path = {});
    OrderedJson to_json() const;
};

struct GetNewspaperEditionResult {
    bool ok = true;
    std::string requested_date;
    nlohmann::json edition;  // the cloud's document, passed through (null when it has none)
    bool delayed = false;

    [[nodiscard]] static Result<GetNewspaperEditionResult> read(const nlohmann::json& value,
                                                                std::string path = {});
    OrderedJson to_json() const;
};

struct TranslateArticleResult {
    bool ok = true;
    std::optional<std::string> translated;
    std::optional<std::string> error;

    [[nodiscard]] static Result<TranslateArticleResult> read(const nlohmann::json& value,
                                                             std::string path = {});
};

struct ExplainNewsResult {
    bool ok = true;
    std::optional<NewsExplanation> explanation;
    std::optional<bool> cached;
    std::optional<std::string> error;

    [[nodiscard]] static Result<ExplainNewsResult> read(const nlohmann::json& value,
                                                        std::string path = {});
};

}  // namespace zemlo::cloud
