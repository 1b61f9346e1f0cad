// The recorder on a real PulseAudio daemon of the test's own: known samples written into a pipe
// source come out of stop_voice_input as the exact WAV file the recognition endpoint receives, and
// a daemon that stops answering (SIGSTOP) costs the opening at most its one deadline.

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asr/pcm.h"
#include "audio/capture.h"
#include "audio/pulse_connection.h"
#include "audio/recorder.h"
#include "core/base64.h"
#include "support/auth_env.h"
#include "support/fake_monotonic_clock.h"
#include "support/invoke_fixture.h"
#include "support/pulse_daemon.h"
#include "support/scoped_env.h"
#include "support/voice_env.h"

namespace zemlo {
namespace {

using namespace std::chrono_literals;
using test::PulseDaemon;
using test::stderr_of;

// The exact text of an operation that ran out of time. One test compares it alone, the others as
// the tail of a longer message, so a change of wording in the connection code breaks them all
// together.
constexpr const char* kNoAnswer = "PulseAudio server did not answer in time";

// Passes everything to a PulseAudio host, counts the samples delivered, so a test waits for its
// samples instead of sleeping, and runs the test's hooks around each step of an opening.
class WatchedHost final : public audio::CaptureHost {
public:
    // Query is the call that finds the default device, Build the one that makes the stream, Play
    // the one that starts it. An opening goes through them in this order.
    enum class Step { Query, Build, Play };
    using Hook = std::function<void(Step)>;

    // Shared by the host, its devices, its streams and the sample callbacks through a shared_ptr,
    // so a late callback still finds a live counter whatever has been destroyed before it. The
    // mutex guards the counter, not the hooks.
    struct Watch {
        std::mutex mu;
        std::condition_variable cv;
        std::size_t samples = 0;
        Hook before;
        Hook after;

        // Runs the hooks on the caller's thread, directly before and after the step. A step that
        // fails by its return value still gets its after hook, which is what lets a paused daemon
        // be resumed. The callable has to return something, since the result is stored and passed
        // on.
        template <class F>
        auto around(Step step, F&& f) {
            if (before) before(step);
            auto result = f();
            if (after) after(step);
            return result;
        }
    };

    // Without an argument the wrapped PulseAudio host keeps its default deadline; the deadline
    // tests pass in one built with their own limit or clock.
    explicit WatchedHost(
        std::shared_ptr<audio::CaptureHost> inner = audio::make_pulse_capture_host())
        : inner_(std::move(inner)) {}

    // A null from the inner host is passed on as null: wrapped in a Device it would look like a
    // microphone that exists.
    std::unique_ptr<audio::InputDevice> default_input_device() override {
        auto device = watch_->around(Step::Query, [&] { return inner_->default_input_device(); });
        if (!device) return nullptr;
        return std::make_unique<Device>(std::move(device), watch_);
    }

    // Waits for a total counted since the host was made, over all its streams, and returns false
    // after 20 seconds. The unit is single samples, not frames: a quarter of a second at 48000 Hz
    // in stereo is 24000.
    bool wait_for(std::size_t samples) {
        std::unique_lock lk(watch_->mu);
        return watch_->cv.wait_for(lk, std::chrono::seconds(20),
                                   [&] { return watch_->samples >= samples; });
    }

    // Set before the host is used.
    void hooks(Hook before, Hook after) {
        // An empty hook is allowed, as around tests each one before calling it. No lock is taken
        // here, hence the rule above.
        watch_->before = std::move(before);
        watch_->after = std::move(after);
    }

private:
    class Stream final : public audio::InputStream {
    public:
        Stream(std::unique_ptr<audio::InputStream> inner, std::shared_ptr<Watch> watch)
            : inner_(std::move(inner)), watch_(std::move(watch)) {}
        Result<void> play() override {
            return watch_->around(Step::Play, [&] { return inner_->play(); });
        }

