// stop_voice_input from a recording on the fake capture host to the sentence, against the
// recognition endpoint on a loopback fake speaking TLS.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asr/tc3.h"
#include "asr/transcribe.h"
#include "audio/fake_capture.h"
#include "audio/recorder.h"
#include "support/auth_env.h"
#include "support/invoke_fixture.h"
#include "support/voice_env.h"

namespace zemlo {
namespace {

using audio::FakeCaptureHost;
using test::FixedClock;
using test::HttpReply;
using test::stderr_of;

// 23:30 UTC on 2025-01-01. The file name uses it in milliseconds, the signature and the
// X-TC-Timestamp header in seconds.
constexpr std::int64_t kNow = 1735774200;
// {1, -2, 3} at 16 kHz behind the 44-byte header (made with Python's base64 module).
constexpr const char* kWavBase64 =
    "UklGRioAAABXQVZFZm10IBAAAAABAAEAgD4AAAB9AAACABAAZGF0YQYAAAABAP7/AwA=";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Ties a recording on the fake capture host to the fake recognition server. A test sets the reply,
// calls record() to leave a recording running, then stops and transcribes it; the fixed clock
// makes file name, date and signature predictable.
class TranscribeTest : public test::InvokeFixture {
public:  // the failure table's set-up steps reach in
    test::VoiceEnv voice;
    std::shared_ptr<FakeCaptureHost> host = std::make_shared<FakeCaptureHost>();
    FixedClock clock{kNow};

    TranscribeTest() { audio::install_capture_host(host); }
    // A test that ended early may leave a recording running, so it is stopped while the fake host
    // is still installed. The result is dropped, as there may be nothing to stop.
    ~TranscribeTest() override {
        (void)audio::request_stop(audio::RECORDER_COMMANDS.get().value());
        audio::install_capture_host(nullptr);
    }

    // The name follows the clock, so two recordings at the same time share one path, and the
    // second can be written only if the first file is gone.
    std::string wav_path() const { return asr::wav_path(clock); }

    // A running recording that holds `samples` at 16 kHz, one channel.
    void record(std::vector<std::int16_t> samples) {
        FakeCaptureHost::Script s;
        s.config = audio::InputConfig{16000, 1, audio::SampleFormat::I16};
        host->set_script(s);
        (void)stderr_of([] { ASSERT_TRUE(audio::start_recording().ok()); });
        // An empty vector delivers nothing, which leaves a running recording with no samples. A
        // failed assertion here leaves only this helper, not the test that called it.
        if (!samples.empty()) {
            ASSERT_TRUE(host->deliver(std::move(samples)));
        }
    }

    // A later reply for "/" takes the place of an earlier one; the failure table sets a good reply
    // first and lets a case replace it.
    void reply(HttpReply r) { voice.server().reply("/", std::move(r)); }

