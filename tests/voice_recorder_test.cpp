// The recorder worker on the fake capture host: its states, its failures with their log lines,
// the samples of each recording, and the one worker thread of the process.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "audio/fake_capture.h"
#include "audio/recorder.h"
#include "support/auth_env.h"
#include "support/fake_monotonic_clock.h"
#include "support/invoke_fixture.h"
#include "support/scoped_env.h"

namespace zemlo {
namespace {

using audio::FakeCaptureHost;
using audio::InputConfig;
using audio::SampleFormat;
using Lines = std::vector<std::string>;
using test::stderr_of;

// getline drops the line ends, so a final newline adds no empty line and empty text gives no lines
// at all.
Lines lines_of(const std::string& text) {
    Lines out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

Lines concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Counts the threads of this process by name, as Linux lists them under /proc/self/task. The name
// is 11 characters long and fits the 15 that the kernel keeps; a thread that ends during the scan
// reads as an empty name and is not counted.
int worker_threads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == "zemlo-audio" ? 1 : 0;
    }
    return count;
}

// The repeated last line is intended: the requester writes it once and the worker once more when
// it begins to open the device. A start refused because a recording is running has only the first
// three lines.
const Lines kRequester = {"[voice] start_voice_input CALLED", "[voice] start_recording called",
                          "[voice] opening input device...", "[voice] opening input device..."};

// These tests talk to the one worker of the process, which outlives each of them. The fake host is
// the part that is new per test; the idle state has to be restored by hand.
class RecorderTest : public test::InvokeFixture {
protected:
    // Kept by the test as well as installed, so it can script failures, push samples into the open
    // stream and count the streams.
    std::shared_ptr<FakeCaptureHost> host = std::make_shared<FakeCaptureHost>();

    RecorderTest() { audio::install_capture_host(host); }
    ~RecorderTest() override {
        (void)audio::request_stop(audio::RECORDER_COMMANDS.get().value());  // leave the worker idle
        // Comes after the stop, so the recording on the fake host has ended before that host is
        // uninstalled.
        audio::install_capture_host(nullptr);
    }

    // A script that succeeds at each step; tests change only the part they are about.
    FakeCaptureHost::Script script(InputConfig config = {48000, 2, SampleFormat::F32}) {
        FakeCaptureHost::Script s;
        s.config = config;
        return s;
    }

    // start_voice_input through the dispatcher: its answer and the log lines written meanwhile.
    std::pair<shell::headless::InvokeOutcome, Lines> start() {
        shell::headless::InvokeOutcome out;
        // The arguments are nothing the command knows, and the start has to succeed in spite of
        // them.
        const auto log = stderr_of([&] { out = invoke("start_voice_input", R"({"any":[1]})"); });
        return {out, lines_of(log)};
    }

    // Asks the worker directly instead of through the stop_voice_input command, so the raw samples
    // come back and nothing is sent for recognition. Static, so lambdas without captures can call
    // it.
    static Result<audio::RecordedAudio> stop() {
        return audio::request_stop(audio::RECORDER_COMMANDS.get().value());
    }
};

// Samples are delivered before and after the refused start, and both blocks have to end up in one
// recording.
TEST_F(RecorderTest, StartRecordsUntilStopAndRefusesASecondStart) {
    host->set_script(script());
    auto [started, log] = start();
    ASSERT_TRUE(started.ok) << started.payload;
    // The command has no result value, which reaches the caller as JSON null.
    EXPECT_EQ(started.payload, "null");
    // Compared as a whole, so an added, missing or reordered log line fails the test too.
    EXPECT_EQ(log, concat(kRequester,
                          {"[voice] default input device: Fake Microphone",
                           "[voice] device config sample_rate=48000 channels=2 format=F32 "
                           "buffer=Default",
                           "[voice/audio] 开始录音 sample_rate=48000 channels=2 format=F32"}));
    ASSERT_TRUE(host->deliver(std::vector<float>{0.5f, -0.5f}));

    auto [again, again_log] = start();
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.payload, "已在录音中");
    // Without the last requester line: the worker refuses before it touches a device.
    EXPECT_EQ(again_log, concat({kRequester.begin(), kRequester.end() - 1},
                                {"[voice] opening input device FAILED (worker): 已在录音中"}));
    // The refused start has neither opened a second stream nor closed the first.
    EXPECT_EQ(host->streams_alive(), 1);