    private:
        // Owned, so dropping the wrapper ends the real stream too.
        std::unique_ptr<audio::InputStream> inner_;
        std::shared_ptr<Watch> watch_;
    };

    class Device final : public audio::InputDevice {
    public:
        Device(std::unique_ptr<audio::InputDevice> inner, std::shared_ptr<Watch> watch)
            : inner_(std::move(inner)), watch_(std::move(watch)) {}
        Result<std::string> name() const override { return inner_->name(); }
        Result<audio::InputConfig> default_input_config() const override {
            return inner_->default_input_config();
        }
        // The data callback is a variant over sample types. The visit wraps whichever alternative
        // it holds in a counting callback of the same type, so the inner device still sees the
        // sample type the recorder asked for.
        Result<std::unique_ptr<audio::InputStream>> build_input_stream(
            const audio::StreamConfig& config, audio::DataCallback data,
            audio::ErrorCallback error) override {
            auto counted =
                std::visit([this](auto callback) { return counting(std::move(callback), watch_); },
                           std::move(data));
            auto built = watch_->around(Step::Build, [&] {
                return inner_->build_input_stream(config, std::move(counted), std::move(error));
            });
            // A failed build hands its error on unchanged, so the recorder composes its message
            // from the original text.
            if (!built) return built.take_error();
            return std::unique_ptr<audio::InputStream>(
                std::make_unique<Stream>(built.take(), watch_));
        }

    private:
        // Static, and capturing the callback and the watch by value, so that the callback does not
        // depend on this Device still existing while the stream runs.
        template <class T>
        static audio::DataCallback counting(audio::SampleCallback<T> callback,
                                            std::shared_ptr<Watch> watch) {
            // The recorder's callback comes before the count. Once wait_for returns, the recorder
            // has already been given those samples; counted first, a test could stop the recording
            // before the last block was stored.
            return audio::SampleCallback<T>([callback, watch](std::span<const T> block) {
                callback(block);
                {
                    std::lock_guard lk(watch->mu);
                    watch->samples += block.size();
                }
                watch->cv.notify_all();
            });
        }

        std::unique_ptr<audio::InputDevice> inner_;
        std::shared_ptr<Watch> watch_;
    };

    std::shared_ptr<audio::CaptureHost> inner_;
    std::shared_ptr<Watch> watch_ = std::make_shared<Watch>();
};

// Writes the low byte first whatever the byte order of the machine: -2 is 0xfffe and becomes fe
// ff.
std::string le16(const std::vector<std::int16_t>& samples) {
    std::string out;
    for (const auto s : samples) {
        out.push_back(static_cast<char>(s & 0xff));
        out.push_back(static_cast<char>((s >> 8) & 0xff));
    }
    return out;
}

// Builds the expected file independently of the program's own writer: a 44-byte header for mono
// 16-bit PCM at 16000 Hz, then the samples. 4000 samples make 8000 data bytes and a RIFF size of
// 8036, since 36 header bytes follow that size field.
std::string wav_of(const std::vector<std::int16_t>& samples) {
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    const auto size = static_cast<std::uint32_t>(samples.size() * 2);
    // The two short strings contain zero bytes, so their length of 4 is given; without it the
    // string would end at the first zero.
    return "RIFF" + le32(36 + size) + "WAVEfmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) +
           le32(16000) + le32(32000) + std::string("\x02\x00\x10\x00", 4) + "data" + le32(size) +
           le16(samples);
}

// Each test runs the voice commands through the dispatcher, with capture going to a private daemon
// and recognition to a local test server. The recorder behind the commands belongs to the process,
// so a test must not leave it recording for the next one.
class PulseRecordingTest : public test::InvokeFixture {
protected:
    test::VoiceEnv voice;
    // Assigning a new host here is not enough: the recorder uses the installed one, so tests that
    // replace it also call install_capture_host.
    std::shared_ptr<WatchedHost> host = std::make_shared<WatchedHost>();

