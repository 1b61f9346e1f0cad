#pragma once

#include <memory>

#include "auth_service.h"
#include "fake_cloud.h"

namespace zemlo::fake_cloud {

// Sample content for a person trying the program against the stand-in (`--demo`):
// - GET /catalog.json answers a website catalogue of real public sites, readable from the page's
//   own origin;
// - every sign-in code is printed on standard output, as the "e-mail" that would carry it;
// - an address that asks for its first code is registered at once and given a few todos, notes
//   and reminders, so the notebook has something to show.
void add_demo_content(FakeCloud& cloud, const std::shared_ptr<FakeAuthService>& auth);

}  // namespace zemlo::fake_cloud