    ASSERT_TRUE(host->deliver(std::vector<float>{1.0f, -1.0f}));
    auto recorded = stop();
    ASSERT_TRUE(recorded.ok()) << recorded.error();
    // Floats are scaled by 32768 and held within 16 bits: 0.5 gives 16384, -1.0 gives -32768, and
    // 1.0 would give 32768, so it is cut to 32767. The channels stay interleaved in the order
    // delivered.
    EXPECT_EQ(recorded.value().samples, (std::vector<std::int16_t>{16384, -16384, 32767, -32768}));
    EXPECT_EQ(recorded.value().sample_rate, 48000u);
    EXPECT_EQ(recorded.value().channels, 2u);
    EXPECT_EQ(host->streams_alive(), 0);  // dropped before the samples were taken
    // With the stream gone nobody takes the block, and deliver reports that.
    EXPECT_FALSE(host->deliver(std::vector<float>{0.25f}));

    // A second stop is an ordinary error for its caller and writes nothing to the log. The
    // assertion inside leaves only the lambda, so the comparison after it still runs.
    const auto log_of_stop = stderr_of([] {
        auto twice = stop();
        ASSERT_FALSE(twice.ok());
        EXPECT_EQ(twice.error(), "当前未在录音");
    });
    EXPECT_EQ(log_of_stop, "");
}

// Each case breaks one point of the opening and checks four things: the answer, the exact log,
// that no stream is left open, and that the worker is idle and still answering.
TEST_F(RecorderTest, EveryFailedStartLeavesTheWorkerIdle) {
    using Step = FakeCaptureHost::Step;
    const std::string kName = "[voice] default input device: Fake Microphone";
    auto config_line = [](const char* format) {
        return fmt::format(
            "[voice] device config sample_rate=48000 channels=2 format={} buffer=Default", format);
    };
    struct Case {
        std::string name;
        FakeCaptureHost::Script script;
        std::string error;
        Lines worker;  // what the worker logs
    };
    std::vector<Case> cases;
    // Applies the change to a copy of the working script, so each entry states just its own fault
    // and the cases cannot influence each other.
    auto add = [&](std::string name, auto change, std::string error, Lines worker) {
        FakeCaptureHost::Script s = script();
        change(s);
        cases.push_back({std::move(name), std::move(s), std::move(error), std::move(worker)});
    };
    // Fails before there is a device to name, so the device line is missing from the log.
    add("no device", [](auto& s) { s.has_device = false; }, "未找到默认麦克风设备",
        {"[voice] opening input device FAILED: 未找到默认麦克风设备"});
    // The name is logged before the configuration is read, so it appears although the opening
    // fails.
    add("configuration", [](auto& s) { s.config = make_error("no mix format"); },
        "读取麦克风配置失败: no mix format",
        {kName, "[voice] opening input device FAILED: 读取麦克风配置失败: no mix format"});
    // Formats the recorder has no conversion for; F32, I16 and U16 are the ones recorded elsewhere
    // in these tests. The refusal comes after the configuration line and is reported as a failure
    // to build the stream.
    for (const auto format :
         {SampleFormat::I8, SampleFormat::I32, SampleFormat::I64, SampleFormat::U8,
          SampleFormat::U32, SampleFormat::U64, SampleFormat::F64}) {
        const std::string name(audio::sample_format_name(format));
        add(name,
            [format](auto& s) {
                s.config = InputConfig{48000, 2, format};
            },
            "不支持的采样格式: " + name,
            {kName, config_line(name.c_str()),
             "[voice] opening input device FAILED (build stream): 不支持的采样格式: " + name});
    }
    add("build", [](auto& s) { s.build_error = "device busy"; },
        "创建麦克风输入流失败: device busy",
        {kName, config_line("F32"),
         "[voice] opening input device FAILED (build stream): 创建麦克风输入流失败: device busy"});
    // Here a stream has already been built, so this case also shows that it is dropped when it
    // cannot be started.
    add("play", [](auto& s) { s.play_error = "cannot start"; }, "启动麦克风流失败: cannot start",
        {kName, config_line("F32"),
         "[voice] opening input device FAILED: 启动麦克风流失败: cannot start"});
    // Pairs each step that throws with the lines the worker has written by then. A throw while the
    // name is read leaves none, since that line needs the name.
    const std::vector<std::pair<Step, Lines>> throwing = {
        {Step::DefaultDevice, {}},
        {Step::Name, {}},
        {Step::Config, {kName}},
        {Step::Build, {kName, config_line("F32")}},
        {Step::Play, {kName, config_line("F32")}},
    };
    for (const auto& [step, before] : throwing) {
        // The exception has to be caught on the worker: leaving the thread function, it would end
        // the whole process. It becomes a log line and an error answer with the same text.
        add(
            fmt::format("throw {}", static_cast<int>(step)),
            [at = step](auto& s) { s.throw_at = at; }, "打开麦克风 panic: fake fault",
            concat(before, {"[voice] begin_stream PANIC: fake fault"}));
    }
    // An exception with an empty message gets a placeholder, so neither the answer nor the log
    // line ends in nothing.
    add("throw without text",
        [](auto& s) {
            s.throw_at = Step::Build;
            s.throw_text = "";
        },
        "打开麦克风 panic: <non-string panic payload>",
        {kName, config_line("F32"), "[voice] begin_stream PANIC: <non-string panic payload>"});

    for (const auto& c : cases) {
        host->set_script(c.script);
        auto [out, log] = start();
        EXPECT_FALSE(out.ok) << c.name;
        EXPECT_EQ(out.payload, c.error) << c.name;
        // The worker's lines stand between those of the requester, which adds the last one itself
        // when the error reaches it.
        EXPECT_EQ(log, concat(concat(kRequester, c.worker),
                              {"[voice] opening input device FAILED (worker): " + c.error}))
            << c.name;
        EXPECT_EQ(host->streams_alive(), 0) << c.name;
        // The refusal shows two things at once: the failed start left no recording behind, and the
        // worker survived to say so.
        auto idle = stop();
        ASSERT_FALSE(idle.ok()) << c.name;
        EXPECT_EQ(idle.error(), "当前未在录音") << c.name;
    }
    // ... and the next start tries again from the beginning.
    host->set_script(script());
    EXPECT_TRUE(start().first.ok);
}