    static HttpReply envelope(const std::string& response) {
        return HttpReply::json(200, R"({"Response":)" + response + "}");
    }
};

TEST_F(TranscribeTest, SendsTheSignedWavAndAnswersTheTrimmedSentence) {
    // The raw literal holds \t and \n as JSON escapes, which the reader decodes before the
    // trimming. The ideographic space in front must go as well as the plain blank.
    const std::string body = R"({"Response":{"Result":" 　明天开会。\t\n","RequestId":"r-1"}})";
    reply(HttpReply::json(200, body));
    record({1, -2, 3});
    // Starts as an error so that the success checked below can come only from the call. The
    // failure tests start from a success for the same reason.
    Result<std::string> sentence = make_error("");
    const auto log = stderr_of([&] { sentence = asr::stop_and_transcribe(clock); });
    ASSERT_TRUE(sentence.ok()) << sentence.error();
    EXPECT_EQ(sentence.value(), "明天开会。");

    const auto requests = voice.server().requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/");
    // DataLen counts the WAV's bytes, 44 of header plus 3 samples of 2 bytes = 50, not the 68
    // characters of base64. The text is compared whole because the signature covers these exact
    // bytes.
    const std::string payload =
        std::string(R"({"Data":")") + kWavBase64 +
        R"(","DataLen":50,"EngSerViceType":"16k_zh","ProjectId":0,"SourceType":1,)"
        R"("SubServiceType":2,"VoiceFormat":"wav"})";
    EXPECT_EQ(r.body, payload);
    // Headers that the HTTP library adds by itself are passed over. The X-TC- prefix lets an
    // unexpected header of that family through, so it would break the comparison below.
    std::vector<std::pair<std::string, std::string>> ours;
    for (const auto& [name, value] : r.headers) {
        if (name == "Content-Type" || name == "Host" || name.starts_with("X-TC-") ||
            name == "Authorization")
            ours.emplace_back(name, value);
    }
    const std::string host_name = voice.server().host();
    const auto authorization =
        asr::tc3_authorization(test::kAsrSecretId, test::kAsrSecretKey, kNow, payload, host_name);
    ASSERT_TRUE(authorization.ok());
    // HTTP/1.1 puts Host right after the request line (libcurl always does); the others keep
    // their order.
    EXPECT_EQ(ours, (std::vector<std::pair<std::string, std::string>>{
                        {"Host", host_name},
                        {"Content-Type", "application/json; charset=utf-8"},
                        {"X-TC-Action", "SentenceRecognition"},
                        {"X-TC-Version", "2019-06-14"},
                        {"X-TC-Timestamp", "1735774200"},
                        {"Authorization", authorization.value()},
                    }));
    EXPECT_FALSE(r.has_header("X-TC-Region"));

