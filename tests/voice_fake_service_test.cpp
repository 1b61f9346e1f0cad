// The fake cloud's recognition service against the program's own request: it accepts what the
// program signs with the right pair and refuses, as the service does, what does not fit.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asr/transcribe.h"
#include "asr/wav_file.h"
#include "asr_service.h"
#include "fake_cloud.h"
#include "support/auth_env.h"
#include "support/loopback_http_server.h"
#include "support/voice_env.h"

namespace zemlo {
namespace {

using test::stderr_of;

// Runs the real transcription call against a local HTTPS server whose requests are answered by the
// fake cloud. The fixture registers the recognition service with the test credentials, then points
// the program's environment at the server and sets the signing clock. Each recognition writes a
// fresh WAV file, sends it and returns either the sentence or the error text. The refusal cases
// change one input at a time and put it back afterwards.
class FakeRecognitionTest : public ::testing::Test {
protected:
    test::VoiceEnv voice;  // credentials, TMPDIR and proxies; the endpoint is replaced below
    fake_cloud::FakeCloud cloud;
    // Declared after cloud, so it is destroyed first: its handler captures this and calls into
    // cloud.
    std::unique_ptr<test::LoopbackHttpServer> server;
    test::FixedClock clock{0};

    FakeRecognitionTest() {
        fake_cloud::AsrServiceOptions options;
        options.secret_id = test::kAsrSecretId;
        options.secret_key = test::kAsrSecretKey;
        options.sentence = "你好世界";
        fake_cloud::add_asr_service(cloud, options);
        server = test::LoopbackHttpServer::start(0, [this](const test::HttpRequest& r) {
                     return cloud.handle(r);
                 }).take();
        // The port can be read only once the server has started, so the endpoint is set after
        // that.
        voice.env().set("ZEMLO_ASR_HOST", "asr.localhost:" + std::to_string(server->port()));
        // OpenSSL takes its trusted certificates from this variable, which lets the client accept
        // the server's own authority.
        voice.env().set("SSL_CERT_FILE", server->ca_file());
        // Signatures carry a time that the service checks for age, so the clock starts at the
        // present instead of 0.
        clock.set_seconds(std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count());
    }

    // Recognises a WAV file holding `samples`.
    Result<std::string> recognise(const std::vector<std::int16_t>& samples) {
        const std::string path = (voice.tmp() / "recording.wav").string();
        // write_wav_file refuses an existing path, and tests call this more than once.
        std::filesystem::remove(path);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(asr::write_wav_file(path, samples).ok());
        Result<std::string> answer = std::string();
        (void)stderr_of([&] { answer = asr::transcribe(path, clock); });
        return answer;
    }
};

TEST_F(FakeRecognitionTest, AcceptsTheProgramsSignedRequest) {
    const auto sentence = recognise({100, -200, 300});
    ASSERT_TRUE(sentence.ok()) << sentence.error();
    EXPECT_EQ(sentence.value(), "你好世界");
    // All-zero samples give a successful but empty answer, although the service is set up with a
    // sentence; silence is not an error.
    const auto silence = recognise({0, 0, 0});
    ASSERT_TRUE(silence.ok()) << silence.error();
    EXPECT_EQ(silence.value(), "");
}

TEST_F(FakeRecognitionTest, RefusesWhatTheServiceWouldRefuse) {
    // The changes are stored as functions and run one by one in the loop, so building the table
    // alters nothing. The last one signs with a time 600 seconds in the past.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { voice.env().set("TENCENT_SECRET_KEY", "another key"); },
         "AuthFailure.SignatureFailure"},
        {[&] { voice.env().set("TENCENT_SECRET_ID", "AKIDsomeoneElse"); },
         "AuthFailure.SecretIdNotFound"},
        {[&] { clock.set_seconds(clock.now_unix_ms() / 1000 - 600); },
         "AuthFailure.SignatureExpire"},
    };
    // Saved before the loop, because the expiry case moves the clock.
    const std::int64_t now = clock.now_unix_ms() / 1000;
    for (const auto& [change, code] : cases) {
        change();
        const auto answer = recognise({1, 2, 3});
        ASSERT_FALSE(answer.ok()) << code;
        // Only the code is fixed; the message that follows it is left open.
        EXPECT_THAT(answer.error(),
                    ::testing::StartsWith("ASR 业务错误 code=Some(\"" + code + "\") message=Some("))
            << answer.error();
        // Undoing all three settings keeps each case down to a single fault, and leaves valid
        // credentials for the decoding check below.
        voice.env().set("TENCENT_SECRET_ID", test::kAsrSecretId);
        voice.env().set("TENCENT_SECRET_KEY", test::kAsrSecretKey);
        clock.set_seconds(now);
    }

    // A file that is not 16 kHz mono PCM.
    const std::string path = (voice.tmp() / "not-a-wav.wav").string();
    { std::ofstream(path) << "RIFF but not really a wave file at all, long enough to pass 44"; }
    Result<std::string> answer = std::string();
    (void)stderr_of([&] { answer = asr::transcribe(path, clock); });
    // The error has the form of a service answer, so the request was signed and sent, and it was
    // the audio that was refused.
    EXPECT_THAT(
        answer.error(),
        ::testing::StartsWith("ASR 业务错误 code=Some(\"FailedOperation.ErrorDecodeAudio\")"));
}

}  // namespace
}  // namespace zemlo
