/*
 * Carries a voice recording from the recorder to recognised text. stop_and_transcribe makes the
 * whole run: it gets the recorder's command channel, has stop_recording write a WAV file, hands
 * the path to transcribe and then removes the file. transcribe reads the file back, embeds it as
 * Base64 in a JSON body, signs and posts that body, and reads the reply through AsrEnvelope. The
 * steps share only the path and the clock. Errors travel up as Results, and those from the HTTP
 * exchange onward are logged as well.
 */
#include "asr/transcribe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>

#include <fmt/format.h>

#include "asr/asr_records.h"
#include "asr/debug_text.h"
#include "asr/pcm.h"
#include "asr/tc3.h"
#include "config/speech.h"
#include "core/env.h"
#include "core/log.h"
#include "core/text.h"
#include "net/http.h"
#include "net/redact.h"
#include "net/status.h"

namespace zemlo::asr {

namespace {

// The service answers a sentence in a small JSON object; anything near this is not its answer.
constexpr std::size_t kMaxReplyBytes = 4u << 20;

// A value that is not valid UTF-8 counts as unset, so transcribe reports both cases as a missing
// variable.
std::optional<std::string> credential(const char* name) {
    auto value = env::raw(name);
    if (!value || !text::is_valid_utf8(*value)) return std::nullopt;
    return value;
}

// Rounds down for a positive `b`. Plain division would turn -1 ms into second 0; floor_div(-1,
// 1000) gives -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - (a % b < 0 ? 1 : 0);
}

Error asr_failure(std::string text) {
    logf("[voice/asr] {}", text);
    return make_error(std::move(text));
}

}  // namespace

std::string endpoint_host() {
    return env::trimmed_or("ZEMLO_ASR_HOST", config::kAsrHost);
}

std::string request_body(std::string_view wav) {
    constexpr std::string_view kTail =
        R"(,"EngSerViceType":"16k_zh","ProjectId":0,"SourceType":1,"SubServiceType":2,)"
        R"("VoiceFormat":"wav"})";
    constexpr std::string_view kHead = R"({"Data":")";
    // DataLen counts the WAV bytes before encoding: 3 bytes give 4 characters of Data and a
    // DataLen of 3.
    const std::string length = std::to_string(wav.size());
    std::string body;
    // The extra 16 covers the 12 characters of `","DataLen":`, so the body, which can be large, is
    // built without growing again.
    body.reserve(kHead.size() + 4 * ((wav.size() + 2) / 3) + length.size() + kTail.size() + 16);
    body += kHead;
    // The Base64 alphabet has no quote, backslash or control character, so the text can stand in a
    // JSON string unescaped.
    append_base64(body, wav);
    body += R"(","DataLen":)";
    body += length;
    body += kTail;
    return body;
}

std::string wav_path(const Clock& clock) {
    // A clock before 1970 counts as 0, which keeps a minus sign out of the name. Names differ only
    // by the millisecond; write_wav_file refuses one that already exists instead of overwriting
    // it.
    const std::int64_t ms = std::max<std::int64_t>(0, clock.now_unix_ms());
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) folder = "/tmp";
    return (folder / fmt::format("zemlo_voice_{}.wav", ms)).string();
}

