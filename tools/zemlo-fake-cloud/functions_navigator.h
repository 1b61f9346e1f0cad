#pragma once

#include <memory>

#include "auth_service.h"
#include "fake_cloud.h"
#include "rest_tables.h"

namespace zemlo::fake_cloud {

// The stateful stand-ins of the navigator's functions:
// - upsertWebsiteRecent writes `website_recents` of `tables` (a new row, or the user's row of the
//   same address counted up; opening times strictly rise);
// - getBookmarks / toggleBookmark keep bookmarks per uid and answer in snake_case;
// - logUserAction keeps the events; getUserProfile / updateUserProfile keep profiles per uid;
// - userWebsiteApi and checkWebsite know the user by `accessToken` as issued by `auth` (an
//   unknown token is refused with NEED_LOGIN): own sites with duplicates, submissions pending
//   review, the user's pending submission of a checked address;
// - searchWebsites matches a small catalogue literally (name, description, tags, address).
void add_navigator_functions(FakeCloud& cloud, const std::shared_ptr<RestTables>& tables,
                             const std::shared_ptr<FakeAuthService>& auth);

}  // namespace zemlo::fake_cloud
