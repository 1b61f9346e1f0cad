#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_http_server.h"
#include "support/scoped_env.h"

namespace zemlo::test {

// A loopback fake speaking TLS, trusted through SSL_CERT_FILE, no proxy in the way, a private
// temporary folder, and the service's own settings made from the fake; all restored at the end.
class LoopbackEnv {
public:
    using Settings = std::vector<ScopedEnv::Setting>;

    // `settings` gets the started server and the private folder.
    template <class MakeSettings>
    LoopbackEnv(const char* folder_prefix, MakeSettings settings) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(folder_prefix) + "-XXXXXX"))
                .string();
        tmp_ = ::mkdtemp(pattern.data());
        auto started = FakeHttpServer::start();
        if (!started.ok()) {
            ADD_FAILURE() << started.error();
            return;
        }
        server_ = started.take();
        Settings all = {{"http_proxy", std::nullopt},  {"https_proxy", std::nullopt},
                        {"HTTPS_PROXY", std::nullopt}, {"all_proxy", std::nullopt},
                        {"ALL_PROXY", std::nullopt},   {"SSL_CERT_FILE", server_->ca_file()}};
        for (auto& setting : settings(*server_, tmp_)) all.push_back(std::move(setting));
        env_ = std::make_unique<ScopedEnv>(all);
    }
    ~LoopbackEnv() {
        env_.reset();
        server_.reset();
        std::error_code ec;
        std::filesystem::remove_all(tmp_, ec);
    }
    LoopbackEnv(const LoopbackEnv&) = delete;
    LoopbackEnv& operator=(const LoopbackEnv&) = delete;

    FakeHttpServer& server() { return *server_; }
    const FakeHttpServer& server() const { return *server_; }
    const std::filesystem::path& tmp() const { return tmp_; }
    ScopedEnv& env() { return *env_; }

private:
    std::filesystem::path tmp_;
    std::unique_ptr<FakeHttpServer> server_;
    std::unique_ptr<ScopedEnv> env_;
};

}  // namespace zemlo::test
