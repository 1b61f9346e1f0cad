// The recorder on a real PulseAudio daemon of the test's own: known samples written into a pipe
// source come out of stop_voice_input as the exact WAV file the recognition endpoint receives.

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asr/pcm.h"
#include "audio/capture.h"
#include "audio/recorder.h"
#include "core/base64.h"
#include "support/auth_env.h"
#include "support/invoke_fixture.h"
#include "support/pulse_daemon.h"
#include "support/voice_env.h"

namespace zemlo {
namespace {

using test::PulseDaemon;
using test::stderr_of;

// Passes everything to the PulseAudio host and counts the samples delivered, so a test waits for
// its samples instead of sleeping.
class CountingHost final : public audio::CaptureHost {
public:
    struct Count {
        std::mutex mu;
        std::condition_variable cv;
        std::size_t samples = 0;
    };

    std::unique_ptr<audio::InputDevice> default_input_device() override {
        auto device = inner_->default_input_device();
        if (!device) return nullptr;
        return std::make_unique<Device>(std::move(device), count_);
    }

    bool wait_for(std::size_t samples) {
        std::unique_lock lk(count_->mu);
        return count_->cv.wait_for(lk, std::chrono::seconds(20),
                                   [&] { return count_->samples >= samples; });
    }

private:
    class Device final : public audio::InputDevice {
    public:
        Device(std::unique_ptr<audio::InputDevice> inner, std::shared_ptr<Count> count)
            : inner_(std::move(inner)), count_(std::move(count)) {}
        Result<std::string> name() const override { return inner_->name(); }
        Result<audio::InputConfig> default_input_config() const override {
            return inner_->default_input_config();
        }
        Result<std::unique_ptr<audio::InputStream>> build_input_stream(
            const audio::StreamConfig& config, audio::DataCallback data,
            audio::ErrorCallback error) override {
            auto counted =
                std::visit([this](auto callback) { return counting(std::move(callback), count_); },
                           std::move(data));
            return inner_->build_input_stream(config, std::move(counted), std::move(error));
        }

    private:
        template <class T>
        static audio::DataCallback counting(audio::SampleCallback<T> callback,
                                            std::shared_ptr<Count> count) {
            return audio::SampleCallback<T>([callback, count](std::span<const T> block) {
                callback(block);
                {
                    std::lock_guard lk(count->mu);
                    count->samples += block.size();
                }
                count->cv.notify_all();
            });
        }

        std::unique_ptr<audio::InputDevice> inner_;
        std::shared_ptr<Count> count_;
    };

    std::shared_ptr<audio::CaptureHost> inner_ = audio::make_pulse_capture_host();
    std::shared_ptr<Count> count_ = std::make_shared<Count>();
};

std::string le16(const std::vector<std::int16_t>& samples) {
    std::string out;
    for (const auto s : samples) {
        out.push_back(static_cast<char>(s & 0xff));
        out.push_back(static_cast<char>((s >> 8) & 0xff));
    }
    return out;
}

std::string wav_of(const std::vector<std::int16_t>& samples) {
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    const auto size = static_cast<std::uint32_t>(samples.size() * 2);
    return "RIFF" + le32(36 + size) + "WAVEfmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) +
           le32(16000) + le32(32000) + std::string("\x02\x00\x10\x00", 4) + "data" + le32(size) +
           le16(samples);
}

class PulseRecordingTest : public test::InvokeFixture {
protected:
    test::VoiceEnv voice;
    std::shared_ptr<CountingHost> host = std::make_shared<CountingHost>();

    PulseRecordingTest() {
        audio::install_capture_host(host);
        voice.server().reply(
            "/", test::HttpReply::json(200, R"({"Response":{"Result":"听到了","RequestId":"p"}})"));
    }
    ~PulseRecordingTest() override {
        (void)audio::request_stop(audio::RECORDER_COMMANDS.get().value());
        audio::install_capture_host(nullptr);
    }

    std::unique_ptr<PulseDaemon> daemon(std::optional<PulseDaemon::PipeSource> source) {
        auto started = PulseDaemon::start(std::move(source));
        if (!started.ok()) {
            ADD_FAILURE() << started.error();
            return nullptr;
        }
        auto d = started.take();
        voice.env().set("PULSE_SERVER", d->server());
        return d;
    }

    shell::headless::InvokeOutcome quiet_invoke(const std::string& command,
                                                std::string* log = nullptr) {
        shell::headless::InvokeOutcome out;
        const auto text = stderr_of([&] { out = invoke(command); });
        if (log != nullptr) *log = text;
        return out;
    }

