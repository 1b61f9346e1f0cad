#include "tts/cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "config/speech.h"
#include "core/env.h"
#include "core/log.h"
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

// Creates the folder (0700, parents as needed) or checks the one there: a link, or a folder of
// another user, could hand our files to someone else.
Result<void> ensure_cache_dir(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const std::filesystem::path path(dir);
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return make_error(folder_error(ec.message()));
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return make_error(folder_error(std::strerror(errno)));
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return make_error(folder_error(std::strerror(errno)));
    if (S_ISLNK(st.st_mode)) return make_error(folder_error("the folder is a symbolic link"));
    if (!S_ISDIR(st.st_mode)) return make_error(folder_error(std::strerror(ENOTDIR)));
    if (st.st_uid != ::geteuid())
        return make_error(folder_error("the folder belongs to another user"));
    return ok();
}

Result<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return make_error(std::strerror(errno));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return ok();
}

}  // namespace

std::string cache_dir() {
    return env::trimmed_or("ZEMLO_TTS_CACHE_DIR", config::kTtsCacheDir);
}

std::string tts_cache_path(std::string_view key) {
    return (std::filesystem::path(cache_dir()) / fmt::format("cache_{}.mp3", key)).string();
}

bool is_valid_cache_key(std::string_view key) {
    if (key.empty()) return false;
    for (const char c : key) {
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                             (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

bool is_cached(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string md5_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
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
    if (hash.empty()) return AudioUrlKey{std::string(trimmed), md5_hex(trimmed)};
    if (!is_valid_cache_key(hash)) return make_error(std::string(kBadKey));
    return AudioUrlKey{std::string(trimmed), std::string(hash)};
}

std::string normalize_audio_url(std::string_view url) {
    constexpr std::string_view kPlain = "http://";
    if (!url.starts_with(kPlain)) return std::string(url);
    return fmt::format("https://{}", url.substr(kPlain.size()));
}

std::string preview_text(std::string_view text, std::size_t max) {
    if (text::char_count(text) <= max) return std::string(text);
    return fmt::format("{}…", text::take_chars(text, max));
}

std::string format_elapsed(std::chrono::nanoseconds elapsed) {
    const auto ns = static_cast<std::uint64_t>(std::max<std::int64_t>(0, elapsed.count()));
    struct Unit {
        std::uint64_t size;
        int digits;
        std::string_view name;
    };
    constexpr Unit kUnits[] = {{1'000'000'000, 9, "s"}, {1'000'000, 6, "ms"}, {1'000, 3, "µs"}};
    for (const Unit& unit : kUnits) {
        if (ns < unit.size) continue;
        std::string fraction = fmt::format("{:0{}}", ns % unit.size, unit.digits);
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        if (fraction.empty()) return fmt::format("{}{}", ns / unit.size, unit.name);
        return fmt::format("{}.{}{}", ns / unit.size, fraction, unit.name);
    }
    return fmt::format("{}ns", ns);
}

Result<std::string> write_tts_cache(std::string_view key, std::string_view audio) {
    if (!is_valid_cache_key(key)) return make_error(std::string(kBadKey));
    const std::string dir = cache_dir();
    ZTRY(ensure_cache_dir(dir));
    const std::string final_path = tts_cache_path(key);

    // Each writer has a file of its own, so two writers of one key never mix their bytes.
    constexpr int kSuffix = 8;  // ".partial"
    std::string temp =
        (std::filesystem::path(dir) / fmt::format("cache_{}.XXXXXX.partial", key)).string();
    const int fd = ::mkstemps(temp.data(), kSuffix);
    if (fd < 0) return make_error(fmt::format("写入缓存失败: {}", std::strerror(errno)));
    auto written = write_all(fd, audio);
    if (::close(fd) != 0 && written.ok()) written = make_error(std::strerror(errno));
    if (!written) {
        ::unlink(temp.c_str());
        return make_error(fmt::format("写入缓存失败: {}", written.error()));
    }
    if (::rename(temp.c_str(), final_path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return make_error(fmt::format("提交缓存失败: {}", std::strerror(error)));
    }
    return final_path;
}

Result<std::string> download_to_cache(std::string_view key, std::string_view url,
                                      Timeouts timeouts) {
    if (!is_valid_cache_key(key)) return make_error(std::string(kBadKey));
    const std::string path = tts_cache_path(key);
    if (is_cached(path)) {
        logf("[tts] 云端音频本地已缓存, key={}", key);
        return path;
    }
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
        if (failure->kind == net::FailureKind::ReadBody)
            return make_error(fmt::format("读取云端音频失败: {}", failure->message));
        if (failure->timed_out) return make_error("云端音频下载超时");
        return make_error(fmt::format("云端音频下载失败: {}", failure->message));
    }
    const auto& response = std::get<net::Response>(outcome);
    if (!response.is_success())
        return make_error(fmt::format("云端音频不可用 ({})", net::status_text(response.status)));
    if (response.body.empty()) return make_error("云端音频为空");
    ZTRY(write_tts_cache(key, response.body));
    logf("[tts] 云端音频已缓存, key={}, bytes={}, t={}", key, response.body.size(),
         format_elapsed(std::chrono::steady_clock::now() - started));
    return path;
}

}  // namespace zemlo::tts
