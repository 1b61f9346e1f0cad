#pragma once

#include "commands/command.h"

// Commands answered by cloud functions: each reads its arguments, writes its request body and
// hands the page the reply record (cloud/function_client.h does the rest).
namespace zemlo::commands {

Result<std::string> chat_with_ai(const InvokeCall& call);
Result<std::string> recommend_resources(const InvokeCall& call);
Result<std::string> explain_news(const InvokeCall& call);

Result<std::string> get_news(const InvokeCall& call);
Result<std::string> get_news_detail(const InvokeCall& call);
Result<std::string> get_newspaper_edition(const InvokeCall& call);
Result<std::string> translate_article(const InvokeCall& call);

Result<std::string> get_memos(const InvokeCall& call);
Result<std::string> create_memo(const InvokeCall& call);
Result<std::string> update_memo(const InvokeCall& call);
Result<std::string> delete_memo(const InvokeCall& call);
Result<std::string> manage_goals(const InvokeCall& call);
Result<std::string> manage_reviews(const InvokeCall& call);
Result<std::string> manage_countdowns(const InvokeCall& call);
Result<std::string> coach_review_value(const InvokeCall& call);
Result<std::string> coach_challenge_goal(const InvokeCall& call);

// The website navigator: the database reads (categories, recently opened sites) and the cloud
// functions of bookmarks, opened sites, the usage log, the profile, the user's own sites, the
// website check and the website search.
Result<std::string> list_website_categories(const InvokeCall& call);
Result<std::string> list_website_recents(const InvokeCall& call);
Result<std::string> upsert_website_recent(const InvokeCall& call);
Result<std::string> get_bookmarks(const InvokeCall& call);
Result<std::string> toggle_bookmark(const InvokeCall& call);
Result<std::string> log_user_action(const InvokeCall& call);
Result<std::string> get_user_profile(const InvokeCall& call);
Result<std::string> update_user_profile(const InvokeCall& call);
Result<std::string> user_website_api(const InvokeCall& call);
Result<std::string> check_website(const InvokeCall& call);
Result<std::string> search_websites(const InvokeCall& call);

}  // namespace zemlo::commands