    PulseRecordingTest() {
        audio::install_capture_host(host);
        // The canned recognition result. stop_voice_input returns its text as a JSON string, which
        // is how the format test knows that the answer came back from this server.
        voice.server().reply(
            "/", test::HttpReply::json(200, R"({"Response":{"Result":"听到了","RequestId":"p"}})"));
    }
    // A test may end, or fail, with the microphone open. The result of the stop is ignored because
    // an idle recorder answers with an error, which is fine here.
    ~PulseRecordingTest() override {
        (void)audio::request_stop(audio::RECORDER_COMMANDS.get().value());
        audio::install_capture_host(nullptr);
    }

    // With nullopt the daemon runs without the pipe source. A failed start is reported here and
    // gives null, so callers only have to assert on the pointer.
    std::unique_ptr<PulseDaemon> daemon(std::optional<PulseDaemon::PipeSource> source) {
        auto started = PulseDaemon::start(std::move(source));
        if (!started.ok()) {
            ADD_FAILURE() << started.error();
            return nullptr;
        }
        auto d = started.take();
        // PULSE_SERVER tells the PulseAudio client library where to connect, so it has to be set
        // before the capture host opens a connection. A later daemon replaces the address of the
        // one before.
        voice.env().set("PULSE_SERVER", d->server());
        return d;
    }

    shell::headless::InvokeOutcome quiet_invoke(const std::string& command,
                                                std::string* log = nullptr) {
        shell::headless::InvokeOutcome out;
        // Log lines go to stderr; catching them here keeps the test output quiet and gives them to
        // callers that pass a string.
        const auto text = stderr_of([&] { out = invoke(command); });
        if (log != nullptr) *log = text;
        return out;
    }

