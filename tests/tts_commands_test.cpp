/*
 * Tests the read-aloud commands from their arguments down to the cache files, the emitted events
 * and the log. Some tests go through the dispatcher with JSON text; others call a command body
 * directly, on this thread or on one of their own. Synthesis and audio links are answered by a
 * loopback server. Preloading returns the text's hash and finishes in the background, so tests
 * wait for its event and for its in-flight marker to clear. Playback is not supported here, so a
 * speak call that finds or fetches its audio ends with that error.
 */
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands/tts.h"
#include "support/invoke_fixture.h"
#include "support/tts_env.h"
#include "tts/cache.h"
#include "tts/synthesis.h"

namespace zemlo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::HttpReply;
using test::kSynthesisPath;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Commands answer with JSON text, so an expected string has to carry its quotes and escapes.
std::string quoted(const std::string& text) {
    return json(text).dump();
}

// The data goes into the JSON as it is, which works because no character of the base64 alphabet
// needs escaping.
HttpReply audio_reply(std::string_view base64) {
    return HttpReply::json(200,
                           R"({"output":{"audio":{"data":")" + std::string(base64) + R"("}}})");
}

// The environment is a member, so every test gets its own server and cache folder. The helpers
// that wait give up after 10 s, so a lost event becomes a failed check and not a hang.
class TtsCommands : public test::InvokeFixture {
protected:
    test::TtsEnv env;

    using Body = Result<std::string> (*)(const shell::InvokeCall&);

    // Runs a command body on this thread, as a runtime worker would.
    Result<std::string> run(Body body, json args = json::object()) {
        shell::InvokeCall call;
        call.payload = InvokePayload(std::move(args));
        call.app = app;
        return body(call);
    }
    std::future<Result<std::string>> start(Body body, json args) {
        // The async policy forces a thread. The default one may put the call off until get(), and
        // it would then not be running when a test wants to cancel it.
        return std::async(std::launch::async,
                          [this, body, args = std::move(args)] { return run(body, args); });
    }

    // The events emitted so far, once `count` of them are there (or after 10 s).
    std::vector<std::pair<std::string, json>> events(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (app->emitted().size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        return app->emitted();
    }
    // True once no preload of this hash is marked as running, false after 10 s. Seeing an event
    // does not prove that the marker is gone, so tests wait for both.
    static bool idle(const std::string& hash) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (commands::PRELOAD_IN_FLIGHT.contains(hash) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        return !commands::PRELOAD_IN_FLIGHT.contains(hash);
    }
    std::filesystem::path cache_file(const std::string& key) const {
        return env.cache() / ("cache_" + key + ".mp3");
    }
};

TEST_F(TtsCommands, DispatcherRoutesTheFiveCommands) {
    EXPECT_EQ(invoke("stop_speaking").payload, "null");
    auto missing = invoke("speak_url", "{}");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(
        missing.payload,
        "invalid args `url` for command `speak_url`: command speak_url missing required key url");
    auto blank = invoke("speak_cached", R"({"text":"  "})");
    EXPECT_EQ(blank.payload, "朗读内容为空");
    // Inside the JSON the two characters are an escape for a newline, so this text is blank as
    // well.
    EXPECT_EQ(invoke("preload_tts", R"({"text":"\n"})").payload, "朗读内容为空");

    env.server().reply("/audio/a.mp3", HttpReply::text(200, "mp3"));
    auto key = invoke("preload_url", json{{"url", env.plain_url("/audio/a.mp3")}}.dump());
    ASSERT_TRUE(key.ok) << key.payload;
    // The key comes from the http link as it was given, although the audio is fetched over https.
    EXPECT_EQ(key.payload, quoted(tts::md5_hex(env.plain_url("/audio/a.mp3"))));
    auto named = invoke("preload_url",
                        json{{"url", env.tls_url("/audio/a.mp3")}, {"textHash", " abc "}}.dump());
    EXPECT_EQ(named.payload, "\"abc\"");
    EXPECT_EQ(read_file(cache_file("abc")), "mp3");

    // Cached: no request, and no player here.
    env.server().reset();
    auto spoken =
        invoke("speak_url", json{{"url", env.tls_url("/audio/a.mp3")}, {"textHash", "abc"}}.dump());
    // This error comes from the playing step, so the cached file was found and accepted first.
    EXPECT_EQ(spoken.payload, "当前系统暂不支持朗读");
    EXPECT_EQ(env.server().request_count(), 0u);

    auto unreachable = invoke("speak_url", json{{"url", "https://localhost:1/a.mp3"}}.dump());
    EXPECT_TRUE(unreachable.payload.starts_with("云端音频下载失败: ")) << unreachable.payload;
}

TEST_F(TtsCommands, SpeakCachedSynthesisesOnceThenReadsTheCache) {
    env.server().reply(kSynthesisPath, audio_reply("SUQzYXVkaW8="));
    // The hash is taken from the text without the blanks that the first call adds around it, so
    // both calls share one cache file.
    const std::string hash = tts::tts_text_hash("今天的解读");
    testing::internal::CaptureStderr();
    auto first = run(&commands::speak_cached, {{"text", " 今天的解读 "}});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first.error(), "当前系统暂不支持朗读");
    EXPECT_EQ(read_file(cache_file(hash)), "ID3audio");
    EXPECT_NE(log.find("[tts] speak_cached hash=" + hash + ", exists=false, generation="),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[tts] 缓存未命中，点听时同步合成 hash=" + hash + "\n"), std::string::npos);

    auto second = run(&commands::speak_cached, {{"text", "今天的解读"}});
    EXPECT_EQ(second.error(), "当前系统暂不支持朗读");
    // Still one request after two calls: the second was served from the file.
    EXPECT_EQ(env.server().requests_to(kSynthesisPath).size(), 1u);

    env.env().unset("DASHSCOPE_API_KEY");
    // The text must be a new one, since a text already cached needs no synthesis and so would not
    // run into the missing key.
    EXPECT_EQ(run(&commands::speak_cached, {{"text", "别的文字"}}).error(),
              "未配置 DASHSCOPE_API_KEY");
}

TEST_F(TtsCommands, PreloadOfACachedTextAnnouncesItAtOnce) {
    const std::string hash = tts::tts_text_hash("早报");
    std::filesystem::create_directories(env.cache());
    std::ofstream(cache_file(hash)) << "mp3";
    auto answer = invoke("preload_tts", R"({"text":"早报"})");
    ASSERT_TRUE(answer.ok) << answer.payload;
    EXPECT_EQ(answer.payload, quoted(hash));
    // Read without waiting: for a cached text the event is sent before the command returns.
    const auto emitted = app->emitted();
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].first, "tts:ready");
    EXPECT_EQ(emitted[0].second.dump(), R"({"textHash":")" + hash + "\"}");
    EXPECT_EQ(env.server().request_count(), 0u);
}

