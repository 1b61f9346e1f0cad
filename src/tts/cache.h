#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

// The speech cache: one private folder of MP3 files, "cache_{key}.mp3", published whole by a
// rename and never removed; the download of pre-rendered audio into it; the small text helpers its
// log lines share with synthesis.
namespace zemlo::tts {

// ZEMLO_TTS_CACHE_DIR, else "zemlo-tts" in the user's cache folder ($XDG_CACHE_HOME, else
// ~/.cache); read at each call. Empty when there is no such folder.
std::string cache_dir();

// "cache_{key}.mp3" in the cache folder (empty without one); touches nothing.
std::string tts_cache_path(std::string_view key);

// Keys name files, so they hold only [0-9A-Za-z_-] and at least one of them.
bool is_valid_cache_key(std::string_view key);

// Whether the cache file at `path` exists as a file of ours in a folder of ours (its size is not
// looked at): a file planted in a folder we do not own is never taken for ours.
bool is_cached(const std::string& path);

struct AudioUrlKey {
    std::string url;  // trimmed, scheme not yet rewritten
    std::string key;
};

// The trimmed URL and its cache key: the trimmed `text_hash` when one is left, else the MD5 of the
// trimmed URL. Touches nothing.
[[nodiscard]] Result<AudioUrlKey> audio_url_key(std::string_view url,
                                                const std::optional<std::string>& text_hash);

// A leading "http://" becomes "https://".
std::string normalize_audio_url(std::string_view url);

// At most `max` characters, else the first `max` and "…".
std::string preview_text(std::string_view text, std::size_t max);

// "1.5s", "812.034ms", "3µs", "0ns": the largest unit with a whole part, every decimal needed.
std::string format_elapsed(std::chrono::nanoseconds elapsed);

// Lower-case hexadecimal MD5 of the bytes.
std::string md5_hex(std::string_view bytes);

// Publishes `audio` as the key's cache file; gives its path.
[[nodiscard]] Result<std::string> write_tts_cache(std::string_view key, std::string_view audio);

struct Timeouts {
    std::chrono::milliseconds total;
    std::chrono::milliseconds connect;
};
inline constexpr Timeouts kDownloadTimeouts{std::chrono::seconds(12), std::chrono::seconds(5)};

// Audio larger than this is refused while it arrives rather than held in memory.
inline constexpr std::size_t kMaxAudioBytes = std::size_t{64} << 20;

// The key's cache file, downloaded from `url` (as given by audio_url_key) unless already there.
[[nodiscard]] Result<std::string> download_to_cache(std::string_view key, std::string_view url,
                                                    Timeouts timeouts = kDownloadTimeouts);

}  // namespace zemlo::tts