    const std::string path = wav_path();
    EXPECT_EQ(path, (voice.tmp() / "zemlo_voice_1735774200000.wav").string());
    EXPECT_FALSE(std::filesystem::exists(path));
    // The exact list also proves the order of the steps: the stop, the file, then the request.
    // Three frames at 16000 per second last 0.0001875 s, which prints as 0.000. The body is logged
    // as received, the sentence after trimming.
    EXPECT_EQ(lines_of(log),
              (std::vector<std::string>{
                  "[voice] stop_voice_input CALLED",
                  "[voice] stop_recording called",
                  "[voice] recorded samples=3 frames=3 duration=0.000s rate=16000 ch=1",
                  "[voice/audio] 停止录音 → " + path + " (3 samples @ 16kHz mono)",
                  "[voice] transcribe called, file size: 50 bytes, path=" + path,
                  "[voice/asr] 请求 SentenceRecognition path=" + path + " bytes=50 ts=1735774200",
                  "[voice] ASR HTTP status=200 OK body=" + body,
                  "[voice/asr] 识别成功 request_id=Some(\"r-1\") text=明天开会。",
              }));
    EXPECT_EQ(log.find(test::kAsrSecretKey), std::string::npos);
    EXPECT_EQ(log.find(test::kAsrSecretId), std::string::npos);
}

TEST_F(TranscribeTest, EveryFailureAfterTheFileIsWrittenRemovesIt) {
    struct Case {
        std::string name;
        // Runs after the default reply is set and before the recording starts, so a case can
        // replace the reply, the environment or the clock.
        std::function<void(TranscribeTest&)> setup;
        std::string error;  // a prefix when it ends in "…"
        // Whether the error also appears on a [voice/asr] line. In the table that holds for
        // failures from sending onwards, not for missing secrets or a refused timestamp.
        bool logged;
    };
    const std::string ok_body = R"({"Response":{"Result":"好","RequestId":"r"}})";
    // When both secrets are missing the id is reported, and an id that is not UTF-8 counts as
    // missing. Without SSL_CERT_FILE the fake server's certificate cannot be verified. Status 500
    // fails although its body is a good envelope, and a present Error fails the reply even when it
    // is empty and stands beside a Result.
    const std::vector<Case> cases = {
        {"no id", [](auto& t) { t.voice.env().unset("TENCENT_SECRET_ID"); },
         "缺少环境变量 TENCENT_SECRET_ID", false},
        {"no key", [](auto& t) { t.voice.env().unset("TENCENT_SECRET_KEY"); },
         "缺少环境变量 TENCENT_SECRET_KEY", false},
        {"neither",
         [](auto& t) {
             t.voice.env().unset("TENCENT_SECRET_KEY");
             t.voice.env().unset("TENCENT_SECRET_ID");
         },
         "缺少环境变量 TENCENT_SECRET_ID", false},
        {"id not text", [](auto& t) { t.voice.env().set("TENCENT_SECRET_ID", "\xff"); },
         "缺少环境变量 TENCENT_SECRET_ID", false},
        {"no date", [](auto& t) { t.clock.set_seconds(253402300800); }, "无效时间戳", false},
        {"dropped", [](auto& t) { t.reply(HttpReply::drop()); },
         "ASR HTTP 请求失败: error sending request: …", true},
        {"untrusted", [](auto& t) { t.voice.env().unset("SSL_CERT_FILE"); },
         "ASR HTTP 请求失败: error sending request: …", true},
        {"truncated", [&](auto& t) { t.reply(HttpReply::truncated(200, ok_body, 10)); },
         "读取 ASR 响应失败: error reading response body: …", true},
        {"500", [&](auto& t) { t.reply(HttpReply::json(500, ok_body)); },
         "ASR HTTP 500 Internal Server Error: " + ok_body, true},
        {"599", [](auto& t) { t.reply(HttpReply::text(599, "busy")); },
         "ASR HTTP 599 <unknown status code>: busy", true},
        {"not an envelope", [](auto& t) { t.reply(HttpReply::json(200, "[]")); },
         "解析 ASR JSON 失败: invalid type: sequence, expected struct AsrEnvelope at line 1 "
         "column 2; body=[]",
         true},
        {"trailing text", [&](auto& t) { t.reply(HttpReply::json(200, ok_body + " x")); },
         "解析 ASR JSON 失败: syntax error …", true},
        {"service error",
         [](auto& t) {
             t.reply(envelope(
                 R"({"Error":{"Code":"AuthFailure.SignatureFailure","Message":"签名不对"},)"
                 R"("RequestId":"r-9"})"));
         },
         "ASR 业务错误 code=Some(\"AuthFailure.SignatureFailure\") message=Some(\"签名不对\") "
         "request_id=Some(\"r-9\") body={\"Response\":{\"Error\":{\"Code\":\"AuthFailure."
         "SignatureFailure\",\"Message\":\"签名不对\"},\"RequestId\":\"r-9\"}}",
         true},
        {"empty error beside a result",
         [](auto& t) { t.reply(envelope(R"({"Result":"好","Error":{}})")); },
         "ASR 业务错误 code=None message=None request_id=None body={\"Response\":{\"Result\":"
         "\"好\",\"Error\":{}}}",
         true},
    };
    for (const auto& c : cases) {
        // The "no date" case moves the clock, so each round sets it again. A good reply goes in
        // before the set-up so that a case that leaves it alone can fail only for its own reason.
        clock.set_seconds(kNow);
        reply(HttpReply::json(200, ok_body));
        c.setup(*this);
        record({5, 6});
        Result<std::string> answer = std::string();
        const auto log = stderr_of([&] { answer = asr::stop_and_transcribe(clock); });
        ASSERT_FALSE(answer.ok()) << c.name;
        // The "…" takes three bytes in UTF-8, hence the 3 cut off to get the prefix.
        if (c.error.ends_with("…")) {
            EXPECT_THAT(answer.error(),
                        ::testing::StartsWith(c.error.substr(0, c.error.size() - 3)))
                << c.name;
        } else {
            EXPECT_EQ(answer.error(), c.error) << c.name;
        }
        EXPECT_EQ(log.find("[voice/asr] " + answer.error() + "\n") != std::string::npos, c.logged)
            << c.name;
        // The whole directory is checked, so a file left under another name would show too.
        EXPECT_TRUE(std::filesystem::is_empty(voice.tmp())) << c.name;
        EXPECT_EQ(log.find(test::kAsrSecretKey), std::string::npos) << c.name;
        // Put back what the case changed.
        voice.env().set("TENCENT_SECRET_ID", test::kAsrSecretId);
        voice.env().set("TENCENT_SECRET_KEY", test::kAsrSecretKey);
        voice.env().set("SSL_CERT_FILE", voice.server().ca_file());
    }
}

TEST_F(TranscribeTest, RepliesWithoutAnErrorAreSentences) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"Result":"今天","Error":null,"RequestId":null})", "今天"},
        {R"({"RequestId":"r"})", ""},
        {R"({"Result":"  \u3000 "})", ""},
    };
    for (const auto& [response, sentence] : cases) {
        reply(envelope(response));
        record({9});
        Result<std::string> answer = make_error("");
        (void)stderr_of([&] { answer = asr::stop_and_transcribe(clock); });
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ(answer.value(), sentence);
    }
    // An empty secret id counts as present and is sent.
    voice.env().set("TENCENT_SECRET_ID", "");
    reply(envelope(R"({"Result":"有"})"));
    record({9});
    Result<std::string> answer = make_error("");
    (void)stderr_of([&] { answer = asr::stop_and_transcribe(clock); });
    ASSERT_TRUE(answer.ok()) << answer.error();
    // back() picks the latest of four requests, as the loop above sent three. With an empty id the
    // slash follows Credential= directly.
    EXPECT_THAT(voice.server().requests().back().header("Authorization"),
                ::testing::StartsWith("TC3-HMAC-SHA256 Credential=/2025-01-01/asr/tc3_request"));
}