// Three recordings in a row with different formats: each must report its own rate and channels and
// hold none of the samples of the one before.
TEST_F(RecorderTest, RecordingsAreIsolatedAndKeepTheirFormat) {
    auto s = script({16000, 1, SampleFormat::U16});
    // A device that cannot tell its name is still usable; only the log line changes.
    s.name = make_error("no friendly name");
    host->set_script(s);
    auto [first, log] = start();
    ASSERT_TRUE(first.ok) << first.payload;
    // Index 4 is the first line after the four of kRequester.
    EXPECT_EQ(log[4], "[voice] default input device: <unknown>");
    ASSERT_TRUE(host->deliver(std::vector<std::uint16_t>{0, 65535, 32768}));
    auto a = stop();
    ASSERT_TRUE(a.ok());
    // Unsigned samples have their silence at 32768, which is subtracted: 0 gives -32768, 65535
    // gives 32767 and 32768 gives 0.
    EXPECT_EQ(a.value().samples, (std::vector<std::int16_t>{-32768, 32767, 0}));

    host->set_script(script({44100, 2, SampleFormat::I16}));
    ASSERT_TRUE(start().first.ok);
    // Stopping before a block has arrived is a success with no samples, and the format is still
    // filled in from the device.
    auto silent = stop();  // no block arrived
    ASSERT_TRUE(silent.ok());
    EXPECT_TRUE(silent.value().samples.empty());
    EXPECT_EQ(silent.value().sample_rate, 44100u);
    EXPECT_EQ(silent.value().channels, 2u);

    ASSERT_TRUE(start().first.ok);
    ASSERT_TRUE(host->deliver(std::vector<std::int16_t>{7, -7}));
    auto b = stop();
    ASSERT_TRUE(b.ok());
    // 16-bit samples pass through unchanged, and nothing of the two earlier recordings precedes
    // them.
    EXPECT_EQ(b.value().samples, (std::vector<std::int16_t>{7, -7}));
}

