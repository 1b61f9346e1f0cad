/*
 * Declares the navigator's records as plain structs, each with a constexpr schema() that binds
 * JSON names to fields for the generic record code. Results nest other records, such as a bookmark
 * or a profile, and a nested record brings its own required members with it. Where an entry lists
 * two names, a camelCase and a snake_case spelling belong to the same field. Whether a member is
 * required, optional or defaulted differs between records that look alike, so the rule has to be
 * looked up in the record at hand.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud/record_fields.h"

// Records of the website navigator: bookmarks, recently opened sites, the usage log, the user's
// own sites and submissions, the website check and the website search.
namespace zemlo::cloud {

// A website as the page names it when it bookmarks or opens one.
struct BookmarkWebsiteInput {
    // Unset for a site that has no id to give; url and name are what the page must supply.
    std::optional<std::string> website_id;
    std::string url;
    std::string name;
    std::string icon;
    std::optional<std::string> category;
    std::vector<std::string> occupations;

    static constexpr auto schema() {
        using R = BookmarkWebsiteInput;
        return record::Schema{
            "BookmarkWebsiteInput",
            optional("websiteId", &R::website_id),
            required("url", &R::url),
            required("name", &R::name),
            defaulted("icon", &R::icon),
            optional("category", &R::category),
            defaulted("occupations", &R::occupations),
        };
    }
};

// The stored form of a bookmark: the fields of BookmarkWebsiteInput plus its own id, the owner's
// uid and the creation time.
struct Bookmark {
    std::string id;
    std::string uid;
    std::optional<std::string> website_id;
    std::string url;
    std::string name;
    std::string icon;
    std::optional<std::string> category;
    std::vector<std::string> occupations;
    // Kept as the text received; reading the record does not check that it is a date.
    std::string created_at;

    static constexpr auto schema() {
        using R = Bookmark;
        // Only the members made of two words have a second spelling. A bookmark with created_at
        // and no createdAt still satisfies the required entry.
        return record::Schema{
            "Bookmark",
            required("id", &R::id),
            required("uid", &R::uid),
            optional({"websiteId", "website_id"}, &R::website_id),
            required("url", &R::url),
            required("name", &R::name),
            defaulted("icon", &R::icon),
            optional("category", &R::category),
            defaulted("occupations", &R::occupations),
            required({"createdAt", "created_at"}, &R::created_at),
        };
    }
};

struct GetBookmarksResult {
    std::vector<Bookmark> items;

    static constexpr auto schema() {
        // Required, so a reply without items is an error and not an empty list; a user with no
        // bookmarks needs "items": []. ListUserWebsitesResult is more lenient.
        return record::Schema{"GetBookmarksResult", required("items", &GetBookmarksResult::items)};
    }
};

struct ToggleBookmarkResult {
    // Any text is accepted here, so code that branches on the action needs a case for values it
    // does not know.
    std::string action;
    // May be unset even when the call succeeded, so test it before use.
    std::optional<Bookmark> bookmark;

    static constexpr auto schema() {
        using R = ToggleBookmarkResult;
        return record::Schema{
            "ToggleBookmarkResult",
            required("action", &R::action),
            optional("bookmark", &R::bookmark),
        };
    }
};

struct UpsertWebsiteRecentResult {
    // Starts as false, so a result built in code does not claim success until it is set.
    bool ok = false;
    std::optional<std::string> action;
    std::optional<std::int32_t> trimmed;
    // Has three states. Testing the optional itself only tells whether the reply had the member;
    // {"skipped":false} passes such a test, so read the value inside.
    std::optional<bool> skipped;

    static constexpr auto schema() {
        using R = UpsertWebsiteRecentResult;
        return record::Schema{
            "UpsertWebsiteRecentResult",      required("ok", &R::ok),
            optional("action", &R::action),   optional("trimmed", &R::trimmed),
            optional("skipped", &R::skipped),
        };
    }
};

struct LogUserActionResult {
    bool ok = false;

    static constexpr auto schema() {
        return record::Schema{"LogUserActionResult", required("ok", &LogUserActionResult::ok)};
    }
};

// A profile must carry id and subscription; the lists and the remaining texts may be missing. Both
// results below embed this record, so a change to its required members affects them as well.
struct UserProfile {
    std::string id;
    std::optional<std::string> email;
    std::vector<std::string> selected_occupations;
    std::vector<std::string> occupation_details;
    std::vector<std::string> topics;
    // A profile built in code starts with "zh", unlike the other texts, which start empty.
    std::string language_preference = "zh";
    std::string custom_occupation;
    std::string subscription;
    // Unset means that no expiry was given, which is not the same as expired.
    std::optional<std::string> subscription_expiry;

    static constexpr auto schema() {
        using R = UserProfile;
        return record::Schema{
            "UserProfile",
            required("id", &R::id),
            optional("email", &R::email),
            defaulted({"selectedOccupations", "selected_occupations"}, &R::selected_occupations),
            defaulted({"occupationDetails", "occupation_details"}, &R::occupation_details),
            defaulted("topics", &R::topics),
            defaulted({"languagePreference", "language_preference"}, &R::language_preference),
            defaulted({"customOccupation", "custom_occupation"}, &R::custom_occupation),
            required("subscription", &R::subscription),
            optional({"subscriptionExpiry", "subscription_expiry"}, &R::subscription_expiry),
        };
    }
};

struct GetUserProfileResult {
    UserProfile profile;
    bool exists = false;

    static constexpr auto schema() {
        using R = GetUserProfileResult;
        // Both members are required, so even a reply with exists false needs a profile object with
        // at least id and subscription.
        return record::Schema{
            "GetUserProfileResult",
            required("profile", &R::profile),
            required("exists", &R::exists),
        };
    }
};

// Carries the profile but no exists flag, so the two profile results cannot be read in each
// other's place.
struct UpdateUserProfileResult {
    UserProfile profile;

    static constexpr auto schema() {
        return record::Schema{"UpdateUserProfileResult",
                              required("profile", &UpdateUserProfileResult::profile)};
    }
};

// The body of a userWebsiteApi call; absent members are left out.
struct UserWebsiteApiRequest {
    std::string action;
    // Raw JSON whose shape depends on the caller; the schema passes it on without checking its
    // members.
    std::optional<nlohmann::json> item;
    std::optional<std::string> id;
    // Travels in the JSON body, apart from the bearer header that the function client builds from
    // the environment. The serialised request therefore contains a credential and does not belong
    // in logs.
    std::string access_token;
    std::optional<std::string> device_id;

    static constexpr auto schema() {
        using R = UserWebsiteApiRequest;
        // when_present drops the key altogether instead of writing null. With only action "x" and
        // token "t" set, the body is {"action":"x","accessToken":"t"}.
        return record::Schema{
            "UserWebsiteApiRequest",
            required("action", &R::action),
            when_present("item", &R::item),
            when_present("id", &R::id),
            required("accessToken", &R::access_token),
            when_present("deviceId", &R::device_id),
        };
    }
};

// One of the user's own sites or submissions.
struct UserWebsiteItem {
    std::string id;
    std::string name;
    std::string url;
    std::string icon;
    std::string description;
    std::optional<std::string> category;
    std::optional<std::string> audit_status;
    std::optional<std::string> audit_remark;
    std::optional<std::string> created_at;

    static constexpr auto schema() {
        using R = UserWebsiteItem;
        // Only id is required: {"id":"7"} reads as an item with empty name, url, icon and
        // description. The audit members stay optional, so a missing status can be told from an
        // empty one.
        return record::Schema{
            "UserWebsiteItem",
            required("id", &R::id),
            defaulted("name", &R::name),
            defaulted("url", &R::url),
            defaulted("icon", &R::icon),
            defaulted("description", &R::description),
            optional("category", &R::category),
            optional({"auditStatus", "audit_status"}, &R::audit_status),
            optional({"auditRemark", "audit_remark"}, &R::audit_remark),
            optional({"createdAt", "created_at"}, &R::created_at),
        };
    }
};

struct UserWebsiteMutationResult {
    UserWebsiteItem item;
    // Unset when the reply does not say, which differs from false; compare the value, not just its
    // presence.
    std::optional<bool> duplicate;

    static constexpr auto schema() {
        using R = UserWebsiteMutationResult;
        return record::Schema{
            "UserWebsiteMutationResult",
            required("item", &R::item),
            optional("duplicate", &R::duplicate),
        };
    }
};

struct ListUserWebsitesResult {
    std::vector<UserWebsiteItem> items;

    static constexpr auto schema() {
        // Defaulted, so a reply without items means that the user has no sites and is not an
        // error.
        return record::Schema{"ListUserWebsitesResult",
                              defaulted("items", &ListUserWebsitesResult::items)};
    }
};

struct UserWebsiteDeleteResult {
    std::string id;

    static constexpr auto schema() {
        return record::Schema{"UserWebsiteDeleteResult",
                              required("id", &UserWebsiteDeleteResult::id)};
    }
};

// A smaller view of a site than UserWebsiteItem: it has no icon, remark or creation time, and
// description is optional here instead of defaulting to empty text.
struct CheckWebsiteItem {
    std::string id;
    std::string name;
    std::string url;
    std::optional<std::string> category;
    std::optional<std::string> description;
    std::optional<std::string> audit_status;

    static constexpr auto schema() {
        using R = CheckWebsiteItem;
        return record::Schema{
            "CheckWebsiteItem",
            required("id", &R::id),
            defaulted("name", &R::name),
            defaulted("url", &R::url),
            optional("category", &R::category),
            optional("description", &R::description),
            optional({"auditStatus", "audit_status"}, &R::audit_status),
        };
    }
};

struct CheckWebsiteResult {
    std::optional<std::string> normalized_url;
    std::optional<CheckWebsiteItem> exact;
    std::vector<CheckWebsiteItem> similar;
    std::optional<CheckWebsiteItem> own_pending;

    static constexpr auto schema() {
        using R = CheckWebsiteResult;
        // Nothing is required, so a reply without these members reads as no exact match, nothing
        // similar and nothing pending. The three kinds of match are independent fields, and more
        // than one can be filled at once.
        return record::Schema{
            "CheckWebsiteResult",
            optional("normalizedUrl", &R::normalized_url),
            optional("exact", &R::exact),
            defaulted("similar", &R::similar),
            optional("ownPending", &R::own_pending),
        };
    }
};

struct WebsiteSearchItem {
    std::optional<std::string> id;
    std::string name;
    std::string url;
    std::string icon;
    std::string description;
    std::optional<std::string> category;
    std::vector<std::string> tags;
    std::vector<std::string> occupations;
    double global_weight = 0;
    bool needs_proxy = false;

    static constexpr auto schema() {
        using R = WebsiteSearchItem;
        // The reverse of CheckWebsiteItem: id may be missing, while name, url, icon and
        // description must be present. A site without an icon has to send an empty text, since
        // leaving the member out is an error.
        return record::Schema{
            "WebsiteSearchItem",
            optional("id", &R::id),
            required("name", &R::name),
            required("url", &R::url),
            required("icon", &R::icon),
            required("description", &R::description),
            optional("category", &R::category),
            defaulted("tags", &R::tags),
            defaulted("occupations", &R::occupations),
            defaulted({"globalWeight", "global_weight"}, &R::global_weight),
            defaulted({"needsProxy", "needs_proxy"}, &R::needs_proxy),
        };
    }
};

struct SearchWebsitesResult {
    std::string source;
    std::vector<WebsiteSearchItem> items;

    static constexpr auto schema() {
        using R = SearchWebsitesResult;
        // Both are required, so a search that finds nothing must still answer with its source and
        // an empty items list.
        return record::Schema{
            "SearchWebsitesResult",
            required("source", &R::source),
            required("items", &R::items),
        };
    }
};

}  // namespace zemlo::cloud
