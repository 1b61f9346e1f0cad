/*
 * Plays a sentence-recognition endpoint that judges each request before answering it. A request
 * passes through the method, the headers with their signature, the JSON fields and finally the WAV
 * bytes, and the first check that fails supplies the error. The audio check also yields the sample
 * count and whether the audio is silent, from which the answer is built. No recognition takes
 * place: audio that is not silent gets the configured sentence. One service object is shared by
 * the handler's copies, and only its request counter changes between requests.
 */
#include "asr_service.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/base64.h"

namespace zemlo::fake_cloud {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using test::HttpReply;
using test::HttpRequest;

// The service's own rules, kept apart from the program's signing code on purpose: a request
// passes only when an independent computation agrees with it.
std::string to_hex(const unsigned char* p, std::size_t n) {
    // Two lowercase digits per byte, so a SHA-256 result becomes 64 characters. The signature is
    // later compared as text, which makes the letter case matter.
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += fmt::format("{:02x}", p[i]);
    return s;
}

std::string digest_hex(const std::string& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    return to_hex(md, len);
}

// Returns the 32 raw bytes, not hex, because each result serves as the key of the next step. They
// may include zero bytes, so the string is built with an explicit length.
std::string mac(const std::string& key, const std::string& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), md, &len);
    return std::string(reinterpret_cast<const char*>(md), len);
}