// The error neither ends the recording nor discards what was captured before it; the user still
// gets those samples from the stop.
TEST_F(RecorderTest, AStreamErrorIsOnlyLogged) {
    host->set_script(script());
    ASSERT_TRUE(start().first.ok);
    ASSERT_TRUE(host->deliver(std::vector<float>{0.5f, 0.5f}));
    const auto log = stderr_of([&] { ASSERT_TRUE(host->fail_stream("设备已被拔出")); });
    EXPECT_EQ(log, "[voice/audio] 流错误: 设备已被拔出\n");
    auto recorded = stop();
    ASSERT_TRUE(recorded.ok());
    EXPECT_EQ(recorded.value().samples, (std::vector<std::int16_t>{16384, 16384}));
}

// Uses a channel and a worker of its own, because the worker of the process keeps its sender and
// could not be made to end here.
TEST_F(RecorderTest, AWorkerWhoseSendersAreAllGoneEndsAndDropsItsStream) {
    host->set_script(script());
    auto channel = audio::CommandChannel::make();
    auto& commands = channel.first;
    auto& receiver = channel.second;
    // The receiver moves into the thread, so the test holds only the sending side and can close
    // the channel by dropping it.
    std::thread worker(
        [rx = std::move(receiver)]() mutable { audio::recorder_worker(std::move(rx)); });
    (void)stderr_of([&] { ASSERT_TRUE(audio::request_start(commands).ok()); });
    EXPECT_EQ(host->streams_alive(), 1);
    { auto last = std::move(commands); }
    // Returns only because the worker's wait for commands ends once the last sender is gone;
    // otherwise the test would hang here. The recording was still running, so the worker had to
    // drop the stream without a stop.
    worker.join();
    EXPECT_EQ(host->streams_alive(), 0);
}

