#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud/record_fields.h"
#include "core/result.h"

// Records of the coach chat and the resource recommendations (see news_records.h for the rules).
namespace zemlo::cloud {

// One turn of the conversation the page sends; members other than role and content are ignored.
struct ChatMessage {
    std::string role;
    std::string content;

    [[nodiscard]] static Result<ChatMessage> read(const nlohmann::json& value,
                                                  std::string path = {});
    OrderedJson to_json() const;
};

struct ChatWithAiResult {
    bool ok = true;
    std::optional<std::string> reply;
    std::optional<std::string> insight;
    std::optional<std::string> question;
    std::optional<std::string> scene;
    std::optional<bool> cached;
    std::optional<std::vector<nlohmann::json>> actions;
    std::optional<std::int32_t> notes_saved;
    std::optional<std::vector<std::string>> notes;
    std::optional<std::string> error;

    [[nodiscard]] static Result<ChatWithAiResult> read(const nlohmann::json& value,
                                                       std::string path = {});
    OrderedJson to_json() const;
};

struct RecommendResourceItem {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> icon;
    std::optional<std::string> url;
    std::optional<std::string> category;
    std::optional<std::string> description;
    double score = 0;
    std::string reason;

    [[nodiscard]] static Result<RecommendResourceItem> read(const nlohmann::json& value,
                                                            std::string path = {});
    OrderedJson to_json() const;
};

struct RecommendResourcesResult {
    std::vector<RecommendResourceItem> items;
    std::string mode;
    bool cache_hit = false;
    std::optional<std::string> profile_fingerprint;
    std::optional<std::string> empty_hint;
    std::optional<std::string> profile_deferred_hint;
    std::optional<bool> invalidated;

    [[nodiscard]] static Result<RecommendResourcesResult> read(const nlohmann::json& value,
                                                               std::string path = {});
    OrderedJson to_json() const;
};

}  // namespace zemlo::cloud
