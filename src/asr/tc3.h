#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

// Signing of the speech-recognition request ("TC3-HMAC-SHA256"): a pure function of its inputs.
namespace zemlo::asr {

inline constexpr std::string_view kContentType = "application/json; charset=utf-8";
inline constexpr std::string_view kAction = "SentenceRecognition";
inline constexpr std::string_view kVersion = "2019-06-14";

// SHA-256 as 64 lower-case hex digits.
std::string sha256_hex(std::string_view data);

// HMAC-SHA-256 with a key of any length.
std::array<std::uint8_t, 32> hmac_sha256(std::string_view key, std::string_view message);

// Standard Base64 with padding and no line breaks.
std::string base64_encode(std::string_view bytes);
// The same, appended to `out` without an intermediate copy.
void append_base64(std::string& out, std::string_view bytes);

// The UTC date of a Unix time as YYYY-MM-DD; "无效时间戳" outside years 0000 to 9999.
[[nodiscard]] Result<std::string> utc_date(std::int64_t unix_seconds);

// The Authorization value of a request to `host` with this timestamp and body; fails only with
// "无效时间戳".
[[nodiscard]] Result<std::string> tc3_authorization(std::string_view secret_id,
                                                    std::string_view secret_key,
                                                    std::int64_t timestamp,
                                                    std::string_view payload,
                                                    std::string_view host);

}  // namespace zemlo::asr
