/*
 * Turns text into MP3 bytes through a remote speech service. synthesize_speech trims and cuts the
 * text, reads its settings from the environment, posts a JSON body and parses the reply with
 * TtsResponse::read. The audio then comes either from a second request to a link in the reply or
 * from Base64 inside it. Nothing is cached here: the bytes go back to the caller, and
 * tts_text_hash supplies a key for storing them. Each call works on its own local data, and its
 * log lines measure time from the start of the synthesis.
 */
#include "tts/synthesis.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "config/speech.h"
#include "core/base64.h"
#include "core/env.h"
#include "core/json.h"
#include "core/log.h"
#include "core/record.h"
#include "core/text.h"
#include "net/http.h"
#include "net/redact.h"
#include "net/status.h"

namespace zemlo::tts {

namespace {

using Clock = std::chrono::steady_clock;

// A reply carries the audio as Base64 at most; anything larger is not one.
constexpr std::size_t kMaxReplyBytes = kMaxAudioBytes / 3 * 4 + (std::size_t{1} << 20);

// An absent "audio" gives an empty optional and no error. Inside it "data" and "url" are each
// optional too, so the caller still has to find out which one is usable.
Result<std::optional<TtsResponse::Audio>> read_audio(const RecordReader& output) {
    const auto value = ZTRY(output.object("audio"));
    if (!value) return std::optional<TtsResponse::Audio>{};
    const RecordReader audio = ZTRY(RecordReader::open(*value, "TtsAudio"));
    TtsResponse::Audio out;
    out.data = ZTRY(audio.text("data"));
    out.url = ZTRY(audio.text("url"));
    return std::optional<TtsResponse::Audio>{std::move(out)};
}

// The workspace id is the first label of the service's host name: anything else in it could send
// the key to another host.
bool is_workspace_label(std::string_view id) {
    // The explicit empty test is needed because all_of is true for an empty range. Refusing "/"
    // and "." matters most: an id of "a/b" would make "a" the host and push the real service name
    // into the path.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-';
    });
}

// A member that is absent, or blank after trimming, counts as absent.
std::optional<std::string_view> usable(const std::optional<std::string>& value) {
    // Only the test trims; the view returned is the untrimmed text, so users trim it again. It
    // points into `value`, which must outlive it.
    if (!value || text::trim(*value).empty()) return std::nullopt;
    return std::string_view(*value);
}

// Sets no headers, so the Authorization value of the synthesis POST is not passed on to the host
// that serves the audio.
net::Request audio_request(std::string url, Timeouts timeouts) {
    net::Request request;
    request.url = std::move(url);
    request.total_timeout = timeouts.total;
    request.connect_timeout = timeouts.connect;
    request.max_redirects = 10;
    request.max_body_bytes = kMaxAudioBytes;
    return request;
}

// `started` is the moment synthesis began, not this download, so the times logged here continue
// the caller's timeline.
Result<std::string> download_linked_audio(std::string_view link, Timeouts timeouts,
                                          Clock::time_point started) {
    const auto since = [started] { return format_elapsed(Clock::now() - started); };
    const std::string url = normalize_audio_url(text::trim(link));
    // Logs the length and scheme instead of the link itself, since a signed link carries its keys
    // in the query.
    logf("[tts] 解析 JSON 拿到 URL, url_len={}, https={}, t={}", url.size(),
         url.starts_with("https://"), since());
    logf("[tts] 开始下载音频, t={}", since());
    net::Outcome outcome = net::perform(audio_request(url, timeouts));
    if (auto* failure = std::get_if<net::Failure>(&outcome)) {
        if (failure->kind == net::FailureKind::ReadBody)
            return make_error(fmt::format("读取音频数据失败: {}", failure->message));
        return make_error(fmt::format("下载音频失败: {}", failure->message));
    }
    // Not const, so that the return below can move the body out; with a const reference std::move
    // would silently copy up to kMaxAudioBytes.
    auto& response = std::get<net::Response>(outcome);
    if (!response.is_success())
        return make_error(
            fmt::format("下载音频失败（HTTP {}）", net::status_text(response.status)));
    logf("[tts] 下载音频完成, size={} bytes, t={}", response.body.size(), since());
    return std::move(response.body);
}

}  // namespace

