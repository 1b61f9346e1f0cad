#pragma once

#include "support/loopback_env.h"

namespace zemlo::test {

inline constexpr const char* kAsrSecretId = "AKIDvoiceTestId01";
inline constexpr const char* kAsrSecretKey = "voice-test-secret-key";

// The recognition endpoint on a loopback fake speaking TLS, trusted through SSL_CERT_FILE; the
// credentials set; a private temporary folder for the recordings. Restored at the end.
class VoiceEnv : public LoopbackEnv {
public:
    VoiceEnv()
        : LoopbackEnv("zemlo-voice",
                      [](const FakeHttpServer& server, const std::filesystem::path& tmp) {
                          return Settings{{"ZEMLO_ASR_HOST", server.host()},
                                          {"TENCENT_SECRET_ID", kAsrSecretId},
                                          {"TENCENT_SECRET_KEY", kAsrSecretKey},
                                          {"TMPDIR", tmp.string()}};
                      }) {}
};

}  // namespace zemlo::test
