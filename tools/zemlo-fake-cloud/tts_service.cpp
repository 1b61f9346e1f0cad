/*
 * Imitates a speech-synthesis service whose audio is a fixed function of the requested text, so
 * equal requests get equal bytes. A synthesis request passes the method, key, content type and
 * body checks in that order, then gets its audio inline or as a link. The control route switches
 * between these two forms for later requests. For a link, the text is stored under a name made
 * from its hash, and the audio route looks that name up to produce the same bytes. All three
 * routes share one service object.
 */
#include "tts_service.h"

#include <openssl/evp.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/base64.h"

namespace zemlo::fake_cloud {

namespace {

using nlohmann::ordered_json;
using test::HttpReply;
using test::HttpRequest;

constexpr const char* kPath = "/api/v1/services/audio/tts/SpeechSynthesizer";

HttpReply refused(int status, std::string_view code, std::string_view message) {
    return HttpReply::json(status, ordered_json{{"code", code}, {"message", message}}.dump());
}

// Each byte is padded to two digits, so 10 becomes "0a" and the 16-byte digest always gives 32
// characters.
std::string md5_hex(const std::string& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_md5(), nullptr);
    std::string s;
    for (unsigned int i = 0; i < len; ++i) s += fmt::format("{:02x}", md[i]);
    return s;
}

// The body must be exactly what a compact writer makes of these members in this order.
std::optional<std::string> text_of(const std::string& body) {
    const auto value = ordered_json::parse(body, nullptr, false);
    // Parsing without exceptions yields a discarded value for bad JSON, which is not an object.
    // Writing the value out again and comparing catches what parsing forgives, such as a space
    // after a colon or a repeated key.
    if (!value.is_object() || value.dump() != body) return std::nullopt;
    // A missing input becomes null here and fails the object check below.
    const auto& input = value.value("input", ordered_json());
    // With exactly two members, input first and model present, model must be second. Its text is
    // not compared with anything.
    if (value.size() != 2 || value.begin().key() != "input" || !value.contains("model") ||
        !value["model"].is_string() || !input.is_object() || input.size() != 4)
        return std::nullopt;
    const char* const order[] = {"format", "sample_rate", "text", "voice"};
    std::size_t i = 0;
    // ordered_json iterates in the order of the body, so this compares positions as well as names.
    // The size check above keeps i within the four entries of order.
    for (auto it = input.begin(); it != input.end(); ++it, ++i)
        if (it.key() != order[i]) return std::nullopt;
    if (input["format"] != "mp3" || input["sample_rate"] != 24000 || !input["text"].is_string() ||
        !input["voice"].is_string())
        return std::nullopt;
    return input["text"].get<std::string>();
}

class TtsService {
public:
    explicit TtsService(TtsServiceOptions options) : options_(std::move(options)) {}

    HttpReply synthesize(const HttpRequest& r) {
        if (r.method != "POST") return refused(405, "MethodNotAllowed", "use POST");
        // The test for a configured key comes first because the comparison dereferences it.
        if (!options_.api_key || r.header("Authorization") != "Bearer " + *options_.api_key)
            return refused(401, "InvalidApiKey", "Invalid API-key provided.");
        if (r.header("Content-Type") != "application/json")
            return refused(400, "InvalidParameter", "Content-Type must be application/json");
        const auto text = text_of(r.body);
        if (!text) return refused(400, "InvalidParameter", "unexpected request body");
        ordered_json audio;
        if (as_url_.load()) {
            // The name depends on the text alone, so asking for the same text again gives the same
            // link and rewrites the same entry.
            const std::string name = fmt::format("tts-{}.mp3", md5_hex(*text));
            {
                std::lock_guard lock(mu_);
                linked_.insert_or_assign(name, *text);
            }
            // The link is built from the request's own Host header, so it leads back to the
            // address the client used, port included.
            audio["url"] = fmt::format("http://{}/audio/{}", r.header("Host"), name);
        } else {
            audio["data"] = base64::encode(tts_audio_bytes(*text));
        }
        return HttpReply::json(
            200, ordered_json{{"output", {{"audio", audio}}}, {"code", "Success"}}.dump());
    }

    HttpReply control(const HttpRequest& r) {
        if (r.method != "POST") return refused(405, "METHOD_NOT_ALLOWED", "use POST");
        const auto body = ordered_json::parse(r.body, nullptr, false);
        const std::string answer = body.is_object() ? body.value("answer", "") : "";
        // A body that is not an object leaves the answer empty, so it is refused here and the
        // current mode stays as it was.
        if (answer != "url" && answer != "data")
            return refused(400, "BAD_INPUT", R"(expected {"answer": "url" | "data"})");
        as_url_.store(answer == "url");
        return HttpReply::json(200, R"({"ok":true})");
    }

    HttpReply audio(const HttpRequest& r) {
        if (r.method != "GET") return refused(405, "MethodNotAllowed", "use GET");
        // Cuts the route prefix, so "/audio/tts-1.mp3" becomes "tts-1.mp3". The handler is
        // registered for that prefix, which makes the cut valid.
        std::string name = r.path().substr(std::string_view("/audio/").size());
        {
            std::lock_guard lock(mu_);
            // A linked name is swapped for its text, which gives the same bytes the inline form
            // would carry. An unknown name stays and is itself spoken, so this route does not
            // answer 404.
            if (auto it = linked_.find(name); it != linked_.end()) name = it->second;
        }
        return HttpReply::text(200, tts_audio_bytes(name));
    }

private:
    TtsServiceOptions options_;
    std::mutex mu_;
    std::map<std::string, std::string> linked_;  // audio file name -> the text it speaks
    // Atomic because the control route writes it and synthesis reads it without taking the mutex,
    // which guards only the links. Replies start out inline.
    std::atomic<bool> as_url_{false};
};

}  // namespace

std::string tts_audio_bytes(const std::string& text) {
    return "ID3 zemlo-fake-cloud speech: " + text;
}

void add_tts_service(FakeCloud& cloud, TtsServiceOptions options) {
    // Each handler captures the shared pointer, so the service lives as long as any of them does.
    auto service = std::make_shared<TtsService>(std::move(options));
    cloud.add_handler(kPath, [service](const HttpRequest& r) { return service->synthesize(r); });
    cloud.add_control("tts", [service](const HttpRequest& r) { return service->control(r); });
    cloud.add_prefix_handler("/audio/",
                             [service](const HttpRequest& r) { return service->audio(r); });
}

}  // namespace zemlo::fake_cloud