// Drives the limit with a fake clock on a private worker: just before it, exactly at it, for a
// second recording, and with a start request arriving at the same moment.
TEST_F(RecorderTest, ARecordingNobodyStopsEndsAtItsLimit) {
    using namespace std::chrono_literals;
    const auto limit = audio::kUnstoppedRecordingLimit;
    // The log text below says five minutes in words, so a change of the constant has to change the
    // text as well.
    ASSERT_EQ(limit, 5min);
    host->set_script(script());
    test::FakeMonotonicClock clock;
    auto channel = audio::CommandChannel::make();
    auto& commands = channel.first;
    // The worker holds the clock by reference; the join at the end of the test comes before the
    // clock is destroyed.
    std::thread worker([rx = std::move(channel.second), &clock]() mutable {
        audio::recorder_worker(std::move(rx), clock);
    });
    auto start_on_worker = [&] {
        Result<void> started;
        (void)stderr_of([&] { started = audio::request_start(commands); });
        return started;
    };

    ASSERT_TRUE(start_on_worker().ok());
    ASSERT_TRUE(host->deliver(std::vector<float>{0.5f, 0.5f, 0.5f}));
    // One millisecond short of the limit, where the recording must still be running.
    clock.advance(limit - 1ms);
    // Refusing a second start leaves the first recording and its limit as they were.
    EXPECT_EQ(start_on_worker().error(), "已在录音中");
    EXPECT_EQ(host->streams_alive(), 1);

    const auto log = stderr_of([&] {
        // Reaching the limit exactly is enough to end the recording.
        clock.advance(1ms);
        // The worker ends the recording by itself: no request wakes it.
        const auto until = std::chrono::steady_clock::now() + 10s;
        // The worker ends the recording on its own thread, so the test polls against real time.
        // The ten seconds only keep a broken worker from hanging the test.
        while (host->streams_alive() != 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        EXPECT_EQ(host->streams_alive(), 0);
        // The samples are discarded, not kept for a late stop. Waiting for this answer also lets
        // the worker finish its log line before the capture closes.
        EXPECT_EQ(audio::request_stop(commands).error(), "当前未在录音");
    });
    EXPECT_EQ(log, "[voice/audio] 录音已持续 5 分钟仍未停止，已自动结束并丢弃 3 个采样\n");

    // The next recording has a limit of its own, counted from its start.
    ASSERT_TRUE(start_on_worker().ok());
    // Counted from the first start the limit is long past; this recording survives because its
    // time began with its own start.
    clock.advance(limit - 1ms);
    ASSERT_TRUE(host->deliver(std::vector<float>{0.25f}));
    auto recorded = audio::request_stop(commands);
    ASSERT_TRUE(recorded.ok()) << recorded.error();
    // 0.25 times 32768.
    EXPECT_EQ(recorded.value().samples, (std::vector<std::int16_t>{8192}));

    // A start that finds the limit passed gets a new recording, whichever the worker saw first.
    ASSERT_TRUE(start_on_worker().ok());
    Result<void> again;
    // Clock and request race on purpose. The worker may wake for the limit or for the command, and
    // either way it has to end the old recording first and then accept the start instead of
    // refusing it.
    const auto late_log = stderr_of([&] {
        clock.advance(limit);
        again = audio::request_start(commands);
    });
    EXPECT_TRUE(again.ok()) << again.error();
    // Searched for, not compared whole, since the lines of the new start are in the same log. No
    // block was delivered to the expired recording, hence 0 samples.
    EXPECT_NE(late_log.find("[voice/audio] 录音已持续 5 分钟仍未停止，已自动结束并丢弃 0 个采样\n"),
              std::string::npos)
        << late_log;
    EXPECT_EQ(host->streams_alive(), 1);
    // Four accepted starts, four streams: the refused one built none.
    EXPECT_EQ(host->streams_built(), 4);

    { auto last = std::move(commands); }
    worker.join();
    EXPECT_EQ(host->streams_alive(), 0);
}

// Covers both ways a request can go unanswered: the receiver no longer exists, or it takes the
// request and drops it without a reply. Each has its own text, and the request functions log
// nothing themselves.
TEST(VoiceRequester, AGoneWorkerOrAnUnansweredRequestHasItsText) {
    {
        auto channel = audio::CommandChannel::make();
        auto& commands = channel.first;
        auto& receiver = channel.second;
        { auto gone = std::move(receiver); }
        const auto log = stderr_of([&] {
            EXPECT_EQ(audio::request_start(commands).error(), "录音线程已退出");
            EXPECT_EQ(audio::request_stop(commands).error(), "录音线程已退出");
        });
        EXPECT_EQ(log, "");
    }
    auto channel = audio::CommandChannel::make();
    auto& commands = channel.first;
    auto& receiver = channel.second;
    std::thread careless([rx = std::move(receiver)]() mutable {
        // The loop ends when recv returns nothing, which happens once the last sender is gone; the
        // block after the checks drops it so that the join can return.
        while (auto command = rx.recv()) {
        }  // each request is dropped unanswered
    });
    const auto log = stderr_of([&] {
        EXPECT_EQ(audio::request_start(commands).error(), "等待开始录音响应超时");
        EXPECT_EQ(audio::request_stop(commands).error(), "等待停止录音响应超时");
    });
    EXPECT_EQ(log, "");
    { auto last = std::move(commands); }
    careless.join();
}

// The bodies of the tests below run in processes of their own, so that their first voice command
// is the process's first. Each gives its exit status: 0 when every check held.
int first_command_is_stop() {
    // Failures are collected as text because this runs in a child process, where the test sees
    // only the exit status and stderr.
    std::string failures;
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) failures += what + "\n";
    };
    const std::string tmp = testing::TempDir() + "zemlo-first-stop";
    std::filesystem::create_directories(tmp);
    // Points temporary files at a directory of the test's own, so anything the command writes
    // there can be detected below.
    test::ScopedEnv env{{"TMPDIR", tmp}};
    // Checked before the app exists: the worker must not be started by the program merely being
    // loaded.
    check(worker_threads() == 0, "a worker before the first command");

    auto app = shell::headless::HeadlessApp::create();
    // Declared before the host, which is given a pointer to it and so must be destroyed first.
    test::NoBrowsers no_browsers;
    shell::HostDeps deps;
    deps.launcher = std::make_shared<test::RecordingLauncher>();
    deps.browsers = &no_browsers;
    deps.config_folder = "";
    deps.restart = shell::RestartFn();
    shell::ShellHost host(program_spec({"zemlo"}));
    host.compose(app, {}, deps);
    auto out = shell::headless::invoke_and_wait(app, host, "stop_voice_input",
                                                InvokePayload(nlohmann::json::object()));
    // A stop as the very first command is answered like a stop at any other idle moment.
    check(!out.ok && out.payload == "当前未在录音", "stop answered " + out.payload);
    check(std::filesystem::is_empty(tmp), "a file was written");
    // The stop itself had to start the worker, and exactly one.
    check(worker_threads() == 1, fmt::format("{} workers", worker_threads()));
    std::fputs(failures.c_str(), stderr);
    return failures.empty() ? 0 : 1;
}