// The date is taken in UTC whatever the machine's time zone, as the credential scope demands:
// 1700000000 gives 2023-11-14.
std::string day_of(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

struct Refusal {
    std::string code;
    std::string message;
};

// The checks return an empty optional when the request passes and a Refusal otherwise, so handle()
// can chain them and stop at the first error.
class AsrService {
public:
    explicit AsrService(AsrServiceOptions options) : options_(std::move(options)) {}

    HttpReply handle(const HttpRequest& request) {
        // Counts refused requests too, so every reply has its own id; the first ends in
        // 000000000001. The atomic increment keeps ids distinct when requests overlap.
        const std::string id = fmt::format("00000000-0000-4000-8000-{:012}", ++requests_);
        if (request.method != "POST")
            return envelope(id, Refusal{"UnsupportedOperation", "use POST"});
        std::optional<Refusal> refused = check_headers(request);
        std::int64_t samples = 0;
        bool silent = true;
        // The body is looked at only when the headers passed, so a request with both a bad
        // signature and bad audio reports the signature. `samples` and `silent` are meaningful
        // only if this check passes.
        if (!refused) refused = check_body(request.body, samples, silent);
        if (refused) return envelope(id, *refused);
        // At 16 samples per millisecond, dividing by 16 gives the duration in milliseconds: 32000
        // samples make 2000. The ordered type keeps the members in the order written here.
        ordered_json response = {{"Result", silent ? std::string() : options_.sentence},
                                 {"AudioDuration", samples / 16},
                                 {"WordSize", 0},
                                 {"WordList", nullptr},
                                 {"RequestId", id}};
        return HttpReply::json(200, ordered_json{{"Response", response}}.dump());
    }

private:
    static HttpReply envelope(const std::string& id, const Refusal& r) {
        ordered_json body = {
            {"Response",
             {{"Error", {{"Code", r.code}, {"Message", r.message}}}, {"RequestId", id}}}};
        return HttpReply::json(200, body.dump());
    }

    std::optional<Refusal> check_headers(const HttpRequest& r) const {
        if (r.header("X-TC-Action") != "SentenceRecognition")
            return Refusal{"InvalidAction", "X-TC-Action must be SentenceRecognition"};
        if (r.header("X-TC-Version") != "2019-06-14")
            return Refusal{"InvalidParameterValue", "X-TC-Version must be 2019-06-14"};
        const std::string content_type = r.header("Content-Type");
        if (content_type != "application/json; charset=utf-8")
            return Refusal{"InvalidParameter", "Content-Type must be application/json"};
        const std::string stamp = r.header("X-TC-Timestamp");
        std::int64_t ts = 0;
        // The whole header must be consumed: for "12x" the parse succeeds but stops before the
        // end, and the request is refused.
        auto [end, ec] = std::from_chars(stamp.data(), stamp.data() + stamp.size(), ts);
        if (stamp.empty() || ec != std::errc() || end != stamp.data() + stamp.size())
            return Refusal{"MissingParameter", "X-TC-Timestamp is not a number"};
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        // Both limits are inclusive: a stamp exactly 300 seconds old or ahead still passes.
        if (ts < now - 300 || ts > now + 300)
            return Refusal{"AuthFailure.SignatureExpire", "the signature has expired"};
        if (!options_.secret_id || !options_.secret_key)
            return Refusal{"AuthFailure.SecretIdNotFound",
                           "the fake has no secret pair (TENCENT_SECRET_ID, TENCENT_SECRET_KEY)"};

        // The day comes from the request's stamp, not from the clock, so a request signed just
        // before midnight UTC and received just after it still matches.
        const std::string date = day_of(ts);
        const std::string scope = date + "/asr/tc3_request";
        const std::string signed_headers = "content-type;host;x-tc-action";
        const std::string prefix = "TC3-HMAC-SHA256 Credential=" + *options_.secret_id + "/" +
                                   scope + ", SignedHeaders=" + signed_headers + ", Signature=";
        const std::string authorization = r.header("Authorization");
        // Tested apart from the full prefix so that an unknown id gets a different error from a
        // wrong date, scope or header list, which the next test catches.
        if (!authorization.starts_with("TC3-HMAC-SHA256 Credential=" + *options_.secret_id + "/"))
            return Refusal{"AuthFailure.SecretIdNotFound", "the secret id is unknown"};
        if (!authorization.starts_with(prefix))
            return Refusal{"AuthFailure.InvalidAuthorization", "the Authorization is malformed"};

        // Rebuilds the text the client must have signed, byte for byte: method, path, an empty
        // query line, the three headers in the order of `signed_headers`, a blank line, that list
        // and the body's hash. The action is lowercased to "sentencerecognition"; the host is used
        // as received. A change to any separator changes the hash.
        const std::string canonical = "POST\n/\n\n" + ("content-type:" + content_type + "\n") +
                                      ("host:" + r.header("Host") + "\n") +
                                      ("x-tc-action:" + lower(r.header("X-TC-Action")) + "\n") +
                                      "\n" + signed_headers + "\n" + digest_hex(r.body);
        const std::string to_sign =
            "TC3-HMAC-SHA256\n" + stamp + "\n" + scope + "\n" + digest_hex(canonical);
        // The key is derived in steps from the secret, the day, the service and the closing word
        // of the scope. These must be the same parts, in the same order, as in `scope`.
        std::string key = mac("TC3" + *options_.secret_key, date);
        key = mac(key, "asr");
        key = mac(key, "tc3_request");
        const std::string signature = mac(key, to_sign);
        const std::string expected =
            to_hex(reinterpret_cast<const unsigned char*>(signature.data()), signature.size());
        // The rest of the header is compared whole, so anything after the signature makes it fail.
        if (authorization.substr(prefix.size()) != expected)
            return Refusal{"AuthFailure.SignatureFailure", "the signature does not match"};
        return std::nullopt;
    }

    static std::optional<Refusal> check_body(const std::string& text, std::int64_t& samples,
                                             bool& silent) {
        // With exceptions off, malformed text parses to a discarded value, which is not an object
        // and so is refused by the same test.
        const json body = json::parse(text, nullptr, false);
        if (!body.is_object()) return Refusal{"InvalidParameter", "the body is not a JSON object"};
        const std::pair<const char*, json> fixed[] = {{"EngSerViceType", "16k_zh"},
                                                      {"ProjectId", 0},
                                                      {"SourceType", 1},
                                                      {"SubServiceType", 2},
                                                      {"VoiceFormat", "wav"}};
        for (const auto& [name, value] : fixed) {
            if (!body.contains(name)) return Refusal{"MissingParameter", name};
            if (body[name] != value)
                return Refusal{"InvalidParameterValue",
                               fmt::format("{} is {}", name, body[name].dump())};
        }
        if (!body.contains("Data") || !body["Data"].is_string())
            return Refusal{"MissingParameter", "Data"};
        auto wav = base64::decode(body["Data"].get<std::string>());
        if (!wav) return Refusal{"InvalidParameterValue", "Data is not Base64"};
        const std::string& bytes = wav.value();
        // The length counts decoded bytes, not Base64 characters: one second of audio is 32044
        // bytes with its header, though its Base64 text has 42728 characters.
        if (!body.contains("DataLen") || !body["DataLen"].is_number_integer() ||
            body["DataLen"].get<std::int64_t>() != static_cast<std::int64_t>(bytes.size()))
            return Refusal{"InvalidParameterValue", "DataLen is not the length of Data"};
        return check_wav(bytes, samples, silent);
    }

    // Reads a little-endian number by starting at its last byte: 80 3E 00 00 gives 0x3E80, which
    // is 16000. The caller must have checked that `at + width` lies within the string.
    static std::uint32_t le(const std::string& b, std::size_t at, int width) {
        std::uint32_t v = 0;
        for (int i = width - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
        return v;
    }

    static std::optional<Refusal> check_wav(const std::string& b, std::int64_t& samples,
                                            bool& silent) {
        const Refusal bad{"FailedOperation.ErrorDecodeAudio", "the audio is not 16 kHz mono PCM"};
        // The size test comes first because the fixed offsets read below need all 44 header bytes.
        // "data" must stand at offset 36, so a file with another chunk before its audio is
        // refused.
        if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
            b.compare(36, 4, "data") != 0)
            return bad;
        // In order: format chunk size, PCM format, one channel, sample rate, bytes per second
        // (16000 * 2), bytes per frame and bits per sample.
        if (le(b, 16, 4) != 16 || le(b, 20, 2) != 1 || le(b, 22, 2) != 1 || le(b, 24, 4) != 16000 ||
            le(b, 28, 4) != 32000 || le(b, 32, 2) != 2 || le(b, 34, 2) != 16)
            return bad;
        // Both stored lengths must agree with the real size. One second has 32000 data bytes,
        // 32036 in the RIFF field and 32044 in the file, giving 16000 samples.
        const std::uint32_t data = le(b, 40, 4);
        if (le(b, 4, 4) != 36 + data || b.size() != 44 + static_cast<std::size_t>(data) ||
            data % 2 != 0)
            return bad;
        samples = data / 2;
        silent = true;
        // Silence means that every data byte is zero; one other byte brings the sentence. Audio
        // without samples counts as silent.
        for (std::size_t i = 44; i < b.size(); ++i) silent = silent && b[i] == 0;
        return std::nullopt;
    }

    AsrServiceOptions options_;
    std::atomic<std::uint64_t> requests_{0};
};

}  // namespace

void add_asr_service(FakeCloud& cloud, AsrServiceOptions options) {
    auto service = std::make_shared<AsrService>(std::move(options));
    cloud.add_handler("/", [service](const HttpRequest& r) { return service->handle(r); });
}

}  // namespace zemlo::fake_cloud
