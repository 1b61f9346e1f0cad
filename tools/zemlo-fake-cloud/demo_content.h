#pragma once

#include <memory>

#include "auth_service.h"
#include "fake_cloud.h"

namespace zemlo::fake_cloud {

// Sample content for a person trying the program against the stand-in (`--demo`):
// - GET /catalog.json answers a website catalogue of real public sites (version "2026.12.01"),
//   readable from the page's own origin;
// - every sign-in code is printed on standard output, as the "e-mail" that would carry it;
// - an address signed up (its first sign-in) is given a few todos, notes and reminders, so the
//   notebook has something to show.
void add_demo_content(FakeCloud& cloud, const std::shared_ptr<FakeAuthService>& auth);

}  // namespace zemlo::fake_cloud
