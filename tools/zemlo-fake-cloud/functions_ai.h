#pragma once

#include "fake_cloud.h"

namespace zemlo::fake_cloud {

// The stateful stand-ins of the coach, recommendation and news functions: chatWithAI,
// recommendResources, explainNews, getNews, getNewsDetail, getNewspaperEdition and
// translateArticle. Scripted replies still take precedence over them.
void add_ai_functions(FakeCloud& cloud);

}  // namespace zemlo::fake_cloud
