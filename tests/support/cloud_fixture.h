#pragma once

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include "auth/signed_in.h"
#include "support/fake_http_server.h"

namespace zemlo::test {

using ScopedCloudEnv = ScopedEnv;

inline constexpr const char* kSignedInUid = "u-1";

// A fake cloud-function gateway on loopback: the base URL points at it, no proxy or token is
// configured, and "u-1" is the signed-in user.
class CloudFake {
public:
    CloudFake() {
        auto started = FakeHttpServer::start();
        if (!started.ok()) {
            ADD_FAILURE() << started.error();
            return;
        }
        server_ = started.take();
        env_.reset(new ScopedCloudEnv{{"http_proxy", std::nullopt},
                                      {"https_proxy", std::nullopt},
                                      {"HTTPS_PROXY", std::nullopt},
                                      {"all_proxy", std::nullopt},
                                      {"ALL_PROXY", std::nullopt},
                                      {"CLOUDBASE_HTTP_ACCESS_TOKEN", std::nullopt},
                                      {"CLOUDBASE_FUNCTION_BASE_URL", server_->base_url()}});
        auth::set_signed_in_uid_source([] {
            return Result<std::optional<std::string>>(std::optional<std::string>(kSignedInUid));
        });
    }
    ~CloudFake() { auth::set_signed_in_uid_source(nullptr); }
    CloudFake(const CloudFake&) = delete;
    CloudFake& operator=(const CloudFake&) = delete;

    FakeHttpServer& server() { return *server_; }

private:
    std::unique_ptr<FakeHttpServer> server_;
    std::unique_ptr<ScopedCloudEnv> env_;  // after the server: restored before it stops
};

}  // namespace zemlo::test