    // The WAV file the endpoint received.
    std::string received_wav() {
        // The last request is taken, so a test that records several times compares its most recent
        // recording.
        const auto requests = voice.server().requests();
        // An empty string cannot equal any expected file, as even a WAV without samples has its
        // header; the comparison then fails instead of the access to back().
        if (requests.empty()) return {};
        const auto body = nlohmann::json::parse(requests.back().body);
        auto wav = base64::decode(body["Data"].get<std::string>());
        return wav.ok() ? wav.value() : std::string();
    }
};

// One sample of a pipe source's format, as bytes, for a signed 16-bit value that the format
// holds exactly; the server converts it back to that value.
std::string encoded(const std::string& format, std::int16_t v) {
    // Copies the value in the machine's own byte order, so the little-endian formats built with it
    // rely on a little-endian machine.
    auto bytes = [](auto x) { return std::string(reinterpret_cast<const char*>(&x), sizeof x); };
    // Dividing by a power of two loses nothing here: 16384 becomes exactly 0.5.
    if (format == "float32le") return bytes(static_cast<float>(v) / 32768.0f);
    if (format == "s16le") return bytes(v);
    if (format == "s16be") return std::string{static_cast<char>(v >> 8), static_cast<char>(v)};
    // Moves the 16 bits to the top of the 32: 1 becomes 65536, and -32768 becomes the lowest
    // 32-bit value without overflow.
    if (format == "s32le") return bytes(static_cast<std::int32_t>(v) * 65536);
    // The 24-bit sample sits in the low three bytes of a 32-bit word, so the factor is 256, not
    // 65536.
    if (format == "s24-32le") return bytes(static_cast<std::int32_t>(v) * 256);
    // Unsigned 8-bit audio has its silence at 128: -32768 becomes 0, 0 becomes 128 and 0x7f00
    // becomes 255.
    if (format == "u8") return std::string(1, static_cast<char>((v >> 8) + 128));
    ADD_FAILURE() << format;
    return {};
}

// A value of a pattern that visits the whole range, cut to what `format` holds exactly: 8 bits
// for u8, and for floats a range where scaling by 32767 or 32768 rounds to the same integer.
std::int16_t pattern_value(const std::string& format, std::size_t k) {
    // 997 is odd, so the products pass through all 65536 values before one repeats. k = 0 gives
    // -32768 and k = 1 gives -31771; neighbours differ, so a lost or shifted sample shows.
    const auto v = static_cast<std::int16_t>(static_cast<int>((k * 997) % 65536) - 32768);
    // Clears the low byte, which u8 cannot carry: -31771 becomes -32000, sent as the byte 3.
    if (format == "u8") return static_cast<std::int16_t>(v & ~0xff);
    // Halved, a value differs between the two scalings by at most half a unit: 10000 scaled by
    // 32767/32768 is about 9999.7 and still rounds to 10000.
    if (format == "float32le") return static_cast<std::int16_t>(v / 2);
    return v;
}

// The server converts the sample type, so the log says I16 for every source, while rate and
// channel count stay those of the source. Mixing to mono and resampling to 16000 Hz happen later,
// in the program.
TEST_F(PulseRecordingTest, EverySourceFormatArrivesAsSigned16Bit) {
    struct Case {
        const char* pipe_format;
        std::uint32_t rate;
        std::uint16_t channels;
    };
    const std::vector<Case> cases = {
        {"float32le", 48000, 2}, {"float32le", 44100, 1}, {"float32le", 8000, 2},
        {"s16le", 16000, 1},     {"s16le", 22050, 2},     {"s16be", 32000, 1},
        {"s32le", 48000, 1},     {"s24-32le", 16000, 2},  {"u8", 16000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {} Hz x{}", c.pipe_format, c.rate, c.channels));
        auto pa = daemon(PulseDaemon::PipeSource{c.pipe_format, c.rate, c.channels});
        ASSERT_TRUE(pa);
        // A new host starts its counter at zero. With the old one, the 24000 samples of the first
        // case would satisfy the 11025 of the second before any had arrived.
        host = std::make_shared<WatchedHost>();
        audio::install_capture_host(host);

        std::string log;
        const auto started = quiet_invoke("start_voice_input", &log);
        ASSERT_TRUE(started.ok) << started.payload << "\n" << log;
        EXPECT_THAT(log, ::testing::HasSubstr(fmt::format(
                             "[voice/audio] 开始录音 sample_rate={} channels={} format=I16", c.rate,
                             c.channels)));

        // A quarter of a second in the pipe's format.
        const std::size_t count = c.rate / 4 * c.channels;
        std::string bytes;
        std::vector<std::int16_t> captured;
        // The count holds whole frames because the division comes first: 22050 / 4 is cut to 5512,
        // times two channels is 11024. Multiplying first would give 11025, half a frame too many.
        for (std::size_t k = 0; k < count; ++k) {
            captured.push_back(pattern_value(c.pipe_format, k));
            bytes += encoded(c.pipe_format, captured.back());
        }
        // Fed only once the recording runs, and waited for before the stop, so the recording holds
        // these samples and no others.
        ASSERT_TRUE(pa->feed(bytes).ok());
        ASSERT_TRUE(host->wait_for(count)) << pa->log();

        const auto answer = quiet_invoke("stop_voice_input", &log);
        ASSERT_TRUE(answer.ok) << answer.payload << "\n" << log;
        EXPECT_EQ(answer.payload, "\"听到了\"");
        // The expected samples go through the program's own mixing and resampling. This test
        // therefore pins capture, order, file layout and transport, not the quality of the
        // resampler.
        const auto expected =
            asr::resample_to_16k(asr::downmix_to_mono(captured, c.channels), c.rate);
        EXPECT_EQ(received_wav(), wav_of(expected));
        // The logged number counts samples as captured, over all channels and before mixing: 24000
        // for the first case.
        EXPECT_THAT(log, ::testing::HasSubstr(fmt::format("[voice] recorded samples={} ", count)));
    }
}

// Both causes give the user the same answer; only the log tells a server without a source from a
// server that cannot be reached.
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
    // The comparison ends at the colon, leaving the reason behind it open.
    EXPECT_THAT(log, ::testing::HasSubstr("[voice/audio] 无法连接 PulseAudio: "));
}

// The daemon is frozen for one step of each opening, so the steps before it are answered normally
// and the error shows which one was stalled.
TEST_F(PulseRecordingTest, AServerThatStopsAnsweringCostsTheOpeningItsDeadline) {
    using Step = WatchedHost::Step;
    auto pa = daemon(PulseDaemon::PipeSource{"s16le", 16000, 1});
    ASSERT_TRUE(pa);
    // Real time, spent once per case, hence short.
    const auto limit = 400ms;
    struct Case {
        Step stopped_in;
        std::string error;
        std::string worker_line;
    };
    // A stall in the query looks to the user like a missing microphone, and only the log has the
    // timeout text. Stalls in build and play carry it in the answer as well.
    const std::vector<Case> cases = {
        {Step::Query, "未找到默认麦克风设备",
         fmt::format("[voice/audio] 无法连接 PulseAudio: {}\n", kNoAnswer)},
        {Step::Build, fmt::format("创建麦克风输入流失败: {}", kNoAnswer),
         fmt::format("[voice] opening input device FAILED (build stream): 创建麦克风输入流失败: "
                     "{}\n",
                     kNoAnswer)},
        {Step::Play, fmt::format("启动麦克风流失败: {}", kNoAnswer),
         fmt::format("[voice] opening input device FAILED: 启动麦克风流失败: {}\n", kNoAnswer)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stopped_in));
        host = std::make_shared<WatchedHost>(audio::make_pulse_capture_host(limit));
        // The daemon goes on once the step has given up: its late replies find nobody.
        host->hooks(
            [&](Step s) {
                // Pausing in the before hook freezes the daemon after the previous step has been
                // answered and before this one sends anything.
                if (s == c.stopped_in) pa->pause();
            },
            [&](Step s) {
                if (s == c.stopped_in) pa->resume();
            });
        audio::install_capture_host(host);
        std::string log;
        const auto began = std::chrono::steady_clock::now();
        const auto out = quiet_invoke("start_voice_input", &log);
        const auto took = std::chrono::steady_clock::now() - began;
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.payload, c.error);
        EXPECT_THAT(log, ::testing::HasSubstr(c.worker_line));
        // The lower bound shows that the opening really waited for the daemon instead of failing
        // for another reason; the three seconds above the limit are slack for a slow machine.
        EXPECT_GE(took, limit);
        EXPECT_LT(took, limit + 3s);
    }
    // Nothing of the stalled openings is left behind.
    host = std::make_shared<WatchedHost>();
    audio::install_capture_host(host);
    std::string log;
    // Succeeds only if the recorder went back to idle and the daemon still serves new connections
    // after three abandoned openings.
    EXPECT_TRUE(quiet_invoke("start_voice_input", &log).ok) << log;
}