// The limit counts characters, and the two ellipsis characters come on top of it, so a cut text
// has kMaxTtsChars + 2. Cutting such a result again gives the same text.
std::string truncate_tts_text(std::string_view text) {
    const std::size_t chars = text::char_count(text);
    if (chars <= kMaxTtsChars) return std::string(text);
    logf("[tts] 文本过长已截断, raw_chars={}, max={}", chars, kMaxTtsChars);
    return fmt::format("{}……", text::take_chars(text, kMaxTtsChars));
}

// Expects the output of truncate_tts_text; hashing the raw text would give another key for the
// same speech. Long texts that agree in their first kMaxTtsChars characters share a hash. The
// result is 32 hexadecimal digits, so it passes is_valid_cache_key.
std::string tts_text_hash(std::string_view cut_text) {
    return md5_hex(cut_text);
}

std::string tts_setting(const char* name, std::string_view fallback) {
    return env::trimmed(name).value_or(std::string(fallback));
}

std::string tts_host() {
    return env::trimmed_or("ZEMLO_TTS_HOST", config::kTtsHost);
}

std::string synthesis_body(std::string_view text, std::string_view voice, std::string_view model) {
    // ordered_json writes members in the order they are inserted, so moving these assignments
    // changes the bytes sent.
    nlohmann::ordered_json input;
    input["format"] = "mp3";
    input["sample_rate"] = 24000;
    input["text"] = text;
    input["voice"] = voice;
    nlohmann::ordered_json body;
    body["input"] = std::move(input);
    body["model"] = model;
    return json::compact(body);
}

// An absent "output" and an "output" without "audio" stay distinguishable in the result, and
// neither is an error here. "code" and "message" are read in both cases, because a failed request
// may carry nothing else.
Result<TtsResponse> TtsResponse::read(std::string_view body) {
    const nlohmann::json root = ZTRY(json::parse_strict(body));
    const RecordReader reply = ZTRY(RecordReader::open(root, "TtsResponse"));
    TtsResponse out;
    if (const auto output = ZTRY(reply.object("output"))) {
        const RecordReader reader = ZTRY(RecordReader::open(*output, "TtsOutput"));
        out.output = Output{ZTRY(read_audio(reader))};
    }
    out.code = ZTRY(reply.text("code"));
    out.message = ZTRY(reply.text("message"));
    return out;
}

