/*
 * Stores MP3 bytes on disk under a validated key and fills that store from a web address when
 * asked. A caller turns a link into a URL and key with audio_url_key, then passes both to
 * download_to_cache, which returns at once on a hit and otherwise fetches, checks and publishes
 * through write_tts_cache. Both writing paths validate the key before it becomes part of a path
 * and run ensure_cache_dir before a file is written. The only state kept in memory is the set of
 * folders already swept in this process.
 */
#include "tts/cache.h"

#include <openssl/evp.h>

#include <filesystem>
#include <mutex>
#include <set>

#include <fmt/format.h>

#include "config/speech.h"
#include "core/env.h"
#include "core/log.h"
#include "core/private_file.h"
#include "core/text.h"
#include "net/http.h"
#include "net/redact.h"
#include "net/status.h"

namespace zemlo::tts {

namespace {

constexpr std::string_view kBadKey = "云端音频缓存键无效";

std::string folder_error(std::string_view reason) {
    return fmt::format("创建缓存目录失败: {}", reason);
}

// Files that writes cut short left behind: temporaries of ended processes, and the ".partial"
// files of earlier versions.
void sweep_leftovers(const std::string& dir) {
    // A finished "cache_x.mp3" matches neither test. Limiting temporaries to ended processes
    // leaves a file that another running instance is still writing alone.
    files::remove_in_folder(dir, [](std::string_view name) {
        return (name.starts_with("cache_") && name.ends_with(".partial")) ||
               files::is_temporary(name, std::nullopt, files::MadeBy::EndedProcess);
    });
}

// Creates the folder (0700, parents as needed) or checks the one there: a link, or a folder of
// another user, could hand our files to someone else. The first check of a folder in a run sweeps
// its leftovers.
Result<void> ensure_cache_dir(const std::string& dir) {
    // cache_dir() reports a missing home as an empty string, so that case is turned into an error
    // before any folder is made.
    if (dir.empty()) return make_error(folder_error("没有用户缓存目录（HOME 未设置）"));
    if (auto made = files::make_private_folder(dir); !made.ok())
        return make_error(folder_error(made.error()));
    // Shared by all threads of the process. The sweep runs with the lock held, so a second caller
    // waits until it has ended.
    static std::mutex mu;
    static std::set<std::string> swept;
    std::lock_guard lock(mu);
    // A set rather than a flag, because the environment can name a different folder at a later
    // call. A folder that failed the check above has already returned and is not marked as swept.
    if (swept.insert(dir).second) sweep_leftovers(dir);
    return ok();
}

}  // namespace

std::string cache_dir() {
    // The override is the cache folder itself; kTtsCacheFolder is appended only to the user's
    // cache home.
    if (auto set = env::trimmed("ZEMLO_TTS_CACHE_DIR")) return *set;
    const auto home = files::user_cache_home();
    return home ? (*home / config::kTtsCacheFolder).string() : std::string();
}

std::string tts_cache_path(std::string_view key) {
    const std::string dir = cache_dir();
    // Without this check the join would give the relative path "cache_{key}.mp3", which lands in
    // the working directory. The key is not checked here; the writing functions do that first.
    if (dir.empty()) return {};
    return (std::filesystem::path(dir) / fmt::format("cache_{}.mp3", key)).string();
}

bool is_valid_cache_key(std::string_view key) {
    if (key.empty()) return false;
    for (const char c : key) {
        // Explicit ranges keep the answer independent of the locale. "/" and "." fall outside
        // them, so a key cannot step out of the folder, and so do the bytes of non-ASCII
        // characters.
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                             (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

bool is_cached(const std::string& path) {
    return !path.empty() && files::is_private_file(path);
}

std::string md5_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // MD5 fills 16 bytes and sets size to 16, which gives 32 characters below. The digest only
    // names a file here.
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    std::string out;
    out.reserve(std::size_t{2} * size);
    for (unsigned int i = 0; i < size; ++i)
        fmt::format_to(std::back_inserter(out), "{:02x}", digest[i]);
    return out;
}

Result<AudioUrlKey> audio_url_key(std::string_view url,
                                  const std::optional<std::string>& text_hash) {
    const std::string_view trimmed = text::trim(url);
    if (trimmed.empty()) return make_error("云端音频地址为空");
    if (!trimmed.starts_with("https://") && !trimmed.starts_with("http://"))
        return make_error("云端音频地址无效");
    const std::string_view hash = text_hash ? text::trim(*text_hash) : std::string_view();
    // The MD5 covers the URL with its scheme as given, so the http and https forms of one link get
    // different keys. Hexadecimal digits satisfy is_valid_cache_key without a check.
    if (hash.empty()) return AudioUrlKey{std::string(trimmed), md5_hex(trimmed)};
    // A supplied hash that cannot name a file is an error; it does not fall back to the MD5 of the
    // URL.
    if (!is_valid_cache_key(hash)) return make_error(std::string(kBadKey));
    return AudioUrlKey{std::string(trimmed), std::string(hash)};
}

std::string normalize_audio_url(std::string_view url) {
    constexpr std::string_view kPlain = "http://";
    if (!url.starts_with(kPlain)) return std::string(url);
    return fmt::format("https://{}", url.substr(kPlain.size()));
}

std::string preview_text(std::string_view text, std::size_t max) {
    // The limit counts characters, not bytes, so a multi-byte character is not split. The ellipsis
    // comes on top: with max 96, a longer text gives 97 characters.
    if (text::char_count(text) <= max) return std::string(text);
    return fmt::format("{}…", text::take_chars(text, max));
}

std::string format_elapsed(std::chrono::nanoseconds elapsed) {
    // A negative duration becomes 0; cast directly, it would turn into a huge unsigned number.
    const auto ns = static_cast<std::uint64_t>(std::max<std::int64_t>(0, elapsed.count()));
    struct Unit {
        std::uint64_t size;
        int digits;
        std::string_view name;
    };
    // Must stay in falling order, since the loop takes the first unit that fits. The digit count
    // is the number of decimals that expresses one nanosecond in that unit.
    constexpr Unit kUnits[] = {{1'000'000'000, 9, "s"}, {1'000'000, 6, "ms"}, {1'000, 3, "µs"}};
    for (const Unit& unit : kUnits) {
        if (ns < unit.size) continue;
        // The zero padding keeps the decimal places right: 1'050'000 ns leaves 50'000, padded to
        // "050000" and stripped to "05", so the result is "1.05ms" and not "1.5ms".
        std::string fraction = fmt::format("{:0{}}", ns % unit.size, unit.digits);
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        if (fraction.empty()) return fmt::format("{}{}", ns / unit.size, unit.name);
        return fmt::format("{}.{}{}", ns / unit.size, fraction, unit.name);
    }
    return fmt::format("{}ns", ns);
}

Result<std::string> write_tts_cache(std::string_view key, std::string_view audio) {
    if (!is_valid_cache_key(key)) return make_error(std::string(kBadKey));
    ZTRY(ensure_cache_dir(cache_dir()));
    const std::string final_path = tts_cache_path(key);
    // Each writer has a temporary file of its own, synced before it replaces the cache file.
    if (auto written = files::write_private(final_path, audio); !written.ok()) {
        const std::string& why = written.error().text;
        // A failure to put the finished temporary in place gets its own text; failures of the
        // earlier stages share the one below.
        if (written.is(files::WriteStage::Publish))
            return make_error(fmt::format("提交缓存失败: {}", why));
        return make_error(fmt::format("写入缓存失败: {}", why));
    }
    return final_path;
}

Result<std::string> download_to_cache(std::string_view key, std::string_view url,
                                      Timeouts timeouts) {
    if (!is_valid_cache_key(key)) return make_error(std::string(kBadKey));
    const std::string path = tts_cache_path(key);
    // A hit needs neither the network nor the URL. No lock is held per key, so two callers that
    // miss together both download, and each publishes a whole file.
    if (is_cached(path)) {
        logf("[tts] 云端音频本地已缓存, key={}", key);
        return path;
    }
    // Done before the transfer so that an unusable folder fails without fetching the audio first.
    // write_tts_cache repeats the check, but the sweep does not run again.
    ZTRY(ensure_cache_dir(cache_dir()));
    // Signed links carry their keys in the query.
    logf("[tts] 下载云端音频, key={}, url={}", key, preview_text(net::url_for_display(url), 96));
    const auto started = std::chrono::steady_clock::now();

    net::Request request;
    request.url = normalize_audio_url(url);
    request.total_timeout = timeouts.total;
    request.connect_timeout = timeouts.connect;
    request.max_redirects = 10;
    request.max_body_bytes = kMaxAudioBytes;
    net::Outcome outcome = net::perform(request);
    if (auto* failure = std::get_if<net::Failure>(&outcome)) {
        // Tested before timed_out, so a failure while reading the body is reported as such even if
        // it was a timeout.
        if (failure->kind == net::FailureKind::ReadBody)
            return make_error(fmt::format("读取云端音频失败: {}", failure->message));
        if (failure->timed_out) return make_error("云端音频下载超时");
        return make_error(fmt::format("云端音频下载失败: {}", failure->message));
    }
    const auto& response = std::get<net::Response>(outcome);
    // An error page must not be stored, because later calls would return it as audio.
    if (!response.is_success())
        return make_error(fmt::format("云端音频不可用 ({})", net::status_text(response.status)));
    // is_cached does not look at the size, so an empty file, once published, would count as a hit
    // from then on.
    if (response.body.empty()) return make_error("云端音频为空");
    ZTRY(write_tts_cache(key, response.body));
    logf("[tts] 云端音频已缓存, key={}, bytes={}, t={}", key, response.body.size(),
         format_elapsed(std::chrono::steady_clock::now() - started));
    return path;
}

}  // namespace zemlo::tts