// Eight threads ask for the worker at the same moment in a process that has none yet. All must get
// the ordinary idle answer, and one thread must be serving them.
int concurrent_first_uses() {
    // Holds the threads back until all have been created; without it the first could finish
    // starting the worker before the last exists, and nothing would compete.
    std::atomic<bool> go{false};
    std::atomic<int> idle{0};
    std::vector<std::thread> first_uses;
    for (int i = 0; i < 8; ++i) {
        first_uses.emplace_back([&] {
            while (!go) std::this_thread::yield();
            auto r = audio::request_stop(audio::RECORDER_COMMANDS.get().value());
            // Atomic, as the threads count at the same time.
            if (!r.ok() && r.error() == "当前未在录音") ++idle;
        });
    }
    go = true;
    for (auto& t : first_uses) t.join();
    // Counted after the joins, when every request has been answered and a second worker would have
    // been created already.
    const int workers = worker_threads();
    if (idle != 8 || workers != 1)
        std::fprintf(stderr, "%d answers, %d workers\n", idle.load(), workers);
    return idle == 8 && workers == 1 ? 0 : 1;
}

TEST(VoiceRecorderProcess, TheFirstCommandMayBeStopAndStartsTheWorker) {
    // In this style the child runs the test binary anew instead of continuing from a fork, so
    // workers started by earlier tests do not exist in it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit skips static destructors and exit handlers, which would otherwise run while the worker
    // thread is still alive.
    EXPECT_EXIT(std::_Exit(first_command_is_stop()), ::testing::ExitedWithCode(0), "");
}

TEST(VoiceRecorderProcess, ConcurrentFirstUsesMakeOneWorker) {
    // Needed for the same fresh start: with a worker already running, the race for the first one
    // would not take place.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(concurrent_first_uses()), ::testing::ExitedWithCode(0), "");
}

// A worker that cannot start fails that use only, with the system's reason; the next use starts
// it, and the program never stops over it.
TEST(VoiceRecorderStart, AWorkerThatCannotStartFailsThatUseAndTheNextOneTriesAgain) {
    // Static, so the starter below can count its calls without capturing anything.
    static int attempts = 0;
    // The function that starts the thread is passed in, so the first call can fail on demand and
    // later ones start the real worker.
    audio::RecorderCommands commands([](UniqueFunction<void()> task) -> Result<void> {
        if (++attempts == 1) return make_error("Resource temporarily unavailable");
        return audio::start_recorder_thread(std::move(task));
    });
    // A starting value only; its empty text would fail the comparison below if the call did not
    // replace it.
    Result<audio::CommandChannel::Sender> first = make_error("");
    const std::string log = stderr_of([&] { first = commands.get(); });
    ASSERT_FALSE(first.ok());
    // The caller gets the same text as the log, without the log's prefix.
    EXPECT_EQ(first.error(), "无法启动录音线程: Resource temporarily unavailable");
    EXPECT_EQ(log, "[voice] 无法启动录音线程: Resource temporarily unavailable\n");

    // The failure was not remembered: the same object tries again and this time gets a working
    // sender.
    auto second = commands.get();
    ASSERT_TRUE(second.ok()) << second.error();
    auto stopped = audio::request_stop(second.value());
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error(), "当前未在录音");
    // One failed and one successful attempt; the stop used the sender it was given and started
    // nothing.
    EXPECT_EQ(attempts, 2);
}

}  // namespace
}  // namespace zemlo