TEST_F(TtsCommands, TwoQuickPreloadsOfOneTextSynthesiseOnce) {
    HttpReply slow = audio_reply("SUQzYXVkaW8=");
    // The delay keeps the first synthesis running while the second preload arrives. Had it
    // finished, the second call would find the file and send an event of its own.
    slow.delay = 300ms;
    env.server().reply(kSynthesisPath, slow);
    const std::string hash = tts::tts_text_hash("一段新闻");
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(&commands::preload_tts, {{"text", "一段新闻"}}).value(), quoted(hash));
    // The leading blank is trimmed away, so this is the same hash and meets the marker of the
    // first call.
    EXPECT_EQ(run(&commands::preload_tts, {{"text", " 一段新闻"}}).value(), quoted(hash));
    const auto emitted = events(1);
    ASSERT_TRUE(idle(hash));
    std::this_thread::sleep_for(100ms);  // a second event would have come by now
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(app->emitted().size(), 1u);
    EXPECT_EQ(emitted[0].first, "tts:ready");
    EXPECT_EQ(emitted[0].second, (json{{"textHash", hash}}));
    EXPECT_EQ(env.server().requests_to(kSynthesisPath).size(), 1u);
    EXPECT_EQ(read_file(cache_file(hash)), "ID3audio");
    EXPECT_NE(log.find("[tts] preload 已在进行中, hash=" + hash + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[tts] preload 完成, hash=" + hash + "\n"), std::string::npos) << log;
}

TEST_F(TtsCommands, AFailedPreloadReportsAndALaterOneTriesAgain) {
    // The first synthesis gets this error and the next one gets the audio set below.
    env.server().reply_once(kSynthesisPath, HttpReply::json(200, R"({"code":"Throttling"})"));
    env.server().reply(kSynthesisPath, audio_reply("SUQzYXVkaW8="));
    const std::string hash = tts::tts_text_hash("失败一次");
    testing::internal::CaptureStderr();
    // The command succeeds even though the synthesis fails, because the failure comes later, as an
    // event.
    EXPECT_TRUE(run(&commands::preload_tts, {{"text", "失败一次"}}).ok());
    auto emitted = events(1);
    // The marker must be gone before the next preload, which would otherwise be taken for one
    // already in progress and start nothing.
    ASSERT_TRUE(idle(hash));
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].first, "tts:error");
    EXPECT_EQ(emitted[0].second,
              (json{{"textHash", hash}, {"message", "语音合成失败: Throttling 语音合成服务报错"}}));
    EXPECT_FALSE(std::filesystem::exists(cache_file(hash)));

    EXPECT_TRUE(run(&commands::preload_tts, {{"text", "失败一次"}}).ok());
    // The list still holds the earlier error, so the new event is the second one.
    emitted = events(2);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[1].first, "tts:ready");
    EXPECT_NE(log.find("[tts] preload 失败, hash=" + hash +
                       ", err=语音合成失败: Throttling 语音合成服务报错\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find(test::kTtsApiKey), std::string::npos);
}

// Has the signature of a synthesis function, so it can be put in place of the real one to see what
// an exception does on the background thread.
Result<std::string> throwing_synthesis(std::string_view) {
    throw std::runtime_error("synthesis blew up");
}

TEST_F(TtsCommands, AThrowingSynthesisLeavesNoMarker) {
    commands::set_synthesis(&throwing_synthesis);
    const std::string hash = tts::tts_text_hash("抛出");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(run(&commands::preload_tts, {{"text", "抛出"}}).ok());
    const auto emitted = events(1);
    ASSERT_TRUE(idle(hash));
    testing::internal::GetCapturedStderr();
    // The real synthesis has to be back before the preload below, which expects the audio of the
    // loopback service.
    commands::set_synthesis(nullptr);
    ASSERT_EQ(emitted.size(), 1u);
    // The text of the exception reaches the page as the event's message.
    EXPECT_EQ(emitted[0].second, (json{{"textHash", hash}, {"message", "synthesis blew up"}}));

    // An event that cannot be sent changes nothing: the audio is cached all the same.
    app->faults().fail("emit", "the page is gone");
    env.server().reply(kSynthesisPath, audio_reply("SUQzYXVkaW8="));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(run(&commands::preload_tts, {{"text", "抛出"}}).ok());
    // With emitting made to fail there is no event to wait for, so the file itself is the sign
    // that the work is done.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(cache_file(hash)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(idle(hash));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file(cache_file(hash)), "ID3audio");
}

TEST_F(TtsCommands, StopCancelsEverySpeakCallRunningThen) {
    HttpReply slow_audio = HttpReply::text(200, "late mp3");
    // The three replies are held back for 1500 ms, so all the calls are still waiting for the
    // server when the stop comes.
    slow_audio.delay = 1500ms;
    env.server().reply("/audio/slow.mp3", slow_audio);
    HttpReply slow_synthesis = audio_reply("SUQzYXVkaW8=");
    slow_synthesis.delay = 1500ms;
    env.server().reply(kSynthesisPath, slow_synthesis);

    testing::internal::CaptureStderr();
    auto by_url = start(&commands::speak_url, {{"url", env.tls_url("/audio/slow.mp3")}});
    auto by_text = start(&commands::speak_cached, {{"text", "第一段"}});
    auto other_text = start(&commands::speak_cached, {{"text", "第二段"}});
    // The stop must not come before every call has started, since it cancels the calls running at
    // that moment and not later ones. One request from each shows that they are under way.
    ASSERT_TRUE(env.server().wait_for_requests(3, 5s));
    EXPECT_EQ(run(&commands::stop_speaking).value(), "null");
    EXPECT_EQ(by_url.get().error(), "朗读已取消");
    EXPECT_EQ(by_text.get().error(), "朗读已取消");
    EXPECT_EQ(other_text.get().error(), "朗读已取消");
    const std::string log = testing::internal::GetCapturedStderr();

    // The download stays cached; cancelled synthesis is dropped, so the next call synthesises.
    const std::string url_key = tts::md5_hex(env.tls_url("/audio/slow.mp3"));
    EXPECT_EQ(read_file(cache_file(url_key)), "late mp3");
    EXPECT_FALSE(std::filesystem::exists(cache_file(tts::tts_text_hash("第一段"))));
    EXPECT_NE(log.find("[tts] speak_url 下载后已取消，跳过播放 key=" + url_key + "\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[tts] speak_cached 合成后已取消，跳过播放 hash=" +
                       tts::tts_text_hash("第一段") + "\n"),
              std::string::npos);
    EXPECT_NE(log.find("[tts] stop_speaking\n"), std::string::npos);

    env.server().reply(kSynthesisPath, audio_reply("SUQzYXVkaW8="));
    // The same text is not cancelled again: it gets as far as the playing step, so the earlier
    // stop does not reach calls made after it.
    EXPECT_EQ(run(&commands::speak_cached, {{"text", "第一段"}}).error(), "当前系统暂不支持朗读");
    // Two requests from the cancelled calls and one from this call make three; a cached result
    // would have left the count at two.
    EXPECT_EQ(env.server().requests_to(kSynthesisPath).size(), 3u);
}

}  // namespace
}  // namespace zemlo
