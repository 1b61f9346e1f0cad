#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/fake_http_server.h"
#include "support/scoped_env.h"

namespace zemlo::test {

inline constexpr const char* kAsrSecretId = "AKIDvoiceTestId01";
inline constexpr const char* kAsrSecretKey = "voice-test-secret-key";

// The recognition endpoint on a loopback fake speaking TLS, trusted through SSL_CERT_FILE; the
// credentials set; a private temporary folder for the recordings. Restored at the end.
class VoiceEnv {
public:
    VoiceEnv() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zemlo-voice-XXXXXX").string();
        tmp_ = ::mkdtemp(pattern.data());
        auto started = FakeHttpServer::start();
        if (!started.ok()) {
            ADD_FAILURE() << started.error();
            return;
        }
        server_ = started.take();
        env_ = std::make_unique<ScopedEnv>(
            std::initializer_list<ScopedEnv::Setting>{{"http_proxy", std::nullopt},
                                                      {"https_proxy", std::nullopt},
                                                      {"HTTPS_PROXY", std::nullopt},
                                                      {"all_proxy", std::nullopt},
                                                      {"ALL_PROXY", std::nullopt},
                                                      {"ZEMLO_ASR_HOST", server_->host()},
                                                      {"SSL_CERT_FILE", server_->ca_file()},
                                                      {"TENCENT_SECRET_ID", kAsrSecretId},
                                                      {"TENCENT_SECRET_KEY", kAsrSecretKey},
                                                      {"TMPDIR", tmp_.string()}});
    }
    ~VoiceEnv() {
        env_.reset();
        server_.reset();
        std::error_code ec;
        std::filesystem::remove_all(tmp_, ec);
    }
    VoiceEnv(const VoiceEnv&) = delete;
    VoiceEnv& operator=(const VoiceEnv&) = delete;

    FakeHttpServer& server() { return *server_; }
    const std::filesystem::path& tmp() const { return tmp_; }
    ScopedEnv& env() { return *env_; }

private:
    std::filesystem::path tmp_;
    std::unique_ptr<FakeHttpServer> server_;
    std::unique_ptr<ScopedEnv> env_;
};

}  // namespace zemlo::test