// The clock is a fake moved only by the hooks, so a minute of waiting costs no real time and each
// step sees an exact remainder of the deadline.
TEST_F(PulseRecordingTest, OneDeadlineCoversTheWholeOpening) {
    using Step = WatchedHost::Step;
    auto pa = daemon(PulseDaemon::PipeSource{"s16le", 16000, 1});
    ASSERT_TRUE(pa);
    test::FakeMonotonicClock clock;
    const auto limit = 60s;
    struct Case {
        std::chrono::seconds before_build;
        std::chrono::seconds before_play;
        std::string error;  // none: the microphone opens
    };
    // With 60 s to spend, the first case has used it all before the build. The second has 30 s
    // left for the build and none for play, which a fresh deadline per step would let pass. The
    // third uses 50 s and opens.
    const std::vector<Case> cases = {
        {60s, 0s, fmt::format("创建麦克风输入流失败: {}", kNoAnswer)},
        {30s, 30s, fmt::format("启动麦克风流失败: {}", kNoAnswer)},
        {25s, 25s, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} + {}", c.before_build.count(), c.before_play.count()));
        host = std::make_shared<WatchedHost>(audio::make_pulse_capture_host(limit, clock));
        host->hooks(
            [&](Step s) {
                if (s == Step::Build) clock.advance(c.before_build);
                if (s == Step::Play) clock.advance(c.before_play);
            },
            nullptr);
        audio::install_capture_host(host);
        std::string log;
        const auto out = quiet_invoke("start_voice_input", &log);
        EXPECT_EQ(out.ok, c.error.empty()) << log;
        if (!c.error.empty()) {
            EXPECT_EQ(out.payload, c.error);
        }
        (void)audio::request_stop(audio::RECORDER_COMMANDS.get().value());
    }
}