Result<std::string> read_recording(const std::string& path) {
    // Takes the error number as an argument because a later call, such as close, may change errno.
    auto failed = [&path](int error) {
        return make_error(fmt::format("读取音频失败 {}: {}", path, std::strerror(error)));
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    struct stat st {};
    std::string bytes;
    // Read straight into the text, sized from the file; a file that grows meanwhile still
    // comes in whole.
    std::size_t have = 0;
    // The size is only a first guess. If fstat fails or reports 0, the buffer starts empty and the
    // loop below grows it.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.resize(static_cast<std::size_t>(st.st_size));
    for (;;) {
        // A read into a full buffer would ask for 0 bytes and return 0, which looks like the end
        // of the file. A 100-byte file therefore gets spare room after its first full read, and
        // the next read returns the real 0.
        if (have == bytes.size()) bytes.resize(have + 65536);
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return failed(error);
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    // Cuts off the spare room that no read filled.
    bytes.resize(have);
    ::close(fd);
    return bytes;
}

Result<std::size_t> write_recording(const audio::RecordedAudio& audio, const std::string& path,
                                    WavFault fault) {
    const auto resampled = to_16k_mono(audio.samples, audio.channels, audio.sample_rate);
    ZTRY(write_wav_file(path, resampled, fault));
    // Counts samples after mixing and resampling: 96000 stereo samples at 48 kHz give 16000.
    return resampled.size();
}

Result<std::string> stop_recording(const audio::CommandChannel::Sender& commands,
                                   const Clock& clock) {
    log_line("[voice] stop_voice_input CALLED");
    log_line("[voice] stop_recording called");
    // An error here returns before any file exists, so there is nothing to remove.
    const audio::RecordedAudio audio = ZTRY(audio::request_stop(commands));

    const std::size_t samples = audio.samples.size();
    // The tests for zero channels and zero rate guard the divisions for the log line: 96000
    // samples in 2 channels at 48000 Hz show as 48000 frames and 1.000s.
    const std::size_t frames = audio.channels == 0 ? 0 : samples / audio.channels;
    const double seconds =
        audio.sample_rate == 0 ? 0.0 : static_cast<double>(frames) / audio.sample_rate;
    logf("[voice] recorded samples={} frames={} duration={:.3f}s rate={} ch={}", samples, frames,
         seconds, audio.sample_rate, audio.channels);
    // Comes after the log line, so an empty recording still leaves a trace, and before the path is
    // made, so it leaves no file.
    if (samples == 0) return make_error("录音为空，请说话后再试");

    const std::string path = wav_path(clock);
    const std::size_t written = ZTRY(write_recording(audio, path));
    logf("[voice/audio] 停止录音 → {} ({} samples @ 16kHz mono)", path, written);
    return path;
}

Result<std::string> transcribe(const std::string& path, const Clock& clock) {
    struct stat st {};
    // Used only for the log. A file that cannot be examined shows as 0 bytes here, and the reason
    // comes from read_recording later.
    const auto size = ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
    logf("[voice] transcribe called, file size: {} bytes, path={}", size, path);

    // Both credentials are checked before the file is read, so a missing variable costs no reading
    // or encoding.
    const auto secret_id = credential("TENCENT_SECRET_ID");
    if (!secret_id) return make_error("缺少环境变量 TENCENT_SECRET_ID");
    const auto secret_key = credential("TENCENT_SECRET_KEY");
    if (!secret_key) return make_error("缺少环境变量 TENCENT_SECRET_KEY");

    const std::string wav = ZTRY(read_recording(path));
    if (wav.empty()) return make_error("音频文件为空");

    const std::string payload = request_body(wav);
    // One timestamp serves both the signature and the X-TC-Timestamp header; reading the clock
    // twice could make them differ.
    const std::int64_t timestamp = floor_div(clock.now_unix_ms(), 1000);
    // Read once, because the signature, the URL and the Host header must all name the same host.
    const std::string host = endpoint_host();
    const std::string authorization =
        ZTRY(tc3_authorization(*secret_id, *secret_key, timestamp, payload, host));
    logf("[voice/asr] 请求 SentenceRecognition path={} bytes={} ts={}", path, wav.size(),
         timestamp);

    net::Request request;
    request.method = "POST";
    request.url = fmt::format("https://{}/", host);
    request.headers = {
        {"Content-Type", std::string(kContentType)},   {"Host", host},
        {"X-TC-Action", std::string(kAction)},         {"X-TC-Version", std::string(kVersion)},
        {"X-TC-Timestamp", std::to_string(timestamp)}, {"Authorization", authorization},
    };
    // These must be the exact bytes whose hash was signed above.
    request.body = payload;
    request.total_timeout = net::default_overall_limit();
    std::string reply;
    bool too_large = false;
    request.body_sink = [&](std::string_view piece, int) {
        // Tested before appending, so `reply` never exceeds kMaxReplyBytes.
        if (reply.size() + piece.size() > kMaxReplyBytes) {
            too_large = true;
            return false;
        }
        reply.append(piece);
        return true;
    };

    net::Outcome outcome = net::perform(request);
    if (auto* failure = std::get_if<net::Failure>(&outcome)) {
        // Failures while reading the body get their own wording. Among them, too_large tells a
        // reply refused by the sink above from a failure of the transfer itself.
        if (failure->kind != net::FailureKind::ReadBody)
            return asr_failure(fmt::format("ASR HTTP 请求失败: {}", failure->message));
        return asr_failure(
            fmt::format("读取 ASR 响应失败: {}",
                        too_large ? fmt::format("the reply is larger than {} bytes", kMaxReplyBytes)
                                  : failure->message));
    }
    const auto& response = std::get<net::Response>(outcome);
    const std::string body = text::lossy_utf8(reply);
    const std::string status = net::status_text(response.status);
    // The reply reaches the log and the page only quoted: it may repeat what the request carried.
    const net::SecretValues secrets = net::SecretValues::of(request);
    const std::string quoted = net::quote_reply(body, secrets);
    logf("[voice] ASR HTTP status={} body={}", status, quoted);
    // The status is judged before parsing, since an unsuccessful reply need not be JSON. Its
    // quoted body becomes the message instead.
    if (!response.is_success()) return asr_failure(fmt::format("ASR HTTP {}: {}", status, quoted));

    auto envelope = AsrEnvelope::read(body);
    if (!envelope) {
        // The parser's message is quoted too, because it can repeat pieces of the reply.
        return asr_failure(fmt::format("解析 ASR JSON 失败: {}; body={}",
                                       net::quote_reply(envelope.error(), secrets), quoted));
    }
    const AsrResponse& answer = envelope.value().response;
    // The service can report an error inside a reply whose HTTP status is a success, so this test
    // is needed as well as the one on the status.
    if (answer.error) {
        // debug_form keeps an absent member (None) apart from an empty one (Some("")) before the
        // text is quoted.
        const auto said = [&secrets](const std::optional<std::string>& text) {
            return net::quote_reply(debug_form(text), secrets);
        };
        return asr_failure(fmt::format("ASR 业务错误 code={} message={} request_id={} body={}",
                                       said(answer.error->code), said(answer.error->message),
                                       said(answer.request_id), quoted));
    }
    // A reply with neither Error nor Result gives an empty sentence, not a failure. The copy is
    // made while the temporary from value_or still exists.
    const std::string sentence(text::trim(answer.result.value_or("")));
    logf("[voice/asr] 识别成功 request_id={} text={}", debug_form(answer.request_id), sentence);
    return sentence;
}

Result<std::string> stop_and_transcribe(const Clock& clock) {
    const auto commands = ZTRY(audio::RECORDER_COMMANDS.get());
    const std::string path = ZTRY(stop_recording(commands, clock));
    // Held as a Result instead of being unwrapped with ZTRY, so that the file is removed after a
    // failed transcription too.
    Result<std::string> sentence = transcribe(path, clock);
    ::unlink(path.c_str());
    return sentence;
}

}  // namespace zemlo::asr
