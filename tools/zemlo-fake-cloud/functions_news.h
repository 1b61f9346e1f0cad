#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fake_cloud.h"

namespace zemlo::fake_cloud {

// A small fixed news catalogue dated today (Asia/Shanghai), shared by the news and AI functions.
const nlohmann::ordered_json& news_catalog();
// The article of that id, or nullptr.
const nlohmann::ordered_json* find_news(std::string_view id);
std::string shanghai_today();

// getNews, getNewsDetail, getNewspaperEdition, translateArticle.
void add_news_functions(FakeCloud& cloud);

// Reply helpers of the fake functions.
test::HttpReply ok_reply(const nlohmann::ordered_json& body);
test::HttpReply refused(int status, std::string_view code, std::string_view error);
// Answers 400 where the wrapped handler meets a body of an unexpected shape instead of throwing.
Handler guarded(Handler handler);
// The request body as a JSON object, or nothing when it is not one.
bool read_request(const test::HttpRequest& request, nlohmann::json& out);

}  // namespace zemlo::fake_cloud