    // The WAV file the endpoint received.
    std::string received_wav() {
        const auto requests = voice.server().requests();
        if (requests.empty()) return {};
        const auto body = nlohmann::json::parse(requests.back().body);
        auto wav = base64::decode(body["Data"].get<std::string>());
        return wav.ok() ? wav.value() : std::string();
    }
};

TEST_F(PulseRecordingTest, KnownSamplesArriveAsTheExactWav) {
    struct Case {
        const char* pipe_format;
        std::uint32_t rate;
        std::uint16_t channels;
        const char* reported;
    };
    const std::vector<Case> cases = {
        {"float32le", 48000, 2, "F32"}, {"float32le", 44100, 1, "F32"},
        {"float32le", 8000, 2, "F32"},  {"s16le", 16000, 1, "I16"},
        {"s16le", 22050, 2, "I16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {} Hz x{}", c.pipe_format, c.rate, c.channels));
        auto pa = daemon(PulseDaemon::PipeSource{c.pipe_format, c.rate, c.channels});
        ASSERT_TRUE(pa);
        host = std::make_shared<CountingHost>();
        audio::install_capture_host(host);

        std::string log;
        const auto started = quiet_invoke("start_voice_input", &log);
        ASSERT_TRUE(started.ok) << started.payload << "\n" << log;
        EXPECT_THAT(log, ::testing::HasSubstr(fmt::format(
                             "[voice/audio] 开始录音 sample_rate={} channels={} format={}", c.rate,
                             c.channels, c.reported)));

        // A quarter of a second of a pattern that visits the whole range, in the pipe's format.
        const std::size_t count = c.rate / 4 * c.channels;
        std::string bytes;
        std::vector<std::int16_t> captured;
        for (std::size_t k = 0; k < count; ++k) {
            if (std::string(c.reported) == "F32") {
                const float v =
                    static_cast<float>(static_cast<int>((k * 37) % 2201) - 1100) / 1000.0f;
                bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
                captured.push_back(audio::to_i16(v));
            } else {
                const auto v = static_cast<std::int16_t>((k * 997) % 65536 - 32768);
                bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
                captured.push_back(v);
            }
        }
        ASSERT_TRUE(pa->feed(bytes).ok());
        ASSERT_TRUE(host->wait_for(count)) << pa->log();

        const auto answer = quiet_invoke("stop_voice_input", &log);
        ASSERT_TRUE(answer.ok) << answer.payload << "\n" << log;
        EXPECT_EQ(answer.payload, "\"听到了\"");
        const auto expected =
            asr::resample_to_16k(asr::downmix_to_mono(captured, c.channels), c.rate);
        EXPECT_EQ(received_wav(), wav_of(expected));
        EXPECT_THAT(log, ::testing::HasSubstr(fmt::format("[voice] recorded samples={} ", count)));
    }
}

TEST_F(PulseRecordingTest, OtherSourceFormatsAreRefusedOrConverted) {
    for (const auto& [format, name] : std::vector<std::pair<const char*, const char*>>{
             {"u8", "U8"}, {"s32le", "I32"}, {"s24-32le", "I32"}}) {
        auto pa = daemon(PulseDaemon::PipeSource{format, 16000, 1});
        ASSERT_TRUE(pa);
        std::string log;
        const auto out = quiet_invoke("start_voice_input", &log);
        EXPECT_FALSE(out.ok) << format;
        EXPECT_EQ(out.payload, fmt::format("不支持的采样格式: {}", name));
        EXPECT_THAT(log, ::testing::HasSubstr(
                             fmt::format("[voice] opening input device FAILED (build stream): "
                                         "不支持的采样格式: {}\n",
                                         name)));
    }
    // Formats the recorder has no conversion for are captured as signed 16-bit by the server:
    // big-endian samples arrive as the same values.
    auto pa = daemon(PulseDaemon::PipeSource{"s16be", 32000, 1});
    ASSERT_TRUE(pa);
    std::string log;
    ASSERT_TRUE(quiet_invoke("start_voice_input", &log).ok) << log;
    EXPECT_THAT(log, ::testing::HasSubstr("format=I16 buffer=Default"));
    std::vector<std::int16_t> captured;
    std::string big_endian;
    for (int k = 0; k < 3200; ++k) {
        captured.push_back(static_cast<std::int16_t>(k * 20 - 32000));
        big_endian.push_back(static_cast<char>((captured.back() >> 8) & 0xff));
        big_endian.push_back(static_cast<char>(captured.back() & 0xff));
    }
    ASSERT_TRUE(pa->feed(big_endian).ok());
    ASSERT_TRUE(host->wait_for(captured.size())) << pa->log();
    ASSERT_TRUE(quiet_invoke("stop_voice_input").ok);
    EXPECT_EQ(received_wav(), wav_of(asr::resample_to_16k(captured, 32000)));
}

TEST_F(PulseRecordingTest, NoSourceOrNoServerMeansNoMicrophone) {
    auto pa = daemon(std::nullopt);
    ASSERT_TRUE(pa);
    std::string log;
    auto out = quiet_invoke("start_voice_input", &log);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.payload, "未找到默认麦克风设备");
    EXPECT_THAT(log, ::testing::HasSubstr("[voice/audio] PulseAudio 没有默认输入源\n"));
    EXPECT_THAT(log, ::testing::HasSubstr(
                         "[voice] opening input device FAILED (worker): 未找到默认麦克风设备\n"));

    pa.reset();  // the server is gone; nothing is spawned in its place
    out = quiet_invoke("start_voice_input", &log);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.payload, "未找到默认麦克风设备");
    EXPECT_THAT(log, ::testing::HasSubstr("[voice/audio] 无法连接 PulseAudio: "));
}

}  // namespace
}  // namespace zemlo