TEST_F(PulseRecordingTest, TheProgramsOwnHostGivesUpAfterFiveSeconds) {
    auto pa = daemon(PulseDaemon::PipeSource{"s16le", 16000, 1});
    ASSERT_TRUE(pa);
    // Replaces the fixture's host, so the deadline measured here is the program's default and not
    // one chosen by a test.
    audio::install_capture_host(nullptr);  // the host the program opens by itself
    pa->pause();
    const auto began = std::chrono::steady_clock::now();
    const auto out = quiet_invoke("start_voice_input");
    const auto took = std::chrono::steady_clock::now() - began;
    // Resumed before the checks, so the daemon is running again when it is shut down, whatever
    // they find.
    pa->resume();
    EXPECT_EQ(out.payload, "未找到默认麦克风设备");
    EXPECT_GE(took, 5s);
    EXPECT_LT(took, 8s);
}

// The callback's user pointer refers to the caller's data, which may be gone once the caller has
// given up. A reply that comes later must not reach it.
TEST(PulseConnectionTest, AnOperationGivenUpNeverCallsBack) {
    auto started = PulseDaemon::start(std::nullopt);
    ASSERT_TRUE(started.ok()) << started.error();
    const auto pa = started.take();
    test::ScopedEnv env{{"PULSE_SERVER", pa->server()}};
    MonotonicClock& clock = monotonic_clock();
    struct Calls {
        audio::PulseConnection* c = nullptr;
        int count = 0;
    };
    Calls late;  // both outlive the connection
    Calls next;
    auto opened =
        audio::PulseConnection::open("zemlo-test", audio::PulseDeadline::after(10s, clock));
    ASSERT_TRUE(opened.ok()) << opened.error();
    const auto c = opened.take();
    late.c = next.c = c.get();
    // Starts a server query and waits for it, all under the connection's lock. The callback counts
    // itself and signals the connection, so that finish can see the reply before the limit runs
    // out.
    auto ask = [&](Calls& calls, std::chrono::milliseconds limit) {
        c->lock();
        auto done = audio::finish(*c,
                                  pa_context_get_server_info(
                                      c->context(),
                                      [](pa_context*, const pa_server_info*, void* user) {
                                          auto* calls = static_cast<Calls*>(user);
                                          ++calls->count;
                                          calls->c->signal();
                                      },
                                      &calls),
                                  audio::PulseDeadline::after(limit, clock));
        c->unlock();
        return done;
    };

    pa->pause();
    // The daemon is stopped, so no reply can come within the 200 ms and the query is abandoned
    // while still pending.
    const auto given_up = ask(late, 200ms);
    pa->resume();
    ASSERT_FALSE(given_up.ok());
    EXPECT_EQ(given_up.error(), kNoAnswer);
    // The server answers in order: once the next query is answered, so is the first.
    const auto answered = ask(next, 10s);
    EXPECT_TRUE(answered.ok()) << answered.error();
    EXPECT_EQ(next.count, 1);
    // A count of 1 would mean that the late reply to the abandoned query still ran the callback.
    EXPECT_EQ(late.count, 0);
}

}  // namespace
}  // namespace zemlo
