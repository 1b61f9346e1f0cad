/*
 * Drives speech synthesis from raw text to audio bytes against a local fake server. The first
 * tests cover the helpers that cut text, hash it and read a setting. The others build a TtsEnv,
 * set a reply for each path they need, adjust the environment and call synthesize_speech; they
 * then look at the result, at the requests the server recorded and at what was written to stderr.
 * A reply has to be in place before the call that uses it, and a stderr capture has to be closed
 * before its text can be checked.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/text.h"
#include "support/tts_env.h"
#include "tts/synthesis.h"

namespace zemlo {
namespace {

using namespace std::chrono_literals;
using test::HttpReply;
using test::kSynthesisPath;
using test::kTtsApiKey;
using test::TtsEnv;

// The std::string(n, c) constructor repeats a single byte, while "读" takes three bytes in UTF-8,
// so whole pieces are appended here. An n of 0 gives an empty string.
std::string repeat(std::string_view piece, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
}

TEST(TtsSynthesis, CuttingAndHashing) {
    const std::string a800 = std::string(800, 'a');
    EXPECT_EQ(tts::truncate_tts_text(a800), a800);

    // gtest allows one stderr capture at a time, so each capture is closed before the next one
    // starts, even where its text is thrown away.
    testing::internal::CaptureStderr();
    const std::string cut = tts::truncate_tts_text(a800 + "b");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[tts] 文本过长已截断, raw_chars=801, max=800\n");
    // 801 characters become 800 plus a two-character mark, 802 in all. That is over the limit
    // again, but a second cut keeps the same 800 characters and adds the same mark, so the text
    // stays stable.
    EXPECT_EQ(cut, a800 + "……");
    testing::internal::CaptureStderr();
    EXPECT_EQ(tts::truncate_tts_text(cut), cut);  // cut once more: the same text
    testing::internal::GetCapturedStderr();

    // Characters, not bytes: 1,000 CJK characters keep 800 of them.
    testing::internal::CaptureStderr();
    const std::string cjk = tts::truncate_tts_text(repeat("读", 1000));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(cjk, repeat("读", 800) + "……");
    // 800 kept characters and the two of the mark. Counted in bytes this would be 802 * 3 = 2406.
    EXPECT_EQ(text::char_count(cjk), 802u);

    // The well-known MD5 digest of "abc" pins the lower-case hex form. The line after it shows
    // that text outside ASCII is hashed as it stands, with nothing added.
    EXPECT_EQ(tts::tts_text_hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(tts::tts_text_hash("朗读"), tts::md5_hex("朗读"));
}

TEST(TtsSynthesis, Settings) {
    test::ScopedEnv env{{"ZEMLO_TTS_SETTING_PROBE", std::nullopt}};
    // Unset, empty, blank and undecodable values (0xff never occurs in UTF-8) give the default. A
    // usable value comes back trimmed, so " m " becomes "m".
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {std::nullopt, "cosyvoice-v3-flash"}, {"", "cosyvoice-v3-flash"},
        {" \t ", "cosyvoice-v3-flash"},       {" m ", "m"},
        {"\xff", "cosyvoice-v3-flash"},
    };
    for (const auto& [value, expected] : cases) {
        // An unset variable and an empty one are different states of the environment, so nullopt
        // must unset it instead of storing "".
        if (value) {
            env.set("ZEMLO_TTS_SETTING_PROBE", *value);
        } else {
            env.unset("ZEMLO_TTS_SETTING_PROBE");
        }
        EXPECT_EQ(tts::tts_setting("ZEMLO_TTS_SETTING_PROBE", "cosyvoice-v3-flash"), expected)
            << value.value_or("<unset>");
    }
}

TEST(TtsSynthesis, RequestBytesAndHeaders) {
    TtsEnv env;
    env.server().reply(kSynthesisPath,
                       HttpReply::json(200, R"({"output":{"audio":{"data":"SUQzYXVkaW8="}}})"));
    // The blanks around "abc" must be gone from the request: the body below carries "text":"abc".
    auto audio = tts::synthesize_speech("  abc ");
    ASSERT_TRUE(audio.ok()) << audio.error();
    EXPECT_EQ(audio.value(), "ID3audio");

    const auto requests = env.server().requests_to(kSynthesisPath);
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("Host"), "ws-zemlo.localhost:" + std::to_string(env.server().port()));
    EXPECT_EQ(r.header("Authorization"), std::string("Bearer ") + kTtsApiKey);
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    // The body is compared as bytes, so member order counts too: names are sorted on both levels,
    // "input" before "model" and "format" before "voice".
    EXPECT_EQ(r.body, R"({"input":{"format":"mp3","sample_rate":24000,"text":"abc",)"
                      R"("voice":"longxiaochun_v3"},"model":"cosyvoice-v3-flash"})");

    // Settings are read anew on each call, so these take effect without a restart. The blanks must
    // not reach the host name, the model or the Authorization header.
    env.env().set("DASHSCOPE_TTS_WORKSPACE_ID", " ws-other ");
    env.env().set("DASHSCOPE_TTS_MODEL", " m ");
    env.env().set("DASHSCOPE_TTS_VOICE", "v");
    env.env().set("DASHSCOPE_API_KEY", "  other-key ");
    ASSERT_TRUE(tts::synthesize_speech("abc").ok());
    const auto second = env.server().requests_to(kSynthesisPath).at(1);
    EXPECT_EQ(second.header("Host"), "ws-other.localhost:" + std::to_string(env.server().port()));
    EXPECT_EQ(second.header("Authorization"), "Bearer other-key");
    EXPECT_EQ(
        second.body,
        R"({"input":{"format":"mp3","sample_rate":24000,"text":"abc","voice":"v"},"model":"m"})");
}

TEST(TtsSynthesis, NoKeyNoRequest) {
    TtsEnv env;
    // A missing key and a blank one have to end in the same error.
    for (const std::optional<std::string>& key :
         {std::optional<std::string>(), std::optional<std::string>("  ")}) {
        if (key) {
            env.env().set("DASHSCOPE_API_KEY", *key);
        } else {
            env.env().unset("DASHSCOPE_API_KEY");
        }
        testing::internal::CaptureStderr();
        auto got = tts::synthesize_speech("abc");
        testing::internal::GetCapturedStderr();
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(got.error(), "未配置 DASHSCOPE_API_KEY");
    }
    // A count of zero shows that the key is checked before anything is sent.
    EXPECT_EQ(env.server().request_count(), 0u);
}

// The workspace id becomes the first label of the host the key is sent to: anything but letters,
// digits and hyphens could name another host.
TEST(TtsSynthesis, AWorkspaceIdThatIsNoHostLabelSendsNothing) {
    TtsEnv env;
    // Each value would bend the URL in its own way: a dot adds a label, "/" or "#" ends the host,
    // "@" turns the text before it into user info and ":" starts a port. The blank in "ws zemlo"
    // is an inner one, so trimming does not remove it.
    for (const char* workspace :
         {"evil.example", "a/b", "x@evil.example", "ws#frag", "ws:1", "空间", "ws zemlo"}) {
        env.env().set("DASHSCOPE_TTS_WORKSPACE_ID", workspace);
        testing::internal::CaptureStderr();
        auto got = tts::synthesize_speech("abc");
        testing::internal::GetCapturedStderr();
        ASSERT_FALSE(got.ok()) << workspace;
        EXPECT_EQ(got.error(), "DASHSCOPE_TTS_WORKSPACE_ID 无效：只能包含字母、数字和连字符");
    }
    EXPECT_EQ(env.server().request_count(), 0u);
}

TEST(TtsSynthesis, LinkedAudioIsDownloaded) {
    TtsEnv env;
    env.server().reply("/audio/linked", HttpReply::text(200, "linked mp3"));
    // The reply holds both a link and inline data, and the link wins: the result is "linked mp3",
    // not the decoded data. The blanks inside the url value have to be trimmed before it is used.
    env.server().reply(kSynthesisPath,
                       HttpReply::json(200, R"({"code":"Success","output":{"audio":{"url":" )" +
                                                env.plain_url("/audio/linked") +
                                                R"( ","data":"SUQzYXVkaW8="}}})"));
    testing::internal::CaptureStderr();
    auto audio = tts::synthesize_speech("abc");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(audio.ok()) << audio.error();
    EXPECT_EQ(audio.value(), "linked mp3");
    // The reply names the plain address, yet the log must show https=true and the length of the
    // TLS address: the link is switched to https before the download.
    const std::string https_url = env.tls_url("/audio/linked");
    const std::vector<std::string> prefixes = {
        "[tts] 合成开始, text_len=3\n",
        "[tts] 构造请求, model=cosyvoice-v3-flash, voice=longxiaochun_v3, t=",
        "[tts] 发送合成 POST, t=",
        "[tts] 合成请求返回, status=200 OK, t=",
        "[tts] 读取响应 body 完成, body_len=",
        "[tts] 解析 JSON 拿到 URL, url_len=" + std::to_string(https_url.size()) +
            ", https=true, t=",
        "[tts] 开始下载音频, t=",
        "[tts] 下载音频完成, size=10 bytes, t=",
    };
    // Each search starts behind the previous match, so the lines must appear in this order and not
    // just somewhere in the log. Times vary between runs, which is why the entries stop at "t=".
    std::size_t at = 0;
    for (const auto& p : prefixes) {
        const auto found = log.find(p, at);
        ASSERT_NE(found, std::string::npos) << p << "\n" << log;
        at = found + p.size();
    }
    EXPECT_EQ(log.find(kTtsApiKey), std::string::npos);
}

TEST(TtsSynthesis, FailuresTable) {
    TtsEnv env;
    // Both late replies wait 2500 ms, well past these 800 ms. The other cases keep the normal
    // limits, so a busy machine does not turn them into timeouts.
    const tts::Timeouts quick{800ms, 800ms};  // for the two late replies only
    const std::string html = "<html>" + std::string(300, 'x') + "</html>";
    HttpReply slow_head = HttpReply::json(200, "{}");
    slow_head.delay = 2500ms;
    HttpReply slow_body = HttpReply::json(200, R"({"output":{}})");
    slow_body.body_delay = 2500ms;
    env.server().reply("/audio/empty", HttpReply::text(200, ""));
    env.server().reply("/audio/missing", HttpReply::text(404, "no"));
    env.server().reply("/audio/dropped", HttpReply::drop());
    const auto link_reply = [&](std::string_view path) {
        return HttpReply::json(200,
                               R"({"output":{"audio":{"url":")" + env.plain_url(path) + R"("}}})");
    };
    struct Case {
        std::string name;
        HttpReply reply;
        std::string error;  // whole text, or its beginning when it ends with ": "
    };
    // The detail of an HTTP failure is code and message, or the trimmed body when both are empty.
    // It is cut to 240 characters: "<html>" and 234 of the 300 x, then "…". With status 200, a
    // code other than exactly "Success" is a failure too, so "success" is refused. Base64 must be
    // padded and free of blanks.
    const std::vector<Case> cases = {
        {"401 json",
         HttpReply::json(401, R"({"code":"InvalidApiKey","message":"Invalid API-key"})"),
         "语音合成失败: InvalidApiKey Invalid API-key（HTTP 401 Unauthorized）"},
        {"400 message only", HttpReply::json(400, R"({"message":" bad text "})"),
         "语音合成失败: bad text（HTTP 400 Bad Request）"},
        {"502 html", HttpReply::text(502, "  " + html + "  "),
         "语音合成失败: " + html.substr(0, 240) + "…（HTTP 502 Bad Gateway）"},
        {"599 empty json", HttpReply::json(599, R"({"code":"","message":null})"),
         "语音合成失败: {\"code\":\"\",\"message\":null}（HTTP 599 <unknown status code>）"},
        {"business code", HttpReply::json(200, R"({"code":"Throttling"})"),
         "语音合成失败: Throttling 语音合成服务报错"},
        {"lower-case success", HttpReply::json(200, R"({"code":"success","message":"m"})"),
         "语音合成失败: success m"},
        {"not json", HttpReply::text(200, "oops"), "语音合成响应解析失败: "},
        {"duplicate member", HttpReply::json(200, R"({"code":"a","code":"b"})"),
         "语音合成响应解析失败: "},
        {"no output", HttpReply::json(200, R"({"code":"Success"})"), "语音合成未返回音频"},
        {"no audio", HttpReply::json(200, R"({"output":{"audio":null}})"), "语音合成未返回音频"},
        {"blank data", HttpReply::json(200, R"({"output":{"audio":{"data":"  ","url":" "}}})"),
         "语音合成未返回可用音频"},
        {"bad base64", HttpReply::json(200, R"({"output":{"audio":{"data":"SUQz YQ=="}}})"),
         "音频 base64 解码失败: "},
        {"unpadded base64", HttpReply::json(200, R"({"output":{"audio":{"data":"SUQzYQ"}}})"),
         "音频 base64 解码失败: "},
        {"empty link", link_reply("/audio/empty"), "语音合成音频为空"},
        {"404 link", link_reply("/audio/missing"), "下载音频失败（HTTP 404 Not Found）"},
        {"dropped link", link_reply("/audio/dropped"), "下载音频失败: "},
        {"head late", slow_head, "语音合成超时，请稍后重试"},
        {"body late", slow_body, "读取语音合成响应失败: "},
        {"dropped", HttpReply::drop(), "语音合成请求失败: "},
    };
    for (const auto& c : cases) {
        env.server().reply(kSynthesisPath, c.reply);
        testing::internal::CaptureStderr();
        // The name of a case picks its time limits: a new case with a slow reply needs a name
        // ending in " late".
        const bool slow = c.name.ends_with(" late");
        auto got = tts::synthesize_speech("abc", slow ? quick : tts::kSynthesisTimeouts);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(got.ok()) << c.name;
        // What follows such a beginning comes from the parser, decoder or transport and is not
        // pinned here.
        if (c.error.ends_with(": ")) {
            EXPECT_TRUE(got.error().starts_with(c.error)) << c.name << ": " << got.error();
        } else {
            EXPECT_EQ(got.error(), c.error) << c.name;
        }
        EXPECT_EQ(log.find(kTtsApiKey), std::string::npos) << c.name;
    }
}

TEST(TtsSynthesis, FailureLogLines) {
    TtsEnv env;
    env.server().reply(kSynthesisPath,
                       HttpReply::json(401, R"({"code":"InvalidApiKey","message":"nope"})"));
    testing::internal::CaptureStderr();
    (void)tts::synthesize_speech("abc");
    std::string log = testing::internal::GetCapturedStderr();
    // The log carries the detail and the start of the raw body. This body is shorter than 200
    // characters, so it appears whole.
    EXPECT_NE(log.find("[tts] HTTP 失败 status=401 Unauthorized, detail=InvalidApiKey nope, "
                       "body前200={\"code\":\"InvalidApiKey\",\"message\":\"nope\"}\n"),
              std::string::npos)
        << log;

    // Status 200 with an error code takes the other log line, and the absent message is replaced
    // by the default text.
    env.server().reply(kSynthesisPath, HttpReply::json(200, R"({"code":"Throttling"})"));
    testing::internal::CaptureStderr();
    (void)tts::synthesize_speech("abc");
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[tts] 业务错误 code=Throttling, message=语音合成服务报错\n"),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace zemlo