TEST_F(TranscribeTest, FailuresBeforeTheFileWriteNothingAndSendNothing) {
    // Not recording: the worker's own text.
    Result<std::string> answer = std::string();
    (void)stderr_of([&] { answer = asr::stop_and_transcribe(clock); });
    EXPECT_EQ(answer.error(), "当前未在录音");

    // A recording without samples.
    record({});
    (void)stderr_of([&] { answer = asr::stop_and_transcribe(clock); });
    EXPECT_EQ(answer.error(), "录音为空，请说话后再试");
    EXPECT_TRUE(std::filesystem::is_empty(voice.tmp()));

    // A file of that name exists already: it is neither truncated nor removed.
    { std::ofstream(wav_path()) << "someone else's"; }
    // One sample gets past the empty check and on to creating the file, which must fail rather
    // than open the existing one.
    record({1});
    (void)stderr_of([&] { answer = asr::stop_and_transcribe(clock); });
    EXPECT_EQ(answer.error(), "创建 WAV 失败: File exists");
    std::ifstream kept(wav_path());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone else's");
    EXPECT_EQ(voice.server().request_count(), 0u);
}

TEST_F(TranscribeTest, TheFileMustHoldSomething) {
    // transcribe() is called directly here, with no recording behind it, so the path can be
    // chosen.
    const std::string missing = (voice.tmp() / "missing.wav").string();
    Result<std::string> r = std::string();
    (void)stderr_of([&] { r = asr::transcribe(missing, clock); });
    EXPECT_EQ(r.error(), "读取音频失败 " + missing + ": No such file or directory");
    const std::string empty = (voice.tmp() / "empty.wav").string();
    { std::ofstream touch(empty); }
    Result<std::string> answer = std::string();
    const auto log = stderr_of([&] { answer = asr::transcribe(empty, clock); });
    EXPECT_EQ(answer.error(), "音频文件为空");
    EXPECT_EQ(log, "[voice] transcribe called, file size: 0 bytes, path=" + empty + "\n");
}

TEST_F(TranscribeTest, TheCommandAnswersTheSentenceAsJsonText) {
    reply(envelope(R"({"Result":"说\"好\""})"));
    record({1, 2, 3});
    shell::headless::InvokeOutcome out;
    (void)stderr_of([&] { out = invoke("stop_voice_input", "{\"ignored\":true}"); });
    ASSERT_TRUE(out.ok) << out.payload;
    // The command's answer is JSON text, so the sentence gains outer quotes and its inner quotes
    // are escaped again.
    EXPECT_EQ(out.payload, R"("说\"好\"")");
}

}  // namespace
}  // namespace zemlo