// The timeouts apply to each request separately, so a reply that links to its audio can take up to
// twice timeouts.total.
Result<std::string> synthesize_speech(std::string_view text, Timeouts timeouts) {
    const auto started = Clock::now();
    const auto since = [started] { return format_elapsed(Clock::now() - started); };
    // Trimming comes first so that surrounding blanks do not use up the character limit.
    const std::string cut = truncate_tts_text(text::trim(text));
    logf("[tts] 合成开始, text_len={}", text::char_count(cut));

    const auto api_key = env::trimmed("DASHSCOPE_API_KEY");
    // Returns before anything is sent, as do the workspace check and its error below.
    if (!api_key) return make_error("未配置 DASHSCOPE_API_KEY");
    const std::string workspace =
        tts_setting("DASHSCOPE_TTS_WORKSPACE_ID", config::kTtsDefaultWorkspace);
    // Has to precede the URL built from it, as the request to that host carries the API key.
    if (!is_workspace_label(workspace))
        return make_error("DASHSCOPE_TTS_WORKSPACE_ID 无效：只能包含字母、数字和连字符");
    const std::string model = tts_setting("DASHSCOPE_TTS_MODEL", "cosyvoice-v3-flash");
    const std::string voice = tts_setting("DASHSCOPE_TTS_VOICE", "longxiaochun_v3");
    logf("[tts] 构造请求, model={}, voice={}, t={}", model, voice, since());

    net::Request request;
    request.method = "POST";
    request.url = fmt::format("https://{}.{}/api/v1/services/audio/tts/SpeechSynthesizer",
                              workspace, tts_host());
    request.headers = {{"Authorization", "Bearer " + *api_key},
                       {"Content-Type", "application/json"}};
    request.body = synthesis_body(cut, voice, model);
    request.total_timeout = timeouts.total;
    request.connect_timeout = timeouts.connect;
    // Larger than the audio limit because Base64 turns 3 bytes into 4 characters: 67108864 / 3 * 4
    // is 89478484, and 1 MiB for the surrounding JSON makes 90527060 bytes.
    request.max_body_bytes = kMaxReplyBytes;

    logf("[tts] 发送合成 POST, t={}", since());
    net::Outcome outcome = net::perform(request);
    if (auto* failure = std::get_if<net::Failure>(&outcome)) {
        if (failure->kind == net::FailureKind::ReadBody) {
            // The status may have arrived before the body broke off, so it is logged when known
            // and as 0 otherwise.
            logf("[tts] 合成请求返回, status={}, t={}",
                 net::status_text(failure->status.value_or(0)), since());
            return make_error(fmt::format("读取语音合成响应失败: {}", failure->message));
        }
        if (failure->timed_out) return make_error("语音合成超时，请稍后重试");
        return make_error(fmt::format("语音合成请求失败: {}", failure->message));
    }
    const auto& response = std::get<net::Response>(outcome);
    const std::string status = net::status_text(response.status);
    logf("[tts] 合成请求返回, status={}, t={}", status, since());
    const std::string body = response.text_lossy();
    logf("[tts] 读取响应 body 完成, body_len={}, t={}", body.size(), since());
    // What the reply says reaches the log and the page only through quote(): a reply may quote
    // the key it was sent.
    const auto quote = [secrets = net::SecretValues::of(request)](std::string_view said) {
        return net::quote_reply(said, secrets);
    };

    if (!response.is_success()) {
        std::string detail;
        // Prefers the service's own code and message when the body parses and at least one of them
        // is not empty. Any other body, such as an HTML page from a proxy, is shown as its first
        // 240 characters.
        if (auto reply = TtsResponse::read(body);
            reply.ok() && (!reply.value().code.value_or("").empty() ||
                           !reply.value().message.value_or("").empty())) {
            // With only one of the two present the format leaves a space at one end, which the
            // trim removes: code "X" and no message gives "X " and then "X".
            detail = quote(text::trim(fmt::format("{} {}", reply.value().code.value_or(""),
                                                  reply.value().message.value_or(""))));
        } else {
            // quote() runs before the cut; a key shortened by the cut might no longer be
            // recognised as one.
            detail = preview_text(text::trim(quote(body)), 240);
        }
        logf("[tts] HTTP 失败 status={}, detail={}, body前200={}", status, detail,
             preview_text(quote(body), 200));
        return make_error(fmt::format("语音合成失败: {}（HTTP {}）", detail, status));
    }

    auto parsed = TtsResponse::read(body);
    if (!parsed) return make_error(fmt::format("语音合成响应解析失败: {}", quote(parsed.error())));
    const TtsResponse& reply = parsed.value();
    // A successful HTTP status can still carry a failure in "code". Absent, empty and exactly
    // "Success" let the reply through.
    if (reply.code && !reply.code->empty() && *reply.code != "Success") {
        const std::string code = quote(*reply.code);
        const std::string message = quote(reply.message.value_or("语音合成服务报错"));
        logf("[tts] 业务错误 code={}, message={}", code, message);
        return make_error(fmt::format("语音合成失败: {} {}", code, message));
    }
    if (!reply.output || !reply.output->audio) return make_error("语音合成未返回音频");
    // Refers into `parsed`, which therefore has to stay alive and unmoved until the audio has been
    // fetched or decoded.
    const TtsResponse::Audio& audio = *reply.output->audio;

    std::string bytes;
    // The link wins when both members are usable. If its download fails, ZTRY returns that error
    // and the inline data is not tried.
    if (const auto link = usable(audio.url)) {
        bytes = ZTRY(download_linked_audio(*link, timeouts, started));
    } else if (const auto data = usable(audio.data)) {
        logf("[tts] 解析 JSON 拿到 base64, b64_len={}, t={}", data->size(), since());
        auto decoded = base64::decode(text::trim(*data));
        if (!decoded) return make_error(fmt::format("音频 base64 解码失败: {}", decoded.error()));
        bytes = decoded.take();
    } else {
        return make_error("语音合成未返回可用音频");
    }
    // Covers both sources, for instance a link that answers with success but no body, so a
    // successful result holds at least one byte.
    if (bytes.empty()) return make_error("语音合成音频为空");
    return bytes;
}

}  // namespace zemlo::tts
